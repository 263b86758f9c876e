// Studio::RenderFolder: the folder a render runs in, holding data/ as the
// render must read it: the runtime copy's files linked in, and the tracks as
// they are in the studio at the moment (saved or not) written as track files
// in data/science. Made private (mkdtemp) in the temporary folder, its name
// holding the studio's pid; removed with the object. A studio that was killed
// leaves its folder behind: removeStale() clears those at the next start.
#pragma once

#include "sync/SyncKey.hpp"
#include "sync/TrackEditor.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace Studio {

struct RenderTrack {
    std::string name;
    std::vector<Tarnvel::SyncKey> keys;
};

class RenderFolder {
public:
    // Throws StudioError "cannot prepare the render: <what failed>" when any
    // part cannot be made or written; nothing of the folder is left then.
    RenderFolder(const std::filesystem::path& runtimeData, const std::vector<RenderTrack>& tracks,
        const std::filesystem::path& tempRoot = std::filesystem::temp_directory_path());
    ~RenderFolder();

    RenderFolder(const RenderFolder&) = delete;
    RenderFolder& operator=(const RenderFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }

    // Every track of the editor as it is now, saved or not.
    static std::vector<RenderTrack> tracksOf(const Tarnvel::TrackEditor& editor);

    // Removes from tempRoot the render folders whose studio is gone: only
    // folders (never a link) of this user, named as this class names them,
    // whose pid is no running process. Returns what it removed.
    static std::vector<std::filesystem::path> removeStale(
        const std::filesystem::path& tempRoot = std::filesystem::temp_directory_path());

private:
    void fill(const std::filesystem::path& runtimeData, const std::vector<RenderTrack>& tracks);

    std::filesystem::path folder;
};

} // namespace Studio
