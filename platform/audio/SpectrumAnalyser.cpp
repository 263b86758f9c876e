#include "audio/SpectrumAnalyser.hpp"

#include <kiss_fftr.h>

#include <cmath>

namespace Audio {

namespace {

// A Hann window sums to N / 2, and a real sine of amplitude A centred on a bin
// puts A / 2 of it there: A * N / 4 in all.
constexpr float magnitudeScale = 4.0f / SpectrumAnalyser::windowSize;

} // namespace

SpectrumAnalyser::SpectrumAnalyser()
    : plan(kiss_fftr_alloc(windowSize, 0, nullptr, nullptr))
{
    // The periodic form, whose sum is exactly N / 2.
    const double pi = std::acos(-1.0);
    for (int n = 0; n < windowSize; ++n) {
        window[n] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * pi * n / windowSize));
    }
}

SpectrumAnalyser::~SpectrumAnalyser()
{
    kiss_fftr_free(plan);
}

void SpectrumAnalyser::analyse(const float* samples, float* bins)
{
    for (int n = 0; n < windowSize; ++n) {
        windowed[n] = samples[n] * window[n];
    }
    kiss_fft_cpx spectrum[binCount + 1];
    kiss_fftr(plan, windowed.data(), spectrum);
    for (int k = 0; k < binCount; ++k) {
        bins[k] = std::hypot(spectrum[k].r, spectrum[k].i) * magnitudeScale;
    }
}

} // namespace Audio
