// The tune's loudness over time for the timeline's waveform strip: the
// decoded file read once, start to end, into a fixed number of peak
// amplitudes. Called once when the studio opens the tune.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Studio {

struct TunePeaks {
    std::vector<float> peaks; // 0 ... 1, spread evenly over the tune
    double seconds = 0.0;
};

// Empty peaks and 0 seconds for a file that can't be decoded.
TunePeaks readTunePeaks(const std::string& path, std::size_t count);

} // namespace Studio
