/*
 * Tests that `SpectrumAnalyser::analyse` turns 1024 samples into exactly 512 magnitudes. A
 * full-scale sine centred on a bin reads 1 there and 0.5 in each neighbour, and silence reads 0.
 */
#include "audio/SpectrumAnalyser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

using Audio::SpectrumAnalyser;

TEST(SpectrumAnalyser, AFullScaleSineOnABinReadsOneThereAndWritesExactly512)
{
    const double pi = std::acos(-1.0);
    SpectrumAnalyser analyser;
    // Bins 3 and 510 sit near both ends, yet their neighbours still fall inside 0 to 511.
    for (int bin : { 3, 40, 257, 510 }) {
        SCOPED_TRACE(bin);
        std::array<float, 1024> samples;
        for (int n = 0; n < 1024; ++n) {
            // The sine makes exactly `bin` cycles in 1024 samples. The 0.3 phase keeps it from
            // starting at zero.
            samples[n] = static_cast<float>(std::sin(2.0 * pi * bin * n / 1024.0 + 0.3));
        }
        std::array<float, 513> bins;
        bins.fill(-7.0f);
        analyser.analyse(samples.data(), bins.data());

        EXPECT_EQ(bins[512], -7.0f) << "the 513th float is not the analyser's";
        EXPECT_NEAR(bins[bin], 1.0f, 1e-3f);
        // The Hann window spreads half of it into each neighbour, nothing further.
        EXPECT_NEAR(bins[bin - 1], 0.5f, 1e-3f);
        EXPECT_NEAR(bins[bin + 1], 0.5f, 1e-3f);
        for (int k = 0; k < 512; ++k) {
            if (std::abs(k - bin) > 1) {
                ASSERT_LT(bins[k], 1e-3f) << k;
            }
        }
    }
}

TEST(SpectrumAnalyser, SilenceReadsZero)
{
    SpectrumAnalyser analyser;
    std::array<float, 1024> samples {};
    std::array<float, 512> bins;
    // Filling with 1 makes any bin the analyser leaves unwritten show up as nonzero.
    bins.fill(1.0f);
    analyser.analyse(samples.data(), bins.data());
    EXPECT_EQ(*std::max_element(bins.begin(), bins.end()), 0.0f);
}
