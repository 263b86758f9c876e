// Tarnvel::DataFolder: finds the show's data folder for a program started
// anywhere. The show reads "./data/..." relative to the working directory;
// when that has no data/ folder, the program moves into the folder that holds
// the first data/ of a fixed list: its own folder (a build or an unpacked
// archive), then the installed data folder. Static functions only; the
// search itself (candidates() and choose()) is a pure decision.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Tarnvel {

class DataFolder {
public:
    // The data folders to look at, in order: workingDir/data,
    // executableDir/data, then executableDir/installedFromBin. Normalised,
    // without repeats.
    static std::vector<std::filesystem::path> candidates(const std::filesystem::path& workingDir,
                                                         const std::filesystem::path& executableDir,
                                                         const std::filesystem::path& installedFromBin);

    // The first candidate that isFolder accepts, or nothing.
    static std::optional<std::filesystem::path>
    choose(const std::vector<std::filesystem::path>& candidates,
           const std::function<bool(const std::filesystem::path&)>& isFolder);

    // The one line for when none is there, naming every place looked at.
    static std::string notFoundMessage(const std::vector<std::filesystem::path>& candidates);

    // The folder of the running executable (from /proc/self/exe, on Windows
    // from the module's wide name), or an
    // empty path when it cannot be read.
    static std::filesystem::path executableFolder();

    // At a program's start: makes "./data" the chosen data folder by moving
    // the working directory into its parent (nothing moves when ./data is
    // already there). Returns the folder moved into, or nothing. Throws
    // std::runtime_error with notFoundMessage() when no candidate exists.
    static std::optional<std::filesystem::path> enter();
};

} // namespace Tarnvel
