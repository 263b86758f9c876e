// Studio::ProjectPaths: where the studio's files are. The author's files are
// the project's (the checkout): data/ (shaders, pictures, point clouds, the
// tune) and content/tracks (the track sources). The show and the capture tool
// read the runtime copy beside the executables (build/bin/data), which the
// build lays out and the studio keeps in step, so an author never edits a
// copy that the next build overwrites. Found once at start-up.
#pragma once

#include <filesystem>
#include <string>

namespace Studio {

struct ProjectPaths {
    std::filesystem::path root;
    std::filesystem::path data;
    std::filesystem::path trackSources;
    // Beside the executable: build/bin/data (or data/ of a portable folder).
    // An installed studio, which has none beside it, keeps its copy in the
    // user's state folder, one per project, named by stateKey.
    std::filesystem::path runtimeData;
    // Unsaved edits, kept as they are made: beside the runtime copy.
    std::filesystem::path recovery;
    // Folder of the studio executable (the capture tool sits beside it).
    std::filesystem::path binDir;
    // Where a render goes unless told: build/studio-render.mp4 of the project
    // (whichever build the studio runs from; made when missing).
    std::filesystem::path renderOut;

    // projectOption from --project, or empty: then the checkout this build
    // was made from (the build tree's CMakeCache.txt names it), else the
    // nearest folder above the executable holding data/ and content/tracks.
    // Throws StudioError saying what is missing. The working directory
    // plays no part: the studio starts the same from any folder.
    // runtimeOption (--runtime-data) replaces build/bin/data.
    static ProjectPaths locate(const std::string& projectOption, const std::filesystem::path& executable,
        const std::string& runtimeOption = {});

    // The path below data/ of a project file (e.g. "shaders/bleh.fs"), or
    // empty when the file is not under data/.
    std::string dataRelative(const std::filesystem::path& file) const;
};

// The name of a project's state in the user's state folder: FNV-1a 64 of
// its canonical path in 16 hex digits, the same in every build.
std::string stateKey(const std::filesystem::path& root);

// True when dir holds data/ and content/tracks.
bool isProject(const std::filesystem::path& dir);

} // namespace Studio
