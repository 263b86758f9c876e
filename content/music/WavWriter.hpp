// Writes a StereoBuffer as a 16-bit PCM stereo WAV file. Stateless: one call
// per file. Throws std::runtime_error if the file cannot be written.
#pragma once

#include "StereoBuffer.hpp"

#include <string>

namespace Music {

class WavWriter {
public:
    static void write(const std::string& path, const StereoBuffer& buffer, int sampleRate);
};

} // namespace Music
