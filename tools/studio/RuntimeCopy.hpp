// Studio::RuntimeCopy: keeps the runtime data folder (build/bin/data, what
// the show, the capture tool and the studio's scene read) in step with the
// project's data/ and content/tracks. Files are copied, and track sources
// compiled, through a temp file and a rename, so a reader never sees half a
// file. Made once by the studio; the copies happen on the main thread.
#pragma once

#include "ProjectPaths.hpp"

#include <string>
#include <vector>

namespace Studio {

class RuntimeCopy {
public:
    explicit RuntimeCopy(const ProjectPaths& paths);

    // Brings the whole runtime copy up to date: changed data files copied,
    // every track source compiled. Returns one message per file that failed.
    std::vector<std::string> syncAll() const;

    // One project data file (a path under data/) into the runtime copy.
    // Throws StudioError when it can't be copied.
    void copyDataFile(const std::filesystem::path& projectFile) const;
    // One track source into its compiled runtime file. Throws TrackError for
    // a bad source (naming the line), StudioError when it can't be written.
    void compileTrack(const std::string& name) const;

    std::string trackBase() const;

private:
    const ProjectPaths& paths;
};

} // namespace Studio
