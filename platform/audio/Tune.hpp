// Audio::Tune: the show's music as a file that is read as it is needed, at the
// output rate, in seconds and frames of that rate. Hands out readers (one per
// player of the tune) and its loudness outline. Opened once and kept as long as anything reads it; its clocks must
// go before it does.
#pragma once

#include "audio/TuneReader.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Audio {

class Tune {
public:
    // Null when the file does not open or holds no audio that libsndfile reads.
    static std::unique_ptr<Tune> open(const char* path, int outputRate);

    int outputRate() const { return rate; }
    int64_t lengthFrames() const { return length; }
    double lengthSeconds() const { return static_cast<double>(length) / rate; }

    // A reader of its own at the tune's start; null if the file went away.
    std::unique_ptr<TuneReader> reader() const;

    // The peak amplitude of each of `buckets` equal stretches of the whole tune,
    // read with a decoder of its own (nothing playing is disturbed). Empty for
    // buckets < 1.
    std::vector<float> envelope(int buckets) const;

private:
    Tune(std::string path, int rate, int64_t length);

    std::string path;
    int rate;
    int64_t length;
};

} // namespace Audio
