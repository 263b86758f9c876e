// Audio::TuneReader: one tune read front to back, or from any frame on, as
// float stereo at the output rate (decoded and rate-converted as it goes).
// Output frame k depends only on k, whatever was read or sought before, up to
// the last bit of a float. Each reader has its own decoder, so several can read
// one tune at once (one thread per reader). Made by Audio::Tune::reader().
#pragma once

#include "audio/RateConverter.hpp"
#include "audio/SoundFile.hpp"

#include <cstdint>
#include <memory>

namespace Audio {

class TuneReader {
public:
    // Null when the file does not open or holds no audio.
    static std::unique_ptr<TuneReader> open(const char* path, int outputRate);

    int64_t lengthFrames() const { return length; }
    int64_t position() const { return next; }

    // Clamped to [0, lengthFrames()].
    void seek(int64_t frame);
    // Writes exactly `frames` stereo frames, silence past the tune's end;
    // returns how many came from the tune. The position moves on by that many.
    int64_t read(float* stereo, int64_t frames);

private:
    TuneReader() = default;

    SoundFile file;
    RateConverter converter { 1, 1 };
    int64_t length = 0;
    int64_t next = 0;
};

} // namespace Audio
