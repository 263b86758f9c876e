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

// What the entry point offers before the dialog: 1280x720 at 32 bits per
// pixel with vertical sync, fullscreen (as a demo is usually shown).
inline DisplaySettings defaultDisplaySettings()
{
    DisplaySettings settings;
    settings.width = 1280;
    settings.height = 720;
    settings.bitsPerPixel = 32;
    settings.windowed = 0;
    settings.vsync = 1;
    settings.reserved0 = 0;
    settings.instance = nullptr;
    return settings;
}
