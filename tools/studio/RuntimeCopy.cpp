/*
 * Keeps the runtime's data folder in step with the project's. Each project data file whose runtime
 * copy is missing or differs is copied, and every track source .txt is compiled to
 * science/sync_<name>.track. syncAll goes on past failures and returns their messages, while
 * copyDataFile and compileTrack throw. A copy is written under a temporary name in the target's
 * folder and then renamed over the target, so a reader sees either the old file or the new one
 * whole.
 */
#include "RuntimeCopy.hpp"

#include "StudioError.hpp"

#include "sync/TrackError.hpp"
#include "sync/TrackText.hpp"

#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Studio {

namespace {

bool sameContent(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    // A missing target or a different size means a copy is needed, without reading any bytes. Only
    // files of equal size are compared byte by byte.
    if (!fs::exists(b, error) || fs::file_size(a, error) != fs::file_size(b, error)) {
        return false;
    }
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
        std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

} // namespace

RuntimeCopy::RuntimeCopy(const ProjectPaths& paths)
    : paths(paths)
{
}

std::string RuntimeCopy::trackBase() const
{
    // A track named "intro" compiles to runtimeData/science/sync_intro.track.
    return (paths.runtimeData / "science" / "sync").string();
}

void RuntimeCopy::copyDataFile(const fs::path& projectFile) const
{
    const std::string relative = paths.dataRelative(projectFile);
    if (relative.empty()) {
        throw StudioError(projectFile.string() + " is not under " + paths.data.string());
    }
    const fs::path target = paths.runtimeData / relative;
    std::error_code error;
    // A failure to make the folder is not reported here; the copy that follows fails and reports
    // instead.
    fs::create_directories(target.parent_path(), error);
    // The temporary file sits beside the target, so the rename stays on one filesystem. The pid
    // keeps two studios from writing the same temporary name.
    const fs::path temp = target.string() + ".studio-" + std::to_string(::getpid());
    fs::copy_file(projectFile, temp, fs::copy_options::overwrite_existing, error);
    if (!error) {
        fs::rename(temp, target, error);
    }
    if (error) {
        fs::remove(temp);
        throw StudioError("cannot copy " + projectFile.string() + " to " + target.string() + ": "
            + error.message());
    }
}

void RuntimeCopy::compileTrack(const std::string& name) const
{
    std::error_code error;
    fs::create_directories(paths.runtimeData / "science", error);
    Tarnvel::compileTrackSource((paths.trackSources / (name + ".txt")).string(),
        trackBase() + "_" + name + ".track");
}

std::vector<std::string> RuntimeCopy::syncAll() const
{
    std::vector<std::string> failures;
    std::error_code error;
    // An error while walking ends the walk silently; failures only lists copies and compiles that
    // went wrong.
    for (auto it = fs::recursive_directory_iterator(paths.data, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file()) {
            continue;
        }
        const fs::path target = paths.runtimeData / paths.dataRelative(it->path());
        if (sameContent(it->path(), target)) {
            continue;
        }
        try {
            copyDataFile(it->path());
        } catch (const StudioError& failure) {
            failures.push_back(failure.what());
        }
    }
    for (const auto& entry : fs::directory_iterator(paths.trackSources, error)) {
        if (entry.path().extension() != ".txt" || !entry.is_regular_file()) {
            continue;
        }
        try {
            // Every .txt is compiled on each sync, changed or not. Any std::exception, not only
            // StudioError, becomes a failure message.
            compileTrack(entry.path().stem().string());
        } catch (const std::exception& failure) {
            failures.push_back(failure.what());
        }
    }
    return failures;
}

} // namespace Studio
