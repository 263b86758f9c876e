// The studio's file watcher on a real folder: what editors do when they save
// (write a temp file and rename it over the old one, or rewrite the file in
// place), and what it must leave out.
#include "FileWatcher.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Studio::FileWatcher;
using namespace std::chrono_literals;

namespace {

class FileWatcherTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir);
        write(dir / "bleh.fs", "old\n");
        write(dir / "other.fs", "old\n");
        watcher.watch(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

    // What the watcher reports once the quiet time has passed after the
    // changes made so far (checked first that nothing is reported before).
    std::vector<fs::path> settled()
    {
        const FileWatcher::Clock::time_point now = FileWatcher::Clock::now();
        EXPECT_TRUE(watcher.changed(now).empty()) << "reported before the quiet time";
        return watcher.changed(now + 1s);
    }

    // What the watcher reports at once, with no quiet time waited for.
    std::vector<fs::path> atOnce() { return watcher.changed(FileWatcher::Clock::now()); }

    fs::path dir = fs::temp_directory_path() / ("file-watcher-" + std::to_string(::getpid()));
    FileWatcher watcher {500ms};
};

} // namespace

// Each way of saving is one change of the saved file, reported once; the
// editors' temp and backup files and untouched files are not reported. A
// file written in steps waits for its quiet time; one renamed into place is
// whole and reported at once, unless it is written again after.
TEST_F(FileWatcherTest, EachSaveIsOneChangeOfTheSavedFile)
{
    struct Case {
        const char* what;
        void (*save)(const fs::path& dir);
        bool whole;
    };
    const std::vector<Case> cases = {
        {"written to a temp file and renamed over it",
            [](const fs::path& d) {
                write(d / ".bleh.fs.swp", "swap\n");
                write(d / "bleh.fs.tmp", "new\n");
                fs::rename(d / "bleh.fs.tmp", d / "bleh.fs");
                fs::remove(d / ".bleh.fs.swp");
            },
            true},
        {"renamed over it, then written again",
            [](const fs::path& d) {
                write(d / "bleh.fs.tmp", "new\n");
                fs::rename(d / "bleh.fs.tmp", d / "bleh.fs");
                std::ofstream(d / "bleh.fs", std::ios::app) << "more\n";
            },
            false},
        {"rewritten in place in several writes",
            [](const fs::path& d) {
                std::ofstream out(d / "bleh.fs", std::ios::trunc);
                out << "new" << std::flush;
                out << " text\n" << std::flush;
            },
            false},
        {"a backup made beside it first",
            [](const fs::path& d) {
                fs::copy_file(d / "bleh.fs", d / "bleh.fs~", fs::copy_options::overwrite_existing);
                write(d / "bleh.fs", "newer\n");
            },
            false},
        {"deleted and written again",
            [](const fs::path& d) {
                fs::remove(d / "bleh.fs");
                write(d / "bleh.fs", "again\n");
            },
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.save(dir);
        EXPECT_EQ(c.whole ? atOnce() : settled(), std::vector<fs::path> {dir / "bleh.fs"});
        EXPECT_TRUE(watcher.changed(FileWatcher::Clock::now() + 2s).empty()) << "reported twice";
    }
}

TEST_F(FileWatcherTest, FilesOutsideTheWatchedFoldersAndReadsAreNotChanges)
{
    fs::create_directories(dir / "sub");
    write(dir / "sub" / "inner.fs", "new\n");
    write(dir.parent_path() / ("file-watcher-beside-" + std::to_string(::getpid())), "x");
    std::string text;
    std::ifstream(dir / "other.fs") >> text;
    EXPECT_TRUE(settled().empty());
    fs::remove(dir.parent_path() / ("file-watcher-beside-" + std::to_string(::getpid())));
}

TEST_F(FileWatcherTest, SeveralFilesAreReportedSortedOnce)
{
    write(dir / "other.fs", "new\n");
    write(dir / "bleh.fs", "new\n");
    write(dir / "other.fs", "newer\n");
    EXPECT_EQ(settled(), (std::vector<fs::path> {dir / "bleh.fs", dir / "other.fs"}));
}

// A loop asleep until input comes is woken when a file is saved, once for a
// save rather than over and over while the change waits to be read; reading
// it hands the wait back, so the next save wakes the loop again.
TEST_F(FileWatcherTest, ASaveWakesTheSleepingLoopOnceUntilItIsRead)
{
    std::mutex lock;
    std::condition_variable woken;
    int wakes = 0;
    // Its own watcher, gone (its thread ended) before what it calls is.
    FileWatcher watcher {500ms};
    watcher.watch(dir);
    watcher.wakeOnEvents([&] {
        const std::lock_guard<std::mutex> hold(lock);
        ++wakes;
        woken.notify_all();
    });
    const auto wakesAfter = [&](int atLeast) {
        std::unique_lock<std::mutex> hold(lock);
        woken.wait_for(hold, 5s, [&] { return wakes >= atLeast; });
        return wakes;
    };
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(wakesAfter(0), 0) << "woken with nothing saved";

    write(dir / "bleh.fs", "new\n");
    ASSERT_GE(wakesAfter(1), 1) << "the save did not wake the loop";
    // Unread, the queued events must not wake it again and again.
    std::this_thread::sleep_for(100ms);
    const int afterOneSave = wakesAfter(1);
    EXPECT_LE(afterOneSave, 3) << "woken over and over by one save";
    const FileWatcher::Clock::time_point read = FileWatcher::Clock::now();
    EXPECT_TRUE(watcher.changed(read).empty());
    EXPECT_EQ(watcher.changed(read + 1s), std::vector<fs::path> {dir / "bleh.fs"});

    write(dir / "other.fs", "new\n");
    EXPECT_GT(wakesAfter(afterOneSave + 1), afterOneSave) << "the next save did not wake it";
}
