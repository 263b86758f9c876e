// The setup dialog's decisions, apart from any window: which display modes
// it offers and in what order, what it shows at start, and what "Demo"
// writes into the record. The real dialog is driven by dialog_*.test.sh.
#include "SetupDialog.hpp"
#include "support/CapturedOutput.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Demo::SetupDialog;
using Tarnvel::VideoMode;

namespace {

// Builds a display mode with a depth of 32 and a 60 Hz refresh unless given, so each case spells
// out only what it varies.
VideoMode mode(int32_t width, int32_t height, int32_t bitsPerPixel = 32, int32_t refresh = 60)
{
    return {width, height, bitsPerPixel, refresh};
}

// One list case: the modes in the order the display reports them, and the sizes offeredSizes must
// return for them.
struct ListCase {
    const char* name;
    std::vector<VideoMode> modes;
    std::vector<Size> offered;
};

} // namespace

TEST(SetupDialogTest, OffersSixteenByNineModesOfTheRecordsDepthInDisplayOrder)
{
    // The cases pin the 16:9 test as width * 9 / 16, rounded down, equal to the height: 1366 * 9 /
    // 16 = 768.375 keeps 1366 x 768, while 1360 gives 765 and is dropped. In the last case
    // 477218589 * 9 wraps to 5, and 5 / 16 = 0, so only the height-0 mode passes. Only a repeat of
    // the entry just kept is merged, counted after dropped modes are skipped, and the display's
    // order is kept as given.
    const std::vector<ListCase> cases = {
        {"16:9 sizes kept, 1366 rounds down to 768",
            {mode(1920, 1080), mode(1600, 900), mode(1280, 720), mode(1366, 768)},
            {{1920, 1080}, {1600, 900}, {1280, 720}, {1366, 768}}},
        {"not 16:9 dropped",
            {mode(1360, 768), mode(1920, 1200), mode(1024, 768), mode(800, 450)},
            {{800, 450}}},
        {"other depths dropped",
            {mode(1920, 1080, 16), mode(1280, 720, 24), mode(1600, 900, 32)},
            {{1600, 900}}},
        {"refresh rates of one size shown once",
            {mode(1280, 720, 32, 50), mode(1280, 720, 32, 60), mode(1280, 720, 32, 75), mode(1920, 1080)},
            {{1280, 720}, {1920, 1080}}},
        {"a size again after another size shown again",
            {mode(1280, 720), mode(1920, 1080), mode(1280, 720, 32, 75)},
            {{1280, 720}, {1920, 1080}, {1280, 720}}},
        {"a dropped mode between repeats does not part them",
            {mode(1280, 720), mode(1024, 768), mode(1280, 720, 32, 75)},
            {{1280, 720}}},
        {"not sorted", {mode(1280, 720), mode(3840, 2160), mode(640, 360)},
            {{1280, 720}, {3840, 2160}, {640, 360}}},
        {"no modes", {}, {}},
        // 477218589 * 9 wraps around 32 bits: the kept height is the wrapped one.
        {"unsigned 32-bit arithmetic", {mode(477218589, 268435456), mode(477218589, 0)},
            {{477218589, 0}}},
    };
    for (const ListCase& c : cases) {
        // 32 is the depth to keep, so the 16- and 24-bit modes in the cases drop out against it.
        EXPECT_EQ(offeredSizes(c.modes, 32), c.offered) << c.name;
    }
}

TEST(SetupDialogTest, StopsAtTheTableSize)
{
    std::vector<VideoMode> modes;
    // 5000 distinct 16:9 sizes, (i + 1) * 16 by (i + 1) * 9, so none is dropped or merged and only
    // the table limit can cut the list.
    for (int32_t i = 0; i < 5000; ++i) {
        modes.push_back(mode(16 * (i + 1), 9 * (i + 1)));
    }
    const std::vector<Size> offered = offeredSizes(modes, 32);
    ASSERT_EQ(offered.size(), 4096u);
    // The first 4096 are kept in order and the rest ignored, so the last entry is the 4096th mode,
    // 65536 x 36864.
    EXPECT_EQ(offered.back(), (Size{16 * 4096, 9 * 4096}));
}

