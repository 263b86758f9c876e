/*
 * Encodes an RGB frame to PNG in memory: stb's writer hands each chunk of output to append, which
 * grows the string passed as context, and the stride of width * 3 means rows are packed with no
 * padding.
 */
#include "PngImage.hpp"

#include "CaptureError.hpp"

#include <stb/stb_image_write.h>

namespace {

void append(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
}

} // namespace

std::string encodePng(const uint8_t* rgb, int width, int height)
{
    std::string bytes;
    if (!stbi_write_png_to_func(append, &bytes, width, height, 3, rgb, width * 3)) {
        throw CaptureError("cannot encode a PNG of " + std::to_string(width) + "x"
                           + std::to_string(height));
    }
    return bytes;
}
