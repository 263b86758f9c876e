// The comparison that judges the golden frames and the generated pictures,
// tried on the committed pictures themselves: what a re-render on another
// machine of this kind does must pass, a brightness or tint fault of a few
// percent must fail, in every one of them.
#include "support/PictureComparison.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using TestSupport::Picture;
using TestSupport::PictureTolerance;

namespace {

namespace fs = std::filesystem;

struct Committed {
    std::string path;
    PictureTolerance tolerance;
};

std::vector<Committed> committedPictures()
{
    std::vector<Committed> pictures;
    const fs::path source = KELMIRAPUT_SOURCE_DIR;
    for (const auto& [folder, tolerance] : {std::pair {source / "tests/tools/golden", TestSupport::goldenFrameTolerance},
                                            std::pair {source / "data/img", TestSupport::generatedPictureTolerance}}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".png") {
                pictures.push_back({entry.path().string(), tolerance});
            }
        }
    }
    std::sort(pictures.begin(), pictures.end(), [](const Committed& a, const Committed& b) { return a.path < b.path; });
    return pictures;
}

using Change = std::function<void(Picture&)>;

// Scales the colour channels picked by `mask` (R, G, B), as a brightness or
// tint fault in a pass would; alpha stays.
Change scale(double factor, std::array<bool, 3> mask = {true, true, true})
{
    return [=](Picture& picture) {
        for (size_t i = 0; i < picture.rgba.size(); ++i) {
            if (i % 4 < 3 && mask[i % 4]) {
                picture.rgba[i] = static_cast<unsigned char>(std::clamp(std::lround(picture.rgba[i] * factor), 0L, 255L));
            }
        }
    };
}

// What a re-render gives: a level off here and there, either way.
void scatteredLevel(Picture& picture)
{
    for (size_t i = 0, n = 0; i < picture.rgba.size(); i += 4 * 50, ++n) {
        for (size_t c = 0; c < 3; ++c) {
            unsigned char& v = picture.rgba[i + c];
            v = (n % 2 == 0 && v < 255) || v == 0 ? v + 1 : v - 1;
        }
    }
}

// An antialiased edge drawn differently: a short run of pixels, a tenth of
// the share the tolerance allows, each off by 40 levels in every channel.
Change redrawnEdge(double share)
{
    return [=](Picture& picture) {
        const long pixels = static_cast<long>(picture.width) * picture.height;
        const long count = std::max(1L, static_cast<long>(share * 0.1 * static_cast<double>(pixels)));
        const long start = pixels / 2;
        for (long p = start; p < start + count; ++p) {
            for (size_t c = 0; c < 4; ++c) {
                unsigned char& v = picture.rgba[static_cast<size_t>(p) * 4 + c];
                v = v < 128 ? v + 40 : v - 40;
            }
        }
    };
}

} // namespace

TEST(PictureComparison, ReRendersPassAndBrightnessOrTintFaultsFailInEveryCommittedPicture)
{
    const std::vector<Committed> pictures = committedPictures();
    ASSERT_GE(pictures.size(), 3u + 7u) << "three golden frames and the seven pictures of data/img";
    for (const Committed& committed : pictures) {
        SCOPED_TRACE(committed.path);
        const auto reference = TestSupport::loadPicture(committed.path);
        ASSERT_TRUE(reference.has_value());

        struct Case {
            const char* what;
            Change change;
            bool passes;
        };
        const std::vector<Case> cases = {
            {"the same picture", [](Picture&) {}, true},
            {"a level off in every 50th pixel", scatteredLevel, true},
            {"an edge drawn differently", redrawnEdge(committed.tolerance.differingShare), true},
            {"5% brighter", scale(1.05), false},
            {"3% brighter", scale(1.03), false},
            {"3% darker", scale(0.97), false},
            {"3% more red", scale(1.03, {true, false, false}), false},
            {"3% more blue", scale(1.03, {false, false, true}), false},
            {"3% less green", scale(0.97, {false, true, false}), false},
        };
        for (const Case& c : cases) {
            Picture changed = *reference;
            c.change(changed);
            if (!c.passes && changed.rgba == reference->rgba) {
                continue; // white cannot get brighter
            }
            const auto difference = TestSupport::comparePictures(*reference, changed, committed.tolerance.levels);
            EXPECT_EQ(TestSupport::withinTolerance(difference, committed.tolerance), c.passes)
                << c.what << ": " << TestSupport::describe(difference);
        }
    }
}

TEST(PictureComparison, DifferentSizesNeverPass)
{
    Picture small {2, 1, std::vector<unsigned char>(8, 100)};
    Picture wide {1, 2, std::vector<unsigned char>(8, 100)};
    const auto difference = TestSupport::comparePictures(small, wide, 3);
    EXPECT_FALSE(TestSupport::withinTolerance(difference, TestSupport::goldenFrameTolerance));
    EXPECT_TRUE(TestSupport::withinTolerance(TestSupport::comparePictures(small, small, 3),
                                             TestSupport::goldenFrameTolerance));
}