TEST(SetupDialogTest, ListTextsAndDepthOfEightBitChannels)
{
    EXPECT_EQ(sizeText({1280, 720}), "1280 x 720");
    // The values are not checked: a negative width is printed as it stands.
    EXPECT_EQ(sizeText({-1, 0}), "-1 x 0");
    // Three 8-bit channels count as 32 bits, not their sum of 24, while 5-6-5 gives its plain sum
    // of 16.
    EXPECT_EQ(Tarnvel::DisplayModes::bitsPerPixel(8, 8, 8), 32);
    EXPECT_EQ(Tarnvel::DisplayModes::bitsPerPixel(5, 6, 5), 16);
}

TEST(SetupDialogTest, InitialChoicesFollowTheRecord)
{
    // 1280 x 720 appears at index 0 and 2; the expected selection of 2 shows that the last match
    // wins.
    const std::vector<Size> sizes = {{1280, 720}, {1920, 1080}, {1280, 720}, {1600, 900}};
    struct Case {
        const char* name;
        std::vector<Size> sizes;
        int32_t windowed;
        int32_t vsync;
        // The expected Choices are the selected index, the Fullscreen box and the vsync box, in
        // that order.
        Choices expected;
    };
    // Fullscreen is checked only for windowed == 0, and vsync for any non-zero value; -1 selects
    // nothing when the record's size is absent or the list is empty.
    const std::vector<Case> cases = {
        {"last equal entry selected", sizes, 0, 1, {2, true, true}},
        {"no 1280 x 720: nothing selected", {{1920, 1080}, {1600, 900}}, 0, 1, {-1, true, true}},
        {"empty list: nothing selected", {}, 0, 1, {-1, true, true}},
        {"windowed 1: Fullscreen unchecked", sizes, 1, 0, {2, false, false}},
        {"any other windowed value: unchecked too", sizes, 7, 1, {2, false, true}},
        {"vsync other than 0 checks the box", sizes, 0, -3, {2, true, true}},
    };
    for (const Case& c : cases) {
        DisplaySettings settings = defaultDisplaySettings();
        settings.windowed = c.windowed;
        settings.vsync = c.vsync;
        EXPECT_EQ(initialChoices(c.sizes, settings), c.expected) << c.name;
    }
}

TEST(SetupDialogTest, DemoWritesTheChoicesIntoTheRecord)
{
    const std::vector<Size> sizes = {{1920, 1080}, {1600, 900}};
    struct Case {
        const char* name;
        Choices choices;
        int32_t width, height, windowed, vsync;
    };
    // Accept maps Fullscreen to windowed 0 or 1 and the vsync box to 1 or 0; width and height
    // change only for an index inside the two-entry list.
    const std::vector<Case> cases = {
        {"selected size, fullscreen, vsync", {1, true, true}, 1600, 900, 0, 1},
        {"first entry, windowed, no vsync", {0, false, false}, 1920, 1080, 1, 0},
        // Nothing selected: the record keeps its size rather than reading
        // past the table.
        {"nothing selected keeps the size", {-1, false, true}, 1280, 720, 1, 1},
        {"index past the table keeps the size", {2, true, false}, 1280, 720, 0, 0},
    };
    for (const Case& c : cases) {
        DisplaySettings settings = defaultDisplaySettings();
        // These are values that accept never writes, so the checks show that every case replaced
        // them.
        settings.windowed = 5;
        settings.vsync = 9;
        accept(c.choices, sizes, settings);
        EXPECT_EQ(settings.width, c.width) << c.name;
        EXPECT_EQ(settings.height, c.height) << c.name;
        EXPECT_EQ(settings.windowed, c.windowed) << c.name;
        EXPECT_EQ(settings.vsync, c.vsync) << c.name;
        EXPECT_EQ(settings.bitsPerPixel, 32) << c.name;
    }
}

