// Seeded noise source (xorshift64*) for the tune's drums and risers: every
// noise burst is the same on every run and every machine. One per voice call.
#pragma once

#include <cstdint>

namespace Music {

class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in [-1, 1).
    double bipolar() { return double(next() >> 11) * (2.0 / 9007199254740992.0) - 1.0; }
    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    uint64_t state_;
};

} // namespace Music
