/*
 * Builds a throwaway render folder in a temp root. The folder's data/ links to every entry of the
 * runtime data except science, which is a real folder holding only the sync_<name>.track files
 * encoded from the given tracks, usually those tracksOf takes from the editor. The destructor
 * deletes the folder. A failed fill deletes the partial folder and rethrows. removeStale deletes
 * such folders left by processes of the same user that no longer exist.
 */
#include "RenderFolder.hpp"

#include "StudioError.hpp"
#include "sync/SyncTrackFile.hpp"
#include "sync/TrackText.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Studio {

namespace {

constexpr std::string_view namePrefix = "kelmiraput-studio-render-";

// The pid in "kelmiraput-studio-render-<pid>-XXXXXX" (and in the
// "kelmiraput-studio-render-<pid>" that studios before mkdtemp used), or none
// for any other name.
std::optional<pid_t> ownerOf(const std::string& name)
{
    if (name.rfind(namePrefix, 0) != 0) {
        return std::nullopt;
    }
    // E.g. "<prefix>4123-a1B2c3" leaves "4123-a1B2c3": four digits, then the seven-character tail
    // "-a1B2c3", giving pid 4123. "<prefix>4123" has an empty tail and is accepted too.
    const std::string rest = name.substr(namePrefix.size());
    std::size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) {
        ++digits;
    }
    // At most nine digits, so stol cannot overflow.
    if (digits == 0 || digits > 9) {
        return std::nullopt;
    }
    const std::string tail = rest.substr(digits);
    const bool randomTail = tail.size() == 7 && tail[0] == '-'
        && std::all_of(tail.begin() + 1, tail.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
    if (!tail.empty() && !randomTail) {
        return std::nullopt;
    }
    const long pid = std::stol(rest.substr(0, digits));
    if (pid <= 0) {
        return std::nullopt;
    }
    return static_cast<pid_t>(pid);
}

bool processIsGone(pid_t pid)
{
    // Signal 0 only checks the pid. ESRCH means no such process; EPERM means it exists under
    // another user, so it is not gone.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Scratch files: checked, not synced (a crash loses nothing of the author's).
void writeChecked(const fs::path& path, const std::string& bytes)
{
    // O_EXCL makes a file that already exists an error instead of overwriting it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw StudioError("cannot write " + path.string() + ": " + std::strerror(errno));
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        // The loop handles short writes and retries writes interrupted by a signal.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes would loop forever, so it is reported as EIO.
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            throw StudioError("cannot write " + path.string() + ": " + std::strerror(error));
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        throw StudioError("cannot write " + path.string() + ": " + std::strerror(errno));
    }
}

} // namespace

RenderFolder::RenderFolder(const fs::path& runtimeData, const std::vector<RenderTrack>& tracks,
    const fs::path& tempRoot)
{
    std::string pattern = (tempRoot / (std::string(namePrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkdtemp replaces the XXXXXX in the string in place, so pattern then holds the created
    // folder's name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw StudioError("cannot prepare the render: cannot make a folder in " + tempRoot.string() + ": "
            + std::strerror(errno));
    }
    folder = pattern;
    try {
        fill(runtimeData, tracks);
    } catch (const std::exception& error) {
        std::error_code ignored;
        // The folder is removed before rethrowing because the destructor never runs for a
        // constructor that throws.
        fs::remove_all(folder, ignored);
        throw StudioError(std::string("cannot prepare the render: ") + error.what());
    }
}

RenderFolder::~RenderFolder()
{
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

void RenderFolder::fill(const fs::path& runtimeData, const std::vector<RenderTrack>& tracks)
{
    const fs::path data = folder / "data";
    fs::create_directories(data / "science");
    for (const auto& entry : fs::directory_iterator(runtimeData)) {
        // Every other entry is a symlink, so the render reads the runtime copy's files without
        // copying them. science is left out so it holds only the tracks written below.
        if (entry.path().filename() != "science") {
            fs::create_symlink(entry.path(), data / entry.path().filename());
        }
    }
    for (const RenderTrack& track : tracks) {
        writeChecked(data / "science" / ("sync_" + track.name + ".track"),
            Tarnvel::encodeSyncTrackFile(track.keys.data(), static_cast<int32_t>(track.keys.size())));
    }
}

std::vector<RenderTrack> RenderFolder::tracksOf(const Tarnvel::TrackEditor& editor)
{
    std::vector<RenderTrack> tracks;
    for (std::size_t track = 0; track < editor.trackCount(); ++track) {
        // One entry per editor track, in editor order, with its keys converted to sync keys.
        tracks.push_back({editor.trackName(track), Tarnvel::syncKeysOf(editor.text(track).keys)});
    }
    return tracks;
}

std::vector<fs::path> RenderFolder::removeStale(const fs::path& tempRoot)
{
    std::vector<fs::path> removed;
    std::error_code error;
    // Listing stops at the first error, and whatever was removed so far is returned.
    for (fs::directory_iterator it(tempRoot, error), end; !error && it != end; it.increment(error)) {
        const fs::path path = it->path();
        const std::optional<pid_t> owner = ownerOf(path.filename().string());
        struct stat info {};
        // lstat does not follow links, so a symlink named like a render folder is skipped. Only
        // directories of this user whose process is gone are removed.
        if (!owner || ::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
            || !processIsGone(*owner)) {
            continue;
        }
        std::error_code ignored;
        // remove_all returns -1 on failure; only folders removed with no error are reported.
        if (fs::remove_all(path, ignored) != static_cast<std::uintmax_t>(-1) && !ignored) {
            removed.push_back(path);
        }
    }
    return removed;
}

} // namespace Studio
