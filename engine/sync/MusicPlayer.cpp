#include "sync/MusicPlayer.hpp"

#include "audio/SoundSystem.hpp"
#include "core/Texception.hpp"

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
    Audio::SoundSystem::freeStream(stream);
    Audio::SoundSystem::close();
}

void MusicPlayer::open(const char* path, double bpm, MusicClock clock)
{
    offline = clock == MusicClock::Placed;
    const bool opened = offline ? Audio::SoundSystem::openOffline(outputRate)
                                : Audio::SoundSystem::openOutput(outputRate);
    if (!opened) {
        throw Texception("Fial! BASS!");
    }
    stream = Audio::SoundSystem::createStream(path);
    rowsPerSecond = bpm / 60.0 * 8.0;
    if (stream == 0) {
        throw Texception("Failed to open tune.");
    }
}

void MusicPlayer::play()
{
    Audio::SoundSystem::startOutput();
    Audio::SoundSystem::playStream(stream);
}

double MusicPlayer::row()
{
    const uint64_t bytes = Audio::SoundSystem::streamPosition(stream);
    const double seconds = Audio::SoundSystem::bytesToSeconds(stream, bytes);
    return seconds * rowsPerSecond;
}

void MusicPlayer::fft(float* out)
{
    Audio::SoundSystem::spectrum1024(stream, out);
}

void MusicPlayer::seek(double seconds)
{
    Audio::SoundSystem::placeStream(stream, seconds);
}

} // namespace Tarnvel
