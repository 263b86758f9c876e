// Audio::LiveOutput: the sound device (SDL) playing one tune, and the clock of
// what the listener hears. Opens the default device at the given rate, or,
// when none opens (no sound card), SDL's silent "dummy" driver, which takes
// samples at real-time pace so the clock runs as it would with sound; it says
// which (name(), fallbackReason()) and leaves telling the user to its owner.
// One per process at a time (SDL's audio is process-wide); from open() until
// destroyed, which closes the device and SDL's audio before the tune goes.
//
// The device's thread decodes; the main thread calls everything here. A seek
// or a resume reaches the device at its next buffer: until then the position
// holds at the new place, then runs on from it; so the heard position follows
// within one device buffer and never runs backwards between two seeks.
// Slowed down, each buffer holds fewer tune frames, stretched by a rate
// converter (or replaced by silence), and the clock runs at that pace; a
// change of speed is a seek to where the listener is.
#pragma once

#include "audio/Clock.hpp"
#include "audio/PlaybackClock.hpp"
#include "audio/RateConverter.hpp"
#include "audio/SpectrumAnalyser.hpp"
#include "audio/TuneReader.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Audio {

class LiveOutput : public Clock {
public:
    // Null when not even the silent driver opens, or another LiveOutput is open.
    static std::unique_ptr<LiveOutput> open(int sampleRate);
    ~LiveOutput() override;
    LiveOutput(const LiveOutput&) = delete;
    LiveOutput& operator=(const LiveOutput&) = delete;

    // SDL's driver in use: "pulseaudio", "alsa", "disk", "dummy"...
    const std::string& name() const { return driver; }
    // Why the default device did not open, when the silent driver stands in;
    // empty otherwise.
    const std::string& fallbackReason() const { return reason; }
    // Frames per device buffer.
    int bufferFrames() const;

    void load(const Tune& tune) override;
    void play() override;
    void pause() override;
    void resume() override;
    bool paused() const override;
    void seek(double seconds) override;
    void setSlowdown(int slowdown, bool heard) override;
    double seconds() override;
    void spectrum(float* bins) override;

private:
    explicit LiveOutput(int sampleRate);
    static void renderCallback(void* self, unsigned char* bytes, int length);
    void render(float* stereo, int frames);
    void renderSlowed(float* stereo, int frames);
    void remember(int64_t start, const float* stereo, int64_t frames);
    void placeLocked(int64_t frame);
    double heardLocked();

    // Room for the spectrum's window behind the heard position plus what the
    // device holds ahead of it.
    static constexpr int64_t historyFrames = 1 << 15;

    const int rate;
    uint32_t device = 0;
    bool dummy = false;
    std::string driver;
    std::string reason;
    SpectrumAnalyser analyser;

    // The device thread's own (set in load() with the device locked).
    std::unique_ptr<TuneReader> reader;
    int64_t cursor = 0;
    std::vector<float> scratch;
    // Slowed down: the stretch from the tune frame it started at, and the
    // device frames it has made since.
    RateConverter stretch { 1, 1 };
    int stretchBy = 1;
    bool stretchSilent = false;
    int64_t stretchFrom = 0;
    int64_t stretched = 0;

    mutable std::mutex shared;
    // Guarded by `shared`.
    int64_t length = 0;
    bool playing = false;
    bool isPaused = false;
    double pausedAt = 0.0;
    int64_t requested = 0; // where the device must read from next; -1: on it goes
    int slowdown = 1;
    bool slowHeard = true;
    PlaybackClock clock;
    std::vector<float> history; // mono, ring indexed by frame % historyFrames
    int64_t historyFrom = 0;
    int64_t historyEnd = 0;
};

} // namespace Audio
