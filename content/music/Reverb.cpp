/*
 * Turns a buffer into reverb output. Left and right are summed and scaled into one mono input,
 * which feeds eight damped feedback combs per side whose outputs are added and then passed through
 * four allpasses in series. The right side's delay lines are 23 samples longer than the left's,
 * and that difference is the only source of stereo width. Every filter is built fresh on each
 * call, so each call starts from silence and carries no tail over from an earlier buffer.
 */
#include "Reverb.hpp"

#include <array>
#include <vector>

namespace Music {

namespace {

class Comb {
public:
    Comb(int length, double feedback, double damp) : line_(length, 0.0), feedback_(feedback), damp_(damp) {}
    double process(double in)
    {
        double out = line_[pos_];
        // store_ is a one-pole lowpass on the delayed sample: damp 0 passes it unchanged, and
        // larger damp smooths more before feedback scales it back into the line.
        store_ = out * (1.0 - damp_) + store_ * damp_;
        line_[pos_] = in + store_ * feedback_;
        if (++pos_ == line_.size()) pos_ = 0;
        return out;
    }

private:
    std::vector<double> line_;
    std::size_t pos_ = 0;
    double store_ = 0.0;
    double feedback_, damp_;
};

class Allpass {
public:
    explicit Allpass(int length) : line_(length, 0.0) {}
    double process(double in)
    {
        double buffered = line_[pos_];
        double out = buffered - in;
        // The allpass feedback coefficient is fixed at 0.5 and does not depend on the constructor
        // arguments.
        line_[pos_] = in + buffered * 0.5;
        if (++pos_ == line_.size()) pos_ = 0;
        return out;
    }

private:
    std::vector<double> line_;
    std::size_t pos_ = 0;
};

constexpr std::array<int, 8> kCombs = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int, 4> kAllpasses = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;

} // namespace

void Reverb::processWet(StereoBuffer& buffer) const
{
    std::vector<Comb> combsL, combsR;
    std::vector<Allpass> passL, passR;
    for (int len : kCombs) {
        combsL.emplace_back(len, roomSize_, damping_);
        combsR.emplace_back(len + kStereoSpread, roomSize_, damping_);
    }
    for (int len : kAllpasses) {
        passL.emplace_back(len);
        passR.emplace_back(len + kStereoSpread);
    }
    for (std::size_t i = 0; i < buffer.frames(); ++i) {
        // Both sides get the same mono input, so any difference between the channels comes from
        // the delay lengths.
        double in = (double(buffer.left[i]) + double(buffer.right[i])) * 0.015;
        double l = 0.0, r = 0.0;
        for (auto& c : combsL) l += c.process(in);
        for (auto& c : combsR) r += c.process(in);
        for (auto& a : passL) l = a.process(l);
        for (auto& a : passR) r = a.process(r);
        // The dry signal is overwritten here, which is why the output is wet only.
        buffer.left[i] = float(l);
        buffer.right[i] = float(r);
    }
}

} // namespace Music
