#include "FrameRate.hpp"

#include <gtest/gtest.h>

namespace {

TEST(FrameRate, CountsDrawnFramesAndNotTheWaitsBetweenThem)
{
    Studio::FrameRate rate;
    EXPECT_EQ(rate.perSecond(), 0.0);
    double at = 10.0;
    for (int frame = 0; frame < 60; ++frame) {
        rate.drawn(at);
        at += 0.05;
    }
    EXPECT_NEAR(rate.perSecond(), 20.0, 0.01);

    // Idle for three seconds, then a burst of input drawn at the same pace:
    // neither the wait nor the first frame after it moves the figure.
    at += 3.0;
    for (int frame = 0; frame < 5; ++frame) {
        rate.drawn(at);
        at += 0.05;
    }
    EXPECT_NEAR(rate.perSecond(), 20.0, 0.01);

    // A frame drawn twice at one instant (no time between) is no rate.
    rate.drawn(at);
    rate.drawn(at);
    EXPECT_NEAR(rate.perSecond(), 20.0, 0.01);
}

} // namespace
