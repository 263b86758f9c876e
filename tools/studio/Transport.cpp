#include "Transport.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace Studio {

namespace {

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Rows before the show's end where playing stops when it overran it.
constexpr double endMargin = 0.01;

} // namespace

double stepOnGrid(double row, double unit, int direction)
{
    // Float positions (seconds times rows a second) land a hair off the grid.
    constexpr double hair = 1e-6;
    if (direction > 0) {
        return (std::floor(row / unit + hair) + 1.0) * unit;
    }
    return std::max(0.0, (std::ceil(row / unit - hair) - 1.0) * unit);
}

Transport::Transport(TransportMusic& transportMusic, TransportPicture& transportPicture,
    TransportSettings transportSettings, Now clock)
    : music(transportMusic)
    , picture(transportPicture)
    , settings(transportSettings)
    , now(clock ? std::move(clock) : Now(steadySeconds))
{
}

bool Transport::paused() const
{
    switch (current) {
    case State::Playing:
        return false;
    case State::Prerolling:
        return !resumeAfter;
    case State::Paused:
    case State::Scrubbing:
        break;
    }
    return true;
}

double Transport::prerollRemaining() const
{
    if (current != State::Prerolling) {
        return 0.0;
    }
    if (nextFrame == 0) {
        return std::numeric_limits<double>::infinity();
    }
    // The frames left and the shown one, each as long as those done.
    const double left = static_cast<double>(preroll.frames.size() + 1 - nextFrame);
    return left * prerollSpent / static_cast<double>(nextFrame);
}

bool Transport::settled() const
{
    return (current == State::Playing || current == State::Paused) && !settleAt && !pictureStale;
}

double Transport::idleFor()
{
    if (current == State::Playing || current == State::Prerolling || pictureStale || sketchStale) {
        return 0.0;
    }
    if (settleAt) {
        return std::max(0.0, *settleAt - now());
    }
    return std::numeric_limits<double>::infinity();
}

double Transport::seconds()
{
    return current == State::Prerolling ? target : music.seconds();
}

double Transport::row()
{
    return seconds() * settings.rowsPerSecond;
}

void Transport::togglePlay()
{
    if (held) {
        playAfterScrub = !playAfterScrub;
        return;
    }
    switch (current) {
    case State::Prerolling:
        resumeAfter = !resumeAfter;
        break;
    case State::Scrubbing:
        playAfterScrub = !playAfterScrub;
        break;
    case State::Playing:
        music.pause();
        current = State::Paused;
        break;
    case State::Paused:
        music.resume();
        current = State::Playing;
        break;
    }
}

void Transport::pause()
{
    if (!paused()) {
        togglePlay();
    }
}

void Transport::seekRow(double row)
{
    seekSeconds(row / settings.rowsPerSecond);
}

void Transport::seekSeconds(double seconds, bool withPreroll)
{
    // A seek ends a scrub: it plays on afterwards as the scrub would have.
    startPreroll(seconds, withPreroll, current == State::Scrubbing ? playAfterScrub : !paused());
}

void Transport::startPreroll(double seconds, bool withPreroll, bool resume)
{
    target = std::clamp(seconds, 0.0, music.lengthSeconds());
    // Nothing is heard until the new position is on screen.
    music.pause();
    // Near the position the frames come at the pace the studio plays at here,
    // so the trails there are those playing leaves.
    const double nearGap = gap > 0.0 ? std::clamp(gap, prerollFastestGap, prerollSlowestGap) : prerollNearGap;
    const double reach = !withPreroll ? 0.0
        : settings.blendHold      ? prerollReach(settings.blendHold, target, settings.prerollSeconds)
                                  : settings.prerollSeconds;
    preroll = prerollPlan(target, reach, settings.prerollFps, nearGap);
    // The pictures kept by a pre-roll to the same position at the same pace
    // replay it when it reaches at least as far back (an edit that lets the
    // blend go sooner needs no new pictures); any other pre-roll keeps its
    // own in their place.
    replay = kept && keptTarget == target && kept->shownDt == preroll.shownDt
        && (kept->frames.empty() ? preroll.frames.empty()
                                 : !preroll.frames.empty() && kept->frames.front().at <= preroll.frames.front().at);
    if (replay) {
        preroll = *kept;
    } else {
        kept.reset();
    }
    prerollSpoilt = false;
    inPlace = false;
    nextFrame = 0;
    prerollSpent = 0.0;
    resumeAfter = resume;
    prerollStarted = now();
    settleAt.reset();
    current = State::Prerolling;
}

