// Saving and recovering the studio's edits on disk: what it saves compiles
// to the very bytes it wrote for the show, a failed write keeps the edit
// unsaved, and a recovery file cut short anywhere is refused whole.
#include "sync/SyncTrackFile.hpp"
#include "sync/TrackError.hpp"
#include "sync/TrackFiles.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using Tarnvel::SyncKeyType;
using Tarnvel::TrackEditor;
using Tarnvel::TrackFiles;

namespace {

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class TrackFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "trackfilesXXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        fs::create_directories(dir / "tracks");
        fs::create_directories(dir / "data");
        writeAll(dir / "tracks/camx.txt", "# Track \"camx\".\n\n# intro\n0     1         linear\n10    3         hold\n");
        writeAll(dir / "tracks/fov.txt", "0     60        hold\n");
    }
    void TearDown() override { fs::remove_all(dir); }

    TrackFiles files() const
    {
        return TrackFiles((dir / "tracks").string(), (dir / "data/sync").string(), (dir / "recovery.txt").string());
    }

    fs::path dir;
};

} // namespace

TEST_F(TrackFilesTest, SavedTextCompilesToTheBytesWrittenForTheShow)
{
    TrackFiles files = this->files();
    TrackEditor editor = files.load({"camx", "fov", "e"});
    EXPECT_TRUE(editor.keys(2).empty()) << "a track without a source is empty";
    ASSERT_TRUE(editor.addKey(0, 5, 0.3f, SyncKeyType::Smoothstep));
    ASSERT_TRUE(editor.addKey(2, 2696, -1.0f, SyncKeyType::Hold));
    editor.select({0, 0});
    ASSERT_TRUE(editor.moveSelected(2));

    EXPECT_TRUE(files.save(editor).empty());
    EXPECT_TRUE(editor.changedTracks().empty());
    EXPECT_FALSE(fs::exists(dir / "data/sync_fov.track")) << "only changed tracks are written";

    for (std::size_t track : {0u, 2u}) {
        const std::string& name = editor.trackName(track);
        SCOPED_TRACE(name);
        // What the build does with the saved source.
        std::string compiled = (dir / ("compiled_" + name + ".track")).string();
        Tarnvel::compileTrackSource(files.sourcePath(name), compiled);
        EXPECT_EQ(readAll(compiled), readAll(files.trackPath(name)));

        Tarnvel::SyncTrackRecord loaded;
        Tarnvel::loadSyncTrackFile(Tarnvel::SyncFileHooks(), compiled.c_str(), loaded);
        ASSERT_EQ(loaded.keyCount, static_cast<int32_t>(editor.keys(track).size()));
        for (int32_t i = 0; i < loaded.keyCount; ++i) {
            EXPECT_EQ(loaded.keys[i].row, editor.keys(track)[i].row);
            EXPECT_EQ(loaded.keys[i].value, editor.keys(track)[i].value);
            EXPECT_EQ(loaded.keys[i].type, editor.keys(track)[i].type);
        }
        // Notes and all: loading the saved source gives the editor's text.
        EXPECT_EQ(Tarnvel::readTrackTextFile(files.sourcePath(name)), editor.text(track));
    }
    EXPECT_EQ(readAll(files.sourcePath("camx")),
        "# Track \"camx\".\n\n# intro\n2     1         linear\n5     0.3       smoothstep\n10    3         hold\n")
        << "the note moved with its key";
}

TEST_F(TrackFilesTest, FailedWriteKeepsTheEditUnsavedAndRecoverable)
{
    TrackFiles broken((dir / "tracks").string(), (dir / "missing/sync").string(), (dir / "recovery.txt").string());
    TrackEditor editor = broken.load({"camx", "fov"});
    editor.setStepListener([&] { broken.writeRecovery(editor); });
    ASSERT_TRUE(editor.setValue({1, 0}, 75.0f));

    std::vector<std::string> errors = broken.save(editor);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "fov: cannot write " + (dir / "missing/sync_fov.track").string() + ": No such file or directory");
    EXPECT_EQ(editor.changedTracks(), std::vector<std::size_t> {1}) << "the edit stays unsaved";
    ASSERT_TRUE(broken.readRecovery().has_value()) << "and stays in the recovery file";
    EXPECT_EQ(broken.readRecovery()->at(0).first, "fov");

    // Once the folder is there, the same save goes through and clears the recovery.
    fs::create_directories(dir / "missing");
    EXPECT_TRUE(broken.save(editor).empty());
    EXPECT_TRUE(editor.changedTracks().empty());
    EXPECT_FALSE(fs::exists(dir / "recovery.txt"));
    EXPECT_FALSE(broken.readRecovery().has_value());

    // A recovery file that can't be written is reported; the edit stays.
    TrackFiles noRecovery((dir / "tracks").string(), (dir / "data/sync").string(), (dir / "gone/recovery.txt").string());
    std::vector<std::string> reported;
    noRecovery.keepRecovery(editor, [&](const std::string& error) { reported.push_back(error); });
    ASSERT_TRUE(editor.setValue({1, 0}, 80.0f));
    EXPECT_EQ(reported, std::vector<std::string> {"cannot write " + (dir / "gone/recovery.txt").string()
                            + ": No such file or directory"});
    EXPECT_EQ(editor.keys(1)[0].value, 80.0f);
}

