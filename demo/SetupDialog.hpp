// The setup dialog shown before anything else starts: resolution, fullscreen
// and vertical sync. showSetupDialog returns 1 after "Demo" (or Enter), 0
// after "RUV" (or Escape or the close box), -1 when the dialog cannot be
// created (no display, or no template among the resources). The record is
// written only on "Demo". Demo::SetupDialog holds what the dialog decides,
// apart from any window, for both dialogs: GTK on Linux, Win32 on Windows.
#pragma once

#include "DisplaySettings.hpp"
#include "dialog/DisplayModes.hpp"
#ifndef _WIN32
#include "dialog/ModalDialog.hpp"
#endif

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

intptr_t showSetupDialog(DisplaySettings& settings);

namespace Demo::SetupDialog {

struct Size {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const Size&) const = default;
};

// The sizes offered, in the order the display lists its modes; entry i is
// item i of the drop-down list.
constexpr std::size_t maxSizes = 4096;

// Keeps the 16:9 modes (height == width * 9 / 16, rounded down) of the given
// depth; a mode the same size as the entry just before it (another refresh
// rate) is not listed again. Stops at maxSizes.
std::vector<Size> offeredSizes(const std::vector<Tarnvel::VideoMode>& modes, int32_t bitsPerPixel);

// "1280 x 720".
std::string sizeText(const Size& size);

// The drop-down list: the offered sizes, then the record's own size when the
// display offers none equal to it (a desktop that does not switch modes, or a
// screen without that mode), so that the list always shows the size "Demo"
// will use. Entry i is item i of the list.
std::vector<Size> listedSizes(const std::vector<Size>& offered, const DisplaySettings& settings);

// sizeText, marked when the display does not offer the size.
std::string listText(const Size& size, bool offered);

// What the dialog's controls show; selected is -1 when no entry is chosen.
struct Choices {
    int selected = -1;
    bool fullscreen = false;
    bool vsync = false;
    bool operator==(const Choices&) const = default;
};

// The last entry equal to the record's size is selected (none if none);
// Fullscreen is checked exactly when windowed is 0, Vertical sync when vsync
// is not 0.
Choices initialChoices(const std::vector<Size>& sizes, const DisplaySettings& settings);

// "Demo": the record takes the selected size (and keeps its own when nothing
// is selected), windowed 1 unless Fullscreen is checked, vsync 1 or 0.
void accept(const Choices& choices, const std::vector<Size>& sizes, DisplaySettings& settings);

#ifndef _WIN32
// Opens the dialog named dialogName from the UI resource; null when it cannot
// be shown. A dialog that cannot be built from the resource is logged at
// ERROR; no display is not an error (the show goes on with the record).
std::unique_ptr<Tarnvel::ModalDialog> openDialog(const std::string& uiResource,
    const std::string& dialogName);
#endif

} // namespace Demo::SetupDialog
