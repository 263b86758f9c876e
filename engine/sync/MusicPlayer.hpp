// Tarnvel::MusicPlayer: plays the show's one tune and is its master clock:
// row() is the music position in sync rows (8 per beat), and fft() hands out the
// spectrum of what is playing. A process-wide singleton created on the first
// instance(); at exit it closes the clock (and with it the sound device) and
// then the tune, whether or not open() succeeded. Main thread only; open()
// once, then play().
//
// The clock is chosen when the tune opens. Live: the sound device plays the
// tune (SDL's silent "dummy" driver when there is no device, with one WARNING
// line saying so) and row() follows what is heard. Placed (for frame-exact
// capture): no sound device is touched and nothing is heard; the caller places
// the position with seek(seconds), row() reflects it, and fft() reads the
// tune's own samples there (the same position always gives the same spectrum;
// for MPEG-2 MP3s, up to a float's last bit after a jump back).
//
// Positions, both clocks:
// - seek(s) works before and after play(), while playing or paused, forwards
//   and backwards. s is clamped to [0, lengthSeconds()] (NaN counts as 0); a
//   seek to the end, like playing to it, leaves the tune silent there until
//   the next seek.
// - Live, the heard position jumps to s at once, holds there until the device
//   plays from s (the device's next buffer: 23 ms at most on an idle
//   machine, bench/audio-seek.sh measures it), then runs on; it
//   never runs backwards between two seeks. Placed, it stays where it was put.
// - pause() holds the position (and the spectrum) where it is; resume() plays
//   on from there; seek() while paused moves the held position and stays
//   paused. Placed, they only change isPaused(): the position never moves by
//   itself anyway. Before open(), or after a failed one, every call is
//   harmless: positions read 0, fft() writes 512 zeros, envelope() is empty.
#pragma once

#include <memory>
#include <vector>

namespace Audio {
class Clock;
class Tune;
}

namespace Tarnvel {

enum class MusicClock { Live, Placed };

class MusicPlayer {
public:
    static MusicPlayer& instance();

    // Throws Texception "Fial! BASS!" when no sound output can be opened (or
    // the player is already open), "Failed to open tune." when the file does
    // not open or decode; a failed open leaves the player closed. Reads what libsndfile reads: MP3, Ogg Vorbis, Opus,
    // FLAC, WAV.
    void open(const char* path, double bpm, MusicClock clock = MusicClock::Live);
    void play();
    // The heard position in sync rows, fractional.
    double row();
    // Writes exactly 512 floats.
    void fft(float* out);

    void seek(double seconds);
    void pause();
    void resume();
    bool isPaused() const;
    // The heard position in seconds from the tune's start.
    double seconds();
    double lengthSeconds() const;
    // The peak amplitude (0..1) of each of `buckets` equal stretches of the
    // whole tune, for drawing its waveform; read with a decoder of its own,
    // so playback is not disturbed, in about the time the tune takes to
    // decode (a fraction of a second for minutes of MP3). Empty for
    // buckets < 1 or no tune.
    std::vector<float> envelope(int buckets) const;

    // Closes the clock (and with it the sound device), then the tune, as the
    // exit clean-up does; the show session calls it on its way down so that
    // the services go in the reverse order they came. Harmless when closed.
    void close();

    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

private:
    MusicPlayer() = default;
    ~MusicPlayer();

    // The clock reads the tune, so it is declared after it and goes first.
    std::unique_ptr<Audio::Tune> tune;
    std::unique_ptr<Audio::Clock> clock;
    double rowsPerSecond = 0.0;
};

} // namespace Tarnvel
