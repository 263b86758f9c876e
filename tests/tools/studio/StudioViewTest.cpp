// The studio's remembered view: its file read back as written, and a damaged
// one, which gives the default view, says why and is put aside.
#include "StudioView.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Studio::StudioView;

// Each test gets a fresh fixture, so the directory is made before and removed after every test;
// the process id in its name keeps separate test processes from sharing one directory.
class StudioViewTest : public ::testing::Test {
protected:
    StudioViewTest()
        : dir(fs::temp_directory_path() / ("view-test-" + std::to_string(::getpid())))
    {
        fs::create_directories(dir);
    }
    ~StudioViewTest() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(StudioViewTest, AViewWrittenReadsBackTheSame)
{
    StudioView view;
    // Values with many significant digits and a negative first row check that the file keeps full
    // precision, since the comparison below is exact equality of the whole view.
    view.cursorRow = 1234.56789;
    view.loop = std::make_pair(768, 1280);
    view.looping = false;
    view.firstRow = -12.25;
    view.pixelsPerRow = 0.123456789;
    view.laneScroll = 310.0f;
    view.snapToBeats = true;
    view.foldedGroups = {"camera", "texts and pictures"};
    view.preview = Studio::PreviewSize::Quarter;
    view.timelineHeight = 333.0f;
    view.inspectorWidth = 290.5f;
    view.gridWidth = 1594.0f;
    view.speed = 0.25;
    view.pitched = false;
    const fs::path file = dir / "view.txt";
    Studio::writeStudioView(file, view);

    // Starting from a non-empty message shows that a successful read clears it rather than leaving
    // it untouched.
    std::string message = "unset";
    EXPECT_EQ(Studio::readStudioView(file, message), view);
    EXPECT_EQ(message, "");
    // The default view too; and no file at all is the default, silently.
    Studio::writeStudioView(file, StudioView {});
    EXPECT_EQ(Studio::readStudioView(file, message), StudioView {});
    // The message is still empty from the read above, so the check after this line shows that a
    // missing file adds no message.
    EXPECT_EQ(Studio::readStudioView(dir / "none.txt", message), StudioView {});
    EXPECT_EQ(message, "");
}

TEST_F(StudioViewTest, ADamagedFileGivesTheDefaultViewAndSaysWhere)
{
    const std::string head = "# kelmiraput-studio view\n";
    struct Case {
        std::string text;
        std::string says;
    };
    // Each case pairs file text with a piece the message must contain; the binary case carries NUL
    // bytes, so it is built with an explicit length of 10 or the string would stop at the first
    // one.
    const Case cases[] = {
        {"", "empty"},
        {"cursor 12\n", "line 1: not a view file"},
        {std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), "line 1"},
        {head + "cursor twelve\n", "line 2: the cursor"},
        {head + "cursor 12\nloop 50 10\n", "line 3: the loop"},
        {head + "pixels_per_row -1\n", "line 2: the zoom"},
        {head + "preview tiny\n", "line 2: the preview"},
        {head + "speed 0.3 pitched\n", "line 2: the speed"},
        {head + "cursor nan\n", "line 2"},
        {head + "looping 1 2\n", "line 2: looping"},
    };
    const fs::path file = dir / "view.txt";
    for (const Case& c : cases) {
        // Binary mode writes the bytes unchanged, NULs included, and trunc replaces the previous
        // case's text.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        std::string message;
        EXPECT_EQ(Studio::readStudioView(file, message), StudioView {}) << c.says;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_NE(message.find("starting with the default view"), std::string::npos) << message;
        // Put aside: the view written at the end does not replace it unseen.
        EXPECT_FALSE(fs::exists(file)) << c.says;
        EXPECT_TRUE(fs::exists(dir / "view.txt.damaged")) << c.says;
        fs::remove(dir / "view.txt.damaged");
    }
    // Names a later studio writes are no damage.
    std::ofstream(file, std::ios::trunc) << head << "cursor 40\ncolour scheme dusk\n";
    std::string message;
    EXPECT_EQ(Studio::readStudioView(file, message).cursorRow, 40.0);
    EXPECT_EQ(message, "");
}

} // namespace
