// tunesynth: renders the show's tune to a 16-bit stereo WAV.
//   tunesynth OUT.wav [--drums DRUMS.wav] [--report]
// The render is deterministic: the same program writes the same bytes.
#include "Arrangement.hpp"
#include "WavWriter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace {

// Finds the largest absolute sample of either channel over [from, to), stopping at the buffer's
// end. For example, a peak of 0.5 gives about -6.02 dB. An empty or silent range returns -999 so
// that log10(0) is never taken.
double peakDb(const Music::StereoBuffer& b, std::size_t from, std::size_t to)
{
    double peak = 0.0;
    for (std::size_t i = from; i < to && i < b.frames(); ++i)
        peak = std::max({peak, std::fabs(double(b.left[i])), std::fabs(double(b.right[i]))});
    return peak > 0.0 ? 20.0 * std::log10(peak) : -999.0;
}

// Takes the mean square over both channels, dividing by 2n because each frame holds two samples.
// It returns -999 for an empty or silent range.
double rmsDb(const Music::StereoBuffer& b, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    std::size_t n = 0;
    for (std::size_t i = from; i < to && i < b.frames(); ++i, ++n)
        sum += double(b.left[i]) * b.left[i] + double(b.right[i]) * b.right[i];
    return n && sum > 0.0 ? 10.0 * std::log10(sum / (2.0 * double(n))) : -999.0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string out, drumsOut;
    bool report = false;
    // The first argument that does not start with a dash is the output path. A second such path,
    // an unknown flag, or --drums without a value is a usage error with exit status 2.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--drums" && i + 1 < argc) drumsOut = argv[++i];
        else if (arg == "--report") report = true;
        else if (!arg.empty() && arg[0] != '-' && out.empty()) out = arg;
        else {
            std::fprintf(stderr, "usage: tunesynth OUT.wav [--drums DRUMS.wav] [--report]\n");
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: tunesynth OUT.wav [--drums DRUMS.wav] [--report]\n");
        return 2;
    }
    try {
        auto result = std::make_unique<Music::Arrangement::Result>();
        Music::Arrangement().render(*result);
        // The drums bus is written as a second WAV only when --drums named a path.
        Music::WavWriter::write(out, result->master, Music::Arrangement::kSampleRate);
        if (!drumsOut.empty()) Music::WavWriter::write(drumsOut, result->drums, Music::Arrangement::kSampleRate);
        if (report) {
            // limiterGain is linear, so 0.5 prints as about -6.02 dB.
            std::printf("limiter: deepest gain %.2f dB\n", 20.0 * std::log10(result->limiterGain));
            std::printf("peak: %.2f dBFS\n", peakDb(result->master, 0, result->master.frames()));
            for (std::size_t b = 0; b < result->busNames.size(); ++b)
                std::printf("bus %-7s drop %6.1f dB  climax %6.1f dB\n", result->busNames[b].c_str(),
                            result->busDrop[b], result->busClimax[b]);
            // The loop runs two bars past kBars. Ranges beyond the buffer are clipped by the
            // helpers and print -999.
            for (int bar = 0; bar < Music::Arrangement::kBars + 2; bar += 1) {
                std::size_t a = bar * Music::Arrangement::kBar, b = a + Music::Arrangement::kBar;
                std::printf("bar %2d  rms %6.1f dB  peak %6.1f dB\n", bar, rmsDb(result->master, a, b),
                            peakDb(result->master, a, b));
            }
        }
    } catch (const std::exception& e) {
        // Any std::exception from rendering or writing ends the run with exit status 1, which
        // keeps it apart from usage errors.
        std::fprintf(stderr, "tunesynth: %s\n", e.what());
        return 1;
    }
    return 0;
}
