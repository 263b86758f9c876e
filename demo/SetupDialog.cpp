/*
 * Decides, apart from any window, what the setup dialog offers, what it shows at start and what
 * "Demo" writes back. offeredSizes filters the display's modes, listedSizes appends the record's
 * own size when no mode matches it, and initialChoices and accept read and write the record by
 * index into that same listed vector. Both platform dialogs fill their list from that vector, so
 * item i and entry i always agree.
 */
#include "SetupDialog.hpp"

namespace Demo::SetupDialog {

std::vector<Size> offeredSizes(const std::vector<Tarnvel::VideoMode>& modes, int32_t bitsPerPixel)
{
    std::vector<Size> sizes;
    for (const Tarnvel::VideoMode& mode : modes) {
        if (sizes.size() >= maxSizes) {
            break;
        }
        // Unsigned 32-bit on purpose: 1366 x 768 is 16:9 once rounded down.
        const uint32_t wideHeight = (static_cast<uint32_t>(mode.width) * 9u) >> 4;
        // Example: 1280 x 720 gives 11520 >> 4 = 720 and is kept; 1280 x 1024 also gives 720, so
        // it is skipped.
        if (static_cast<uint32_t>(mode.height) != wideHeight || mode.bitsPerPixel != bitsPerPixel) {
            continue;
        }
        const Size size{mode.width, mode.height};
        // Only the entry just before is compared, so a size that comes back after a different size
        // is listed again.
        if (!sizes.empty() && sizes.back() == size) {
            continue;
        }
        sizes.push_back(size);
    }
    return sizes;
}

std::string sizeText(const Size& size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

std::vector<Size> listedSizes(const std::vector<Size>& offered, const DisplaySettings& settings)
{
    std::vector<Size> listed = offered;
    const Size own{settings.width, settings.height};
    bool ownOffered = false;
    for (const Size& size : offered) {
        ownOffered = ownOffered || size == own;
    }
    // Appended last, so the record's own size is the only entry at an index of offered.size() or
    // more, which is how callers mark it.
    if (!ownOffered) {
        listed.push_back(own);
    }
    return listed;
}

std::string listText(const Size& size, bool offered)
{
    return offered ? sizeText(size) : sizeText(size) + " (not a display mode)";
}

Choices initialChoices(const std::vector<Size>& sizes, const DisplaySettings& settings)
{
    Choices choices;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // No break: when a size appears twice, the later index ends up selected.
        if (sizes[i] == Size{settings.width, settings.height}) {
            choices.selected = static_cast<int>(i);
        }
    }
    // Any windowed value other than 0 leaves Fullscreen unchecked; accept only ever writes 0 or 1
    // back.
    choices.fullscreen = settings.windowed == 0;
    choices.vsync = settings.vsync != 0;
    return choices;
}

void accept(const Choices& choices, const std::vector<Size>& sizes, DisplaySettings& settings)
{
    // Nothing selected (the display offers no mode the record asks for):
    // the record's own size stands.
    if (choices.selected >= 0 && static_cast<std::size_t>(choices.selected) < sizes.size()) {
        settings.width = sizes[choices.selected].width;
        settings.height = sizes[choices.selected].height;
    }
    settings.windowed = choices.fullscreen ? 0 : 1;
    settings.vsync = choices.vsync ? 1 : 0;
}

} // namespace Demo::SetupDialog
