// Studio::Transport: where the studio stands in the show and what each UI
// frame does to get there: play, pause, seek with its unseen pre-roll (see
// PrerollPlan), scrub, render again once paused edits rest, go round a loop,
// stop at the show's end. The picture shown only ever holds a settled frame
// (or, while the mouse drags on the ruler, a sketch shown as such): during a
// pre-roll the last settled picture stays on screen, never a frame half-way.
// One per studio run, owned by the window's class; it reaches the music and
// the picture only through the two small interfaces below, so it is tested
// bare with a placed clock and a renderer that counts.
#pragma once

#include "PrerollPlan.hpp"

#include <cstddef>
#include <functional>
#include <optional>

namespace Studio {

// What the transport needs of the music: a position it sets and reads.
class TransportMusic {
public:
    virtual ~TransportMusic() = default;
    virtual double seconds() = 0;
    virtual double lengthSeconds() const = 0;
    virtual void seek(double seconds) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
};

// How a frame gets the picture it brings into the feedback state (the
// passes before the blend with the previous state): rendered, rendered and
// kept under a slot, or taken as kept there, so that only the passes that
// blend it into the state run. A pre-roll keeps one a frame; an edit of the
// blend's tracks at the same position replays them.
struct FreshPicture {
    enum class Use { Render, Keep, Replay };
    Use use = Use::Render;
    std::size_t slot = 0;
};

// What the transport needs of the scene and the studio's picture.
class TransportPicture {
public:
    virtual ~TransportPicture() = default;
    // The scene's clock where playing from the start would have it, and its
    // feedback state cleared, as a show starts: a pre-roll begins here.
    virtual void placeClock(double seconds) = 0;
    // A frame of the show up to the state it leaves for the next: not shown.
    virtual void renderUnseen(double dt, FreshPicture fresh) = 0;
    // A frame of the show into the picture the studio shows.
    virtual void renderShown(double dt, FreshPicture fresh) = 0;
    // A frame rendered cold (no pre-roll: the trails are those of wherever
    // the scene was) for a scrub, shown apart from the settled picture.
    virtual void renderSketch(double dt) = 0;
};

// What a change of keys touches, by the passes that read the tracks changed.
enum class KeysTouch {
    // Only the pass into the window: what a frame leaves for the next stays.
    Shown,
    // Only the passes that blend a frame's picture into the feedback state:
    // the pictures the frames bring stay, so a pre-roll kept at the same
    // position is replayed through those passes alone.
    StateBlend,
    // Anything a frame brings or leaves.
    Everything,
};

// How keys changed: in one go (a source reloaded, a value typed, an undo,
// keys written), or as one motion of a gesture still open (a key dragged,
// the camera turned with the mouse), which more motions follow.
enum class KeysChange { Discrete, Moving };

struct TransportSettings {
    double rowsPerSecond = 24.0;
    // How far before a new position the pre-roll starts, and its far pace.
    double prerollSeconds = 0.7;
    double prerollFps = 5.0;
    // The blend's hold of the feedback state at a music position (see
    // prerollReach): where it lets go quickly, the pre-roll reaches back
    // less far. Without it, always prerollSeconds.
    std::function<double(double seconds)> blendHold;
    // How long a pre-roll may hold one UI frame before the UI shows again: a
    // default pre-roll takes two or three UI frames, each showing the UI
    // within about a sixth of a second.
    double budgetSeconds = 0.15;
    // A gesture's motions that change the feedback state are rendered again
    // with their pre-roll once they rest this long (a drag of a key rests
    // between moves for less) or the gesture ends.
    double settleSeconds = 0.1;
    // The most pre-roll frames whose pictures are kept for a replay.
    std::size_t keptFramesAtMost = 64;
    // The longest step one played frame takes: a stall (a debugger, a slow
    // frame) is not one huge step of the scene.
    double longestStep = 0.25;
};

// A loop in rows: playing wraps from `to` back to `from`.
struct LoopRows {
    double from = 0.0;
    double to = 0.0;
};

// The next row on a grid of `unit` rows from row, forward (direction 1) or
// back (-1): Left and Right land on beats, however far between two the
// position was. A row within a hair of a grid line counts as on it.
double stepOnGrid(double row, double unit, int direction);

class Transport {
public:
    enum class State {
        Playing,
        Paused,
        // Rendering the frames before a new position, unseen, then showing
        // it; playing on afterwards or not.
        Prerolling,
        // Dragged on the ruler: the sketch follows the mouse, cold and
        // silent; the settled picture waits.
        Scrubbing,
    };

    // What one UI frame did.
    struct Step {
        bool rendered = false; // the shown picture (or the sketch) changed
        bool played = false;   // it was a frame of playing
        bool busy = false;     // more work waits for the next UI frame
    };

    using Now = std::function<double()>; // monotonic seconds

    // Starts playing at the music's position. now defaults to the steady
    // clock.
    Transport(TransportMusic& music, TransportPicture& picture, TransportSettings settings, Now now = {});

    // The UI frame's work: a slice of a pre-roll, a wrap round the loop, a
    // played frame, a settled or a stale paused picture. dt: seconds since the
    // previous UI frame.
    Step advance(double dt);

