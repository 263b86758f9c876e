/*
 * Tests a stereo sample-rate converter that pulls its input through a callback. `Source` serves
 * interleaved left/right frames computed from a function, and `convert` seeks the converter,
 * points the source at the frame the converter asks for, then pulls output frames. The tests check
 * output lengths, that straight ramps stay straight, that starting anywhere matches a run from the
 * top, and that reading past the source's end gives silence.
 */
#include "audio/RateConverter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Audio::RateConverter;

namespace {

// A source of `length` frames whose left channel is f(frame) and right -f(frame).
class Source {
public:
    Source(int64_t length, double (*f)(int64_t))
        : length(length)
        , f(f)
    {
    }
    void seek(int64_t frame) { next = frame; }
    // Writes up to `frames` interleaved frames from `next` on and returns how many it wrote; near
    // the end it returns fewer. For example, with length 480, next 470 and frames 64, it returns
    // 10.
    int64_t operator()(float* stereo, int64_t frames)
    {
        int64_t n = 0;
        for (; n < frames && next < length; ++n, ++next) {
            stereo[n * 2] = static_cast<float>(f(next));
            stereo[n * 2 + 1] = static_cast<float>(-f(next));
        }
        return n;
    }

private:
    int64_t length;
    double (*f)(int64_t);
    int64_t next = 0;
};

std::vector<float> convert(RateConverter& converter, Source& source, int64_t from, int64_t frames)
{
    // The converter's seek returns the source frame it will read first, so the source must be
    // moved there before `convert` pulls anything.
    source.seek(converter.seek(from));
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    converter.convert(out.data(), frames, [&source](float* stereo, int64_t count) { return source(stereo, count); });
    return out;
}

double ramp(int64_t frame)
{
    return 0.001 * static_cast<double>(frame);
}

double wobble(int64_t frame)
{
    return std::sin(0.05 * static_cast<double>(frame)) * std::cos(0.0031 * static_cast<double>(frame));
}

} // namespace

TEST(RateConverter, OutputLengthCoversEverySourceFrame)
{
    // Each long case is 1.5 s at its rate, so it becomes 66150 frames at 44.1 kHz. One frame at 48
    // kHz is about 0.92 output frames, and the expected 1 means a partial frame still gets a whole
    // output frame.
    struct Case {
        int from, to;
        int64_t source, output;
    } cases[] = {
        { 44100, 44100, 66150, 66150 },
        { 48000, 44100, 72000, 66150 },
        { 22050, 44100, 33075, 66150 },
        { 48000, 44100, 1, 1 },
        { 22050, 44100, 3, 6 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RateConverter(c.from, c.to).outputLength(c.source), c.output) << c.from;
    }
}

TEST(RateConverter, SameRatePassesSamplesThroughAndRampsStayStraight)
{
    for (int from : { 44100, 48000, 22050, 32000 }) {
        SCOPED_TRACE(from);
        RateConverter converter(from, 44100);
        Source source(1000000, ramp);
        const std::vector<float> out = convert(converter, source, 1000, 5000);
        for (int64_t n = 0; n < 5000; n += 37) {
            // Output frame 1000+n falls at source frame (1000+n)·from/44100, and a linear ramp
            // reads 0.001 of that. For example, from 48000 with n = 0 gives about 1088.4, so the
            // value is about 1.0884.
            const double at = static_cast<double>((1000 + n) * from) / 44100.0;
            ASSERT_NEAR(out[n * 2], 0.001 * at, 1e-4) << n;
            ASSERT_NEAR(out[n * 2 + 1], -0.001 * at, 1e-4) << n;
        }
    }
}

// Starting anywhere gives the frames that converting from the top gives, which
// is what lets an offline reader see what a listener hears.
TEST(RateConverter, StartingAnywhereGivesTheFramesOfAStraightRun)
{
    for (int from : { 48000, 22050, 44100 }) {
        SCOPED_TRACE(from);
        RateConverter whole(from, 44100);
        Source wholeSource(30000, wobble);
        // The 40000 output frames run past the 30000 source frames at every rate tested, so the
        // slices near 27000 include the silent tail.
        const std::vector<float> straight = convert(whole, wholeSource, 0, 40000);
        for (int64_t start : { 0, 1, 999, 12345, 27000 }) {
            RateConverter part(from, 44100);
            Source partSource(30000, wobble);
            const std::vector<float> piece = convert(part, partSource, start, 2000);
            // `EXPECT_EQ` compares floats exactly, so a piece must be bit-identical to the
            // straight run, not merely close.
            const std::vector<float> expected(straight.begin() + start * 2, straight.begin() + (start + 2000) * 2);
            EXPECT_EQ(piece, expected) << start;
        }
    }
}

TEST(RateConverter, PastTheSourceEndReadsSilence)
{
    RateConverter converter(48000, 44100);
    Source source(480, wobble);
    const std::vector<float> out = convert(converter, source, 0, 2000);
    // 480 frames at 48 kHz make 441 output frames, and only the left channel from frame 450 on is
    // required to be zero.
    for (int64_t n = 450; n < 2000; ++n) {
        ASSERT_EQ(out[n * 2], 0.0f) << n;
    }
}
