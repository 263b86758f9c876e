#include "ToneFiles.hpp"
#include "audio/PlacedClock.hpp"
#include "audio/Tune.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

using Audio::Tune;

namespace {

constexpr int peakBin = 40;

std::vector<float> readFrom(Audio::TuneReader& reader, int64_t frame, int64_t frames)
{
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    reader.seek(frame);
    reader.read(out.data(), frames);
    return out;
}

int loudestBin(const std::array<float, 512>& bins)
{
    return static_cast<int>(std::max_element(bins.begin(), bins.end()) - bins.begin());
}

} // namespace

// Every format libsndfile reads comes out at 44.1 kHz, 8 s long to the
// frame, and a seek lands on the very frame a straight run reaches there (a
// frame early or late would differ by far more than the tolerance). The
// spectrum at a position is the same whatever was read before.
TEST(Tune, EveryFormatPlaysAtTheOutputRateAndSeeksToTheFrame)
{
    ToneFiles::Folder folder;
    struct Case {
        const char* format;
        int rate;
    } cases[] = { { "mp3", 44100 }, { "mp3", 22050 }, { "mp3", 48000 }, { "ogg", 44100 }, { "opus", 48000 },
        { "flac", 32000 }, { "wav", 22050 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.rate));
        // A tenth of a bin above bin 40: a tone that repeats exactly within a
        // decoder's block would hide a seek that overlaps the wrong block.
        const std::string path = folder.sine(std::string("tone") + std::to_string(c.rate), c.format, c.rate, 8.0,
            ToneFiles::binFrequency(peakBin) + 4.3, 0.5);
        ASSERT_FALSE(path.empty());
        std::unique_ptr<Tune> tune = Tune::open(path.c_str(), 44100);
        ASSERT_TRUE(tune);
        EXPECT_EQ(tune->lengthFrames(), 352800);
        EXPECT_DOUBLE_EQ(tune->lengthSeconds(), 8.0);

        std::unique_ptr<Audio::TuneReader> straight = tune->reader();
        const std::vector<float> whole = readFrom(*straight, 0, 352800);
        std::unique_ptr<Audio::TuneReader> seeking = tune->reader();
        // Forwards, backwards, near the end (where Vorbis needs a guard) and
        // at random: libsndfile's own Vorbis seeks go wrong for about a third
        // of random jumps, and not for evenly spaced ones.
        std::vector<int64_t> targets = { 300000, 1, 44100, 12345, 350000, 340000 };
        std::minstd_rand random(7);
        for (int k = 0; k < 60; ++k) {
            targets.push_back(static_cast<int64_t>(random() % 352800));
        }
        for (int64_t at : targets) {
            const std::vector<float> piece = readFrom(*seeking, at, 2000);
            float worst = 0.0f;
            for (int64_t n = 0; n < std::min<int64_t>(2000, 352800 - at) * 2; ++n) {
                worst = std::max(worst, std::fabs(piece[n] - whole[at * 2 + n]));
            }
            EXPECT_LT(worst, 1e-5f) << "seek to " << at;
        }

        Audio::PlacedClock clock(44100);
        clock.load(*tune);
        std::array<float, 512> first {};
        std::array<float, 512> again {};
        clock.seek(0.75);
        clock.spectrum(first.data());
        EXPECT_EQ(loudestBin(first), peakBin);
        EXPECT_NEAR(first[peakBin], 0.5f, 0.06f);
        EXPECT_LT(first[peakBin * 4], 0.01f);
        clock.seek(0.3131);
        clock.spectrum(again.data());
        clock.seek(0.75);
        clock.spectrum(again.data());
        EXPECT_EQ(again, first);
    }
}

TEST(Tune, FilesThatAreNotAudioDoNotOpen)
{
    ToneFiles::Folder folder;
    const std::string cases[] = {
        folder.path("missing.mp3"),
        folder.file("empty.ogg", ""),
        folder.file("text.mp3", "#version 330\nvoid main() {}\n"),
        folder.file("text.flac", "This is a text file, not a tune.\n"),
        folder.path(""), // a folder
    };
    for (const std::string& path : cases) {
        EXPECT_FALSE(Tune::open(path.c_str(), 44100)) << path;
    }
}

// Placed positions: clamped to the tune, rounded to the frame, silence before
// the start.
TEST(Tune, PlacedClockHoldsWhereItIsPut)
{
    ToneFiles::Folder folder;
    std::unique_ptr<Tune> tune = Tune::open(folder.rampWav("ramp", 2.0).c_str(), 44100);
    ASSERT_TRUE(tune);
    Audio::PlacedClock clock(44100);
    clock.load(*tune);
    struct Case {
        double seek;
        double seconds;
    } cases[] = { { 1.0, 1.0 }, { -3.0, 0.0 }, { 99.0, 2.0 }, { 0.5 + 0.4 / 44100, 0.5 }, { NAN, 0.0 } };
    for (const Case& c : cases) {
        clock.seek(c.seek);
        clock.play();
        clock.pause();
        EXPECT_EQ(clock.seconds(), c.seconds) << c.seek;
        clock.resume();
        EXPECT_EQ(clock.seconds(), c.seconds) << c.seek;
    }
    std::array<float, 512> bins {};
    clock.seek(0.0);
    clock.spectrum(bins.data());
    EXPECT_EQ(*std::max_element(bins.begin(), bins.end()), 0.0f) << "only silence before the start";
}

// The waveform strip: the peak of each stretch, a quiet half reads quiet.
TEST(Tune, EnvelopeGivesThePeakOfEachStretch)
{
    ToneFiles::Folder folder;
    const std::string loud = folder.sine("loud", "wav", 44100, 1.0, 1000.0, 0.8);
    const std::string quiet = folder.sine("quiet", "wav", 44100, 1.0, 1000.0, 0.1);
    const std::string joined = folder.path("joined.flac");
    ASSERT_EQ(std::system(("sox '" + loud + "' '" + quiet + "' '" + joined + "'").c_str()), 0);
    std::unique_ptr<Tune> tune = Tune::open(joined.c_str(), 44100);
    ASSERT_TRUE(tune);
    const std::vector<float> peaks = tune->envelope(8);
    ASSERT_EQ(peaks.size(), 8u);
    for (int b = 0; b < 8; ++b) {
        EXPECT_NEAR(peaks[b], b < 4 ? 0.8f : 0.1f, 0.01f) << b;
    }
    EXPECT_TRUE(tune->envelope(0).empty());
    EXPECT_EQ(tune->envelope(1000000).size(), 1000000u) << "more buckets than frames";
}
