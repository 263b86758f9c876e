#include "TunePeaks.hpp"

#include "audio/Tune.hpp"

#include <algorithm>
#include <limits>

namespace Studio {

TunePeaks readTunePeaks(const std::string& path, std::size_t count)
{
    // The rate only sets the frame grid the peaks are taken on.
    constexpr int rate = 44100;
    std::unique_ptr<Audio::Tune> tune = Audio::Tune::open(path.c_str(), rate);
    if (count == 0 || !tune || tune->lengthFrames() <= 0) {
        return {};
    }
    TunePeaks result;
    result.seconds = tune->lengthSeconds();
    const int buckets = static_cast<int>(std::min<std::size_t>(count, std::numeric_limits<int>::max()));
    result.peaks = tune->envelope(buckets);
    for (float& peak : result.peaks) {
        peak = std::clamp(peak, 0.0f, 1.0f);
    }
    return result;
}

} // namespace Studio