// The list shows the size "Demo" will use: when the display offers no mode
// of the record's size (a screen larger than the request, a desktop that
// does not switch modes), the record's size is listed last, marked, and
// selected, and accepting it keeps that size.
TEST(SetupDialogTest, TheListAlwaysHoldsAndSelectsTheRecordsSize)
{
    // texts holds the expected row labels; selected is the row expected to start selected.
    struct Case {
        const char* name;
        std::vector<VideoMode> modes;
        std::vector<std::string> texts;
        int selected;
    };
    const std::vector<Case> cases = {
        {"offered: list as the display gives it", {mode(1920, 1080), mode(1280, 720)},
            {"1920 x 1080", "1280 x 720"}, 1},
        {"one larger screen mode (Xvfb, Wayland)", {mode(1920, 1080)},
            {"1920 x 1080", "1280 x 720 (not a display mode)"}, 1},
        {"only at another depth", {mode(1280, 720, 16), mode(1600, 900)},
            {"1600 x 900", "1280 x 720 (not a display mode)"}, 1},
        {"no modes at all", {}, {"1280 x 720 (not a display mode)"}, 0},
    };
    for (const Case& c : cases) {
        DisplaySettings settings = defaultDisplaySettings();
        const std::vector<Size> offered = offeredSizes(c.modes, settings.bitsPerPixel);
        // listedSizes appends the record's size after the offered ones when none equals it, so
        // even no modes give one row.
        const std::vector<Size> listed = listedSizes(offered, settings);
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            // An index past the offered sizes means the appended entry, which listText marks as
            // not a display mode.
            texts.push_back(listText(listed[i], i < offered.size()));
        }
        EXPECT_EQ(texts, c.texts) << c.name;

        const Choices initial = initialChoices(listed, settings);
        EXPECT_EQ(initial.selected, c.selected) << c.name;
        // Accepting the start selection at once must leave the record's 1280 x 720, whatever the
        // list held.
        accept(initial, listed, settings);
        EXPECT_EQ((Size{settings.width, settings.height}), (Size{1280, 720})) << c.name;
    }
}

// A dialog that cannot be built is the log's to explain, at ERROR, and
// nothing goes to standard error by a route of its own.
TEST(SetupDialogTest, ADialogThatCannotBeBuiltIsLoggedAtError)
{
    struct Case {
        const char* resource;
        const char* dialog;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"/kelmiraput/dialog/Missing.ui", "setupDialog",
            "ERROR - Cannot build the dialog from /kelmiraput/dialog/Missing.ui: "},
        {"/kelmiraput/dialog/SetupDialog.ui", "noSuchDialog",
            "ERROR - Cannot build the dialog from /kelmiraput/dialog/SetupDialog.ui: it has no "
            "dialog named noSuchDialog\n"},
    };
    for (const Case& c : cases) {
        TestSupport::CapturedOutput output;
        // Standard error is captured apart from the log, so a message written there directly fails
        // the last check.
        testing::internal::CaptureStderr();
        EXPECT_EQ(openDialog(c.resource, c.dialog), nullptr) << c.resource;
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::string logged = output.text();
        // rfind from position 0 is a starts-with test; the missing-file case ends in text not
        // fixed here, so only its start is compared.
        EXPECT_EQ(logged.rfind(c.logged, 0), 0u) << logged;
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
        EXPECT_EQ(errors, "") << c.resource;
    }
}

TEST(SetupDialogTest, WithoutADisplayTheDialogCannotBeCreatedAndTheRecordStays)
{
    const char* display = std::getenv("DISPLAY");
    // A pointer from getenv may be invalidated by unsetenv, so the value is copied before the
    // variables are cleared.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");

    DisplaySettings settings = defaultDisplaySettings();
    settings.windowed = 3;
    // -1 reports that the dialog could not be created; every field, including the sentinel
    // windowed 3, must then keep its value.
    EXPECT_EQ(showSetupDialog(settings), -1);
    EXPECT_EQ(settings.width, 1280);
    EXPECT_EQ(settings.height, 720);
    EXPECT_EQ(settings.windowed, 3);
    EXPECT_EQ(settings.vsync, 1);

    // DISPLAY is restored only if it was set, so later tests that open windows still find it.
    if (display) {
        setenv("DISPLAY", saved.c_str(), 1);
    }
}
