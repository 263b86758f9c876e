#include "audio/Mp3Decoder.hpp"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>

namespace Audio {

namespace {

// Two MPEG-1 layer 3 frames, four of the shorter MPEG-2 ones.
constexpr int64_t seekLeadIn = 2304;

mpg123_handle* newHandle()
{
    // A no-op since libmpg123 1.27, required before it.
    static const bool initialised = mpg123_init() == MPG123_OK;
    if (!initialised) {
        return nullptr;
    }
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (handle == nullptr) {
        return nullptr;
    }
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // Whatever the file holds comes out as float stereo at its own rate; the
    // stream converts the rate, so the decoder never resamples.
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(handle, rates[i], MPG123_STEREO, MPG123_ENC_FLOAT_32);
    }
    return handle;
}

} // namespace

Mp3Decoder::~Mp3Decoder()
{
    closeHandle();
}

void Mp3Decoder::closeHandle()
{
    if (handle != nullptr) {
        mpg123_close(handle);
        mpg123_delete(handle);
        handle = nullptr;
    }
}

bool Mp3Decoder::open(const char* path)
{
    if (path == nullptr) {
        return false;
    }
    handle = newHandle();
    if (handle == nullptr || mpg123_open(handle, path) != MPG123_OK || mpg123_scan(handle) != MPG123_OK) {
        return false;
    }
    long fileRate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle, &fileRate, &channels, &encoding) != MPG123_OK
        || channels != 2 || encoding != MPG123_ENC_FLOAT_32 || fileRate <= 0) {
        return false;
    }
    const off_t frames = mpg123_length(handle);
    if (frames <= 0) {
        return false;
    }
    off_t* offsets = nullptr;
    off_t step = 0;
    size_t fill = 0;
    if (mpg123_index(handle, &offsets, &step, &fill) == MPG123_OK) {
        index.assign(offsets, offsets + fill);
        indexStep = step;
    }
    filePath = path;
    rate = static_cast<int>(fileRate);
    length = frames;
    return seek(0);
}

int64_t Mp3Decoder::read(float* stereo, int64_t frames)
{
    if (handle == nullptr) {
        return 0;
    }
    unsigned char* out = reinterpret_cast<unsigned char*>(stereo);
    const size_t wanted = static_cast<size_t>(frames) * 2 * sizeof(float);
    size_t filled = 0;
    while (filled < wanted) {
        size_t done = 0;
        const int result = mpg123_read(handle, out + filled, wanted - filled, &done);
        filled += done;
        if (result == MPG123_NEW_FORMAT) {
            continue;
        }
        if (result != MPG123_OK || done == 0) {
            break;
        }
    }
    return static_cast<int64_t>(filled / (2 * sizeof(float)));
}

bool Mp3Decoder::seek(int64_t frame)
{
    return handle != nullptr && mpg123_seek(handle, static_cast<off_t>(frame), SEEK_SET) >= 0;
}

bool Mp3Decoder::restartAt(int64_t frame)
{
    // libmpg123 refills the bit reservoir after a seek but keeps its filter
    // banks' memory and phase, so samples after a seek differ in their last
    // bits with wherever the decoder was before. A fresh decoder over the
    // scanned index, run in from a little earlier, always gives the same ones.
    closeHandle();
    handle = newHandle();
    if (handle == nullptr || mpg123_open(handle, filePath.c_str()) != MPG123_OK) {
        closeHandle();
        return false;
    }
    if (!index.empty()) {
        mpg123_set_index(handle, index.data(), indexStep, index.size());
    }
    const int64_t start = std::max<int64_t>(0, frame - seekLeadIn);
    if (!seek(start)) {
        return false;
    }
    std::vector<float> dropped(static_cast<size_t>(frame - start) * 2);
    return read(dropped.data(), frame - start) == frame - start;
}

} // namespace Audio
