// Ping-pong echo with a darkening feedback path, tempo-locked by its caller
// (the tune uses a dotted eighth). Processes a whole bus into its wet signal.
#pragma once

#include "StereoBuffer.hpp"

#include <vector>

namespace Music {

class EchoDelay {
public:
    EchoDelay(std::size_t delayFrames, double feedback) : delay_(delayFrames), feedback_(feedback) {}

    // Replaces the buffer's contents with the echoes only (no dry signal).
    void processWet(StereoBuffer& buffer) const
    {
        std::vector<double> lineL(delay_, 0.0), lineR(delay_, 0.0);
        std::size_t pos = 0;
        double lpL = 0.0, lpR = 0.0;
        for (std::size_t i = 0; i < buffer.frames(); ++i) {
            double in = (double(buffer.left[i]) + double(buffer.right[i])) * 0.5;
            double outL = lineL[pos];
            double outR = lineR[pos];
            lpL += (outL - lpL) * 0.35;
            lpR += (outR - lpR) * 0.35;
            // Left echoes first, then bounces to the right and back.
            lineL[pos] = in + lpR * feedback_;
            lineR[pos] = lpL;
            if (++pos == delay_) pos = 0;
            buffer.left[i] = float(outL);
            buffer.right[i] = float(outR);
        }
    }

private:
    std::size_t delay_;
    double feedback_;
};

} // namespace Music