void Transport::scrubTo(double row)
{
    if (!held) {
        // A press: the pre-roll to where it landed starts at once (a click's
        // release finds it under way, or done), the settled picture staying
        // until it is done. Only moving while held makes it a scrub.
        playAfterScrub = !paused();
        scrubPressRow = row;
        sketched = false;
        held = true;
        startPreroll(row / settings.rowsPerSecond, true, false);
        return;
    }
    if (current != State::Scrubbing && row == scrubPressRow) {
        return;
    }
    current = State::Scrubbing;
    sketchStale = true;
    music.pause();
    music.seek(row / settings.rowsPerSecond);
}

void Transport::endScrub()
{
    if (!held) {
        return;
    }
    held = false;
    sketched = false;
    sketchStale = false;
    if (current == State::Scrubbing) {
        // Let go where the drag ended: it plays on from there, if it played.
        startPreroll(music.seconds(), true, playAfterScrub);
    } else if (current == State::Prerolling) {
        // Let go where it was pressed: the pre-roll begun then goes on.
        resumeAfter = playAfterScrub;
    } else if (current == State::Paused && playAfterScrub) {
        // ... or is done already.
        music.resume();
        current = State::Playing;
    }
}

double Transport::restingAt()
{
    // The music holds a position in whole samples: one a hair from the last
    // pre-roll's target is that target, so that pre-roll's pictures hold.
    constexpr double hair = 1e-4;
    const double at = music.seconds();
    return std::abs(at - target) < hair ? target : at;
}

void Transport::dropKept()
{
    kept.reset();
    if (current == State::Prerolling) {
        prerollSpoilt = true;
    }
}

void Transport::keysChanged(KeysTouch touch, KeysChange change)
{
    pictureStale = true;
    if (current == State::Scrubbing) {
        sketchStale = true;
    }
    if (touch == KeysTouch::Everything) {
        dropKept();
    }
    if (!paused() || touch == KeysTouch::Shown) {
        return;
    }
    if (change == KeysChange::Moving) {
        // More motions come: cold frames follow the hand, the pre-roll waits
        // for them to rest.
        settleAt = now() + settings.settleSeconds;
    } else if (current == State::Prerolling) {
        // Its frames so far hold the old keys: it starts again on the new,
        // still a seek's if it was one.
        const bool settling = inPlace;
        startPreroll(target, true, resumeAfter);
        inPlace = settling;
    } else if (current == State::Paused) {
        // No cold frame: the next UI frame begins the pre-roll.
        settleAt = now();
    }
}

void Transport::gestureEnded()
{
    if (settleAt) {
        settleAt = now();
    }
}

void Transport::pictureChanged()
{
    pictureStale = true;
    dropKept();
}

void Transport::setLoop(std::optional<LoopRows> rows)
{
    loop = rows;
}

void Transport::setSpeed(double speed)
{
    pace = std::clamp(speed, 0.01, 1.0);
}

void Transport::setEnd(std::optional<double> row)
{
    end = row;
}

FreshPicture Transport::freshFor(std::size_t frame) const
{
    if (replay) {
        return {FreshPicture::Use::Replay, frame};
    }
    return {preroll.frames.size() < settings.keptFramesAtMost ? FreshPicture::Use::Keep : FreshPicture::Use::Render,
        frame};
}

