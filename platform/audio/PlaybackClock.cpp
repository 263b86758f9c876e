/*
 * Each place() makes the clock wait at a frame, handed() anchors it once a buffer starting there
 * arrives, and heard() runs on from that anchor at the buffer's pace.
 */
#include "audio/PlaybackClock.hpp"

#include <algorithm>

namespace Audio {

PlaybackClock::PlaybackClock(double framesPerSecond)
    : framesPerSecond(framesPerSecond)
{
}

void PlaybackClock::place(int64_t frame)
{
    placed = frame;
    waiting = true;
    lastHeard = static_cast<double>(frame);
}

void PlaybackClock::handed(double now, int64_t start, int64_t frames, double pace)
{
    if (waiting) {
        // A buffer read before the last place() starts elsewhere, and anchoring on it would jump
        // the position away from the placed frame.
        if (start != placed) {
            return;
        }
        waiting = false;
    }
    anchorFrame = start;
    anchorEnd = start + frames;
    anchorTime = now;
    anchorPace = pace;
}

double PlaybackClock::heard(double now)
{
    if (!waiting) {
        double position = static_cast<double>(anchorFrame) + std::max(0.0, now - anchorTime) * framesPerSecond * anchorPace;
        position = std::min(position, static_cast<double>(anchorEnd));
        lastHeard = std::max(lastHeard, position);
    }
    return lastHeard;
}

} // namespace Audio
