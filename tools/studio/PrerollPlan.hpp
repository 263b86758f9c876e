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

#include <functional>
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

// A pre-roll from cleared trails reaches what playing leaves once it reaches
// back this far, where the blend lets go of the state quickly: a trail the
// feedback step leaves alone fades below 6 % of white in 0.5 s and out by
// 0.6 s (its fade and floor, per 1/30 s).
constexpr double prerollShortReach = 0.5;
// The blend keeps its hold (the "wmax" track, capped at 0.985) of the state
// every 1/30 s, which carries a trail further: what it still holds from the
// short reach's start, the product of its holds since, below this share is
// lost in the picture.
constexpr double prerollHeldAtMost = 0.05;

// How far back a pre-roll to target reaches, of atMost: the short reach
// when what the blend holds of the state from then is below
// prerollHeldAtMost, else atMost. hold(seconds): the blend's hold per 1/30 s
// at that music position.
double prerollReach(const std::function<double(double seconds)>& hold, double target, double atMost);

// The frames within seconds before target (none before 0): gaps of nearGap
// (at most 1 / fps) for prerollNearSpan, then of 1 / fps going back (with
// fps at least 1 / nearGap, every gap is 1 / fps). The first frame's step is
// the near gap, as a frame of playing would have.
PrerollPlan prerollPlan(double target, double seconds, double fps, double nearGap = prerollNearGap);

} // namespace Studio
