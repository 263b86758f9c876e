// Tarnvel::Image: an image file decoded into 8-bit pixels by stb_image, rows
// top first as stored in the file (no vertical flip). Lives only while a
// texture is being filled; the destructor frees the pixels.
#pragma once

#include <string>

namespace Tarnvel {

class Image {
public:
    // channels is the count per pixel asked of the decoder (3 or 4). Throws
    // TFileException "Failed to open file \"<path>\"" when the file is missing
    // or does not decode.
    Image(const std::string& path, int channels);
    ~Image();

    int width() const { return pixelWidth; }
    int height() const { return pixelHeight; }
    int channelsInFile() const { return fileChannels; }
    unsigned char* pixels() const { return data; }

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

private:
    int pixelWidth = 0;
    int pixelHeight = 0;
    int fileChannels = 0;
    unsigned char* data = nullptr;
};

} // namespace Tarnvel
