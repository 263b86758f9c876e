// Tarnvel::ModalDialog: a modal dialog laid out by a GtkBuilder UI file among
// the executable's own resources, with the few operations a settings dialog
// needs: fill and read a drop-down list and check boxes, fix the tab order,
// run until the user accepts or cancels. Made by open() for one run(); the
// destructor takes the window off the screen. Naming a widget that is not in
// the UI is a programming error and throws std::logic_error.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Tarnvel {

class ModalDialog {
public:
    // Null when no dialog can be shown. When there is a display but the
    // dialog cannot be built (the UI resource is missing or broken, or has
    // no dialog of that name), failure says why, for the caller to report;
    // with no display to open it is left empty.
    static std::unique_ptr<ModalDialog> open(const std::string& uiResource,
        const std::string& dialogName, std::string& failure);
    ~ModalDialog();

    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    // The widgets named are the children of container, in the order Tab
    // visits them (by default the toolkit goes by their places on screen).
    void setTabOrder(const std::string& container, const std::vector<std::string>& widgets);

    void addListItem(const std::string& list, const std::string& text);
    // -1 means no item.
    void selectListItem(const std::string& list, int index);
    int selectedListItem(const std::string& list) const;

    void setChecked(const std::string& box, bool checked);
    bool isChecked(const std::string& box) const;

    // Shows the dialog and waits. True after the accept button (Enter, when
    // it is the default); false after the cancel button, Escape or the close
    // box. The widgets keep their state for reading afterwards.
    bool run(const std::string& acceptButton, const std::string& cancelButton);

private:
    struct Parts;
    explicit ModalDialog(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts;
};

} // namespace Tarnvel
