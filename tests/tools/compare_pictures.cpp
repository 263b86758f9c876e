// compare-pictures: the picture comparison of the script tests.
//   compare-pictures golden|generated REFERENCE PICTURE
// Prints one line of figures; exits 0 when PICTURE is within the tolerance
// for golden frames or for generated pictures, 1 when it is not, 2 when a
// file cannot be read or the arguments are wrong.
#include "support/PictureComparison.hpp"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const std::string kind = argc == 4 ? argv[1] : "";
    if (kind != "golden" && kind != "generated") {
        std::fprintf(stderr, "usage: compare-pictures golden|generated REFERENCE PICTURE\n");
        return 2;
    }
    const TestSupport::PictureTolerance tolerance = kind == "golden"
        ? TestSupport::goldenFrameTolerance
        : TestSupport::generatedPictureTolerance;
    const auto reference = TestSupport::loadPicture(argv[2]);
    const auto picture = TestSupport::loadPicture(argv[3]);
    for (const auto& [loaded, path] : {std::pair {&reference, argv[2]}, std::pair {&picture, argv[3]}}) {
        if (!loaded->has_value()) {
            std::fprintf(stderr, "compare-pictures: cannot read %s\n", path);
            return 2;
        }
    }
    const TestSupport::PictureDifference difference = TestSupport::comparePictures(*reference, *picture, tolerance.levels);
    std::printf("%s\n", TestSupport::describe(difference).c_str());
    return TestSupport::withinTolerance(difference, tolerance) ? 0 : 1;
}
