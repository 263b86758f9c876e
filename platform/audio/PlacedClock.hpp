// Audio::PlacedClock: a tune's clock whose position is set by its caller, for
// frame-exact capture: no sound device is touched and nothing is heard. The
// position is where seek() put it (rounded to the nearest frame) and does not
// move by itself, playing or not; pause() and resume() only change what
// paused() says. The spectrum is decoded from the tune at the position, so the
// same position always gives the same spectrum, the one the tune's samples
// there give when played. Lives as long as its owner keeps it.
#pragma once

#include "audio/Clock.hpp"
#include "audio/SpectrumAnalyser.hpp"

#include <cstdint>

namespace Audio {

class PlacedClock : public Clock {
public:
    explicit PlacedClock(int sampleRate);

    void load(const Tune& tune) override;
    void play() override { }
    void pause() override { isPaused = true; }
    void resume() override { isPaused = false; }
    bool paused() const override { return isPaused; }
    void seek(double seconds) override;
    double seconds() override;
    void spectrum(float* bins) override;

private:
    const int rate;
    const Tune* tune = nullptr;
    int64_t position = 0;
    bool isPaused = false;
    SpectrumAnalyser analyser;
};

} // namespace Audio
