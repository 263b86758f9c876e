// The markers of a show: their file (round trip, damaged lines, a damaged
// file kept aside before it is written over) and moving between them.
#include "Markers.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Studio::Marker;
using Studio::MarkerKind;
using Studio::Markers;
using Studio::MarkersFile;

// Reads the whole file as bytes, so a kept-aside copy can be compared exactly with the text that
// was written.
std::string slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each process gets its own folder, named by its pid, so test runs at the same time do not share
// files; the destructor removes the folder and everything written there.
class MarkersFileTest : public ::testing::Test {
protected:
    MarkersFileTest()
        : dir(fs::temp_directory_path() / ("markers-test-" + std::to_string(::getpid())))
    {
        fs::create_directories(dir);
    }
    ~MarkersFileTest() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(MarkersFileTest, WhatIsWrittenReadsBackTheSame)
{
    Markers markers;
    ASSERT_TRUE(markers.add({768, MarkerKind::Section, "drop 1"}));
    ASSERT_TRUE(markers.add({0, MarkerKind::Section, "intro"}));
    // Markers go in out of row order and come back sorted by row; the outer spaces of a name are
    // trimmed, while a '#' inside the name survives the file.
    ASSERT_TRUE(markers.add({1000, MarkerKind::Bookmark, "  the flash # here  "}));
    const fs::path file = dir / "markers.list";
    // The second argument is the name the file goes by in messages; write returns an empty string
    // when it has nothing to report.
    MarkersFile out(file.string(), "markers.list");
    EXPECT_EQ(out.write(markers), "");

    MarkersFile in(file.string(), "markers.list");
    const Markers read = in.read();
    EXPECT_TRUE(in.errors().empty());
    const std::vector<Marker> want = {
        {0, MarkerKind::Section, "intro"},
        {768, MarkerKind::Section, "drop 1"},
        {1000, MarkerKind::Bookmark, "the flash # here"},
    };
    EXPECT_EQ(read.all(), want);

    // No file: no markers, and nothing to say.
    MarkersFile none((dir / "none.list").string(), "none.list");
    // A missing file is not an error.
    EXPECT_TRUE(none.read().all().empty());
    EXPECT_TRUE(none.errors().empty());
}

TEST_F(MarkersFileTest, DamagedLinesAreNamedAndTheFileIsKeptAsideBeforeItIsWrittenOver)
{
    const std::string damaged = "# a comment\n"
                                "256 section intro 2\n"
                                "twelve bookmark x\n"
                                "300 chapter x\n"
                                "400 bookmark\n"
                                "-5 bookmark minus\n"
                                "256 bookmark again\n"
                                "99999999999 section far\n"
                                "512 bookmark kept\n";
    const fs::path file = dir / "markers.list";
    std::ofstream(file) << damaged;

    // Errors are prefixed with this display name, not with the path on disk.
    MarkersFile markersFile(file.string(), "content/tracks/markers.list");
    Markers markers = markersFile.read();
    const std::vector<Marker> good = {{256, MarkerKind::Section, "intro 2"}, {512, MarkerKind::Bookmark, "kept"}};
    EXPECT_EQ(markers.all(), good);
    const std::vector<std::string>& errors = markersFile.errors();
    ASSERT_EQ(errors.size(), 6u);
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].rfind("content/tracks/markers.list:" + std::to_string(i + 3) + ": ", 0), 0u) << errors[i];
    }
    EXPECT_NE(errors[1].find("neither section nor bookmark"), std::string::npos) << errors[1];
    EXPECT_NE(errors[4].find("marked twice"), std::string::npos) << errors[4];

    // The first write keeps the damaged file aside, whole; a second damaged
    // file later does not replace that copy.
    markers.add({600, MarkerKind::Bookmark, "new"});
    // The first write over a file that was read as damaged copies it to a .damaged file beside it
    // and says so in its message.
    EXPECT_NE(markersFile.write(markers).find("markers.list.damaged"), std::string::npos);
    EXPECT_EQ(slurp(dir / "markers.list.damaged"), damaged);
    // The copy is made once, so a second write has nothing to report; the file now holds the three
    // markers at 256, 512 and 600.
    EXPECT_EQ(markersFile.write(markers), "");
    EXPECT_EQ(MarkersFile(file.string(), "m").read().all().size(), 3u);

    std::ofstream(file) << "nonsense\n";
    // A fresh MarkersFile must read the newly damaged file before it writes; since .damaged is
    // taken, the copy goes to .damaged-2, and the message uses the display name m.
    MarkersFile again(file.string(), "m");
    again.read();
    EXPECT_NE(again.write(markers).find("m.damaged-2"), std::string::npos);
    EXPECT_EQ(slurp(dir / "markers.list.damaged"), damaged);
    EXPECT_EQ(slurp(dir / "markers.list.damaged-2"), "nonsense\n");
}

