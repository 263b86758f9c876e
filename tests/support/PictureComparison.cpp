#include "support/PictureComparison.hpp"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Why two rules: the first sees a pass that is broken in one place, the
// second a brightness or tint fault in a dark frame. Making a frame 3%
// brighter moves few pixels by more than a few levels when most of it is near
// black (PSNR hardly notices either), but it moves nearly every lit sample up
// by a level or more, while a re-render that draws some edges differently
// moves only those edges, some up and some down.

namespace TestSupport {

std::optional<Picture> loadPicture(const std::string& path)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (data == nullptr) {
        return std::nullopt;
    }
    Picture picture {width, height, std::vector<unsigned char>(data, data + static_cast<size_t>(width) * height * 4)};
    stbi_image_free(data);
    return picture;
}

PictureDifference comparePictures(const Picture& reference, const Picture& picture, int levels)
{
    PictureDifference difference;
    difference.sameSize = reference.width == picture.width && reference.height == picture.height
        && reference.rgba.size() == picture.rgba.size();
    if (!difference.sameSize) {
        return difference;
    }
    difference.pixels = static_cast<long>(reference.width) * reference.height;
    for (size_t pixel = 0; pixel < reference.rgba.size(); pixel += 4) {
        int worst = 0;
        for (size_t c = 0; c < 4; ++c) {
            const int a = reference.rgba[pixel + c];
            const int b = picture.rgba[pixel + c];
            worst = std::max(worst, std::abs(a - b));
            if (a >= litLevel) {
                ++difference.lit[c];
                difference.movedUp[c] += b > a ? 1 : 0;
                difference.movedDown[c] += b < a ? 1 : 0;
            }
        }
        difference.largest = std::max(difference.largest, worst);
        difference.differing += worst > levels ? 1 : 0;
    }
    return difference;
}

double PictureDifference::movedShare(size_t channel) const
{
    if (lit[channel] == 0) {
        return 0.0;
    }
    return static_cast<double>(std::max(movedUp[channel], movedDown[channel])) / static_cast<double>(lit[channel]);
}

bool withinTolerance(const PictureDifference& difference, const PictureTolerance& tolerance)
{
    if (!difference.sameSize) {
        return false;
    }
    if (static_cast<double>(difference.differing) > tolerance.differingShare * static_cast<double>(difference.pixels)) {
        return false;
    }
    for (size_t c = 0; c < 4; ++c) {
        if (difference.movedShare(c) > tolerance.movedShare) {
            return false;
        }
    }
    return true;
}

std::string describe(const PictureDifference& difference)
{
    if (!difference.sameSize) {
        return "the sizes differ";
    }
    char text[200];
    std::snprintf(text, sizeof text,
                  "%ld of %ld pixels differ, by up to %d levels; lit samples moved one way: "
                  "%.1f%% %.1f%% %.1f%% %.1f%% (R G B A)",
                  difference.differing, difference.pixels, difference.largest,
                  100.0 * difference.movedShare(0), 100.0 * difference.movedShare(1),
                  100.0 * difference.movedShare(2), 100.0 * difference.movedShare(3));
    return text;
}

} // namespace TestSupport
