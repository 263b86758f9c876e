// Studio::FrameRate: how many frames a second the studio draws while it is
// busy, for the status bar and for how long a double click may take. Counted
// from one drawn frame to the next: the main loop also turns round without
// drawing (a file event, a settle's timer), and a wait for input says
// nothing of the pace. One per studio run.
#pragma once

namespace Studio {

class FrameRate {
public:
    // Frames further apart than this follow a wait, not a frame's work.
    static constexpr double longestGap = 0.5;

    // A frame drawn at `seconds` (a monotonic clock).
    void drawn(double seconds)
    {
        const double gap = seconds - last;
        last = seconds;
        if (!started || gap <= 0.0 || gap > longestGap) {
            started = true;
            return;
        }
        rate = rate == 0.0 ? 1.0 / gap : rate * 0.9 + 0.1 / gap;
    }

    // Frames a second, smoothed; 0 until two frames came close together.
    double perSecond() const { return rate; }

private:
    bool started = false;
    double last = 0.0;
    double rate = 0.0;
};

} // namespace Studio
