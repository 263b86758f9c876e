// The studio's transport without a window: a music clock that runs with the
// test's clock while it plays, a picture that records what it was asked to
// render (and where the music stood when the frame was on screen), and a
// clock that only moves when a frame is rendered or the test says so.
#include "Transport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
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

enum class Into { Unseen, Shown, Sketch };

struct Rendered {
    Into into = Into::Unseen;
    Studio::FreshPicture fresh;
    bool shown = false; // into the settled picture
    double at = 0.0;    // the music's position as the frame began
    double dt = 0.0;
    double onScreen = 0.0; // the music's position once the frame was done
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
    void render(Into into, double dt, Studio::FreshPicture fresh = {})
    {
        const double at = music.at;
        // The music plays on while a frame is rendered.
        clock += frameCost;
        if (!music.paused) {
            music.at += frameCost;
        }
        frames.push_back({into, fresh, into == Into::Shown, at, dt, music.at});
    }
    void renderUnseen(double dt, Studio::FreshPicture fresh) override { render(Into::Unseen, dt, fresh); }
    void renderShown(double dt, Studio::FreshPicture fresh) override { render(Into::Shown, dt, fresh); }
    void renderSketch(double dt) override { render(Into::Sketch, dt); }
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

    // Plays UI frames dt seconds apart (a frame's rendering included), the
    // music moving on as it would.
    void play(int uiFrames, double dt)
    {
        for (int i = 0; i < uiFrames; ++i) {
            const double rest = dt - picture.frameCost;
            if (!music.paused) {
                music.at += rest;
            }
            clock += rest;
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
    const std::size_t unseen = transport.prerollFrames();
    EXPECT_EQ(transport.prerollRemaining(), std::numeric_limits<double>::infinity()) << "no pace known yet";
    transport.advance(0.0);
    // What is left at the pace of the frames done: the unseen ones and the
    // shown one.
    EXPECT_NEAR(transport.prerollRemaining(), static_cast<double>(unseen + 1 - 3) * 0.04, 1e-9);
    const int uiFrames = 1 + finishPreroll();
    EXPECT_EQ(transport.prerollRemaining(), 0.0);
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

TEST_F(TransportTest, APausedEditOfTheShownPassAloneRendersOneFrameAndNoPreroll)
{
    transport.togglePlay();
    transport.seekRow(240.0);
    finishPreroll();
    picture.frames.clear();

    // The frame shown at once is the settled one, the state before it being
    // what it was.
    transport.keysChanged(Studio::KeysTouch::Shown);
    transport.advance(0.0);
    ASSERT_EQ(picture.frames.size(), 1u);
    EXPECT_TRUE(picture.frames[0].shown);
    EXPECT_TRUE(transport.settled());
    clock += 5.0;
    transport.advance(0.0);
    EXPECT_EQ(picture.frames.size(), 1u) << "no pre-roll for it";
}

// Paused, an edit done at once (a source reloaded, a value typed, an undo)
// goes straight to its pre-roll with the settled picture staying, while a
// gesture's motions show cold frames and settle once they rest or it ends.
TEST_F(TransportTest, APausedEditPrerollsAtOnceUnlessAGestureIsMovingIt)
{
    using Studio::KeysChange;
    using Studio::KeysTouch;
    transport.togglePlay();
    transport.seekRow(240.0);
    finishPreroll();
    const std::size_t prerolled = picture.frames.size();
    // The frames a settle renders: a whole pre-roll at 10 s, its last shown.
    const auto expectSettle = [&](const char* what) {
        SCOPED_TRACE(what);
        ASSERT_EQ(picture.frames.size(), prerolled);
        for (std::size_t i = 0; i + 1 < picture.frames.size(); ++i) {
            EXPECT_FALSE(picture.frames[i].shown) << "frame " << i << " replaced the settled picture";
        }
        EXPECT_DOUBLE_EQ(picture.frames.back().at, 10.0);
        EXPECT_TRUE(transport.settled());
    };

    for (const KeysTouch touch : {KeysTouch::Everything, KeysTouch::StateBlend}) {
        SCOPED_TRACE(touch == KeysTouch::Everything ? "everything" : "the state's blend (its pictures not kept)");
        transport.pictureChanged(); // nothing kept to replay
        clock += 1.0;
        transport.advance(0.0);
        picture.frames.clear();
        transport.keysChanged(touch);
        EXPECT_FALSE(transport.settled());
        EXPECT_EQ(transport.idleFor(), 0.0);
        transport.advance(0.0);
        EXPECT_TRUE(transport.prerolling()) << "no rest waited for";
        EXPECT_TRUE(transport.prerollInPlace()) << "an edit settling, not a seek";
        finishPreroll();
        expectSettle("a discrete edit");
    }

    // A discrete edit during a pre-roll starts it again: no frame rendered
    // on the old keys reaches the state shown.
    transport.seekRow(480.0);
    transport.advance(0.0);
    ASSERT_TRUE(transport.prerolling());
    EXPECT_FALSE(transport.prerollInPlace()) << "a seek";
    picture.placed.clear();
    picture.frames.clear();
    transport.keysChanged();
    EXPECT_FALSE(transport.prerollInPlace()) << "still a seek, begun again";
    finishPreroll();
    ASSERT_EQ(picture.placed.size(), 1u) << "begun again from the cleared state";
    EXPECT_EQ(picture.frames.size(), prerolled);
    EXPECT_DOUBLE_EQ(picture.frames.back().at, 20.0);
    EXPECT_TRUE(transport.settled());
    transport.seekRow(240.0);
    finishPreroll();

    // A gesture's motions: a cold frame each, shown at once.
    picture.frames.clear();
    transport.keysChanged(KeysTouch::Everything, KeysChange::Moving);
    transport.advance(0.0);
    ASSERT_EQ(picture.frames.size(), 1u) << "the motion shows at once, cold";
    EXPECT_TRUE(picture.frames[0].shown);
    EXPECT_FALSE(transport.settled());
    // Another motion before the first rests puts the settle off.
    clock += 0.08;
    transport.keysChanged(KeysTouch::Everything, KeysChange::Moving);
    clock += 0.08;
    transport.advance(0.0);
    EXPECT_EQ(picture.frames.size(), 2u);
    clock += 0.03;
    picture.frames.clear();
    transport.advance(0.0);
    finishPreroll();
    expectSettle("the motions rested");

    // ... or the gesture ends: no rest waited for.
    transport.keysChanged(KeysTouch::Everything, KeysChange::Moving);
    transport.advance(0.0);
    picture.frames.clear();
    transport.gestureEnded();
    transport.advance(0.0);
    finishPreroll();
    expectSettle("the gesture ended");

    // Settled: nothing more is rendered, and a gesture ending without
    // motions waiting renders nothing either.
    transport.gestureEnded();
    clock += 5.0;
    transport.advance(0.0);
    transport.advance(0.0);
    EXPECT_EQ(picture.frames.size(), prerolled);
}

// A paused edit of the tracks only the state's blend reads settles at once
// with the last pre-roll replayed from its kept pictures (same moments, same
// steps), unless something those pictures are made of changed since.
TEST_F(TransportTest, AnEditOfTheBlendsTracksReplaysTheKeptPrerollAtOnce)
{
    using Studio::FreshPicture;
    using Studio::KeysTouch;
    using Use = FreshPicture::Use;
    transport.togglePlay();
    transport.seekRow(240.0);
    finishPreroll();
    ASSERT_TRUE(transport.settled());
    const std::vector<Rendered> kept = picture.frames;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].fresh.use, Use::Keep) << "frame " << i;
        EXPECT_EQ(kept[i].fresh.slot, i);
    }

