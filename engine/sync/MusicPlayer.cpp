/*
 * Plays one tune against a clock, either a live audio output or a placed clock at an output rate
 * of 44100, and reports its time, beat row, spectrum and envelope. open builds the clock first,
 * then the tune, and keeps both only if the tune opened; close drops both. Every query checks the
 * tune, and a tune is only held alongside a clock, so calls before open or after close return
 * zero, silence or nothing.
 */
#include "sync/MusicPlayer.hpp"

#include "audio/LiveOutput.hpp"
#include "audio/PlacedClock.hpp"
#include "audio/SpectrumAnalyser.hpp"
#include "audio/Tune.hpp"
#include "core/Logger.hpp"
#include "core/Texception.hpp"
#include "sync/RowGrid.hpp"

#include <algorithm>

namespace Tarnvel {

namespace {

constexpr int outputRate = 44100;

} // namespace

MusicPlayer& MusicPlayer::instance()
{
    static MusicPlayer player;
    return player;
}

MusicPlayer::~MusicPlayer()
{
    close();
}

void MusicPlayer::close()
{
    clock.reset();
    tune.reset();
}

void MusicPlayer::open(const char* path, double bpm, MusicClock kind)
{
    // A second open without a close throws here, before any device is touched.
    if (clock) {
        throw Texception("Fial! BASS!");
    }
    if (kind == MusicClock::Placed) {
        clock = std::make_unique<Audio::PlacedClock>(outputRate);
    } else {
        std::unique_ptr<Audio::LiveOutput> output = Audio::LiveOutput::open(outputRate);
        if (!output) {
            throw Texception("Fial! BASS!");
        }
        if (!output->fallbackReason().empty()) {
            Logger::instance().warning("audio: no sound device (%s); playing silently", output->fallbackReason().c_str());
        }
        clock = std::move(output);
    }
    tune = Audio::Tune::open(path, outputRate);
    rowsPerSecond = rowsPerSecondAt(bpm);
    if (!tune) {
        // Nothing stays open: the sound device is free for a later open().
        clock.reset();
        throw Texception("Failed to open tune.");
    }
    clock->load(*tune);
}

void MusicPlayer::play()
{
    if (tune) {
        clock->play();
    }
}

double MusicPlayer::row()
{
    // With no tune, seconds() is 0, so the row is 0; at 2.5 seconds and 8 rows per second the row
    // is 20.0.
    return seconds() * rowsPerSecond;
}

void MusicPlayer::fft(float* out)
{
    if (tune) {
        clock->spectrum(out);
    } else {
        // out must hold binCount floats in either branch.
        std::fill(out, out + Audio::SpectrumAnalyser::binCount, 0.0f);
    }
}

void MusicPlayer::seek(double seconds)
{
    if (tune) {
        clock->seek(seconds);
    }
}

void MusicPlayer::pause()
{
    if (tune) {
        clock->pause();
    }
}

void MusicPlayer::resume()
{
    if (tune) {
        clock->resume();
    }
}

bool MusicPlayer::isPaused() const
{
    return tune && clock->paused();
}

double MusicPlayer::seconds()
{
    return tune ? clock->seconds() : 0.0;
}

double MusicPlayer::lengthSeconds() const
{
    return tune ? tune->lengthSeconds() : 0.0;
}

std::vector<float> MusicPlayer::envelope(int buckets) const
{
    return tune ? tune->envelope(buckets) : std::vector<float>();
}

} // namespace Tarnvel
