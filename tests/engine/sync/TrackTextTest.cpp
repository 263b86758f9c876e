// The track text format as the studio writes it: every key reads back bit
// for bit, comments stay with their keys, and the committed sources are
// already in the written form (so a save changes only what was edited).
#include "sync/TrackError.hpp"
#include "sync/TrackText.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

using Tarnvel::SyncKeyType;
using Tarnvel::TrackKey;
using Tarnvel::TrackText;

namespace {

TrackText parse(const std::string& source)
{
    std::istringstream in(source);
    return Tarnvel::parseTrackText(in, "src.txt");
}

TrackKey key(int32_t row, float value, SyncKeyType type, std::string note = "")
{
    TrackKey made;
    made.row = row;
    made.value = value;
    made.type = type;
    made.note = std::move(note);
    return made;
}

} // namespace

TEST(TrackText, WrittenKeysReadBackBitForBit)
{
    const float denormal = std::numeric_limits<float>::denorm_min();
    TrackText text;
    for (float value : {0.3f, -0.0f, 0.1f, denormal, std::numeric_limits<float>::max(), -123.456f, 1e-7f, 16777217.0f,
             std::numeric_limits<float>::infinity(), 1.0f / 3.0f}) {
        int32_t row = static_cast<int32_t>(text.keys.size()) * 3;
        text.keys.push_back(key(row, value, static_cast<SyncKeyType>(row % 4)));
    }
    text.keys.push_back(key(std::numeric_limits<int32_t>::max(), 2.0f, SyncKeyType::Hold));
    std::string written = Tarnvel::formatTrackText(text);
    EXPECT_EQ(parse(written), text) << written;
    EXPECT_NE(written.find("0     0.3       hold\n"), std::string::npos) << "shortest value text: " << written;
}

TEST(TrackText, CommentsStayWithTheKeysBelowThem)
{
    const std::string source = "# Track \"x\": something.\n"
                               "# row value type\n"
                               "\n"
                               "# intro\n"
                               "0 1 linear\n"
                               "8 2 1   # inline\n"
                               "\n"
                               "# drop\n"
                               "16 3 hold\n"
                               "# the end\n";
    TrackText text = parse(source);
    EXPECT_EQ(text.header, "# Track \"x\": something.\n# row value type\n\n");
    ASSERT_EQ(text.keys.size(), 3u);
    EXPECT_EQ(text.keys[0].note, "# intro\n");
    EXPECT_EQ(text.keys[1].note, "# inline\n") << "an inline comment becomes a note line";
    EXPECT_EQ(text.keys[2].note, "\n# drop\n");
    EXPECT_EQ(text.trailer, "# the end\n");
    EXPECT_EQ(Tarnvel::formatTrackText(text),
        "# Track \"x\": something.\n# row value type\n\n# intro\n0     1         linear\n# inline\n"
        "8     2         linear\n\n# drop\n16    3         hold\n# the end\n");

    // Without a blank line the comments above the first key are the header.
    EXPECT_EQ(parse("# a\n# b\n0 1 0\n").header, "# a\n# b\n");
    EXPECT_EQ(parse("# only comments\n").header, "# only comments\n");
}

TEST(TrackText, BadLinesAreRefusedWithFileAndLine)
{
    const struct {
        const char* source;
        const char* message;
    } cases[] = {
        {"0 1 0\n5 2 0\n5 3 0\n", "src.txt:3: row 5 is not above the previous row 5"},
        {"# c\n0 1 4\n", "src.txt:2: type 4 is outside 0 to 3"},
        {"0 1\n", "src.txt:1: expected 'row value type', got 2 fields"},
        {"0 1e39 0\n", "src.txt:1: value '1e39' is not a number in float range"},
    };
    for (const auto& c : cases) {
        try {
            parse(c.source);
            ADD_FAILURE() << "accepted: " << c.source;
        } catch (const Tarnvel::TrackError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// The committed sources are what the studio would write for them: saving an
// untouched track changes no byte, and a saved edit shows as a small diff.
TEST(TrackText, CommittedSourcesAreInTheWrittenForm)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KELMIRAPUT_SOURCE_DIR) + "/content/tracks")) {
        if (entry.path().extension() != ".txt") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path());
        std::ostringstream bytes;
        bytes << in.rdbuf();
        TrackText text = Tarnvel::readTrackTextFile(entry.path().string());
        EXPECT_FALSE(text.keys.empty());
        EXPECT_EQ(Tarnvel::formatTrackText(text), bytes.str());
        ++count;
    }
    EXPECT_EQ(count, 35) << "the 34 scene tracks and e";
}

// What the Key panel shows of a key's note: the comments' words, not their
// marks or the blank lines around them.
TEST(TrackText, NotesReadAsTheAuthorWroteThem)
{
    struct Case {
        const char* source;
        std::string shown; // of the key at row 8
    };
    const Case cases[] = {
        {"0 1 hold\n\n# drop: the logo\n#   fades in\n8 2 hold\n", "drop: the logo\n  fades in"},
        {"0 1 hold\n8 2 hold # inline\n", "inline"},
        {"0 1 hold\n\n\n8 2 hold\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        std::istringstream in(c.source);
        const Tarnvel::TrackText text = Tarnvel::parseTrackText(in, "t");
        EXPECT_EQ(Tarnvel::noteText(text.keys.at(1).note), c.shown);
    }
}
