// The folder a render runs in: private and unpredictable, data/ linked to
// the runtime copy with the studio's tracks of the moment, every write
// checked (a failed one is an error naming the file, never a render of half
// a track), gone with its object; and the clean-up of folders that killed
// studios left, which removes nothing that is not surely theirs.
#include "RenderFolder.hpp"
#include "StudioError.hpp"
#include "sync/SyncTrackFile.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Scratch {
public:
    // The root is wiped first in case an earlier run with the same pid left it behind.
    Scratch()
        : root(fs::temp_directory_path() / ("studio-render-folder-test-" + std::to_string(::getpid())))
    {
        fs::remove_all(root);
        fs::create_directories(temp());
        fs::create_directories(runtime() / "shaders");
        fs::create_directories(runtime() / "science");
        std::ofstream(runtime() / "selvo_02.mp3") << "tune";
        std::ofstream(runtime() / "shaders" / "bleh.fs") << "void main() {}\n";
        // The runtime's science folder holds text that no encoded track equals, so the checks on
        // the render folder's track files cannot pass through this file.
        std::ofstream(runtime() / "science" / "sync_e.track") << "saved, not what the render reads";
    }
    ~Scratch()
    {
        // The error_code overload keeps cleanup from throwing inside a destructor.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path temp() const { return root / "tmp"; }
    fs::path runtime() const { return root / "runtime" / "data"; }

    fs::path root;
};

std::string bytesOf(const fs::path& path)
{
    std::ostringstream out;
    out << std::ifstream(path, std::ios::binary).rdbuf();
    return out.str();
}

std::vector<Studio::RenderTrack> tracks(int keysEach)
{
    // Two tracks, "e" first. For keysEach = 3 each track gets keys at rows 0, 8 and 16 with values
    // 0, 0.5 and 1.0.
    std::vector<Studio::RenderTrack> result = {{"e", {}}, {"camx", {}}};
    for (Studio::RenderTrack& track : result) {
        for (int i = 0; i < keysEach; ++i) {
            track.keys.push_back({i * 8, static_cast<float>(i) * 0.5f, Tarnvel::SyncKeyType::Linear});
        }
    }
    return result;
}

std::vector<fs::path> entries(const fs::path& folder)
{
    std::vector<fs::path> result;
    // Only names are kept, in whatever order the directory yields them; callers check only size or
    // emptiness.
    for (const auto& entry : fs::directory_iterator(folder)) {
        result.push_back(entry.path().filename());
    }
    return result;
}

} // namespace

TEST(RenderFolder, HoldsTheRuntimeCopyLinkedAndTheTracksOfTheMomentAndGoesWithItsObject)
{
    Scratch scratch;
    const std::vector<Studio::RenderTrack> now = tracks(3);
    fs::path made;
    {
        Studio::RenderFolder folder(scratch.runtime(), now, scratch.temp());
        // Two folders built from the same inputs must still get different paths.
        Studio::RenderFolder another(scratch.runtime(), now, scratch.temp());
        made = folder.path();
        EXPECT_NE(folder.path(), another.path());
        EXPECT_EQ(made.parent_path(), scratch.temp());
        EXPECT_EQ(made.filename().string().rfind("kelmiraput-studio-render-" + std::to_string(::getpid()) + "-", 0), 0u)
            << made;
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0);
        // Only the permission bits are compared: read, write and search for the owner alone.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << "private";

        // Entries of the runtime copy are linked one by one, while science is a real folder
        // holding one encoded file per track.
        EXPECT_TRUE(fs::is_symlink(made / "data" / "selvo_02.mp3"));
        EXPECT_EQ(fs::read_symlink(made / "data" / "shaders"), scratch.runtime() / "shaders");
        EXPECT_FALSE(fs::is_symlink(made / "data" / "science"));
        for (const Studio::RenderTrack& track : now) {
            EXPECT_EQ(bytesOf(made / "data" / "science" / ("sync_" + track.name + ".track")),
                Tarnvel::encodeSyncTrackFile(track.keys.data(), static_cast<int32_t>(track.keys.size())))
                << track.name;
        }
        EXPECT_EQ(entries(made / "data" / "science").size(), now.size());
    }
    EXPECT_FALSE(fs::exists(made));
    // The shader behind the link is intact after the folder went, so removal deleted the links and
    // did not follow them.
    EXPECT_EQ(bytesOf(scratch.runtime() / "shaders" / "bleh.fs"), "void main() {}\n") << "links removed, not followed";
}

