#include "sync/MusicPlayer.hpp"

namespace Tarnvel {

MusicPlayer& MusicPlayer::instance()
{
    static MusicPlayer player;
    return player;
}

void MusicPlayer::open(const char* /*path*/, double bpm)
{
    rowsPerSecond = bpm / 60.0 * 8.0;
}

void MusicPlayer::play() {}

double MusicPlayer::row()
{
    return 0.0;
}

void MusicPlayer::fft(float* out)
{
    for (int i = 0; i < 512; ++i) {
        out[i] = 0.0f;
    }
}

} // namespace Tarnvel
