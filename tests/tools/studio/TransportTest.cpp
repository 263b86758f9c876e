// The studio's transport without a window: a placed music clock, a picture
// that records what it was asked to render (and where the music stood), and
// a clock that only moves when a frame is rendered or the test says so.
#include "Transport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Studio::LoopRows;
using Studio::Transport;
using Studio::TransportSettings;

struct FakeMusic : Studio::TransportMusic {
    double at = 0.0;
    double length = 300.0;
    bool paused = false;

    double seconds() override { return at; }
    double lengthSeconds() const override { return length; }
    void seek(double seconds) override { at = std::clamp(seconds, 0.0, length); }
    void pause() override { paused = true; }
    void resume() override { paused = false; }
};

struct Rendered {
    bool shown = false;
    double at = 0.0; // the music's position while rendering
    double dt = 0.0;
};

struct FakePicture : Studio::TransportPicture {
    FakeMusic& music;
    double& clock;
    double frameCost = 0.02; // seconds a frame takes
    std::vector<Rendered> frames;
    std::vector<double> placed;

    FakePicture(FakeMusic& m, double& c)
        : music(m)
        , clock(c)
    {
    }
    void placeClock(double seconds) override { placed.push_back(seconds); }
    void renderUnseen(double dt) override
    {
        frames.push_back({false, music.at, dt});
        clock += frameCost;
    }
    void renderShown(double dt) override
    {
        frames.push_back({true, music.at, dt});
        clock += frameCost;
    }
    std::vector<Rendered> shown() const
    {
        std::vector<Rendered> out;
        std::copy_if(frames.begin(), frames.end(), std::back_inserter(out), [](const Rendered& r) { return r.shown; });
        return out;
    }
};

class TransportTest : public ::testing::Test {
protected:
    TransportTest()
        : picture(music, clock)
        , transport(music, picture, settings(), [this] { return clock; })
    {
    }

    static TransportSettings settings()
    {
        TransportSettings s;
        s.rowsPerSecond = 24.0;
        s.prerollSeconds = 1.0;
        s.prerollFps = 5.0;
        return s;
    }

    // UI frames until the pre-roll is done; how many it took.
    int finishPreroll()
    {
        int uiFrames = 0;
        while (transport.prerolling() && uiFrames < 100) {
            transport.advance(0.0);
            ++uiFrames;
        }
        return uiFrames;
    }

    // Plays UI frames of dt seconds, the music moving on as it would.
    void play(int uiFrames, double dt)
    {
        for (int i = 0; i < uiFrames; ++i) {
            if (!music.paused) {
                music.at += dt;
            }
            clock += dt;
            transport.advance(dt);
        }
    }

    double clock = 1000.0;
    FakeMusic music;
    FakePicture picture;
    Transport transport;
};

TEST_F(TransportTest, ASeekRendersItsPrerollUnseenThenShowsThePositionAndPlaysOnOnlyIfItPlayed)
{
    for (const bool wasPaused : {false, true}) {
        SCOPED_TRACE(wasPaused ? "paused" : "playing");
        if (wasPaused != transport.paused()) {
            transport.togglePlay();
        }
        picture.frames.clear();
        transport.seekRow(1440.0); // 60 s
        EXPECT_TRUE(music.paused) << "nothing is heard during a pre-roll";
        EXPECT_EQ(transport.row(), 1440.0) << "the position reads as the target at once";
        finishPreroll();

        ASSERT_FALSE(picture.frames.empty());
        const Rendered last = picture.frames.back();
        EXPECT_TRUE(last.shown);
        EXPECT_DOUBLE_EQ(last.at, 60.0);
        for (std::size_t i = 0; i + 1 < picture.frames.size(); ++i) {
            EXPECT_FALSE(picture.frames[i].shown) << "frame " << i << " of the pre-roll was shown";
            EXPECT_LT(picture.frames[i].at, 60.0);
            EXPECT_GE(picture.frames[i].at, 59.0 - 1e-9);
        }
        EXPECT_EQ(transport.paused(), wasPaused);
        EXPECT_EQ(music.paused, wasPaused);
        EXPECT_EQ(transport.prerollFrames(), picture.frames.size() - 1);
    }
}

