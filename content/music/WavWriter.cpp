/*
 * Writes a stereo buffer to disk as a RIFF/WAVE file with a 44-byte header and 16-bit
 * little-endian PCM data. The whole file, header and samples, is built in memory first and then
 * written in a single call, so the file is opened only after every sample has been converted.
 */
#include "WavWriter.hpp"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace Music {

namespace {

// Writes the low 16 bits, low byte first, as the format's little-endian fields need; 0x1234
// becomes the bytes 0x34 then 0x12.
void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v & 0xff));
    out.push_back(uint8_t((v >> 8) & 0xff));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

int16_t toPcm(float sample)
{
    // Scales to the 16-bit range, rounds to the nearest integer and clamps. For example, 1.0 gives
    // 32767, -1.0 gives -32767, and 1.5 gives 49150, which is clamped to 32767; -32768 is reached
    // only by input below -1.
    double v = std::nearbyint(double(sample) * 32767.0);
    if (v > 32767.0) v = 32767.0;
    if (v < -32768.0) v = -32768.0;
    return int16_t(v);
}

} // namespace

void WavWriter::write(const std::string& path, const StereoBuffer& buffer, int sampleRate)
{
    const uint32_t frames = uint32_t(buffer.frames());
    // Each frame takes 4 bytes: two channels of 2 bytes each.
    const uint32_t dataBytes = frames * 4;
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    for (char c : std::string("RIFF")) out.push_back(uint8_t(c));
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data. For
    // example, 100 frames give 400 data bytes, a RIFF size of 436 and a 444-byte file.
    put32(out, 36 + dataBytes);
    for (char c : std::string("WAVEfmt ")) out.push_back(uint8_t(c));
    put32(out, 16);
    put16(out, 1);                      // PCM
    put16(out, 2);                      // channels
    put32(out, uint32_t(sampleRate));
    // Byte rate is the sample rate times the 4-byte block; 44100 Hz gives 176400.
    put32(out, uint32_t(sampleRate) * 4);
    put16(out, 4);                      // block align
    put16(out, 16);                     // bits
    for (char c : std::string("data")) out.push_back(uint8_t(c));
    put32(out, dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        // Samples are interleaved left then right; the uint16_t cast keeps the two's-complement
        // bit pattern of negative samples.
        put16(out, uint16_t(toPcm(buffer.left[i])));
        put16(out, uint16_t(toPcm(buffer.right[i])));
    }
    // Opening truncates any existing file; a failure to open or to write throws, and the stream
    // closes when it leaves scope.
    std::ofstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open " + path + " for writing");
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
}

} // namespace Music
