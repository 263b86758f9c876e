// PngImage: encodes one captured frame (RGB, 8 bits a channel, top row
// first) as PNG bytes, in memory, for an OutputFile to write.
#pragma once

#include <cstdint>
#include <string>

std::string encodePng(const uint8_t* rgb, int width, int height);
