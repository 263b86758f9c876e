// The setup dialog on Windows: template 101, picture 1592 and the manifest
// are resources of the executable (demo/resources/kelmiraput.rc); which modes
// are offered, what is selected at start and what "Demo" writes are
// Demo::SetupDialog's, the same decisions the GTK dialog makes on Linux.
// Shown once per run, modally, on the main thread, before the window exists.
#include "SetupDialog.hpp"

#include <windows.h>

namespace {

constexpr int dialogTemplate = 101;
constexpr int resolutionList = 1001;
constexpr int fullscreenBox = 1003;
constexpr int vsyncBox = 1005;
constexpr int markedListWidth = 125; // dialog units

// The dialog's creation parameter is 0, so the procedure reaches the record
// and the listed sizes (entry i is item i of the unsorted list) here.
DisplaySettings* record = nullptr;
std::vector<Demo::SetupDialog::Size> listed;

// Every mode of the primary display, in the order the driver numbers them;
// offeredSizes keeps at most a full table of them.
std::vector<Tarnvel::VideoMode> primaryDisplayModes()
{
    std::vector<Tarnvel::VideoMode> modes;
    DEVMODEA mode{};
    mode.dmSize = sizeof(mode);
    mode.dmDriverExtra = 0;
    for (DWORD number = 0; EnumDisplaySettingsA(nullptr, number, &mode); ++number) {
        modes.push_back({static_cast<int32_t>(mode.dmPelsWidth), static_cast<int32_t>(mode.dmPelsHeight),
            static_cast<int32_t>(mode.dmBitsPerPel), static_cast<int32_t>(mode.dmDisplayFrequency)});
    }
    return modes;
}

LRESULT send(HWND dialog, int control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return SendDlgItemMessageA(dialog, control, message, wParam, lParam);
}

void initialise(HWND dialog)
{
    using namespace Demo::SetupDialog;
    const std::vector<Size> offered = offeredSizes(primaryDisplayModes(), record->bitsPerPixel);
    listed = listedSizes(offered, *record);
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const std::string text = listText(listed[i], i < offered.size());
        send(dialog, resolutionList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    if (listed.size() > offered.size()) {
        // The closed box is as narrow as the template makes it; the open
        // list at least shows the whole mark of a size that is not a mode.
        RECT width{0, 0, markedListWidth, 0};
        MapDialogRect(dialog, &width);
        send(dialog, resolutionList, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width.right));
    }
    const Choices initial = initialChoices(listed, *record);
    if (initial.selected >= 0) {
        send(dialog, resolutionList, CB_SETCURSEL, static_cast<WPARAM>(initial.selected));
    }
    if (initial.fullscreen) {
        send(dialog, fullscreenBox, BM_SETCHECK, BST_CHECKED);
    }
    if (initial.vsync) {
        send(dialog, vsyncBox, BM_SETCHECK, BST_CHECKED);
    }
}

void acceptChoices(HWND dialog)
{
    using namespace Demo::SetupDialog;
    // CB_ERR (-1) when nothing is selected: accept() then keeps the record's size.
    const Choices chosen{static_cast<int>(send(dialog, resolutionList, CB_GETCURSEL)),
        send(dialog, fullscreenBox, BM_GETCHECK) == BST_CHECKED,
        send(dialog, vsyncBox, BM_GETCHECK) == BST_CHECKED};
    accept(chosen, listed, *record);
}

INT_PTR CALLBACK setupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    if (message == WM_INITDIALOG) {
        initialise(dialog);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        // Enter reaches "Demo" as the default button; Escape and the close
        // box come as IDCANCEL, the id of "RUV".
        switch (LOWORD(wParam)) {
        case IDOK:
            acceptChoices(dialog);
            EndDialog(dialog, 1);
            break;
        case IDCANCEL:
            EndDialog(dialog, 0);
            break;
        default:
            break;
        }
    }
    return FALSE;
}

} // namespace

intptr_t showSetupDialog(DisplaySettings& settings)
{
    record = &settings;
    HINSTANCE module = settings.instance ? static_cast<HINSTANCE>(settings.instance)
                                         : GetModuleHandleA(nullptr);
    return DialogBoxParamA(module, MAKEINTRESOURCEA(dialogTemplate), GetForegroundWindow(),
        setupDialogProc, 0);
}
