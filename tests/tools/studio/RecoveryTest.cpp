// The recovery of unsaved edits without a window: what a crash leaves comes
// back; the recovery file is never deleted or written over before its edits
// were applied or discarded on purpose (damaged, put off, discarded, partly
// applied: each kept under a name that says so); a track changed on disk
// since the edits keeps its new keys unless the author chooses otherwise.
#include "Recovery.hpp"
#include "StudioError.hpp"

#include "sync/TrackFiles.hpp"
#include "support/FileBytes.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using TestSupport::readAll;
using TestSupport::writeAll;
using Studio::Recovery;
using Studio::RecoveryChoice;
using Studio::RecoveryOfferTrack;
using Tarnvel::SyncKeyType;
using Tarnvel::TrackEditor;

namespace {

std::vector<int32_t> rowsOf(const TrackEditor& editor, std::size_t track)
{
    std::vector<int32_t> rows;
    for (const auto& key : editor.keys(track)) {
        rows.push_back(key.row);
    }
    return rows;
}

class RecoveryTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "recoveryXXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        fs::create_directories(dir / "tracks");
        fs::create_directories(dir / "data");
        writeAll(dir / "tracks/camx.txt", "# Track \"camx\".\n\n# intro\n0     1         linear\n10    3         hold\n");
        writeAll(dir / "tracks/fov.txt", "0     60        hold\n");
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path file() const { return dir / "recovery.txt"; }
    TrackEditor load(const std::vector<std::string>& names = {"camx", "fov"})
    {
        Tarnvel::TrackFiles files((dir / "tracks").string(), (dir / "data/sync").string());
        return files.load(names);
    }
    // Other files beside the recovery file whose names start so.
    std::vector<fs::path> aside(const std::string& what) const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().filename().string().rfind("recovery.txt." + what, 0) == 0) {
                found.push_back(entry.path());
            }
        }
        return found;
    }
    // A session that edits and dies: camx gets a key at row 4, fov is set to 75.
    void crashAfterEdits()
    {
        TrackEditor editor = load();
        Recovery recovery(file());
        ASSERT_TRUE(recovery.start(editor).empty());
        recovery.keepAfterEveryStep(editor, [](const std::string& error) { ADD_FAILURE() << error; });
        ASSERT_TRUE(editor.addKey(0, 4, 2.0f, SyncKeyType::Quadratic));
        ASSERT_TRUE(editor.setValue({1, 0}, 75.0f));
        ASSERT_TRUE(fs::exists(file()));
    }

    fs::path dir;
};

} // namespace

TEST_F(RecoveryTest, UnsavedEditsComeBackAsOneUndoableStep)
{
    const std::string camxBefore = readAll(dir / "tracks/camx.txt");
    crashAfterEdits();
    EXPECT_EQ(readAll(dir / "tracks/camx.txt"), camxBefore) << "nothing saved behind the author's back";

    TrackEditor editor = load();
    Recovery recovery(file());
    EXPECT_TRUE(recovery.start(editor).empty());
    ASSERT_EQ(recovery.state(), Recovery::State::Offered);
    ASSERT_EQ(recovery.offer()->tracks.size(), 2u);
    EXPECT_EQ(recovery.offer()->tracks[0].status, RecoveryOfferTrack::Status::Applies);
    recovery.keepAfterEveryStep(editor, [](const std::string& error) { ADD_FAILURE() << error; });

    recovery.apply(editor);
    EXPECT_EQ(recovery.state(), Recovery::State::Keeping);
    EXPECT_EQ(editor.changedTracks(), (std::vector<std::size_t> {0, 1}));
    EXPECT_EQ(rowsOf(editor, 0), (std::vector<int32_t> {0, 4, 10}));
    EXPECT_EQ(editor.keys(0)[0].note, "# intro\n");
    EXPECT_EQ(editor.keys(1)[0].value, 75.0f);
    EXPECT_EQ(readAll(file()), Recovery::text(editor)) << "the applied edits stay recoverable";
    ASSERT_TRUE(editor.undo()) << "applying is one undoable step";
    EXPECT_TRUE(editor.changedTracks().empty());
    EXPECT_FALSE(fs::exists(file())) << "nothing unsaved: no recovery file";

    // A file of the first version (no base) is still read; it cannot tell
    // whether the track changed since, so merging keeps the keys on disk.
    writeAll(file(), "kelmiraput studio recovery 1\ntrack fov 1\n8 90 linear\nend 1\n");
    TrackEditor again = load();
    Recovery old(file());
    EXPECT_TRUE(old.start(again).empty());
    ASSERT_EQ(old.state(), Recovery::State::Offered);
    EXPECT_EQ(old.offer()->tracks[0].status, RecoveryOfferTrack::Status::ChangedSince);
    old.apply(again);
    EXPECT_EQ(rowsOf(again, 1), (std::vector<int32_t> {0, 8}));
}

