// Audio::SoundSystem: the process's sound output and the tunes that play on it,
// reached through small numbered handles (0 is never a stream). Open once with
// openOutput() (the default device, or SDL's silent "dummy" driver when no
// device opens) or openOffline() (no device: each stream's position is placed
// by the caller), use, then close(), which also frees any stream left. All
// calls come from one thread; the device's own thread only renders streams.
// Calls with a handle that names no stream do nothing and answer 0.
#pragma once

#include <cstdint>
#include <string>

namespace Audio {

class SoundSystem {
public:
    // False when no output at all can be opened, or one is already open.
    static bool openOutput(int sampleRate);
    // Stream clocks are set by the caller; nothing is played. False when open.
    static bool openOffline(int sampleRate);
    static bool isOpen();
    // The output in use: SDL's driver name ("pulseaudio", "dummy", ...),
    // "offline", or empty when closed.
    static std::string outputName();

    // The whole file, scanned up front so that its length is exact, decoded as
    // it plays. 0 when the file does not open or holds no decodable audio.
    static uint32_t createStream(const char* path);
    // Lets the device run (it starts paused).
    static void startOutput();
    // The stream joins the output; a playing stream goes on where it is.
    static void playStream(uint32_t stream);
    // Offline mode: places the stream at `seconds` (clamped to the tune).
    static void placeStream(uint32_t stream, double seconds);

    // What the listener hears now, in bytes of the stream's output format:
    // 32-bit float stereo at the output rate.
    static uint64_t streamPosition(uint32_t stream);
    static double bytesToSeconds(uint32_t stream, uint64_t bytes);
    // Exactly 512 floats: the spectrum of the 1024 mono samples ending at the
    // position. Zeros when the handle names no stream.
    static void spectrum1024(uint32_t stream, float* bins);

    static void freeStream(uint32_t stream);
    // Frees every stream, closes the output.
    static void close();

    static constexpr uint64_t bytesPerFrame = 2 * sizeof(float);
};

} // namespace Audio
