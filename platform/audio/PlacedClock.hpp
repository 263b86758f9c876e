// Audio::PlacedClock: a tune's clock whose position is set by its caller, for
// frame-exact capture: no sound device is touched and nothing is heard. The
// position is where seek() put it (rounded to the nearest frame) and does not
// move by itself, playing or not; pause() and resume() only change what
// paused() says. The spectrum is decoded from the tune at the position: the
// samples a straight run from the start plays there, whatever was placed
// before (MPEG-2 MP3s, 24 kHz and below, may differ in a float's last bit
// after a jump back). Lives as long as its owner keeps it.
#pragma once

#include "audio/Clock.hpp"
#include "audio/SpectrumAnalyser.hpp"
#include "audio/TuneReader.hpp"

#include <cstdint>
#include <memory>
#include <vector>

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
    void setSlowdown(int, bool) override { }
    double seconds() override;
    void spectrum(float* bins) override;

private:
    const int rate;
    int64_t length = 0;
    int64_t position = 0;
    // Read forwards while the capture walks forwards; sought otherwise.
    std::unique_ptr<TuneReader> reader;
    std::vector<float> stereo;
    bool isPaused = false;
    SpectrumAnalyser analyser;
};

} // namespace Audio
