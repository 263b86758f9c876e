// Audio::SoundFile: one audio file read through libsndfile (MP3, Ogg Vorbis,
// Opus, FLAC, WAV and whatever else it knows) as 32-bit float stereo frames at
// the file's own rate, a block at a time; nothing is held whole. Mono is played
// on both sides, more than two channels give their first two. Lives as long as
// its reader; a file that does not open or holds no audio fails open().
// Paths are UTF-8 on every system.
#pragma once

#include <cstdint>
#include <vector>

struct sf_private_tag;

namespace Audio {

class SoundFile {
public:
    SoundFile() = default;
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    bool open(const char* path);

    int sampleRate() const { return rate; }
    int64_t lengthFrames() const { return length; }

    // Decodes up to `frames` stereo frames into `stereo`; fewer only at the end.
    int64_t read(float* stereo, int64_t frames);
    // The next read() starts at `frame`, to the sample, in every format.
    bool seek(int64_t frame);

private:
    void close();

    sf_private_tag* file = nullptr;
    int rate = 0;
    int channels = 0;
    int64_t length = 0;
    bool oggVorbis = false;
    std::vector<float> interleaved;
};

} // namespace Audio
