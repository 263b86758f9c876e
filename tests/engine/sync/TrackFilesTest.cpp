// Saving and reloading the studio's tracks on disk: what it saves compiles
// to the very bytes it wrote for the show, a failed write keeps the edit
// unsaved, and its own save coming back from the file watcher is no reload.
#include "sync/SyncTrackFile.hpp"
#include "sync/TrackError.hpp"
#include "sync/TrackFiles.hpp"
#include "support/FileBytes.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using TestSupport::readAll;
using TestSupport::writeAll;
using Tarnvel::SyncKeyType;
using Tarnvel::TrackEditor;
using Tarnvel::TrackFiles;

namespace {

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
        return TrackFiles((dir / "tracks").string(), (dir / "data/sync").string());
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

TEST_F(TrackFilesTest, FailedWriteKeepsTheEditUnsaved)
{
    TrackFiles broken((dir / "tracks").string(), (dir / "missing/sync").string());
    TrackEditor editor = broken.load({"camx", "fov"});
    ASSERT_TRUE(editor.setValue({1, 0}, 75.0f));

    std::vector<std::string> errors = broken.save(editor);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "fov: cannot write " + (dir / "missing/sync_fov.track").string() + ": No such file or directory");
    EXPECT_EQ(editor.changedTracks(), std::vector<std::size_t> {1}) << "the edit stays unsaved";

    // Once the folder is there, the same save goes through.
    fs::create_directories(dir / "missing");
    EXPECT_TRUE(broken.save(editor).empty());
    EXPECT_TRUE(editor.changedTracks().empty());
}

// A source whose notes settle elsewhere when written and read back (an
// inline comment on the first key reads back as the header): the studio's
// own save, seen by the file watcher after the author edited on, must not
// come back as a foreign reload (an undo step, the redo history cleared, the
// new edit replaced). Another program's change still reloads.
TEST_F(TrackFilesTest, OwnSaveComingBackIsNoReload)
{
    writeAll(dir / "tracks/camx.txt", "0 1 linear # start\n10 3 hold\n");
    TrackFiles files = this->files();
    TrackEditor editor = files.load({"camx"});
    EXPECT_TRUE(files.reloadSource(editor, 0) == Tarnvel::SourceReload::Unchanged) << "a touch with the same bytes";

    ASSERT_TRUE(editor.setValue({0, 10}, 4.0f));
    ASSERT_TRUE(files.save(editor).empty());
    ASSERT_FALSE(Tarnvel::readTrackTextFile(files.sourcePath("camx")) == editor.text(0))
        << "the fixture no longer shows a note that moves on the way back";
    ASSERT_TRUE(editor.addKey(0, 20, 5.0f, SyncKeyType::Hold));
    ASSERT_TRUE(editor.addKey(0, 30, 6.0f, SyncKeyType::Hold));
    ASSERT_TRUE(editor.undo());
    const Tarnvel::TrackText edited = editor.text(0);

    // The watcher reports the save now.
    EXPECT_TRUE(files.reloadSource(editor, 0) == Tarnvel::SourceReload::Unchanged);
    EXPECT_EQ(editor.text(0), edited) << "the edit made since the save was replaced";
    EXPECT_TRUE(editor.isChanged(0));
    ASSERT_TRUE(editor.redo()) << "the redo history was cleared";
    ASSERT_TRUE(editor.undo());
    ASSERT_TRUE(editor.undo());
    ASSERT_TRUE(editor.undo());
    EXPECT_FALSE(editor.canUndo()) << "the echo made an undo step";

    writeAll(dir / "tracks/camx.txt", "0 2 hold\n");
    EXPECT_TRUE(files.reloadSource(editor, 0) == Tarnvel::SourceReload::ReplacedEdits) << "over the unsaved key at row 20";
    ASSERT_EQ(editor.keys(0).size(), 1u);
    EXPECT_EQ(editor.keys(0)[0].value, 2.0f);
    EXPECT_FALSE(editor.isChanged(0));

    // A bad source or a file gone for a moment: the keys stay.
    writeAll(dir / "tracks/camx.txt", "0 2 hold\n0 3 hold\n");
    EXPECT_THROW(files.reloadSource(editor, 0), Tarnvel::TrackError);
    fs::remove(dir / "tracks/camx.txt");
    EXPECT_THROW(files.reloadSource(editor, 0), Tarnvel::TrackError);
    EXPECT_EQ(editor.keys(0).size(), 1u);
}
