// The setup dialog on Linux: the GTK dialog laid out by
// content/dialog/SetupDialog.ui, filled and read through Demo::SetupDialog's
// shared decisions. Windows has its own in SetupDialogWin32.cpp.
#include "SetupDialog.hpp"

#include "core/Logger.hpp"

namespace Demo::SetupDialog {

std::unique_ptr<Tarnvel::ModalDialog> openDialog(const std::string& uiResource,
    const std::string& dialogName)
{
    // Left empty by open when the dialog can't be shown for want of a display; then nothing is
    // logged.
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
    // The display's modes at the record's colour depth.
    const std::vector<Size> offered =
        offeredSizes(Tarnvel::DisplayModes::primaryMonitor(), settings.bitsPerPixel);
    const std::vector<Size> sizes = listedSizes(offered, settings);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // Item i is entry i of sizes; an index past the offered sizes is the appended record size,
        // which gets the marked text.
        dialog->addListItem("resolution", listText(sizes[i], i < offered.size()));
    }
    const Choices initial = initialChoices(sizes, settings);
    dialog->selectListItem("resolution", initial.selected);
    dialog->setChecked("fullscreen", initial.fullscreen);
    dialog->setChecked("vsync", initial.vsync);
    dialog->setTabOrder("form", {"demo", "ruv", "resolution", "fullscreen", "vsync"});

    // False for "RUV", Escape or the close box, and the record is left untouched.
    if (!dialog->run("demo", "ruv")) {
        return 0;
    }
    // Fields in Choices order: selected item, fullscreen, vsync.
    const Choices chosen{dialog->selectedListItem("resolution"), dialog->isChecked("fullscreen"),
        dialog->isChecked("vsync")};
    // Given the same sizes that filled the list, so the selected item index maps straight onto an
    // entry.
    accept(chosen, sizes, settings);
    return 1;
}
