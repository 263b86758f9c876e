/*
 * Reduces a stereo sound file to count peak buckets plus its length in seconds. Returns an empty
 * result when count is zero, the file won't open or it has no frames.
 */
#include "TunePeaks.hpp"

#include "audio/SoundFile.hpp"

#include <algorithm>
#include <cmath>

namespace Studio {

TunePeaks readTunePeaks(const std::string& path, std::size_t count)
{
    Audio::SoundFile decoder;
    if (count == 0 || !decoder.open(path.c_str()) || decoder.lengthFrames() <= 0) {
        return {};
    }
    TunePeaks result;
    int64_t length = decoder.lengthFrames();
    result.seconds = static_cast<double>(length) / decoder.sampleRate();
    result.peaks.assign(count, 0.0f);
    // Room for 4096 interleaved two-channel frames per read.
    std::vector<float> block(2 * 4096);
    int64_t frame = 0;
    while (frame < length) {
        int64_t got = decoder.read(block.data(), 4096);
        if (got <= 0) {
            break;
        }
        for (int64_t i = 0; i < got; ++i, ++frame) {
            // Scales the frame to a bucket: length 1000, count 10, frame 250 gives bucket 2.
            auto bucket = static_cast<std::size_t>(frame * static_cast<int64_t>(count) / length);
            float peak = std::max(std::abs(block[2 * i]), std::abs(block[2 * i + 1]));
            float& kept = result.peaks[std::min(bucket, count - 1)];
            // Peaks above full scale are capped at 1.
            kept = std::max(kept, std::min(peak, 1.0f));
        }
    }
    return result;
}

} // namespace Studio
