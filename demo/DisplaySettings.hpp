// DisplaySettings: the display choices the entry point fills with defaults,
// hands to the setup dialog and reads back before opening the window.
#pragma once

#include <cstdint>

struct DisplaySettings {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t windowed = 0;  // 1: a window; anything else: fullscreen
    int32_t vsync = 0;     // 1: vertical sync wanted
    int32_t reserved0 = 0;
    int32_t reserved1 = 0;
    void* instance = nullptr; // module that holds the dialog's resources
};
