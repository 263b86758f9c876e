// The live output on SDL's silent and disk drivers, at real-time pace (run
// serially: see tests/CMakeLists.txt). The disk driver records every sample it
// plays; the tune is a ramp whose samples name their own frame, so the
// recording shows exactly where playback went after each seek and pause.
#include "ToneFiles.hpp"
#include "audio/LiveOutput.hpp"
#include "audio/Tune.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

using Audio::LiveOutput;

namespace {

using Clock = std::chrono::steady_clock;

// Reads seconds() for `span`; fails if it ever goes backwards. The last reading.
double watch(LiveOutput& output, double span)
{
    const Clock::time_point start = Clock::now();
    double last = output.seconds();
    while (std::chrono::duration<double>(Clock::now() - start).count() < span) {
        const double now = output.seconds();
        EXPECT_GE(now, last);
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return last;
}

// The first frame of each stretch of consecutive ramp frames in the recording,
// with the last frame of the stretch; silence ends a stretch too.
struct PlayedRun {
    int64_t first;
    int64_t last;
};

std::vector<PlayedRun> runsIn(const std::string& recording)
{
    std::ifstream in(recording, std::ios::binary | std::ios::ate);
    std::vector<float> floats(static_cast<size_t>(in.tellg()) / sizeof(float));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(floats.data()), static_cast<std::streamsize>(floats.size() * sizeof(float)));
    std::vector<PlayedRun> runs;
    bool inRun = false;
    for (size_t i = 0; i + 1 < floats.size(); i += 2) {
        if (std::fabs(floats[i]) < 0.01f) {
            inRun = false;
            continue;
        }
        const int64_t frame = std::llround(ToneFiles::Folder::rampFrame(floats[i]));
        if (inRun && frame == runs.back().last + 1) {
            runs.back().last = frame;
        } else {
            runs.push_back({ frame, frame });
            inRun = true;
        }
    }
    return runs;
}

} // namespace

TEST(LiveOutput, SeeksAndPausesWhilePlayingOnTheSilentAndDiskDrivers)
{
    ToneFiles::Folder folder;
    std::unique_ptr<Audio::Tune> tune = Audio::Tune::open(folder.rampWav("ramp", 6.0).c_str(), 44100);
    ASSERT_TRUE(tune);
    const std::string recording = folder.path("played.raw");

    for (const char* driver : { "no-such-driver", "disk" }) {
        SCOPED_TRACE(driver);
        setenv("SDL_AUDIODRIVER", driver, 1);
        setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
        std::unique_ptr<LiveOutput> output = LiveOutput::open(44100);
        ASSERT_TRUE(output);
        const bool disk = std::string(driver) == "disk";
        EXPECT_EQ(output->name(), disk ? "disk" : "dummy");
        EXPECT_EQ(output->fallbackReason().empty(), disk) << "a missing device says why";
        EXPECT_FALSE(LiveOutput::open(44100)) << "one output at a time";

        output->load(*tune);
        EXPECT_EQ(output->seconds(), 0.0);
        output->play();
        double at = watch(*output, 0.3);
        EXPECT_GT(at, 0.15);
        EXPECT_LT(at, 0.45);

        // Forwards and backwards while playing: the new place at once, then on.
        for (double target : { 3.0, 1.0 }) {
            output->seek(target);
            EXPECT_EQ(output->seconds(), target);
            at = watch(*output, 0.3);
            EXPECT_GT(at, target + 0.15);
            EXPECT_LT(at, target + 0.45);
        }

        output->pause();
        EXPECT_TRUE(output->paused());
        const double held = output->seconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(output->seconds(), held);
        output->seek(2.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(output->seconds(), 2.0) << "a seek while paused moves the held place";
        EXPECT_TRUE(output->paused());
        output->resume();
        at = watch(*output, 0.3);
        EXPECT_GT(at, 2.15);
        EXPECT_LT(at, 2.45);

        output->seek(99.0);
        EXPECT_EQ(output->seconds(), 6.0) << "past the end: at the end";
        output.reset();
        unsetenv("SDL_AUDIODRIVER");

        if (disk) {
            // Played: from the start, from each seek's frame, then (after the
            // pause, which only silence follows) from where the paused seek put it.
            const std::vector<PlayedRun> runs = runsIn(recording);
            ASSERT_GE(runs.size(), 4u);
            EXPECT_EQ(runs[0].first, 0);
            EXPECT_EQ(runs[1].first, 3 * 44100);
            EXPECT_EQ(runs[2].first, 1 * 44100);
            EXPECT_EQ(runs[3].first, 2 * 44100);
            // What was heard when paused is what had been played, give or take
            // the buffer the device held.
            EXPECT_NEAR(static_cast<double>(runs[2].last), held * 44100, 2048.0);
        }
    }
}

// Slowed down on the disk driver: at half speed the tune is heard stretched
// (each recorded frame half a tune frame on from the one before: the ramp
// names its own frames) and the position runs at half pace; at a quarter,
// muted, it is silent and runs at a quarter; full speed plays on as before.
TEST(LiveOutput, SlowedDownTheTuneIsStretchedOrSilentAndThePositionFollows)
{
    ToneFiles::Folder folder;
    std::unique_ptr<Audio::Tune> tune = Audio::Tune::open(folder.rampWav("ramp", 6.0).c_str(), 44100);
    ASSERT_TRUE(tune);
    const std::string recording = folder.path("played.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
    std::unique_ptr<LiveOutput> output = LiveOutput::open(44100);
    ASSERT_TRUE(output);
    output->load(*tune);
    output->seek(1.0);
    output->play();

    struct Stage {
        int slowdown;
        bool heard;
    };
    for (const Stage stage : {Stage {2, true}, Stage {4, false}, Stage {1, false}}) {
        SCOPED_TRACE(stage.slowdown);
        output->setSlowdown(stage.slowdown, stage.heard);
        // Past the first buffer at the new pace, then a measured stretch.
        watch(*output, 0.1);
        const double from = output->seconds();
        const double at = watch(*output, 0.6);
        EXPECT_NEAR((at - from) * stage.slowdown, 0.6, 0.12);
    }
    output.reset();
    unsetenv("SDL_AUDIODRIVER");

    std::ifstream in(recording, std::ios::binary | std::ios::ate);
    std::vector<float> floats(static_cast<size_t>(in.tellg()) / sizeof(float));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(floats.data()), static_cast<std::streamsize>(floats.size() * sizeof(float)));
    // Steps between consecutive heard frames: halves while stretched, whole
    // frames at full speed, and a stretch of silence (muted) between.
    int halves = 0;
    int wholes = 0;
    int other = 0;
    std::size_t silent = 0;
    for (size_t i = 2; i + 1 < floats.size(); i += 2) {
        if (std::fabs(floats[i]) < 0.01f) {
            ++silent;
            continue;
        }
        if (std::fabs(floats[i - 2]) < 0.01f) {
            continue;
        }
        const double step = ToneFiles::Folder::rampFrame(floats[i]) - ToneFiles::Folder::rampFrame(floats[i - 2]);
        if (std::fabs(step - 0.5) < 0.01) {
            ++halves;
        } else if (std::fabs(step - 1.0) < 0.01) {
            ++wholes;
        } else {
            ++other;
        }
    }
    EXPECT_GT(halves, 0.5 * 44100 * 0.6) << "half speed is heard stretched";
    EXPECT_GT(wholes, 0.5 * 44100 * 0.6);
    EXPECT_GT(silent, 44100 * 0.6 * 0.8) << "a quarter speed, muted, is silent";
    EXPECT_LT(other, 20) << "no frames out of step (only where the speed changed)";
}
