/*
 * Resamples a pulled stereo source by fromRate:toRate with Catmull-Rom interpolation. convert()
 * maps each output frame to a source frame and a fraction, pulls source blocks into a sliding
 * window as needed, and trims the window's past. seek() restarts at an output frame and returns
 * the source frame the source must next be read from.
 */
#include "audio/RateConverter.hpp"

#include <algorithm>

namespace Audio {

namespace {

constexpr int64_t readBlock = 1152;

float catmullRom(float p0, float p1, float p2, float p3, float t)
{
    // Catmull-Rom between p1 and p2 at t in [0, 1): t of 0 gives p1 exactly.
    return p1 + 0.5f * t * (p2 - p0 + t * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3 + t * (3.0f * (p1 - p2) + p3 - p0)));
}

} // namespace

RateConverter::RateConverter(int fromRate, int toRate)
    : fromRate(fromRate)
    , toRate(toRate)
{
}

int64_t RateConverter::outputLength(int64_t sourceFrames) const
{
    // Rounded up: at 2 to 3, 5 source frames give (15 + 1) / 2 = 8.
    return (sourceFrames * toRate + fromRate - 1) / fromRate;
}

int64_t RateConverter::seek(int64_t outputFrame)
{
    nextOutput = outputFrame;
    // One frame before the target's source frame, for the interpolation's p0; at 1 to 4, output 10
    // starts the window at 10 / 4 - 1 = 1.
    windowStart = std::max<int64_t>(0, outputFrame * fromRate / toRate - 1);
    window.clear();
    sourceEnded = false;
    return windowStart;
}

float RateConverter::sourceSample(int64_t frame, int channel) const
{
    const int64_t index = frame - windowStart;
    if (index < 0 || index * 2 >= static_cast<int64_t>(window.size())) {
        // Before the first frame or past the last: silence.
        return 0.0f;
    }
    return window[static_cast<size_t>(index * 2 + channel)];
}

void RateConverter::fillThrough(int64_t frame, const Source& source)
{
    while (!sourceEnded && windowStart + static_cast<int64_t>(window.size() / 2) <= frame) {
        const size_t old = window.size();
        window.resize(old + readBlock * 2);
        const int64_t got = source(window.data() + old, readBlock);
        window.resize(old + static_cast<size_t>(std::max<int64_t>(got, 0)) * 2);
        // A short read ends the source for good: later frames read as silence until the next seek.
        if (got < readBlock) {
            sourceEnded = true;
        }
    }
}

void RateConverter::convert(float* stereo, int64_t frames, const Source& source)
{
    for (int64_t n = 0; n < frames; ++n, ++nextOutput) {
        const int64_t position = nextOutput * fromRate;
        const int64_t frame = position / toRate;
        const float t = static_cast<float>(position % toRate) / static_cast<float>(toRate);
        fillThrough(frame + 2, source);
        for (int channel = 0; channel < 2; ++channel) {
            stereo[n * 2 + channel] = catmullRom(sourceSample(frame - 1, channel), sourceSample(frame, channel),
                sourceSample(frame + 1, channel), sourceSample(frame + 2, channel), t);
        }
    }
    // Keep one frame before the next output's, drop the rest of the past.
    const int64_t keepFrom = std::max<int64_t>(0, nextOutput * fromRate / toRate - 1);
    const int64_t drop = std::min<int64_t>(keepFrom - windowStart, static_cast<int64_t>(window.size() / 2));
    if (drop > 4096) {
        window.erase(window.begin(), window.begin() + drop * 2);
        windowStart += drop;
    }
}

} // namespace Audio
