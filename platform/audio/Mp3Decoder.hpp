// Audio::Mp3Decoder: one MPEG audio file read through libmpg123 as 32-bit float
// stereo frames at the file's own rate, a block at a time. The whole file is
// scanned once when it opens, so the length is exact (encoder delay and padding
// removed); the decoded samples are never held whole. Lives as long as its
// stream; a file that cannot be opened or holds no decodable audio fails open().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct mpg123_handle_struct;

namespace Audio {

class Mp3Decoder {
public:
    Mp3Decoder() = default;
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    bool open(const char* path);

    int sampleRate() const { return rate; }
    int64_t lengthFrames() const { return length; }

    // Decodes up to `frames` stereo frames into `stereo`; fewer only at the end.
    int64_t read(float* stereo, int64_t frames);
    // Sample-exact: the next read() starts at `frame`.
    bool seek(int64_t frame);
    // As seek(), and what is read from there is the same bit for bit whatever
    // was read before. Dearer: it starts a fresh decoder.
    bool restartAt(int64_t frame);

private:
    void closeHandle();

    mpg123_handle_struct* handle = nullptr;
    std::string filePath;
    std::vector<long> index;
    long indexStep = 0;
    int rate = 0;
    int64_t length = 0;
};

} // namespace Audio
