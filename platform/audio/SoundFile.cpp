#include "audio/SoundFile.hpp"

#include <sndfile.h>

#include <algorithm>
#ifdef _WIN32
#include <exception>
#include <filesystem>
#include <string>
#endif

namespace Audio {

namespace {

// libsndfile 1.2 lands its seeks on the right frame, but what it decodes first
// from there is not always what playing through gives: Vorbis and Opus lack the
// overlap of the block before, MP3 its bit reservoir. Decoding this much before
// the target and dropping it gives the samples of a straight run (bit for bit,
// but for MPEG-2 MP3s, whose synthesis keeps a phase from before the seek: a
// float's last bit may differ). It covers Vorbis's longest block and Opus's
// 80 ms.
constexpr int64_t preRoll = 8192;

// Ogg Vorbis seeks into the file's last page land hundreds of frames off (seen
// with pages of up to a second, as ffmpeg writes them). Targets this close to
// the end are reached by decoding on from a point safely before that page.
constexpr double vorbisTailSeconds = 4.0;

} // namespace

SoundFile::~SoundFile()
{
    close();
}

void SoundFile::close()
{
    if (file != nullptr) {
        sf_close(file);
        file = nullptr;
    }
}

bool SoundFile::open(const char* path)
{
    close();
    if (path == nullptr) {
        return false;
    }
    SF_INFO info {};
#ifdef _WIN32
    // The path is UTF-8; Windows takes narrow names in its ANSI code page,
    // where a folder like "Kelmiraput demo\Näyttö" does not open: go wide.
    try {
        const std::u8string name(reinterpret_cast<const char8_t*>(path));
        file = sf_wchar_open(std::filesystem::path(name).c_str(), SFM_READ, &info);
    } catch (const std::exception&) {
        return false; // not UTF-8
    }
#else
    file = sf_open(path, SFM_READ, &info);
#endif
    if (file == nullptr) {
        return false;
    }
    if (info.frames <= 0 || info.samplerate <= 0 || info.channels <= 0 || !info.seekable) {
        close();
        return false;
    }
    rate = info.samplerate;
    channels = info.channels;
    length = info.frames;
    oggVorbis = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS;
    // Integer samples come out in [-1, 1), as the float formats are.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    return true;
}

int64_t SoundFile::read(float* stereo, int64_t frames)
{
    if (file == nullptr || frames <= 0) {
        return 0;
    }
    if (channels == 2) {
        return sf_readf_float(file, stereo, frames);
    }
    interleaved.resize(static_cast<size_t>(frames * channels));
    const int64_t got = sf_readf_float(file, interleaved.data(), frames);
    for (int64_t n = 0; n < got; ++n) {
        const float* in = interleaved.data() + n * channels;
        stereo[n * 2] = in[0];
        stereo[n * 2 + 1] = channels == 1 ? in[0] : in[1];
    }
    return std::max<int64_t>(got, 0);
}

bool SoundFile::seek(int64_t frame)
{
    if (file == nullptr || frame < 0 || frame > length) {
        return false;
    }
    int64_t start = std::max<int64_t>(0, frame - preRoll);
    if (oggVorbis) {
        const int64_t tail = length - static_cast<int64_t>(vorbisTailSeconds * rate) - preRoll;
        start = std::max<int64_t>(0, std::min(start, tail));
    }
    if (sf_seek(file, start, SEEK_SET) != start) {
        return false;
    }
    std::vector<float> dropped(8192);
    for (int64_t left = frame - start; left > 0;) {
        const int64_t got = read(dropped.data(), std::min<int64_t>(left, 4096));
        if (got <= 0) {
            return false;
        }
        left -= got;
    }
    return true;
}

} // namespace Audio