TEST_F(TransportTest, APrerollIsSpreadOverUiFramesWithinItsBudget)
{
    picture.frameCost = 0.04; // 0.15 s of budget: three frames a UI frame
    transport.seekRow(1440.0);
    const int uiFrames = finishPreroll();
    const std::size_t unseen = transport.prerollFrames();
    // The shown frame comes with the last slice of unseen ones.
    EXPECT_EQ(uiFrames, static_cast<int>((unseen + 2) / 3)) << unseen << " frames";
    EXPECT_NEAR(transport.lastSeekMs(), (unseen + 1) * 40.0, 1e-6);

    // Toggling play during the pre-roll decides whether it plays on.
    transport.seekRow(480.0);
    transport.advance(0.0);
    ASSERT_TRUE(transport.prerolling());
    transport.togglePlay();
    finishPreroll();
    EXPECT_TRUE(transport.paused());
    EXPECT_TRUE(music.paused);
}

TEST_F(TransportTest, PausedEditsShowAtOnceAndSettleWithAPrerollOnceTheyRest)
{
    transport.togglePlay();
    transport.seekRow(240.0);
    finishPreroll();
    picture.frames.clear();

    transport.keysChanged();
    transport.advance(0.0);
    ASSERT_EQ(picture.frames.size(), 1u) << "the edit shows at once, cold";
    EXPECT_TRUE(picture.frames[0].shown);

    // Another edit before the first rests puts the settle off.
    clock += 0.2;
    transport.keysChanged();
    clock += 0.2;
    transport.advance(0.0);
    EXPECT_EQ(picture.frames.size(), 2u);
    clock += 0.1;
    transport.advance(0.0);
    finishPreroll();
    EXPECT_GT(picture.frames.size(), 3u) << "settled with a pre-roll";
    EXPECT_DOUBLE_EQ(picture.frames.back().at, 10.0);
    EXPECT_TRUE(transport.paused());

    // Rested: nothing more is rendered.
    const std::size_t before = picture.frames.size();
    clock += 5.0;
    transport.advance(0.0);
    transport.advance(0.0);
    EXPECT_EQ(picture.frames.size(), before);
}

TEST_F(TransportTest, ScrubbingRendersColdAndLettingGoPrerollsAndPlaysOnAsBefore)
{
    for (const bool wasPaused : {false, true}) {
        SCOPED_TRACE(wasPaused ? "paused" : "playing");
        if (wasPaused != transport.paused()) {
            transport.togglePlay();
        }
        finishPreroll();
        picture.frames.clear();
        transport.scrubTo(480.0);
        transport.advance(0.0);
        transport.scrubTo(504.0);
        transport.advance(0.0);
        ASSERT_EQ(picture.frames.size(), 2u);
        EXPECT_TRUE(picture.frames[1].shown);
        EXPECT_DOUBLE_EQ(picture.frames[1].at, 21.0);
        EXPECT_TRUE(music.paused) << "a scrub is silent";

        transport.endScrub();
        finishPreroll();
        EXPECT_DOUBLE_EQ(picture.frames.back().at, 21.0);
        EXPECT_GT(picture.frames.size(), 3u) << "let go with a pre-roll";
        EXPECT_EQ(transport.paused(), wasPaused);
        EXPECT_EQ(music.paused, wasPaused);
    }
}

TEST_F(TransportTest, PlayingRoundALoopWrapsToItsStart)
{
    transport.setLoop(LoopRows {240.0, 264.0}); // 10 s to 11 s
    transport.seekRow(240.0);
    finishPreroll();
    play(30, 0.05); // 1.5 s
    bool wrapped = false;
    for (const Rendered& r : picture.shown()) {
        wrapped = wrapped || (r.at >= 10.0 && r.at < 10.2);
    }
    EXPECT_TRUE(wrapped);
    EXPECT_LT(music.at, 11.0);
    EXPECT_FALSE(transport.paused());
}

} // namespace
