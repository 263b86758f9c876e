// Two channels of float samples covering the whole tune: one per mixing bus
// (drums, bass, pads, ...). Created once by the arrangement, mixed, then freed.
#pragma once

#include <cstddef>
#include <vector>

namespace Music {

struct StereoBuffer {
    explicit StereoBuffer(std::size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}

    std::size_t frames() const { return left.size(); }

    // Adds a sample with equal-power-ish panning; pan -1 = left, +1 = right.
    void add(std::size_t i, double value, double pan = 0.0)
    {
        if (i >= left.size()) return;
        left[i] += float(value * (1.0 - pan) * 0.5 * 1.41);
        right[i] += float(value * (1.0 + pan) * 0.5 * 1.41);
    }

    void addStereo(std::size_t i, double l, double r)
    {
        if (i >= left.size()) return;
        left[i] += float(l);
        right[i] += float(r);
    }

    std::vector<float> left;
    std::vector<float> right;
};

} // namespace Music