// A full disk, played by a file size limit: the track files do not fit.
TEST(RenderFolder, AWriteThatFailsIsAnErrorNamingTheFileAndLeavesNothing)
{
    Scratch scratch;
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignored, the
    // write fails with EFBIG instead.
    void (*savedHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // A 64-byte limit cannot hold tracks of 20 keys each.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        // If construction does not throw, message stays empty and the checks below fail.
        Studio::RenderFolder folder(scratch.runtime(), tracks(20), scratch.temp());
    } catch (const Studio::StudioError& error) {
        message = error.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    EXPECT_EQ(message.rfind("cannot prepare the render: cannot write ", 0), 0u) << message;
    // "e" is the first track, so its file is the one named, with the system's text for EFBIG.
    EXPECT_NE(message.find("/data/science/sync_e.track: File too large"), std::string::npos) << message;
    // A folder that failed to prepare leaves nothing in the temporary folder.
    EXPECT_TRUE(entries(scratch.temp()).empty());
}

namespace {

pid_t goneProcess()
{
    // The child exits at once and the parent reaps it, so this pid names a process that no longer
    // runs.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

struct StaleCase {
    const char* name;
    std::string entry;
    // Makes the entry under the temporary folder.
    void (*make)(const fs::path& path, const fs::path& elsewhere);
    bool removed;
};

// A real folder with a file inside, so its removal has to be recursive.
void folderWithFile(const fs::path& path, const fs::path&)
{
    fs::create_directories(path / "data");
    std::ofstream(path / "data" / "sync_e.track") << "x";
}

} // namespace

TEST(RenderFolder, RemoveStaleTakesOnlyFoldersOfThisUserWhoseStudioIsGone)
{
    Scratch scratch;
    const std::string gone = std::to_string(goneProcess());
    const std::string living = std::to_string(::getpid());
    const fs::path elsewhere = scratch.root / "elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "keep.txt") << "keep";

    std::vector<StaleCase> cases = {
        {"a gone studio's folder", "kelmiraput-studio-render-" + gone + "-a1B2c3", folderWithFile, true},
        {"a gone studio's folder of the older name", "kelmiraput-studio-render-" + gone, folderWithFile, true},
        {"a running studio's folder", "kelmiraput-studio-render-" + living + "-a1B2c3", folderWithFile, false},
        {"a link named like a gone studio's folder", "kelmiraput-studio-render-" + gone + "-l1nk00",
         [](const fs::path& path, const fs::path& target) { fs::create_directory_symlink(target, path); }, false},
        {"a file named like one", "kelmiraput-studio-render-" + gone + "-f1le00",
         [](const fs::path& path, const fs::path&) { std::ofstream(path) << "x"; }, false},
        {"another name", "kelmiraput-studio-render-" + gone + "-toolongtail", folderWithFile, false},
        {"not a pid", "kelmiraput-studio-render-abc", folderWithFile, false},
    };
    // Only root can give a folder to another user, so this case exists only when running as root.
    if (::getuid() == 0) {
        cases.push_back({"another user's folder", "kelmiraput-studio-render-" + gone + "-0ther0",
            [](const fs::path& path, const fs::path& target) {
                folderWithFile(path, target);
                ASSERT_EQ(::chown(path.c_str(), 4321, 4321), 0);
            },
            false});
    }
    for (const StaleCase& c : cases) {
        c.make(scratch.temp() / c.entry, elsewhere);
    }

    const std::vector<fs::path> removed = Studio::RenderFolder::removeStale(scratch.temp());
    for (const StaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = scratch.temp() / c.entry;
        // symlink_status sees the link itself, so a kept link counts as existing even where its
        // target would not.
        EXPECT_EQ(fs::exists(fs::symlink_status(path)), !c.removed);
        // Each removed path appears in the returned list exactly once, and kept ones not at all.
        EXPECT_EQ(std::count(removed.begin(), removed.end(), path), c.removed ? 1 : 0);
    }
    // The file behind the link survives, so removeStale did not follow the link.
    EXPECT_EQ(bytesOf(elsewhere / "keep.txt"), "keep");
}
