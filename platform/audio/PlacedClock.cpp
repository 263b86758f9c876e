#include "audio/PlacedClock.hpp"

#include "audio/Tune.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace Audio {

PlacedClock::PlacedClock(int sampleRate)
    : rate(sampleRate)
{
}

void PlacedClock::load(const Tune& loaded)
{
    tune = &loaded;
    position = 0;
}

void PlacedClock::seek(double seconds)
{
    const double length = tune != nullptr ? static_cast<double>(tune->lengthFrames()) : 0.0;
    const double frames = std::isnan(seconds) ? 0.0 : seconds * rate;
    position = static_cast<int64_t>(std::llround(std::clamp(frames, 0.0, length)));
}

double PlacedClock::seconds()
{
    return static_cast<double>(position) / rate;
}

void PlacedClock::spectrum(float* bins)
{
    std::array<float, SpectrumAnalyser::windowSize> mono {};
    if (tune != nullptr) {
        tune->monoBefore(position, mono.data(), SpectrumAnalyser::windowSize);
    }
    analyser.analyse(mono.data(), bins);
}

} // namespace Audio
