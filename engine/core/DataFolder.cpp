/*
 * Finds the folder that holds the program's data and makes its parent the working directory, so
 * relative paths such as "./data" resolve there. candidates builds an ordered, de-duplicated list
 * (the working directory's data, the executable's data, then the installed location relative to
 * the executable), choose takes the first that passes a directory test, and enter runs both
 * against the real file system. When no candidate exists, enter throws with a message naming every
 * place searched.
 */
#include "DataFolder.hpp"

#include <ProjectInfo.hpp>

#include <algorithm>
#include <stdexcept>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace Tarnvel {

std::vector<fs::path> DataFolder::candidates(const fs::path& workingDir, const fs::path& executableDir,
                                             const fs::path& installedFromBin)
{
    std::vector<fs::path> found;
    auto add = [&found](const fs::path& path) {
        // Normalising also folds "..", so paths relative to the executable compare equal to the
        // same folder reached another way.
        fs::path normal = path.lexically_normal();
        // "a/data/" and "a/data" are the same folder.
        if (!normal.has_filename()) {
            // A trailing separator leaves an empty filename; parent_path drops it.
            normal = normal.parent_path();
        }
        // Started from the executable's own folder, the first two candidates coincide and only the
        // first is kept, so the search order holds.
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
        // First match wins, so the working directory's data beats any beside the program.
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
        // Example: two candidates give "no data folder: looked in a/data, b/data"; an empty list
        // gives the prefix alone.
        message += i == 0 ? " " : ", ";
        // UTF-8, as the programs' messages are; string() would fail on a
        // Windows name outside the code page.
        const std::u8string text = candidates[i].u8string();
        message.append(text.begin(), text.end());
    }
    return message;
}

fs::path DataFolder::executableFolder()
{
#ifdef _WIN32
    // Wide, so that a folder named in any language is found.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            return fs::path();
        }
        // A length equal to the buffer size means the name was cut short; the buffer doubles and
        // the call repeats.
        if (length < name.size()) {
            name.resize(length);
            return fs::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
#else
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    // Where /proc/self/exe can't be read, the result is empty and only the working directory is
    // searched.
    return error ? fs::path() : executable.parent_path();
#endif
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
    // Compared with the normalised working directory because candidates are normalised; a match
    // means nothing needs changing and nullopt is returned.
    if (!here.empty() && holder == here.lexically_normal()) {
        return std::nullopt;
    }
    // This overload throws std::filesystem::filesystem_error if the change fails.
    fs::current_path(holder);
    return holder;
}

} // namespace Tarnvel
