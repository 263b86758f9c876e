/*
 * Decodes an image file through stb_image on construction and frees its pixels on destruction; a
 * failed decode throws, so a constructed Image always holds pixels.
 */
#include "gfx/Image.hpp"

#include "core/Logger.hpp"
#include "core/TFileException.hpp"

#include <stb/stb_image.h>

namespace Tarnvel {

Image::Image(const std::string& path, int channels)
{
    Logger::instance().debug("Loading image \"%s\"", path.c_str());
    data = stbi_load(path.c_str(), &pixelWidth, &pixelHeight, &fileChannels, channels);
    if (data == nullptr) {
        throw TFileException("Failed to open file \"" + path + "\"");
    }
}

Image::~Image()
{
    stbi_image_free(data);
}

} // namespace Tarnvel
