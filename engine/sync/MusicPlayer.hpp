// Tarnvel::MusicPlayer: plays the show's tune and is its master clock.
// PLACEHOLDER until the audio layer lands: plays nothing, row() stays 0.
#pragma once

#include <cstdint>

namespace Tarnvel {

class MusicPlayer {
public:
    static MusicPlayer& instance();

    void open(const char* path, double bpm);
    void play();
    double row();
    void fft(float* out);

    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

private:
    MusicPlayer() = default;
    ~MusicPlayer() = default;

    uint32_t stream = 0;
    double rowsPerSecond = 0.0;
};

} // namespace Tarnvel
