// State-variable filter (trapezoidal, zero-delay feedback) used by every voice
// and bus of the tune: low-, band- and high-pass outputs from one update.
// One object per signal path; it lives as long as the voice or bus it filters.
#pragma once

#include "DspMath.hpp"

namespace Music {

class SvFilter {
public:
    struct Out {
        double low, band, high;
    };

    SvFilter(double sampleRate = 44100.0) : rate_(sampleRate) { set(1000.0, 0.7); }

    void set(double cutoffHz, double q)
    {
        double limit = rate_ * 0.45;
        if (cutoffHz > limit) cutoffHz = limit;
        if (cutoffHz < 10.0) cutoffHz = 10.0;
        double g = dtan(kPi * cutoffHz / rate_);
        k_ = 1.0 / q;
        a1_ = 1.0 / (1.0 + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }

    Out process(double v0)
    {
        double v3 = v0 - ic2_;
        double v1 = a1_ * ic1_ + a2_ * v3;
        double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        return {v2, v1, v0 - k_ * v1 - v2};
    }

private:
    double rate_;
    double k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
    double ic1_ = 0.0, ic2_ = 0.0;
};

} // namespace Music
