// Audio::SpectrumAnalyser: the magnitude spectrum of 1024 mono samples as 512
// floats (bins 0..511 of a Hann-windowed real FFT). Scaled so that a sine of
// amplitude 1.0 centred on a bin reads about 1.0 in that bin. Holds the FFT
// plan and scratch space; one per stream, used by one thread at a time.
#pragma once

#include <array>

struct kiss_fftr_state;

namespace Audio {

class SpectrumAnalyser {
public:
    static constexpr int windowSize = 1024;
    static constexpr int binCount = windowSize / 2;

    SpectrumAnalyser();
    ~SpectrumAnalyser();
    SpectrumAnalyser(const SpectrumAnalyser&) = delete;
    SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

    // Reads exactly windowSize samples, writes exactly binCount floats.
    void analyse(const float* samples, float* bins);

private:
    kiss_fftr_state* plan;
    std::array<float, windowSize> window;
    std::array<float, windowSize> windowed;
};

} // namespace Audio