TEST_F(TrackFilesTest, UnsavedEditsComeBackAfterACrash)
{
    const std::string camxBefore = readAll(dir / "tracks/camx.txt");
    std::string recoveryBytes;
    {
        TrackFiles files = this->files();
        TrackEditor editor = files.load({"camx", "fov"});
        files.keepRecovery(editor, [](const std::string& error) { ADD_FAILURE() << error; });
        ASSERT_TRUE(editor.addKey(0, 4, 2.0f, SyncKeyType::Quadratic));
        ASSERT_TRUE(editor.setType({1, 0}, SyncKeyType::Linear));
        ASSERT_TRUE(editor.undo());
        recoveryBytes = readAll(files.recoveryPath());
        // The process dies here: no save.
    }
    EXPECT_EQ(readAll(dir / "tracks/camx.txt"), camxBefore) << "nothing saved behind the author's back";

    TrackFiles files = this->files();
    TrackEditor editor = files.load({"camx", "fov"});
    std::optional<Tarnvel::TrackRecovery> recovered = files.readRecovery();
    ASSERT_TRUE(recovered.has_value());
    ASSERT_EQ(recovered->size(), 1u) << "the undone edit is not unsaved";
    TrackFiles::applyRecovery(editor, *recovered);
    EXPECT_EQ(editor.changedTracks(), std::vector<std::size_t> {0});
    ASSERT_EQ(editor.keys(0).size(), 3u);
    EXPECT_EQ(editor.keys(0)[1].row, 4);
    EXPECT_EQ(editor.keys(0)[1].type, SyncKeyType::Quadratic);
    EXPECT_EQ(editor.keys(0)[0].note, "# intro\n");
    ASSERT_TRUE(editor.undo()) << "applying the recovery is one undoable step";
    EXPECT_TRUE(editor.changedTracks().empty());

    // A recovery for a track the show lacks is refused before anything is applied.
    Tarnvel::TrackRecovery stranger = *recovered;
    stranger.emplace_back("nosuch", Tarnvel::TrackText());
    EXPECT_THROW(TrackFiles::applyRecovery(editor, stranger), Tarnvel::TrackError);
    EXPECT_TRUE(editor.changedTracks().empty());

    files.discardRecovery();
    EXPECT_FALSE(files.readRecovery().has_value());
}

TEST_F(TrackFilesTest, RecoveryFileCutShortOrGarbledIsRefusedWhole)
{
    TrackFiles files = this->files();
    TrackEditor editor = files.load({"camx", "fov"});
    ASSERT_TRUE(editor.addKey(0, 4, 2.0f, SyncKeyType::Quadratic));
    ASSERT_TRUE(editor.addKey(1, 8, 90.0f, SyncKeyType::Linear));
    const std::string whole = TrackFiles::recoveryText(editor);
    ASSERT_EQ(TrackFiles::parseRecovery(whole, "r").size(), 2u);

    // A write stopped at any byte.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        writeAll(files.recoveryPath(), whole.substr(0, cut));
        try {
            files.readRecovery();
            ADD_FAILURE() << "accepted a recovery file cut at byte " << cut;
        } catch (const Tarnvel::TrackError& error) {
            EXPECT_NE(std::string(error.what()).find("recovery file " + files.recoveryPath() + " is damaged"),
                std::string::npos)
                << error.what();
        }
    }
    EXPECT_TRUE(fs::exists(files.recoveryPath())) << "a damaged recovery file is left for the author";

    std::string garbled = whole;
    garbled.replace(garbled.find("4     2"), 7, "4     x");
    try {
        TrackFiles::parseRecovery(garbled, "r");
        ADD_FAILURE() << "accepted a garbled key";
    } catch (const Tarnvel::TrackError& error) {
        EXPECT_NE(std::string(error.what()).find("in the track camx"), std::string::npos) << error.what();
    }
    EXPECT_THROW(TrackFiles::parseRecovery("something else\nend 0\n", "r"), Tarnvel::TrackError);
}
