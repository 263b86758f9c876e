// Tarnvel::MusicPlayer: plays the show's one tune and is its master clock:
// row() is the music position in sync rows (8 per beat), and fft() hands out the
// spectrum of what is playing. A process-wide singleton created on the first
// instance(); at exit it frees the stream and then the sound output, whether or
// not open() succeeded. Main thread only; open() once, then play().
//
// The clock is chosen when the tune opens. Live: the sound device plays the
// tune and row() follows what is heard. Placed (for frame-exact capture): no
// sound device is touched and nothing is heard; the caller places the
// position with seek(seconds), row() reflects it, and fft() reads the tune's
// own samples there (the same position always gives the same spectrum).
#pragma once

#include <cstdint>

namespace Tarnvel {

enum class MusicClock { Live, Placed };

class MusicPlayer {
public:
    static MusicPlayer& instance();

    // Throws Texception "Fial! BASS!" when no sound output can be opened,
    // "Failed to open tune." when the file does not open or decode.
    void open(const char* path, double bpm, MusicClock clock = MusicClock::Live);
    void play();
    double row();
    // Writes exactly 512 floats.
    void fft(float* out);

    // Placed clock only (for now): seconds from the tune's start, clamped to
    // the tune.
    void seek(double seconds);

    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

private:
    MusicPlayer() = default;
    ~MusicPlayer();

    uint32_t stream = 0;
    double rowsPerSecond = 0.0;
    bool offline = false;
};

} // namespace Tarnvel