// A recovery file cut short at any byte, or garbled, is refused whole; the
// studio keeps it aside and its first edit writes a new one beside it.
TEST_F(RecoveryTest, DamagedFileIsKeptAsideAndNeverOverwritten)
{
    TrackEditor editor = load();
    ASSERT_TRUE(editor.addKey(0, 4, 2.0f, SyncKeyType::Quadratic));
    ASSERT_TRUE(editor.addKey(1, 8, 90.0f, SyncKeyType::Linear));
    const std::string whole = Recovery::text(editor);
    ASSERT_EQ(Recovery::parse(whole, "r").size(), 2u);
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        EXPECT_THROW(Recovery::parse(whole.substr(0, cut), "r"), Studio::StudioError) << "cut at byte " << cut;
    }
    std::string garbled = whole;
    garbled.replace(garbled.find("4     2"), 7, "4     x");
    EXPECT_THROW(Recovery::parse(garbled, "r"), Studio::StudioError);

    const std::string damaged = whole.substr(0, whole.size() / 2);
    writeAll(file(), damaged);
    TrackEditor fresh = load();
    Recovery recovery(file());
    const auto notes = recovery.start(fresh);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0].second);
    EXPECT_NE(notes[0].first.find("recovery file " + file().string() + " is damaged"), std::string::npos)
        << notes[0].first;
    EXPECT_EQ(recovery.state(), Recovery::State::Keeping);
    const std::vector<fs::path> kept = aside("damaged-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(notes[0].first.find(kept[0].string()), std::string::npos) << "the note names where it went";

    recovery.keepAfterEveryStep(fresh, [](const std::string& error) { ADD_FAILURE() << error; });
    ASSERT_TRUE(fresh.setValue({1, 0}, 75.0f));
    EXPECT_EQ(readAll(kept[0]), damaged) << "the first edit wrote over the damaged file";
    EXPECT_EQ(readAll(file()), Recovery::text(fresh));
}

