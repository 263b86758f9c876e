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

namespace {

// Reading on through up to a second of the tune is cheaper than a seek, which
// decodes a stretch before its target.
constexpr int64_t readOnLimit = 44100;

} // namespace

void PlacedClock::load(const Tune& tune)
{
    reader = tune.reader();
    length = reader ? reader->lengthFrames() : 0;
    position = 0;
}

void PlacedClock::seek(double seconds)
{
    const double frames = std::isnan(seconds) ? 0.0 : seconds * rate;
    position = static_cast<int64_t>(std::llround(std::clamp(frames, 0.0, static_cast<double>(length))));
}

double PlacedClock::seconds()
{
    return static_cast<double>(position) / rate;
}

void PlacedClock::spectrum(float* bins)
{
    // Frames before the tune's start read as silence, as they do live.
    std::array<float, SpectrumAnalyser::windowSize> mono {};
    const int64_t first = std::max<int64_t>(0, position - SpectrumAnalyser::windowSize);
    const int64_t count = position - first;
    if (reader && count > 0) {
        const int64_t ahead = first - reader->position();
        if (ahead < 0 || ahead > readOnLimit) {
            reader->seek(first);
        } else if (ahead > 0) {
            stereo.resize(static_cast<size_t>(ahead) * 2);
            reader->read(stereo.data(), ahead);
        }
        stereo.resize(static_cast<size_t>(count) * 2);
        reader->read(stereo.data(), count);
        float* target = mono.data() + (SpectrumAnalyser::windowSize - count);
        for (int64_t n = 0; n < count; ++n) {
            target[n] = 0.5f * (stereo[n * 2] + stereo[n * 2 + 1]);
        }
    }
    analyser.analyse(mono.data(), bins);
}

} // namespace Audio