    struct Case {
        const char* before; // what happened since the last pre-roll
        std::function<void()> happen;
        bool replays;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, true},
        {"an edit of the blend's tracks, settled", [] {}, true},
        {"a shader saved", [this] { transport.pictureChanged(); }, false},
        {"a drag of another track, not settled",
            [this] { transport.keysChanged(KeysTouch::Everything, Studio::KeysChange::Moving); }, false},
        {"an edit of another track, settled (its pre-roll keeps anew)",
            [this] {
                transport.keysChanged(KeysTouch::Everything);
                clock += 1.0;
                transport.advance(0.0);
                finishPreroll();
            },
            true},
        {"a seek elsewhere and back (its pre-roll keeps anew)",
            [this] {
                transport.seekRow(480.0);
                finishPreroll();
                transport.seekRow(240.0);
                finishPreroll();
            },
            true},
        {"played on a little",
            [this] {
                transport.togglePlay();
                play(3, 1.0 / 30.0);
                transport.togglePlay();
            },
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        c.happen();
        picture.frames.clear();
        transport.keysChanged(KeysTouch::StateBlend);
        transport.advance(0.0);
        finishPreroll();
        if (c.replays) {
            // Straight into the pre-roll: no cold frame first.
            ASSERT_EQ(picture.frames.size(), kept.size());
            for (std::size_t i = 0; i < kept.size(); ++i) {
                EXPECT_EQ(picture.frames[i].fresh.use, Use::Replay) << "frame " << i;
                EXPECT_EQ(picture.frames[i].fresh.slot, i);
                EXPECT_DOUBLE_EQ(picture.frames[i].at, kept[i].at);
                EXPECT_DOUBLE_EQ(picture.frames[i].dt, kept[i].dt);
            }
        } else {
            // The whole pre-roll at once, keeping its pictures anew.
            ASSERT_GT(picture.frames.size(), kept.size() / 2);
            EXPECT_EQ(picture.frames.front().fresh.use, Use::Keep);
            EXPECT_EQ(picture.frames.back().fresh.use, Use::Keep);
        }
        EXPECT_TRUE(transport.settled());
        EXPECT_DOUBLE_EQ(picture.frames.back().at, music.at);
    }
}

