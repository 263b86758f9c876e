// Stereo room reverb (eight damped combs and four allpasses per side, the
// classic Schroeder-Moorer layout). One instance per send bus; it processes a
// whole StereoBuffer in place into a wet-only signal.
#pragma once

#include "StereoBuffer.hpp"

namespace Music {

class Reverb {
public:
    Reverb(double roomSize, double damping) : roomSize_(roomSize), damping_(damping) {}

    // Replaces the buffer's contents with the reverb's wet output.
    void processWet(StereoBuffer& buffer) const;

private:
    double roomSize_;
    double damping_;
};

} // namespace Music
