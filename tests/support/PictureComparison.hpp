// Test support: judges a picture against its reference (golden frames of the
// show, generated pictures of data/img): few pixels may differ by more than a
// few levels, and in no channel may many lit samples have moved the same way.
// Free functions, no state; pictures are loaded as 8-bit RGBA.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba; // 4 bytes a pixel, top row first
};

// Empty when the file cannot be read or decoded.
std::optional<Picture> loadPicture(const std::string& path);

struct PictureTolerance {
    // A pixel differs when one of its channels is off by more than this.
    int levels;
    // The share of all pixels that may differ.
    double differingShare;
    // The share of a channel's lit samples that may have moved the same way
    // (up, or down) by a level or more.
    double movedShare;
};

// A sample at this level or above is lit: 3% of it is more than a level, so a
// 3% fault moves it.
constexpr int litLevel = 48;

// The golden frames are rendered by Mesa, which gives the same pixels on
// every machine of this kind: a re-render may differ by a level here and
// there, a fault in a pass moves far more.
constexpr PictureTolerance goldenFrameTolerance {3, 0.002, 0.1};
// The generated pictures come from ImageMagick, which on a freshly installed
// machine draws some antialiased edges and blurs differently (seen: 0.06% to
// 0.45% of the pixels of three pictures, by up to 255 levels, PSNR 39 to 93
// dB, with 8% of one picture's lit alpha samples lower; the others the same
// bytes).
constexpr PictureTolerance generatedPictureTolerance {3, 0.01, 0.25};

struct PictureDifference {
    bool sameSize = false;
    long pixels = 0;
    long differing = 0;            // pixels off by more than the tolerance's levels
    int largest = 0;               // the largest difference of any channel, in levels
    std::array<long, 4> lit {};    // per channel (R, G, B, A): lit samples in the reference
    std::array<long, 4> movedUp {};   // lit samples a level or more above the reference
    std::array<long, 4> movedDown {}; // lit samples a level or more below it
    // The larger of movedUp and movedDown as a share of lit (0 when none is lit).
    double movedShare(size_t channel) const;
};

PictureDifference comparePictures(const Picture& reference, const Picture& picture, int levels);
bool withinTolerance(const PictureDifference& difference, const PictureTolerance& tolerance);
// One line of figures, for a test's output.
std::string describe(const PictureDifference& difference);

} // namespace TestSupport
