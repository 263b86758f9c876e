// Audio::TuneStream: one tune, decoded as it plays and converted to the output
// rate, with its playback clock and the recent samples its spectrum is taken
// from. Lives from SoundSystem::createStream to SoundSystem::freeStream.
//
// Two ways to run. Played live, the device thread calls render() and the main
// thread asks position() and spectrum(); a mutex guards what both touch. Run
// offline (no device), the caller places the position with setPosition() and
// spectrum() decodes the tune right there: the same position always gives the
// same spectrum, and the same samples live playback would have had there.
#pragma once

#include "audio/Mp3Decoder.hpp"
#include "audio/PlaybackClock.hpp"
#include "audio/RateConverter.hpp"
#include "audio/SpectrumAnalyser.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Audio {

class TuneStream {
public:
    // Null when the file does not open or holds no decodable audio.
    static std::unique_ptr<TuneStream> open(const char* path, int outputRate, bool offline);

    int outputRate() const { return rate; }
    int64_t lengthFrames() const { return length; }

    // Starts (or keeps) the tune going; playing never restarts it.
    void play();

    // Device thread: writes `frames` stereo frames (silence before play() and
    // after the end), then says when (monotonic seconds) the device took them.
    void render(float* stereo, int frames);
    void handedOver(double now);

    // Frames the listener has heard (live) or the placed position (offline).
    int64_t position();
    // Offline only: clamped to the tune, rounded to the nearest frame.
    void setPosition(double seconds);

    // Writes exactly SpectrumAnalyser::binCount floats: the spectrum of the
    // windowSize mono samples that end at the current position.
    void spectrum(float* bins);

private:
    TuneStream(int outputRate, bool offline);
    void liveWindow(int64_t end, float* mono);
    void offlineWindow(int64_t end, float* mono);

    // Enough history for the window behind the heard position plus whatever
    // the device holds past it.
    static constexpr int64_t historyFrames = 1 << 15;

    const int rate;
    const bool offline;
    int64_t length = 0;
    Mp3Decoder decoder;
    std::unique_ptr<RateConverter> converter;
    SpectrumAnalyser analyser;
    std::atomic<bool> playing { false };
    // Written by the device thread; read under `shared` by the spectrum.
    int64_t rendered = 0;
    int64_t pending = -1;

    std::mutex shared;
    // Guarded by `shared`.
    PlaybackClock clock;
    std::vector<float> history; // mono, ring indexed by frame % historyFrames
    int64_t placed = 0;
};

} // namespace Audio