    void togglePlay();
    void pause();
    void seekRow(double row);
    // Clamped to the tune; nothing is heard until the new position shows.
    void seekSeconds(double seconds, bool withPreroll = true);
    // The mouse pressed (and held) on the ruler at row: a pre-roll there
    // starts at once. Moving while held scrubs: the sketch follows (rendered
    // cold, no pre-roll). Letting go pre-rolls to where it is, if it moved,
    // and plays on from there if it played before.
    void scrubTo(double row);
    void endScrub();

    // The keys changed: the picture is stale. One that changes only the
    // shown pass is rendered again at once and needs no pre-roll: the state
    // the last one left is still the one playing would leave. Paused, an
    // edit that changes what a frame leaves for the next (the feedback
    // state) goes straight to its pre-roll, the settled picture staying
    // until it is done (an edit of the blend's tracks where the last
    // pre-roll's pictures are kept replays them); a pre-roll under way starts
    // again. Only a gesture's motion shows a cold frame at once, to follow
    // the hand, and settles with its pre-roll when the motions rest or the
    // gesture ends.
    void keysChanged(KeysTouch touch = KeysTouch::Everything, KeysChange change = KeysChange::Discrete);
    // The gesture whose motions changed the keys ended: its settle is due now.
    void gestureEnded();
    // Something the picture is made of changed (a shader, a rebuilt scene).
    void pictureChanged();

    // The loop, when it is on; nothing when there is none or it is off.
    void setLoop(std::optional<LoopRows> loop);
    // How fast the music plays, as a fraction of its pace (the music itself
    // is slowed by its owner): the scene's clock steps that much less each
    // played frame, so the picture moves as it would at full speed, slowly.
    void setSpeed(double speed);
    double speed() const { return pace; }
    // The show's end: the first row it does not show. Playing pauses before
    // it, or wraps there when a loop reaches past it.
    void setEnd(std::optional<double> row);

    State state() const { return current; }
    // Paused as the author asked: a pre-roll that will not play on, and a
    // scrub, count as paused.
    bool paused() const;
    bool prerolling() const { return current == State::Prerolling; }
    // The pre-roll under way renders again the position already shown (an
    // edit settling there), not a new one.
    bool prerollInPlace() const { return current == State::Prerolling && inPlace; }
    // The mouse is held on the ruler (scrubbing, or pre-rolling to where it
    // was pressed).
    bool scrubbing() const { return held; }
    // The picture to show is the scrub's sketch, not the settled picture.
    bool showsSketch() const { return current == State::Scrubbing && sketched; }
    // The picture shown is the position's final one: no pre-roll, scrub or
    // settle is pending and nothing it is made of changed since.
    bool settled() const;
    // How long the transport has nothing to do unless told something: 0
    // while it plays, pre-rolls or has a stale picture, the time to a
    // pending settle, or infinity.
    double idleFor();
    // The position shown, or being reached by a pre-roll.
    double seconds();
    double row();

    double lastSeekMs() const { return seekMs; }
    // How long the pre-roll under way has run (0 when none is).
    double prerollElapsed() { return current == State::Prerolling ? now() - prerollStarted : 0.0; }
    // How much longer it takes, at the pace of its frames so far (infinity
    // before its first slice, 0 when none is under way): input that comes
    // late in a pre-roll about to end waits for it rather than drawing a UI
    // frame in between.
    double prerollRemaining() const;
    std::size_t prerollFrames() const { return preroll.frames.size(); }
    // Seconds of music between the frames played here, smoothed: the pace
    // of playing (0 until it has played).
    double playingGap() const { return gap; }
    // The pre-roll under way (or the last) replays kept pictures.
    bool replaying() const { return replay; }

private:
    bool stepPreroll();
    double restingAt();
    FreshPicture freshFor(std::size_t frame) const;
    void dropKept();
    void startPreroll(double target, bool withPreroll, bool resumeAfter);
    void playFrame(double dt, Step& step);

    TransportMusic& music;
    TransportPicture& picture;
    TransportSettings settings;
    Now now;

    State current = State::Playing;
    double target = 0.0; // seconds of music a pre-roll reaches
    PrerollPlan preroll;
    std::size_t nextFrame = 0;
    // Seconds the pre-roll under way has spent rendering its frames so far.
    double prerollSpent = 0.0;
    bool resumeAfter = false;
    double prerollStarted = 0.0;
    bool held = false;
    bool playAfterScrub = false;
    double scrubPressRow = 0.0;
    bool sketchStale = false;
    bool sketched = false;
    std::optional<double> end;
    bool pictureStale = true;
    std::optional<double> settleAt;
    std::optional<LoopRows> loop;
    double seekMs = 0.0;
    double gap = 0.0;
    double pace = 1.0;
    bool playedLast = false;
    // The pre-roll whose frames' pictures are kept, if they still hold: one
    // done whole since which nothing but the blend's tracks changed.
    std::optional<PrerollPlan> kept;
    double keptTarget = 0.0;
    bool replay = false;
    bool inPlace = false;
    // Something the pictures are made of changed during the pre-roll.
    bool prerollSpoilt = false;
};

} // namespace Studio
