#include "Transport.hpp"

#include <algorithm>
#include <chrono>

namespace Studio {

namespace {

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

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
    preroll = prerollPlan(target, withPreroll ? settings.prerollSeconds : 0.0, settings.prerollFps, nearGap);
    nextFrame = 0;
    resumeAfter = resume;
    prerollStarted = now();
    settleAt.reset();
    current = State::Prerolling;
}

void Transport::scrubTo(double row)
{
    if (current != State::Scrubbing) {
        playAfterScrub = !paused();
        current = State::Scrubbing;
    }
    music.pause();
    music.seek(row / settings.rowsPerSecond);
    pictureStale = true;
}

void Transport::endScrub()
{
    if (current != State::Scrubbing) {
        return;
    }
    current = playAfterScrub ? State::Playing : State::Paused;
    seekSeconds(music.seconds());
}

void Transport::keysChanged()
{
    pictureStale = true;
    if (paused()) {
        settleAt = now() + settings.settleSeconds;
    }
}

void Transport::pictureChanged()
{
    pictureStale = true;
}

void Transport::setLoop(std::optional<LoopRows> rows)
{
    loop = rows;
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
            return true;
        }
        // A frame of the show on the placed position, up to the state it
        // leaves for the next; nothing of it is shown.
        const PrerollFrame& frame = frames[nextFrame];
        music.seek(frame.at);
        picture.renderUnseen(frame.dt);
        ++nextFrame;
    }
    music.seek(target);
    picture.renderShown(preroll.shownDt);
    pictureStale = false;
    current = resumeAfter ? State::Playing : State::Paused;
    if (resumeAfter) {
        music.resume();
    }
    seekMs = (now() - prerollStarted) * 1000.0;
    return false;
}

Transport::Step Transport::advance(double dt)
{
    Step step;
    if (current == State::Prerolling) {
        step.rendered = !stepPreroll();
    } else if (loop && current == State::Playing && music.seconds() * settings.rowsPerSecond >= loop->to) {
        seekRow(loop->from);
        step.rendered = !stepPreroll();
    } else if (current == State::Playing) {
        picture.renderShown(std::min(dt, settings.longestStep));
        if (playedLast && dt < settings.longestStep) {
            gap = gap == 0.0 ? dt : gap * 0.8 + dt * 0.2;
        }
        step.rendered = true;
        step.played = true;
    } else if (settleAt && now() >= *settleAt && current != State::Scrubbing) {
        seekSeconds(music.seconds());
        step.rendered = !stepPreroll();
    } else if (pictureStale) {
        picture.renderShown(0.0);
        pictureStale = false;
        step.rendered = true;
    }
    playedLast = step.played;
    return step;
}

} // namespace Studio
