#include "ProjectPaths.hpp"

#include "StudioError.hpp"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Studio {

namespace {

// The checkout a CMake build tree was configured from.
fs::path sourceOfBuildTree(const fs::path& buildDir)
{
    std::ifstream cache(buildDir / "CMakeCache.txt");
    const std::string key = "Kelmiraput_SOURCE_DIR:STATIC=";
    std::string line;
    while (std::getline(cache, line)) {
        if (line.rfind(key, 0) == 0) {
            return line.substr(key.size());
        }
    }
    return {};
}

fs::path findProject(const fs::path& binDir)
{
    const fs::path fromCache = sourceOfBuildTree(binDir.parent_path());
    if (!fromCache.empty() && isProject(fromCache)) {
        return fromCache;
    }
    for (fs::path dir = binDir; !dir.empty(); dir = dir.parent_path()) {
        if (isProject(dir)) {
            return dir;
        }
        if (dir == dir.parent_path()) {
            break;
        }
    }
    return {};
}

fs::path stateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && *state == '/') {
        return fs::path(state) / "kelmiraput";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr ? home : "/tmp") / ".local/state/kelmiraput";
}

// Under the stable name, unless something is there already.
void adoptOldState(const fs::path& old, const fs::path& stable)
{
    std::error_code error;
    if (fs::exists(fs::symlink_status(old, error)) && !fs::exists(fs::symlink_status(stable, error))) {
        fs::rename(old, stable, error);
    }
}

} // namespace

std::string stateKey(const fs::path& root)
{
    // FNV-1a, 64 bits: the same name for the same project in every build.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : root.string()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool isProject(const fs::path& dir)
{
    std::error_code error;
    return fs::is_directory(dir / "data", error) && fs::is_directory(dir / "content" / "tracks", error);
}

ProjectPaths ProjectPaths::locate(const std::string& projectOption, const fs::path& executable,
    const std::string& runtimeOption)
{
    ProjectPaths paths;
    std::error_code error;
    paths.binDir = fs::weakly_canonical(executable, error).parent_path();
    if (!projectOption.empty()) {
        paths.root = fs::weakly_canonical(fs::absolute(projectOption), error);
        if (!isProject(paths.root)) {
            throw StudioError("--project " + projectOption + ": no data/ and content/tracks there");
        }
    } else {
        paths.root = findProject(paths.binDir);
        if (paths.root.empty()) {
            throw StudioError("cannot find the project (a folder with data/ and content/tracks) "
                              "from " + paths.binDir.string() + ": give it with --project DIR");
        }
    }
    paths.data = paths.root / "data";
    paths.trackSources = paths.root / "content" / "tracks";
    const std::string key = stateKey(paths.root);
    // Builds before this one keyed the state by std::hash, which need not be
    // the same from one build to the next; this build's std::hash finds
    // those made by a build like it, and they move to the stable name.
    const std::string oldKey = std::to_string(std::hash<std::string>{}(paths.root.string()));
    // A build tree or a portable folder has data/ beside the programs; an
    // installed studio has none there, and bin/ is not the user's to write.
    const bool besideData = fs::is_directory(paths.binDir / "data", error);
    if (!runtimeOption.empty()) {
        paths.runtimeData = fs::absolute(runtimeOption);
    } else if (besideData) {
        paths.runtimeData = paths.binDir / "data";
    } else {
        adoptOldState(stateFolder() / ("studio-" + oldKey), stateFolder() / ("studio-" + key));
        paths.runtimeData = stateFolder() / ("studio-" + key) / "data";
    }
    paths.renderOut = paths.root / "build" / "studio-render.mp4";
    fs::create_directories(paths.runtimeData, error);
    if (!fs::is_directory(paths.runtimeData, error)) {
        throw StudioError("cannot make the runtime data folder " + paths.runtimeData.string());
    }
    // Beside the runtime copy (build/bin in a build tree, the state folder's
    // one of the project for an installed studio), so that each runtime
    // folder has its own; a runtime folder whose parent is not the user's to
    // write keeps it in the user's state folder.
    if (::access(paths.runtimeData.parent_path().c_str(), W_OK) == 0) {
        paths.recovery = paths.runtimeData.parent_path() / "studio-recovery.txt";
    } else {
        paths.recovery = stateFolder() / ("studio-recovery-" + key + ".txt");
        fs::create_directories(paths.recovery.parent_path(), error);
        adoptOldState(stateFolder() / ("studio-recovery-" + oldKey + ".txt"), paths.recovery);
    }
    return paths;
}

std::string ProjectPaths::dataRelative(const fs::path& file) const
{
    const fs::path relative = file.lexically_relative(data);
    if (relative.empty() || *relative.begin() == "..") {
        return {};
    }
    return relative.generic_string();
}

} // namespace Studio
