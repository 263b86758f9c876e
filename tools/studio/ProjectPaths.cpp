#include "ProjectPaths.hpp"

#include "StudioError.hpp"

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

} // namespace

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
    const std::size_t key = std::hash<std::string>{}(paths.root.string());
    // A build tree or a portable folder has data/ beside the programs; an
    // installed studio has none there, and bin/ is not the user's to write.
    const bool besideData = fs::is_directory(paths.binDir / "data", error);
    if (!runtimeOption.empty()) {
        paths.runtimeData = fs::absolute(runtimeOption);
    } else if (besideData) {
        paths.runtimeData = paths.binDir / "data";
    } else {
        paths.runtimeData = stateFolder() / ("studio-" + std::to_string(key)) / "data";
    }
    paths.renderOut = besideData ? paths.binDir.parent_path() / "studio-render.mp4" : paths.root / "studio-render.mp4";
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
        paths.recovery = stateFolder() / ("studio-recovery-" + std::to_string(key) + ".txt");
        fs::create_directories(paths.recovery.parent_path(), error);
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
