// The show's tune, "selvo_02": A minor at 180 BPM, 84 bars plus a two-second
// tail, laid out in the sections the visuals are timed to (intro, build,
// drop, breakdown, second build, climax, outro, ending). render() writes every
// note into its bus, runs the effects and returns the limited stereo master.
#pragma once

#include "Instruments.hpp"
#include "StereoBuffer.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace Music {

class Arrangement {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr std::size_t kBeat = 14700;          // 1/3 s: 180 beats per minute
    static constexpr std::size_t kBar = 4 * kBeat;
    static constexpr std::size_t kEighth = kBeat / 2;
    static constexpr std::size_t kSixteenth = kBeat / 4;
    static constexpr int kBars = 84;
    static constexpr std::size_t kFrames = std::size_t(114) * kSampleRate;

    struct Result {
        StereoBuffer master{kFrames};
        StereoBuffer drums{kFrames};   // the drum bus at master gain, for tempo checks
        double limiterGain = 1.0;
        // Each bus's level (dB RMS at master gain) in drop 1 and in the climax.
        std::vector<std::string> busNames;
        std::vector<double> busDrop, busClimax;
    };

    Arrangement() : inst_(kSampleRate) {}

    void render(Result& result) const;

private:
    void renderDrums(StereoBuffer& drums, StereoBuffer& fx, std::vector<double>& duck) const;
    void renderBass(StereoBuffer& bass) const;
    void renderPads(StereoBuffer& pads) const;
    void renderArp(StereoBuffer& arp) const;
    void renderLead(StereoBuffer& lead) const;
    void renderBell(StereoBuffer& bell) const;

    Instruments inst_;
};

} // namespace Music
