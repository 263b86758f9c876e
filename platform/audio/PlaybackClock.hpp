// Audio::PlaybackClock: where the listener is in a tune that an output device
// takes buffer by buffer. Heard = frames handed to the device minus the buffer
// it still holds; between two handovers the position runs on at the nominal
// rate from the last one (a monotonic clock, in seconds), never past what was
// handed, never past the tune's end, and never backwards. Pure bookkeeping, no
// locking: its owner serialises the device thread and the reader.
#pragma once

#include <cstdint>

namespace Audio {

class PlaybackClock {
public:
    PlaybackClock(double framesPerSecond, int64_t lengthFrames);

    // At `now` the device took `frames` more frames of the tune, which it
    // plays after everything handed before.
    void handed(double now, int64_t frames);

    // Frames heard at `now`; never less than an earlier answer.
    double heard(double now);

    int64_t handedFrames() const { return handedTotal; }

private:
    double framesPerSecond;
    int64_t lengthFrames;
    int64_t handedTotal = 0;
    int64_t anchorFrame = 0;
    double anchorTime = 0.0;
    bool started = false;
    double lastHeard = 0.0;
};

} // namespace Audio