// The pre-roll reaches back as far as the blend holds the state there; an
// edit that lets it go sooner replays the longer pre-roll kept, which still
// reaches what playing leaves.
TEST_F(TransportTest, APrerollReachesAsFarAsTheBlendHoldsTheState)
{
    using Studio::FreshPicture;
    double hold = 0.9;
    TransportSettings s = settings();
    s.prerollSeconds = 0.7;
    s.blendHold = [&hold](double) { return hold; };
    Transport held(music, picture, s, [this] { return clock; });
    held.togglePlay();
    held.seekSeconds(10.0);
    while (held.prerolling()) {
        held.advance(0.0);
    }
    const std::size_t far = picture.frames.size();
    EXPECT_NEAR(picture.frames.front().at, 10.0 - 0.65, 1e-9);

    hold = 0.3;
    picture.frames.clear();
    held.keysChanged(Studio::KeysTouch::StateBlend);
    held.advance(0.0);
    while (held.prerolling()) {
        held.advance(0.0);
    }
    ASSERT_EQ(picture.frames.size(), far) << "the kept pre-roll, replayed whole";
    EXPECT_EQ(picture.frames.front().fresh.use, FreshPicture::Use::Replay);

    picture.frames.clear();
    held.seekSeconds(20.0);
    while (held.prerolling()) {
        held.advance(0.0);
    }
    EXPECT_LT(picture.frames.size(), far);
    EXPECT_NEAR(picture.frames.front().at, 20.0 - 0.45, 1e-9) << "the short reach";
}

// A click far away on the ruler, or a drag let go there: until the new
// position's pre-roll is done the settled picture stays what it was; the
// drag's cold frames go to the sketch, never into the settled picture.
TEST_F(TransportTest, ARulerClickOrDragNeverPutsAnInBetweenFrameIntoThePicture)
{
    struct Case {
        const char* what;
        std::vector<double> rows; // the rows the held mouse passes
        std::size_t sketches;
    };
    const std::vector<Case> cases = {
        {"a click", {1200.0}, 0},
        {"a click held over several frames", {1200.0, 1200.0, 1200.0}, 0},
        {"a drag", {1200.0, 1210.0, 1220.0}, 2},
    };
    for (const bool wasPaused : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (wasPaused ? ", paused" : ", playing"));
            if (wasPaused != transport.paused()) {
                transport.togglePlay();
            }
            transport.seekRow(240.0);
            finishPreroll();
            picture.frames.clear();

            for (double row : c.rows) {
                transport.scrubTo(row);
                transport.advance(0.05);
                EXPECT_TRUE(music.paused) << "a scrub is silent";
            }
            EXPECT_EQ(transport.showsSketch(), c.sketches > 0);
            transport.endScrub();
            EXPECT_FALSE(transport.showsSketch()) << "let go: the settled picture shows until the new one is ready";
            finishPreroll();

            std::size_t sketches = 0;
            std::vector<Rendered> shown;
            for (const Rendered& r : picture.frames) {
                sketches += r.into == Into::Sketch ? 1 : 0;
                if (r.shown) {
                    shown.push_back(r);
                }
            }
            EXPECT_EQ(sketches, c.sketches);
            ASSERT_EQ(shown.size(), 1u) << "only the pre-roll's last frame reaches the picture";
            EXPECT_DOUBLE_EQ(shown[0].at, c.rows.back() / 24.0);
            EXPECT_TRUE(transport.settled());
            EXPECT_EQ(transport.paused(), wasPaused);
            EXPECT_EQ(music.paused, wasPaused);
        }
    }
}

