#include "DataFolder.hpp"

#include <ProjectInfo.hpp>

#include <algorithm>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Tarnvel {

std::vector<fs::path> DataFolder::candidates(const fs::path& workingDir, const fs::path& executableDir,
                                             const fs::path& installedFromBin)
{
    std::vector<fs::path> found;
    auto add = [&found](const fs::path& path) {
        fs::path normal = path.lexically_normal();
        // "a/data/" and "a/data" are the same folder.
        if (!normal.has_filename()) {
            normal = normal.parent_path();
        }
        if (std::find(found.begin(), found.end(), normal) == found.end()) {
            found.push_back(normal);
        }
    };
    add(workingDir / "data");
    // Without its own folder the program still looks where it was started.
    if (!executableDir.empty()) {
        add(executableDir / "data");
        add(executableDir / installedFromBin);
    }
    return found;
}

std::optional<fs::path> DataFolder::choose(const std::vector<fs::path>& candidates,
                                           const std::function<bool(const fs::path&)>& isFolder)
{
    for (const fs::path& candidate : candidates) {
        if (isFolder(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::string DataFolder::notFoundMessage(const std::vector<fs::path>& candidates)
{
    std::string message = "no data folder: looked in";
    for (size_t i = 0; i < candidates.size(); ++i) {
        message += i == 0 ? " " : ", ";
        message += candidates[i].string();
    }
    return message;
}

fs::path DataFolder::executableFolder()
{
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : executable.parent_path();
}

std::optional<fs::path> DataFolder::enter()
{
    std::error_code error;
    fs::path here = fs::current_path(error);
    if (error) {
        // A removed working directory: relative paths cannot work from it.
        here = fs::path();
    }
    const std::vector<fs::path> places = candidates(here, executableFolder(), ProjectInfo::installedDataFromBin);
    auto isFolder = [](const fs::path& path) {
        std::error_code ignored;
        return fs::is_directory(path, ignored);
    };
    std::optional<fs::path> chosen = choose(places, isFolder);
    if (!chosen) {
        throw std::runtime_error(notFoundMessage(places));
    }
    fs::path holder = chosen->parent_path();
    if (!here.empty() && holder == here.lexically_normal()) {
        return std::nullopt;
    }
    fs::current_path(holder);
    return holder;
}

} // namespace Tarnvel