TEST(MarkersTest, NextPreviousAndCurrentStepFromMarkerToMarker)
{
    // Given out of row order; the lookups below see the markers sorted by row.
    Markers markers({{256, MarkerKind::Section, "b"}, {0, MarkerKind::Section, "a"}, {300, MarkerKind::Bookmark, "c"}});
    struct Case {
        double row;
        int next;     // -1: none
        int previous; // -1: none
        int current;  // -1: none
    };
    // next is the first marker after the row, previous the last before it, and current the last at
    // or before it. A position within a hair of a marker counts as on it, so 255.9999999 has 0
    // before it and 300 after it.
    const Case cases[] = {
        {0.0, 256, -1, 0},
        {100.0, 256, 0, 0},
        // A position a hair off a marker counts as on it.
        {255.9999999, 300, 0, 256},
        {256.0, 300, 0, 256},
        {256.0000001, 300, 0, 256},
        {300.0, -1, 256, 300},
        {5000.0, -1, 300, 300},
    };
    // Maps no marker to -1 so the case table can hold plain ints.
    auto rowOf = [](const Marker* marker) { return marker ? marker->row : -1; };
    for (const Case& c : cases) {
        EXPECT_EQ(rowOf(markers.next(c.row)), c.next) << "next from " << c.row;
        EXPECT_EQ(rowOf(markers.previous(c.row)), c.previous) << "previous from " << c.row;
        EXPECT_EQ(rowOf(markers.current(c.row)), c.current) << "current at " << c.row;
    }
    Markers none({{10, MarkerKind::Bookmark, "x"}});
    // Before the first marker there is no current one.
    EXPECT_EQ(none.current(9.0), nullptr);
}

TEST(MarkersTest, AddingRenamingAndRemovingKeepOneMarkerARow)
{
    Markers markers;
    // Fresh names count per kind: with one bookmark the next is bookmark 2, while sections still
    // start at 1.
    EXPECT_EQ(markers.freshName(MarkerKind::Bookmark), "bookmark 1");
    ASSERT_TRUE(markers.add({8, MarkerKind::Bookmark, markers.freshName(MarkerKind::Bookmark)}));
    EXPECT_EQ(markers.freshName(MarkerKind::Bookmark), "bookmark 2");
    EXPECT_EQ(markers.freshName(MarkerKind::Section), "section 1");

    // On a marked row, adding replaces.
    ASSERT_TRUE(markers.add({8, MarkerKind::Section, "verse"}));
    // Adding on row 8 replaced the bookmark there, both its kind and its name.
    ASSERT_EQ(markers.all().size(), 1u);
    EXPECT_EQ(markers.all()[0], (Marker {8, MarkerKind::Section, "verse"}));

    // Rename trims the spaces around the new name and keeps the kind.
    EXPECT_TRUE(markers.rename(8, " chorus "));
    EXPECT_EQ(markers.at(8)->name, "chorus");
    EXPECT_EQ(markers.at(8)->kind, MarkerKind::Section);
    // Refused, changing nothing.
    EXPECT_FALSE(markers.rename(8, "   "));
    // Renaming an unmarked row, and adding at a negative row or with a line break in the name,
    // each return false.
    EXPECT_FALSE(markers.rename(9, "nothing there"));
    EXPECT_FALSE(markers.add({-1, MarkerKind::Bookmark, "before"}));
    EXPECT_FALSE(markers.add({4, MarkerKind::Bookmark, "two\nlines"}));
    EXPECT_EQ(markers.at(8)->name, "chorus");
    EXPECT_EQ(markers.all().size(), 1u);

    // Removing an unmarked row fails; removing the marked one leaves no markers.
    EXPECT_FALSE(markers.remove(9));
    EXPECT_TRUE(markers.remove(8));
    EXPECT_TRUE(markers.all().empty());
}

} // namespace
