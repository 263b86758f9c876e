#include "audio/PlaybackClock.hpp"

#include <gtest/gtest.h>

using Audio::PlaybackClock;

namespace {

constexpr double rate = 44100.0;
constexpr int64_t buffer = 1024;
constexpr double bufferSeconds = buffer / rate;

} // namespace

TEST(PlaybackClock, HeardRunsOnFromEachHandoverUpToItsEnd)
{
    PlaybackClock clock(rate);
    EXPECT_EQ(clock.heard(5.0), 0.0) << "nothing handed, nothing heard";

    clock.handed(10.0, 0, buffer);
    clock.handed(10.0 + bufferSeconds, buffer, buffer);
    struct Case {
        double now;
        double heard;
    } cases[] = {
        { 10.0 + bufferSeconds, buffer },
        { 10.0 + 1.25 * bufferSeconds, 1.25 * buffer },
        // The device is late: the clock waits at what it was given.
        { 10.0 + 5.0 * bufferSeconds, 2 * buffer },
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(clock.heard(c.now), c.heard, 1e-6) << c.now;
    }
}

// Slowed down, a device buffer holds fewer tune frames and plays them over
// its whole length: the position runs at the buffer's pace, up to its end.
TEST(PlaybackClock, ASlowedBufferRunsAtItsPace)
{
    PlaybackClock clock(rate);
    clock.handed(10.0, 0, buffer / 4, 0.25);
    EXPECT_NEAR(clock.heard(10.0 + 0.5 * bufferSeconds), buffer / 8.0, 1e-6);
    EXPECT_NEAR(clock.heard(10.0 + 3.0 * bufferSeconds), buffer / 4.0, 1e-6) << "not past the buffer's end";
    clock.handed(10.0 + bufferSeconds, buffer / 4, buffer);
    EXPECT_NEAR(clock.heard(10.0 + 1.5 * bufferSeconds), buffer / 4.0 + buffer / 2.0, 1e-6) << "full pace again";
}

TEST(PlaybackClock, NeverGoesBackwardsBetweenPlacings)
{
    PlaybackClock clock(rate);
    clock.handed(1.0, 0, buffer);
    const double late = clock.heard(1.0 + 0.9 * bufferSeconds);
    // A reading with an earlier time stamp and a device that came back early
    // both keep the position.
    EXPECT_EQ(clock.heard(1.0), late);
    clock.handed(1.0 + 0.5 * bufferSeconds, buffer, buffer);
    EXPECT_GE(clock.heard(1.0 + 0.5 * bufferSeconds), late);
}

// A seek: the position is the new place at once, holds there while the device
// still hands over what it read before, and runs on once it plays from there.
TEST(PlaybackClock, APlacedPositionHoldsUntilTheDevicePlaysFromIt)
{
    PlaybackClock clock(rate);
    clock.handed(0.0, 0, buffer);
    clock.handed(bufferSeconds, buffer, buffer);
    EXPECT_NEAR(clock.heard(1.5 * bufferSeconds), 1.5 * buffer, 1e-6);

    clock.place(100000);
    EXPECT_EQ(clock.heard(1.6 * bufferSeconds), 100000.0);
    clock.handed(2.0 * bufferSeconds, 2 * buffer, buffer); // read before the seek: stale
    EXPECT_EQ(clock.heard(2.5 * bufferSeconds), 100000.0);
    clock.handed(3.0 * bufferSeconds, 100000, buffer);
    EXPECT_NEAR(clock.heard(3.5 * bufferSeconds), 100000.0 + 0.5 * buffer, 1e-6);

    // Backwards too; and a placing at the end of the tune, where the device
    // hands over nothing more, stays there.
    clock.place(10);
    EXPECT_EQ(clock.heard(4.0 * bufferSeconds), 10.0);
    clock.place(5000);
    clock.handed(5.0 * bufferSeconds, 5000, 0);
    EXPECT_EQ(clock.heard(50.0), 5000.0);
}
