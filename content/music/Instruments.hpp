// The tune's voices: each call renders one hit or one note additively into a
// bus at a given frame. Noise is seeded from the note's frame and the voice,
// so a note sounds the same whatever order the arrangement renders it in.
// Stateless apart from the sample rate; one instance lives for the whole render.
#pragma once

#include "StereoBuffer.hpp"

#include <cstddef>
#include <vector>

namespace Music {

class Instruments {
public:
    explicit Instruments(double sampleRate) : rate_(sampleRate) {}

    void kick(StereoBuffer& bus, std::size_t at, double gain) const;
    void clap(StereoBuffer& bus, std::size_t at, double gain) const;
    // Short snare used by the rolls; `pitch` lifts the body as the roll climbs.
    void rollSnare(StereoBuffer& bus, std::size_t at, double gain, double pitch) const;
    void hat(StereoBuffer& bus, std::size_t at, double gain, bool open, double pan) const;
    void crash(StereoBuffer& bus, std::size_t at, double gain) const;
    // Noise swell with a rising band-pass and a rising saw, `frames` long.
    void riser(StereoBuffer& bus, std::size_t at, std::size_t frames, double gain) const;

    void bass(StereoBuffer& bus, std::size_t at, std::size_t frames, int midi, double gain, double brightness,
              double attackSeconds = 0.001) const;
    void pad(StereoBuffer& bus, std::size_t at, std::size_t frames, const std::vector<int>& notes,
             double attackSeconds, double releaseSeconds, double gain) const;
    void lead(StereoBuffer& bus, std::size_t at, std::size_t frames, int midi, double gain, double brightness) const;
    void pluck(StereoBuffer& bus, std::size_t at, int midi, double gain, double brightness, double pan) const;
    void bell(StereoBuffer& bus, std::size_t at, std::size_t frames, int midi, double gain) const;

private:
    std::size_t seconds(double s) const { return std::size_t(s * rate_); }

    double rate_;
};

} // namespace Music