// The recovered edits name a track the show no longer has: the others are
// applied, the stranger is kept in a file of its own, and the author told.
TEST_F(RecoveryTest, UnknownTrackIsKeptAsideWhileTheRestApplies)
{
    crashAfterEdits();
    TrackEditor editor = load({"camx"}); // fov is gone from the show
    Recovery recovery(file());
    recovery.start(editor);
    ASSERT_EQ(recovery.state(), Recovery::State::Offered);
    EXPECT_EQ(recovery.offer()->tracks[1].status, RecoveryOfferTrack::Status::Unknown);
    recovery.keepAfterEveryStep(editor, [](const std::string& error) { ADD_FAILURE() << error; });

    const std::string note = recovery.apply(editor);
    EXPECT_EQ(rowsOf(editor, 0), (std::vector<int32_t> {0, 4, 10})) << "camx applied";
    const std::vector<fs::path> kept = aside("unknown-tracks-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(note.find("fov"), std::string::npos) << note;
    EXPECT_NE(note.find(kept[0].string()), std::string::npos) << note;
    const auto strangers = Recovery::parse(readAll(kept[0]), "kept");
    ASSERT_EQ(strangers.size(), 1u);
    EXPECT_EQ(strangers[0].name, "fov");
    EXPECT_EQ(strangers[0].edited.keys.at(0).value, 75.0f);
    EXPECT_EQ(readAll(file()), Recovery::text(editor)) << "the recovery file holds what was applied";
}

// A key was added to the source in a text editor after the crash: the offer
// says the track changed and each choice gives what it says; merging keeps
// the new key and the recovered edit both.
TEST_F(RecoveryTest, SourceChangedSinceTheEditsIsShownAndChosen)
{
    crashAfterEdits();
    writeAll(dir / "tracks/camx.txt", "# Track \"camx\".\n\n# intro\n0 1 linear\n10 3 hold\n# new\n50 7 hold\n");
    struct Case {
        RecoveryChoice choice;
        std::vector<int32_t> rows;
    };
    for (const Case& c : {Case {RecoveryChoice::Merge, {0, 4, 10, 50}}, Case {RecoveryChoice::Recovered, {0, 4, 10}},
             Case {RecoveryChoice::Current, {0, 10, 50}}}) {
        SCOPED_TRACE(static_cast<int>(c.choice));
        TrackEditor editor = load();
        Recovery recovery(file());
        recovery.start(editor);
        ASSERT_EQ(recovery.state(), Recovery::State::Offered);
        auto& camx = recovery.offer()->tracks[0];
        ASSERT_EQ(camx.status, RecoveryOfferTrack::Status::ChangedSince);
        EXPECT_EQ(recovery.offer()->tracks[1].status, RecoveryOfferTrack::Status::Applies) << "fov is as it was";
        const std::string before = readAll(file());
        camx.choice = c.choice;
        // Not keeping after every step: each case starts from the same file.
        recovery.apply(editor);
        EXPECT_EQ(rowsOf(editor, 0), c.rows);
        EXPECT_EQ(editor.keys(1)[0].value, 75.0f);
        writeAll(file(), before);
    }
}

// Escape puts the offer off, Discard moves it aside: neither loses the file,
// and neither is written over by the edits that follow.
TEST_F(RecoveryTest, LaterAndDiscardKeepTheFile)
{
    crashAfterEdits();
    const std::string crashed = readAll(file());

    TrackEditor editor = load();
    Recovery recovery(file());
    recovery.start(editor);
    recovery.keepAfterEveryStep(editor, [](const std::string& error) { ADD_FAILURE() << error; });
    // While offered, a step (a source reloaded from disk) writes nothing over it.
    editor.replaceTracks({{1, editor.text(1)}});
    ASSERT_TRUE(editor.addKey(1, 16, 1.0f, SyncKeyType::Hold));
    EXPECT_EQ(readAll(file()), crashed);
    ASSERT_TRUE(editor.undo());

    recovery.later();
    EXPECT_EQ(recovery.state(), Recovery::State::Later);
    std::vector<fs::path> later = aside("later-");
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(readAll(later[0]), crashed);
    ASSERT_TRUE(editor.addKey(1, 16, 1.0f, SyncKeyType::Hold));
    EXPECT_EQ(readAll(file()), Recovery::text(editor)) << "this session's edits are kept too";
    EXPECT_EQ(readAll(later[0]), crashed);

    // The next start offers it again; Discard moves it aside.
    {
        TrackEditor next = load();
        Recovery again(file());
        again.start(next);
        ASSERT_EQ(again.state(), Recovery::State::Offered);
        EXPECT_EQ(again.offer()->file, file()) << "the newest first";
        const std::string first = again.discard(next);
        EXPECT_NE(first.find(file().string() + ".discarded"), std::string::npos) << first;
        ASSERT_EQ(again.state(), Recovery::State::Offered) << "then the one put off";
        EXPECT_EQ(again.offer()->file, later[0]);
        const std::string second = again.discard(next);
        EXPECT_EQ(again.state(), Recovery::State::Keeping);
        const std::vector<fs::path> discarded = aside("discarded-");
        ASSERT_EQ(discarded.size(), 1u) << "the second discard replaced the first";
        EXPECT_NE(second.find(discarded[0].string()), std::string::npos) << second;
        EXPECT_EQ(readAll(discarded[0]), crashed);
        again.keepAfterEveryStep(next, [](const std::string& error) { ADD_FAILURE() << error; });
        ASSERT_TRUE(next.addKey(0, 20, 1.0f, SyncKeyType::Hold));
        EXPECT_EQ(readAll(discarded[0]), crashed);
        fs::rename(discarded[0], file().string() + ".discarded");
    }

    // Put back where the note says: offered once more.
    fs::rename(file().string() + ".discarded", file());
    TrackEditor last = load();
    Recovery back(file());
    back.start(last);
    ASSERT_EQ(back.state(), Recovery::State::Offered);
    back.apply(last);
    EXPECT_EQ(rowsOf(last, 0), (std::vector<int32_t> {0, 4, 10}));
}
