// Where the studio writes for a project: a render goes to the project's
// build/studio-render.mp4 (as --help says) whichever build the studio runs
// from, and an installed studio's state is named by a key that every build
// computes alike, finding what builds keyed by std::hash left.
#include "ProjectPaths.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Scratch builds a tree under the temp directory, named by process id, and points XDG_STATE_HOME
// into it for its lifetime; the destructor restores the variable and removes the tree.
class Scratch {
public:
    Scratch()
        : root(fs::temp_directory_path() / ("studio-project-paths-test-" + std::to_string(::getpid())))
    {
        // Cleared first, because a tree left by an earlier run with the same process id would
        // bring stale state folders into the test.
        fs::remove_all(root);
        fs::create_directories(project() / "data");
        fs::create_directories(project() / "content" / "tracks");
        // A build tree of another checkout: data/ beside the programs.
        fs::create_directories(root / "other" / "build" / "bin" / "data");
        // An installed studio: nothing beside it.
        fs::create_directories(root / "usr" / "bin");
        // Both whether the variable was set and its value are recorded, so the destructor can
        // unset it instead of setting it to an empty string.
        const char* state = std::getenv("XDG_STATE_HOME");
        savedState = state ? std::optional<std::string>(state) : std::nullopt;
        ::setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    }
    ~Scratch()
    {
        if (savedState) {
            ::setenv("XDG_STATE_HOME", savedState->c_str(), 1);
        } else {
            ::unsetenv("XDG_STATE_HOME");
        }
        // This is the non-throwing overload, because a destructor must not throw; a failed removal
        // is ignored.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path project() const { return root / "project"; }
    // Gives the state folder the tests expect for a key: a fixed folder under the state root, then
    // "studio-" followed by the key.
    fs::path stateOf(const std::string& key) const { return root / "state" / "kelmiraput" / ("studio-" + key); }

    fs::path root;
    std::optional<std::string> savedState;
};

struct LayoutCase {
    const char* name;
    fs::path binDir;
};

} // namespace

TEST(ProjectPaths, TheStateKeyIsFnv1aOfThePathInEveryBuild)
{
    // Every expected key is 16 hex digits.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "cbf29ce484222325"},
        {"a", "af63dc4c8601ec8c"},
        {"/home/author/kelmiraput", "372c67a91fb4168e"},
    };
    for (const auto& [path, key] : cases) {
        EXPECT_EQ(Studio::stateKey(path), key) << path;
    }
}

TEST(ProjectPaths, ARenderGoesToTheProjectsBuildFolderWhicheverBuildRunsTheStudio)
{
    Scratch scratch;
    // One binary folder has a data folder beside it and the other has none, yet both must send the
    // render into the project's own build folder.
    const std::vector<LayoutCase> cases = {
        {"a build tree of another checkout", scratch.root / "other" / "build" / "bin"},
        {"an installed studio", scratch.root / "usr" / "bin"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Studio::ProjectPaths paths =
            Studio::ProjectPaths::locate(scratch.project().string(), c.binDir / "kelmiraput-studio");
        // The project path is made canonical so the comparison still holds when the temp directory
        // path goes through a symlink.
        EXPECT_EQ(paths.renderOut, fs::canonical(scratch.project()) / "build" / "studio-render.mp4");
    }
}

TEST(ProjectPaths, AnInstalledStudioFindsTheStateAnOlderBuildKeyedByStdHash)
{
    Scratch scratch;
    const fs::path root = fs::canonical(scratch.project());
    // This is the key an older build made, by hashing the canonical project path with std::hash.
    const std::string oldKey = std::to_string(std::hash<std::string>{}(root.string()));
    fs::create_directories(scratch.stateOf(oldKey) / "data");
    std::ofstream(scratch.stateOf(oldKey) / "data" / "kept.txt") << "kept";

    const Studio::ProjectPaths paths =
        Studio::ProjectPaths::locate(scratch.project().string(), scratch.root / "usr" / "bin" / "kelmiraput-studio");
    // locate moves the old folder to the new key: it lands under the new name with its contents,
    // and the old name no longer exists.
    EXPECT_EQ(paths.runtimeData, scratch.stateOf(Studio::stateKey(root)) / "data");
    EXPECT_TRUE(fs::exists(paths.runtimeData / "kept.txt"));
    EXPECT_FALSE(fs::exists(scratch.stateOf(oldKey)));
}
