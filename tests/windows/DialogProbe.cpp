// A Windows program for the setup dialog's tests under Wine: it reports what
// a test cannot see from outside the process, as plain lines on standard
// output. Linked with the show's own dialog code and resources.
//
//   DialogProbe resources [EXE] OUTDIR
//       The dialog template 101 as it sits among EXE's resources (by default
//       the probe's own) and the names of its manifests; writes bitmap 1592
//       to OUTDIR/1592.dib and manifest 1 to OUTDIR/manifest.xml. Then runs
//       showSetupDialog on a module that has no template and prints its
//       result and the record.
//   DialogProbe show
//       Prints the display modes EnumDisplaySettingsA reports, then runs
//       showSetupDialog on the show's defaults. Once the dialog is up,
//       prints its dialog base units, its client area on the screen, each
//       control (in window order) with its place in client pixels, the list's
//       items and selection, the open list's width against its widest item,
//       the check boxes and the focused control, then
//       "ready"; when the dialog ends, its result and the record.
#include "SetupDialog.hpp"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Reads a DLGTEMPLATEEX from front to back.
class TemplateReader {
public:
    explicit TemplateReader(const unsigned char* data)
        : start(data), at(data)
    {
    }

    template <typename T> T take()
    {
        T value;
        std::memcpy(&value, at, sizeof(T));
        at += sizeof(T);
        return value;
    }

    std::string text()
    {
        std::string out;
        for (wchar_t c = take<WORD>(); c != 0; c = take<WORD>()) {
            out += c < 128 ? static_cast<char>(c) : '?';
        }
        return out;
    }

    // A name or, after 0xFFFF, a number (printed as #N).
    std::string nameOrNumber()
    {
        WORD first;
        std::memcpy(&first, at, sizeof first);
        if (first == 0xFFFF) {
            take<WORD>();
            std::string number = "#";
            number += std::to_string(take<WORD>());
            return number;
        }
        return text();
    }

    void alignTo(std::size_t bytes)
    {
        while ((at - start) % bytes != 0) {
            ++at;
        }
    }

    void skip(std::size_t bytes) { at += bytes; }

private:
    const unsigned char* start;
    const unsigned char* at;
};

