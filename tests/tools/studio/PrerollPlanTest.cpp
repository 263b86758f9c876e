// The studio's pre-roll plan: which unseen frames come before a shown
// position, and the steps the scene advances by on them.
#include "PrerollPlan.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Studio::prerollNearGap;
using Studio::prerollPlan;

TEST(PrerollPlan, FramesThinOutGoingBackFromThePosition)
{
    struct Case {
        const char* what;
        double target;
        double seconds;
        double fps;
        std::vector<double> before; // seconds before the target, in playing order
    };
    const double g = prerollNearGap;
    // The near quarter second at 1/24 s: six frames.
    const double q = 6 * g;
    const std::vector<Case> cases = {
        {"a near quarter second, then 0.2 s gaps", 60.0, 1.0, 5.0,
            {q + 0.6, q + 0.4, q + 0.2, q, 5 * g, 4 * g, 3 * g, 2 * g, g}},
        {"a far end of 10 fps", 60.0, 0.5, 10.0, {q + 0.2, q + 0.1, q, 5 * g, 4 * g, 3 * g, 2 * g, g}},
        {"near the start: nothing before 0", 0.1, 1.0, 5.0, {2 * g, g}},
        {"at the start: nothing to pre-roll", 0.0, 1.0, 5.0, {}},
        {"no pre-roll", 60.0, 0.0, 5.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Studio::PrerollPlan plan = prerollPlan(c.target, c.seconds, c.fps);
        ASSERT_EQ(plan.frames.size(), c.before.size());
        for (std::size_t i = 0; i < c.before.size(); ++i) {
            EXPECT_NEAR(plan.frames[i].at, c.target - c.before[i], 1e-9) << "frame " << i;
            // Each step is the time since the frame before; the first is a
            // frame of playing's.
            const double step = i == 0 ? g : c.before[i - 1] - c.before[i];
            EXPECT_NEAR(plan.frames[i].dt, step, 1e-9) << "frame " << i;
        }
        EXPECT_NEAR(plan.shownDt, c.before.empty() ? g : c.before.back(), 1e-9);
    }
}

// 24 frames a second or more: evenly spaced, the whole second (24 frames).
TEST(PrerollPlan, AtPlayingsRateEveryFrameIsOneStepApart)
{
    for (double fps : {24.0, 60.0}) {
        const Studio::PrerollPlan plan = prerollPlan(100.0, 1.0, fps);
        ASSERT_EQ(plan.frames.size(), static_cast<std::size_t>(fps)) << fps;
        EXPECT_NEAR(plan.frames.front().at, 99.0, 1e-9) << fps;
        for (std::size_t i = 1; i < plan.frames.size(); ++i) {
            EXPECT_NEAR(plan.frames[i].dt, 1.0 / fps, 1e-9) << fps;
        }
        EXPECT_NEAR(plan.shownDt, 1.0 / fps, 1e-9) << fps;
    }
}

// A studio playing at 15 frames a second pre-rolls its near quarter second at
// that pace: four frames, then the far end's gaps of 0.2 s, seven in all.
TEST(PrerollPlan, TheNearGapFollowsThePaceOfPlaying)
{
    const double g = 1.0 / 15.0;
    const Studio::PrerollPlan plan = prerollPlan(60.0, 1.0, 5.0, g);
    const std::vector<double> before = {4 * g + 0.6, 4 * g + 0.4, 4 * g + 0.2, 4 * g, 3 * g, 2 * g, g};
    ASSERT_EQ(plan.frames.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(plan.frames[i].at, 60.0 - before[i], 1e-9) << "frame " << i;
    }
    EXPECT_NEAR(plan.frames.front().dt, g, 1e-9);
    EXPECT_NEAR(plan.shownDt, g, 1e-9);
}

// The pre-roll reaches back only as far as the trails last: the short reach
// where the blend lets go of the state, the whole one where it holds it.
TEST(PrerollPlan, ReachesBackAsFarAsTheBlendHoldsTheState)
{
    struct Case {
        const char* what;
        std::function<double(double)> hold; // by music seconds; the target is 60
        double atMost;
        double reach;
    };
    const auto from = [](double start, double high) {
        return [start, high](double at) { return at >= start ? high : 0.1; };
    };
    const std::vector<Case> cases = {
        {"a low hold", [](double) { return 0.3; }, 0.7, Studio::prerollShortReach},
        {"a hold of 0.85 for the last 0.25 s only", from(59.75, 0.85), 0.7, Studio::prerollShortReach},
        {"a hold of 0.9 for the last half second", from(59.5, 0.9), 0.7, 0.7},
        {"held throughout, past the cap", [](double) { return 1.5; }, 0.7, 0.7},
        {"a negative hold holds nothing", [](double) { return -1.0; }, 0.7, Studio::prerollShortReach},
        {"asked for less than the short reach", [](double) { return 0.9; }, 0.3, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(Studio::prerollReach(c.hold, 60.0, c.atMost), c.reach);
    }
}
