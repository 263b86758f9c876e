/*
 * Starts GLFW only to list the primary monitor's modes, and terminates it again on every path once
 * initialisation has succeeded.
 */
#include "dialog/DisplayModes.hpp"

#include <GLFW/glfw3.h>

namespace Tarnvel {

std::vector<VideoMode> DisplayModes::primaryMonitor()
{
    std::vector<VideoMode> modes;
    if (!glfwInit()) {
        return modes;
    }
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
        int count = 0;
        const GLFWvidmode* list = glfwGetVideoModes(monitor, &count);
        for (int i = 0; list && i < count; ++i) {
            modes.push_back({list[i].width, list[i].height,
                bitsPerPixel(list[i].redBits, list[i].greenBits, list[i].blueBits),
                list[i].refreshRate});
        }
    }
    glfwTerminate();
    return modes;
}

int32_t DisplayModes::bitsPerPixel(int redBits, int greenBits, int blueBits)
{
    const int32_t sum = redBits + greenBits + blueBits;
    // 8 + 8 + 8 = 24 is reported as 32; any other sum, such as 5 + 6 + 5 = 16, is returned as it
    // is.
    return sum == 24 ? 32 : sum;
}

} // namespace Tarnvel