// Windows' predefined classes are stored as numbers.
std::string className(const std::string& stored)
{
    static const char* const names[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
    if (stored.size() > 1 && stored[0] == '#') {
        const int number = std::stoi(stored.substr(1));
        if (number >= 0x80 && number <= 0x85) {
            return names[number - 0x80];
        }
    }
    std::string upper = stored;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

bool printTemplate(HMODULE module)
{
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(101), MAKEINTRESOURCEA(5) /* RT_DIALOG */);
    if (!found) {
        std::printf("no dialog 101\n");
        return false;
    }
    TemplateReader in(static_cast<const unsigned char*>(LockResource(LoadResource(module, found))));
    const WORD version = in.take<WORD>();
    const WORD signature = in.take<WORD>();
    in.take<DWORD>(); // help id
    const DWORD exStyle = in.take<DWORD>();
    const DWORD style = in.take<DWORD>();
    const WORD count = in.take<WORD>();
    const short x = in.take<short>(), y = in.take<short>(), w = in.take<short>(), h = in.take<short>();
    const std::string menu = in.nameOrNumber();
    const std::string windowClass = in.nameOrNumber();
    const std::string caption = in.text();
    std::printf("dialog ex=%d style=0x%08lx exstyle=0x%08lx rect=%d,%d,%d,%d menu=\"%s\" class=\"%s\" "
                "caption=\"%s\"",
        version == 1 && signature == 0xFFFF, static_cast<unsigned long>(style),
        static_cast<unsigned long>(exStyle), x, y, w, h, menu.c_str(), windowClass.c_str(), caption.c_str());
    if (style & (DS_SETFONT | DS_SHELLFONT)) {
        const WORD points = in.take<WORD>();
        const WORD weight = in.take<WORD>();
        const int italic = in.take<BYTE>();
        const int charset = in.take<BYTE>();
        const std::string face = in.text();
        std::printf(" font=%d,\"%s\",%d,%d,%d", points, face.c_str(), weight, italic, charset);
    }
    std::printf(" controls=%d\n", count);
    for (int i = 0; i < count; ++i) {
        in.alignTo(4);
        in.take<DWORD>(); // help id
        const DWORD itemExStyle = in.take<DWORD>();
        const DWORD itemStyle = in.take<DWORD>();
        const short cx = in.take<short>(), cy = in.take<short>(), cw = in.take<short>(), ch = in.take<short>();
        const auto id = static_cast<int32_t>(in.take<DWORD>());
        const std::string itemClass = className(in.nameOrNumber());
        const std::string text = in.nameOrNumber();
        in.skip(in.take<WORD>());
        std::printf("control %d class=%s id=%d text=\"%s\" rect=%d,%d,%d,%d style=0x%08lx exstyle=0x%08lx\n",
            i + 1, itemClass.c_str(), id, text.c_str(), cx, cy, cw, ch, static_cast<unsigned long>(itemStyle),
            static_cast<unsigned long>(itemExStyle));
    }
    return true;
}

bool writeResource(HMODULE module, LPCSTR name, LPCSTR type, const std::string& path)
{
    HRSRC found = FindResourceA(module, name, type);
    if (!found) {
        return false;
    }
    const DWORD size = SizeofResource(module, found);
    const void* data = LockResource(LoadResource(module, found));
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && written;
}

BOOL CALLBACK printName(HMODULE, LPCSTR, LPSTR name, LONG_PTR)
{
    if (IS_INTRESOURCE(name)) {
        std::printf("manifest #%u\n", static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
    } else {
        std::printf("manifest %s\n", name);
    }
    return TRUE;
}

int resources(const char* exe, const std::string& outDir)
{
    HMODULE module = exe ? LoadLibraryExA(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE) : GetModuleHandleA(nullptr);
    if (!module) {
        std::printf("cannot open %s\n", exe);
        return 1;
    }
    bool ok = printTemplate(module);
    EnumResourceNamesA(module, MAKEINTRESOURCEA(24) /* RT_MANIFEST */, printName, 0);
    if (!writeResource(module, MAKEINTRESOURCEA(1592), MAKEINTRESOURCEA(2) /* RT_BITMAP */, outDir + "/1592.dib")) {
        std::printf("no bitmap 1592\n");
        ok = false;
    }
    if (!writeResource(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24), outDir + "/manifest.xml")) {
        std::printf("no manifest 1\n");
        ok = false;
    }
    // A module without the template: the dialog cannot be created.
    DisplaySettings settings = defaultDisplaySettings();
    settings.instance = GetModuleHandleA("kernel32.dll");
    const intptr_t result = showSetupDialog(settings);
    std::printf("without template: result %lld record %d %d %d %d %d\n", static_cast<long long>(result),
        settings.width, settings.height, settings.bitsPerPixel, settings.windowed, settings.vsync);
    std::fflush(stdout);
    return ok ? 0 : 1;
}

void printModes()
{
    DEVMODEA mode{};
    mode.dmSize = sizeof(mode);
    for (DWORD number = 0; EnumDisplaySettingsA(nullptr, number, &mode); ++number) {
        std::printf("mode %lu %lu %lu %lu\n", mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel,
            mode.dmDisplayFrequency);
    }
}

std::atomic<bool> dialogEnded{false};

// Runs beside the modal loop: waits for the dialog and reports what it shows.
void reportDialog()
{
    HWND dialog = nullptr;
    for (int tries = 0; !dialog && !dialogEnded && tries < 1200; ++tries) {
        // Shown only once WM_INITDIALOG has filled it.
        dialog = FindWindowA("#32770", "Kelmiraput [X]");
        if (dialog && !IsWindowVisible(dialog)) {
            dialog = nullptr;
        }
        if (!dialog) {
            Sleep(50);
        }
    }
    if (!dialog) {
        std::printf("no dialog\n");
        std::fflush(stdout);
        return;
    }
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    std::printf("units %ld %ld\n", units.right, units.bottom);
    RECT client;
    GetClientRect(dialog, &client);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    std::printf("client %ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[64] = {};
        GetClassNameA(child, name, sizeof name);
        char text[128] = {};
        GetWindowTextA(child, text, sizeof text);
        RECT place;
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        std::printf("window %s id=%d style=0x%08lx place=%ld,%ld,%ld,%ld text=\"%s\"\n", name,
            GetDlgCtrlID(child), static_cast<unsigned long>(GetWindowLongA(child, GWL_STYLE)), place.left,
            place.top, place.right - place.left, place.bottom - place.top, text);
    }
    HWND list = GetDlgItem(dialog, 1001);
    const auto count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char item[500] = {};
        SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        std::printf("item %s\n", item);
    }
    std::printf("selected %d\n", static_cast<int>(SendMessageA(list, CB_GETCURSEL, 0, 0)));
    // How wide the open list is against its widest item in the list's font.
    HDC context = GetDC(list);
    HGDIOBJ previous = SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
    long widest = 0;
    for (int i = 0; i < count; ++i) {
        char item[500] = {};
        SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        SIZE extent{};
        GetTextExtentPoint32A(context, item, static_cast<int>(std::strlen(item)), &extent);
        widest = std::max(widest, static_cast<long>(extent.cx));
    }
    SelectObject(context, previous);
    ReleaseDC(list, context);
    std::printf("dropped %d widest %ld\n", static_cast<int>(SendMessageA(list, CB_GETDROPPEDWIDTH, 0, 0)), widest);
    for (int box : {1003, 1005}) {
        std::printf("check %d %d\n", box, static_cast<int>(SendDlgItemMessageA(dialog, box, BM_GETCHECK, 0, 0)));
    }
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &thread);
    std::printf("focus %d\n", thread.hwndFocus ? GetDlgCtrlID(thread.hwndFocus) : 0);
    std::printf("ready\n");
    std::fflush(stdout);
}

int show()
{
    DisplaySettings settings = defaultDisplaySettings();
    settings.instance = GetModuleHandleA(nullptr);
    printModes();
    std::thread reporter(reportDialog);
    const intptr_t result = showSetupDialog(settings);
    dialogEnded = true;
    reporter.join();
    std::printf("result %lld\nrecord %d %d %d %d %d\n", static_cast<long long>(result), settings.width,
        settings.height, settings.bitsPerPixel, settings.windowed, settings.vsync);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "resources" && (argc == 3 || argc == 4)) {
        return resources(argc == 4 ? argv[2] : nullptr, argv[argc - 1]);
    }
    if (command == "show" && argc == 2) {
        return show();
    }
    std::fprintf(stderr, "usage: DialogProbe resources [EXE] OUTDIR | DialogProbe show\n");
    return 2;
}
