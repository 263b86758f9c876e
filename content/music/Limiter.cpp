#include "Limiter.hpp"

#include "DspMath.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace Music {

double Limiter::process(StereoBuffer& buffer) const
{
    const std::size_t n = buffer.frames();
    std::vector<double> wanted(n);
    for (std::size_t i = 0; i < n; ++i) {
        double peak = std::max(std::fabs(double(buffer.left[i])), std::fabs(double(buffer.right[i])));
        wanted[i] = peak > ceiling_ ? ceiling_ / peak : 1.0;
    }
    // held[i] = min of wanted over [i, i + lookahead]: a sliding-window minimum.
    std::vector<double> held(n);
    std::deque<std::size_t> window;
    for (std::size_t j = n; j-- > 0;) {
        while (!window.empty() && wanted[window.back()] >= wanted[j]) window.pop_back();
        window.push_back(j);
        while (window.front() > j + lookahead_) window.pop_front();
        held[j] = wanted[window.front()];
    }
    // Averaging held values over the last lookahead frames ramps the gain down
    // in time and never rises above wanted[i] (each term is <= wanted[i]).
    const double release = decayPerSample(releaseSeconds_, rate_);
    double sum = 0.0, gain = 1.0, deepest = 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += held[i];
        if (i >= lookahead_) sum -= held[i - lookahead_];
        std::size_t count = std::min(i + 1, lookahead_);
        double ramp = sum / double(count);
        gain = std::min(ramp, 1.0 - (1.0 - gain) * release);
        deepest = std::min(deepest, gain);
        buffer.left[i] = float(double(buffer.left[i]) * gain);
        buffer.right[i] = float(double(buffer.right[i]) * gain);
    }
    return deepest;
}

} // namespace Music
