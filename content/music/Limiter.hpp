// Look-ahead peak limiter for the final mix: the gain reaches its target
// before a peak arrives, so no sample ever exceeds the ceiling, and then
// recovers smoothly. Runs once over the finished master buffer.
#pragma once

#include "StereoBuffer.hpp"

namespace Music {

class Limiter {
public:
    Limiter(double ceiling, std::size_t lookaheadFrames, double releaseSeconds, double sampleRate)
        : ceiling_(ceiling), lookahead_(lookaheadFrames), releaseSeconds_(releaseSeconds), rate_(sampleRate) {}

    // Limits the buffer in place; returns the deepest gain reduction applied (linear).
    double process(StereoBuffer& buffer) const;

private:
    double ceiling_;
    std::size_t lookahead_;
    double releaseSeconds_;
    double rate_;
};

} // namespace Music
