/*
 * Opens a probe reader only to learn the tune's length in output frames, then keeps just the path,
 * rate and length. Each reader() and each envelope() opens the file anew with a decoder of its
 * own.
 */
#include "audio/Tune.hpp"

#include "audio/SoundFile.hpp"

#include <algorithm>
#include <cmath>

namespace Audio {

std::unique_ptr<Tune> Tune::open(const char* path, int outputRate)
{
    std::unique_ptr<TuneReader> probe = TuneReader::open(path, outputRate);
    if (!probe || probe->lengthFrames() <= 0) {
        return nullptr;
    }
    return std::unique_ptr<Tune>(new Tune(path, outputRate, probe->lengthFrames()));
}

Tune::Tune(std::string path, int rate, int64_t length)
    : path(std::move(path))
    , rate(rate)
    , length(length)
{
}

std::unique_ptr<TuneReader> Tune::reader() const
{
    return TuneReader::open(path.c_str(), rate);
}

std::vector<float> Tune::envelope(int buckets) const
{
    if (buckets < 1) {
        return {};
    }
    std::vector<float> peaks(static_cast<size_t>(buckets), 0.0f);
    // At the file's own rate: the peaks are the same, and no rate conversion
    // is spent on them.
    SoundFile file;
    if (!file.open(path.c_str())) {
        return peaks;
    }
    const int64_t frames = file.lengthFrames();
    std::vector<float> block(8192);
    for (int64_t at = 0; at < frames;) {
        const int64_t got = file.read(block.data(), static_cast<int64_t>(block.size() / 2));
        if (got <= 0) {
            break;
        }
        for (int64_t n = 0; n < got; ++n) {
            // Scales the frame index to a bucket: with 1000 frames and 10 buckets, frame 999 lands
            // in bucket 9990 / 1000 = 9.
            const size_t bucket = static_cast<size_t>(std::min<int64_t>((at + n) * buckets / frames, buckets - 1));
            // The absolute peak of either channel counts.
            peaks[bucket] = std::max({ peaks[bucket], std::fabs(block[n * 2]), std::fabs(block[n * 2 + 1]) });
        }
        at += got;
    }
    return peaks;
}

} // namespace Audio
