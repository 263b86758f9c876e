// Tarnvel::DisplayModes: the display modes of the primary monitor, read
// through GLFW for the setup dialog before the show's window exists. GLFW is
// initialised for the read and terminated again before it returns, so the
// window that comes later starts from a clean GLFW.
#pragma once

#include <cstdint>
#include <vector>

namespace Tarnvel {

struct VideoMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t refreshRate = 0;
};

class DisplayModes {
public:
    // In the order GLFW lists them; empty when GLFW cannot start.
    static std::vector<VideoMode> primaryMonitor();

    // GLFW counts colour bits only; a mode of 8 + 8 + 8 is reported as 32
    // bits per pixel, as desktops count the padding byte.
    static int32_t bitsPerPixel(int redBits, int greenBits, int blueBits);
};

} // namespace Tarnvel