bool Transport::stepPreroll()
{
    const std::vector<PrerollFrame>& frames = preroll.frames;
    if (nextFrame == 0) {
        // The scene's clock where playing from the start would have it: each
        // frame's update then puts it a near gap ahead of the music, as a
        // frame of the show is a step ahead of its music position.
        picture.placeClock(frames.empty() ? target : frames.front().at);
    }
    const double began = now();
    for (std::size_t done = 0; nextFrame < frames.size(); ++done) {
        // The next frame would take the UI frame past its budget: the UI first.
        const double spent = now() - began;
        if (done > 0 && spent + spent / static_cast<double>(done) > settings.budgetSeconds) {
            prerollSpent += spent;
            return true;
        }
        // A frame of the show on the placed position, up to the state it
        // leaves for the next; nothing of it is shown.
        const PrerollFrame& frame = frames[nextFrame];
        music.seek(frame.at);
        picture.renderUnseen(frame.dt, freshFor(nextFrame));
        ++nextFrame;
    }
    music.seek(target);
    picture.renderShown(preroll.shownDt, freshFor(frames.size()));
    if (!replay && !prerollSpoilt && frames.size() < settings.keptFramesAtMost) {
        kept = preroll;
        keptTarget = target;
    }
    pictureStale = false;
    current = resumeAfter ? State::Playing : State::Paused;
    if (resumeAfter) {
        music.resume();
    }
    seekMs = (now() - prerollStarted) * 1000.0;
    return false;
}

void Transport::playFrame(double dt, Step& step)
{
    // Where the music will be when the next UI frame comes: a frame rendered
    // now is on screen until then, so it is the last one before the loop's
    // or the show's end when that moment is past it. Wrapping (or stopping)
    // then, rather than once the music is past the end, shows no frame and
    // plays no sound from beyond it.
    const double at = music.seconds();
    const double nextRow = (at + gap) * settings.rowsPerSecond;
    // A loop that starts before the end wraps at its end or the show's,
    // whichever comes first.
    if (loop && loop->to > loop->from && (!end || loop->from < *end)) {
        const double wrapRow = end ? std::min(*end, loop->to) : loop->to;
        if (nextRow >= wrapRow) {
            seekRow(loop->from);
            step.rendered = !stepPreroll();
            step.busy = !step.rendered;
            return;
        }
    }
    // Slowed down, the music runs that much slower than the window's clock:
    // so does the scene's.
    const double sceneStep = std::min(dt, settings.longestStep) * pace;
    if (end && nextRow >= *end) {
        music.pause();
        current = State::Paused;
        const bool overran = at * settings.rowsPerSecond >= *end;
        if (overran && !playedLast) {
            // Played from beyond the end (a seek there): it stays as it is.
            return;
        }
        if (overran) {
            // A frame slower than the ones before let the music run past the
            // end: it stops on the show's last moment instead.
            music.seek((*end - endMargin) / settings.rowsPerSecond);
        }
        picture.renderShown(sceneStep, {});
        pictureStale = false;
        step.rendered = true;
        return;
    }
    picture.renderShown(sceneStep, {});
    pictureStale = false;
    settleAt.reset();
    if (playedLast && dt < settings.longestStep) {
        gap = gap == 0.0 ? sceneStep : gap * 0.8 + sceneStep * 0.2;
    }
    step.rendered = true;
    step.played = true;
}

Transport::Step Transport::advance(double dt)
{
    Step step;
    if (current == State::Prerolling) {
        step.rendered = !stepPreroll();
        step.busy = !step.rendered;
    } else if (current == State::Playing) {
        playFrame(dt, step);
    } else if (current == State::Scrubbing) {
        if (sketchStale) {
            picture.renderSketch(0.0);
            sketchStale = false;
            sketched = true;
            step.rendered = true;
        }
    } else if (settleAt && now() >= *settleAt) {
        seekSeconds(restingAt());
        inPlace = true;
        step.rendered = !stepPreroll();
        step.busy = !step.rendered;
    } else if (pictureStale) {
        picture.renderShown(0.0, {});
        pictureStale = false;
        step.rendered = true;
    }
    playedLast = step.played;
    return step;
}

} // namespace Studio