// No frame is on screen while the music is past the loop's end or the
// show's: playing wraps (or stops) when the next frame would be past it.
TEST_F(TransportTest, PlayingWrapsOrStopsBeforeAFramePastTheLoopsOrTheShowsEnd)
{
    struct Case {
        const char* what;
        std::optional<LoopRows> loop;
        std::optional<double> end;
        double wrapsAt; // rows
        bool stops;
    };
    const std::vector<Case> cases = {
        {"a loop", LoopRows {240.0, 264.0}, std::nullopt, 264.0, false},
        {"a loop within the show", LoopRows {240.0, 264.0}, 300.0, 264.0, false},
        {"a loop reaching past the end", LoopRows {240.0, 320.0}, 300.0, 300.0, false},
        {"the end, no loop", std::nullopt, 300.0, 300.0, true},
        {"a loop after the end", LoopRows {320.0, 340.0}, 300.0, 300.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transport.setLoop(c.loop);
        transport.setEnd(c.end);
        if (transport.paused()) {
            transport.togglePlay();
        }
        transport.seekRow(c.wrapsAt - 30.0);
        finishPreroll();
        picture.frames.clear();
        play(60, 0.07); // 4.2 s: past the end, whatever the case
        bool wrapped = false;
        double last = 0.0;
        for (const Rendered& r : picture.frames) {
            if (r.into != Into::Shown) {
                continue;
            }
            EXPECT_LT(r.onScreen * 24.0, c.wrapsAt) << "a frame on screen past the end, begun at row " << r.at * 24.0;
            wrapped = wrapped || r.at < last;
            last = r.at;
        }
        EXPECT_EQ(wrapped, !c.stops);
        EXPECT_EQ(transport.paused(), c.stops);
        EXPECT_LT(music.at * 24.0, c.wrapsAt) << "the music went past the end";
        if (c.stops) {
            EXPECT_GT(last * 24.0, c.wrapsAt - 0.07 * 24.0 * 2) << "stopped long before the end";
        }
    }
}

// Slowed down to half speed (the music plays at half pace): each played
// frame steps the scene by half the window's time, and the loop still wraps
// only before a frame that would be on screen past its end, not a step early.
TEST_F(TransportTest, SlowedDownTheSceneStepsAtTheMusicsPaceAndWrapsAtTheLoopsEnd)
{
    picture.frameCost = 0.0;
    transport.setSpeed(0.5);
    transport.setLoop(LoopRows {200.0, 264.0});
    transport.seekRow(264.0 - 30.3);
    finishPreroll();
    picture.frames.clear();
    const double uiStep = 0.05;
    for (int i = 0; i < 60; ++i) {
        music.at += uiStep * 0.5;
        clock += uiStep;
        transport.advance(uiStep);
    }
    double lastRow = 0.0;
    int played = 0;
    bool wrapped = false;
    for (const Rendered& r : picture.frames) {
        if (r.into != Into::Shown) {
            continue;
        }
        if (r.at * 24.0 < lastRow) {
            wrapped = true;
            break;
        }
        EXPECT_DOUBLE_EQ(r.dt, uiStep * 0.5);
        lastRow = r.at * 24.0;
        ++played;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_GT(played, 40);
    EXPECT_LT(lastRow, 264.0);
    EXPECT_GT(lastRow, 264.0 - 0.6 * 2) << "wrapped a frame early: the next frame's step taken at full speed";
}

// One frame much slower than those before it lets the music run past the
// end before the transport can look: it stops on the show's last moment.
TEST_F(TransportTest, AFrameSlowerThanThoseBeforeItStopsOnTheShowsLastMoment)
{
    transport.setEnd(300.0);
    transport.seekRow(290.0);
    finishPreroll();
    play(5, 0.05); // to row 296
    picture.frameCost = 0.3; // the next frame ends past row 300
    play(3, 0.35);
    EXPECT_TRUE(transport.paused());
    EXPECT_LT(music.at * 24.0, 300.0);
    EXPECT_GT(music.at * 24.0, 299.9);
    ASSERT_FALSE(picture.frames.empty());
    EXPECT_TRUE(picture.frames.back().shown);
    EXPECT_DOUBLE_EQ(picture.frames.back().at, music.at) << "the last moment is what the picture shows";
}

TEST(TransportGrid, LeftAndRightLandOnTheGrid)
{
    struct Case {
        double row;
        double unit;
        int direction;
        double lands;
    };
    const std::vector<Case> cases = {
        {656.5, 8.0, 1, 664.0},
        {656.5, 8.0, -1, 656.0},
        {656.0, 8.0, 1, 664.0},
        {656.0, 8.0, -1, 648.0},
        {655.9999999, 8.0, 1, 664.0}, // a float hair below the line is on it
        {656.0000001, 8.0, -1, 648.0},
        {656.5, 32.0, 1, 672.0},
        {656.5, 32.0, -1, 640.0},
        {3.0, 8.0, -1, 0.0},
        {0.0, 8.0, -1, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Studio::stepOnGrid(c.row, c.unit, c.direction), c.lands)
            << c.row << " by " << c.unit << " " << (c.direction > 0 ? "forward" : "back");
    }
}

} // namespace
