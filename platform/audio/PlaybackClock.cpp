#include "audio/PlaybackClock.hpp"

#include <algorithm>

namespace Audio {

PlaybackClock::PlaybackClock(double framesPerSecond, int64_t lengthFrames)
    : framesPerSecond(framesPerSecond)
    , lengthFrames(lengthFrames)
{
}

void PlaybackClock::handed(double now, int64_t frames)
{
    // The buffer just handed over starts playing once the one before it has
    // finished, which is now, give or take the device's own latency.
    anchorFrame = handedTotal;
    anchorTime = now;
    handedTotal += frames;
    started = true;
}

double PlaybackClock::heard(double now)
{
    if (started) {
        double position = static_cast<double>(anchorFrame) + std::max(0.0, now - anchorTime) * framesPerSecond;
        position = std::min(position, static_cast<double>(std::min(handedTotal, lengthFrames)));
        lastHeard = std::max(lastHeard, position);
    }
    return lastHeard;
}

} // namespace Audio
