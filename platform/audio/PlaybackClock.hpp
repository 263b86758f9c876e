// Audio::PlaybackClock: where the listener is in a tune that an output device
// takes buffer by buffer. Each handover says at which tune frame the buffer
// starts; the buffer starts playing as it is handed over (the one before has
// just finished) and runs on at the nominal rate from there, never past its
// own end; a buffer that stretches its tune frames over more device time (a
// slowed playing) says so by its pace. After place() (a seek, a resume) the position holds at the placed
// frame until the device takes frames that start there, then runs on; between
// two placings it never goes backwards. Pure bookkeeping, no locking: its owner
// serialises the device thread and the reader.
#pragma once

#include <cstdint>

namespace Audio {

class PlaybackClock {
public:
    explicit PlaybackClock(double framesPerSecond);

    // The position is `frame` from now on, until the device plays from there.
    void place(int64_t frame);

    // At `now` the device took a buffer of `frames` frames of the tune
    // starting at tune frame `start`, played at `pace` times the nominal rate
    // (1/2: each tune frame lasts two device frames). Handovers from before
    // the last place() that do not start where it placed are stale and
    // ignored.
    void handed(double now, int64_t start, int64_t frames, double pace = 1.0);

    // Tune frames heard at `now`.
    double heard(double now);

private:
    double framesPerSecond;
    int64_t placed = 0;
    bool waiting = true;
    int64_t anchorFrame = 0;
    int64_t anchorEnd = 0;
    double anchorTime = 0.0;
    double anchorPace = 1.0;
    double lastHeard = 0.0;
};

} // namespace Audio
