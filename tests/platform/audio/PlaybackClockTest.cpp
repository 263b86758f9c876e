#include "audio/PlaybackClock.hpp"

#include <gtest/gtest.h>

using Audio::PlaybackClock;

namespace {

constexpr double rate = 44100.0;
constexpr int64_t buffer = 1024;
constexpr double bufferSeconds = buffer / rate;

} // namespace

TEST(PlaybackClock, HeardIsHandedMinusTheBufferTheDeviceHoldsThenRunsOn)
{
    PlaybackClock clock(rate, 100000);
    EXPECT_EQ(clock.heard(5.0), 0.0) << "nothing handed, nothing heard";

    clock.handed(10.0, buffer);
    struct Case {
        double now;
        double heard;
    } cases[] = {
        { 10.0, 0.0 },
        { 10.0 + 0.25 * bufferSeconds, 0.25 * buffer },
        { 10.0 + 0.5 * bufferSeconds, 0.5 * buffer },
        // The device is late: the clock waits at what it was given.
        { 10.0 + 3.0 * bufferSeconds, buffer },
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(clock.heard(c.now), c.heard, 1e-6) << c.now;
    }
}

TEST(PlaybackClock, NeverGoesBackwards)
{
    PlaybackClock clock(rate, 100000);
    clock.handed(1.0, buffer);
    const double late = clock.heard(1.0 + 0.9 * bufferSeconds);
    // A reading with an earlier time stamp (another core's clock, a stale
    // value) and a device that came back early both keep the position.
    EXPECT_EQ(clock.heard(1.0), late);
    clock.handed(1.0 + 0.5 * bufferSeconds, buffer);
    EXPECT_GE(clock.heard(1.0 + 0.5 * bufferSeconds), late);
    double previous = 0.0;
    for (int step = 0; step < 100; ++step) {
        const double now = 1.0 + step * bufferSeconds / 7.0;
        if (step % 9 == 0) {
            clock.handed(now, buffer);
        }
        const double heard = clock.heard(now);
        EXPECT_GE(heard, previous) << step;
        previous = heard;
    }
}

TEST(PlaybackClock, StopsAtTheEndOfTheTune)
{
    PlaybackClock clock(rate, 1500);
    clock.handed(0.0, buffer);
    clock.handed(bufferSeconds, 1500 - buffer);
    clock.handed(2.0 * bufferSeconds, 0);
    for (double now : { 2.0 * bufferSeconds, 10.0, 1000.0 }) {
        EXPECT_EQ(clock.heard(now), 1500.0) << now;
    }
}
