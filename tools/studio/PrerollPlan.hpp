// Studio::prerollPlan: which moments the studio renders, unseen, before it
// shows a new position, so that the feedback passes hold there what playing
// would have left. The passes scale their fade, turn and zoom by the time
// between frames (up to 0.2 s a step), so sparse frames age the state as
// fast as dense ones; what sparse frames lose is the trails themselves (the
// state keeps the brightest of old and new, so fewer new frames leave fewer,
// darker streaks: a quarter second of 5 fps before a turning, zooming passage
// shows it 12 % darker), and only the last few tenths of a second of trails
// are still bright when the position shows. So the frames are as dense as
// playing (at the pace the studio plays at here) for the quarter second
// before the position, and 1/fps apart before that.
#pragma once

#include <vector>

namespace Studio {

struct PrerollFrame {
    double at = 0.0; // seconds of music
    double dt = 0.0; // the frame's step: seconds since the frame before it

    bool operator==(const PrerollFrame&) const = default;
};

struct PrerollPlan {
    // In playing order; none when the position is the start or seconds is 0.
    std::vector<PrerollFrame> frames;
    // The step of the frame shown at the position itself.
    double shownDt = 0.0;

    bool operator==(const PrerollPlan&) const = default;
};

// The gap near the position: the show's row rate, about playing's pace.
constexpr double prerollNearGap = 1.0 / 24.0;
// How long before the position the frames keep that gap.
constexpr double prerollNearSpan = 0.25;

// The studio plays at its own pace, slower than the show's rows on a slow
// machine: the near gap follows it (the time between played frames), within
// these bounds.
constexpr double prerollFastestGap = 1.0 / 60.0;
constexpr double prerollSlowestGap = 1.0 / 12.0;

// The frames within seconds before target (none before 0): gaps of nearGap
// (at most 1 / fps) for prerollNearSpan, then of 1 / fps going back (with
// fps at least 1 / nearGap, every gap is 1 / fps). The first frame's step is
// the near gap, as a frame of playing would have.
PrerollPlan prerollPlan(double target, double seconds, double fps, double nearGap = prerollNearGap);

} // namespace Studio
