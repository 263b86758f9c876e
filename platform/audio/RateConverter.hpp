// Audio::RateConverter: turns stereo frames at one sample rate into stereo
// frames at another by cubic (Catmull-Rom) interpolation. Output frame k sits at
// source position k * from / to, computed in integers, so a frame depends only
// on its index and the source around it: converting from any starting point
// gives the very samples that playing from the top gives. Owned by one stream.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace Audio {

class RateConverter {
public:
    // Delivers up to `frames` stereo source frames; fewer (or 0) at the end.
    using Source = std::function<int64_t(float* stereo, int64_t frames)>;

    RateConverter(int fromRate, int toRate);

    // Output frames for `sourceFrames` input frames (the last one partly covered).
    int64_t outputLength(int64_t sourceFrames) const;

    // Continues at output frame `outputFrame`; returns the source frame the
    // source must deliver first from now on.
    int64_t seek(int64_t outputFrame);

    // Writes `frames` stereo frames; beyond the source's end it reads silence.
    void convert(float* stereo, int64_t frames, const Source& source);

private:
    float sourceSample(int64_t frame, int channel) const;
    void fillThrough(int64_t frame, const Source& source);

    int64_t fromRate;
    int64_t toRate;
    int64_t nextOutput = 0;
    // Source frames [windowStart, windowStart + window.size() / 2).
    int64_t windowStart = 0;
    std::vector<float> window;
    bool sourceEnded = false;
};

} // namespace Audio
