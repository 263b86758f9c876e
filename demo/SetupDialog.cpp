#include "SetupDialog.hpp"

#include "core/Logger.hpp"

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
        if (static_cast<uint32_t>(mode.height) != wideHeight || mode.bitsPerPixel != bitsPerPixel) {
            continue;
        }
        const Size size{mode.width, mode.height};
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
        if (sizes[i] == Size{settings.width, settings.height}) {
            choices.selected = static_cast<int>(i);
        }
    }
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

std::unique_ptr<Tarnvel::ModalDialog> openDialog(const std::string& uiResource,
    const std::string& dialogName)
{
    std::string failure;
    auto dialog = Tarnvel::ModalDialog::open(uiResource, dialogName, failure);
    if (!dialog && !failure.empty()) {
        Tarnvel::Logger::instance().error("%s", failure.c_str());
    }
    return dialog;
}

} // namespace Demo::SetupDialog

intptr_t showSetupDialog(DisplaySettings& settings)
{
    using namespace Demo::SetupDialog;

    auto dialog = openDialog("/kelmiraput/dialog/SetupDialog.ui", "setupDialog");
    if (!dialog) {
        return -1;
    }
    const std::vector<Size> offered =
        offeredSizes(Tarnvel::DisplayModes::primaryMonitor(), settings.bitsPerPixel);
    const std::vector<Size> sizes = listedSizes(offered, settings);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        dialog->addListItem("resolution", listText(sizes[i], i < offered.size()));
    }
    const Choices initial = initialChoices(sizes, settings);
    dialog->selectListItem("resolution", initial.selected);
    dialog->setChecked("fullscreen", initial.fullscreen);
    dialog->setChecked("vsync", initial.vsync);
    dialog->setTabOrder("form", {"demo", "ruv", "resolution", "fullscreen", "vsync"});

    if (!dialog->run("demo", "ruv")) {
        return 0;
    }
    const Choices chosen{dialog->selectedListItem("resolution"), dialog->isChecked("fullscreen"),
        dialog->isChecked("vsync")};
    accept(chosen, sizes, settings);
    return 1;
}
