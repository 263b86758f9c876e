// Audio::Clock: what a tune plays on and where it is, in seconds of the tune:
// a live output (Audio::LiveOutput, heard on the sound device) or a placed clock
// (Audio::PlacedClock, set by its caller, nothing heard). Loaded with one tune,
// which must outlive it. Main thread only.
//
// Shared contract: the position starts at 0 and is clamped to [0, length];
// seek() takes any position (backwards too, playing or paused; NaN is 0);
// pause() holds the position where it is, resume() goes on from there; seek()
// while paused moves the held position and stays paused. Before load() the
// clock is silent at 0 and seek/spectrum see an empty tune.
#pragma once

namespace Audio {

class Tune;

class Clock {
public:
    virtual ~Clock() = default;

    virtual void load(const Tune& tune) = 0;
    // Lets the tune run from its position; calling it again changes nothing.
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual bool paused() const = 0;
    virtual void seek(double seconds) = 0;
    // The heard position.
    virtual double seconds() = 0;
    // Plays the tune `slowdown` times slower (1, 2 or 4; others are taken as
    // 1): the position runs at 1/slowdown of real time, and the tune is heard
    // stretched (pitched down by as much) or, with heard false, not at all.
    // Full speed is always heard. A clock whose position its caller places
    // (PlacedClock) has no pace of its own and ignores it.
    virtual void setSlowdown(int slowdown, bool heard) = 0;
    // Exactly 512 floats: the spectrum of the 1024 mono frames that end at the
    // position (silence before the tune's start).
    virtual void spectrum(float* bins) = 0;
};

} // namespace Audio
