// Studio::ProjectLock: one studio per runtime folder. Two studios on one
// project would share its runtime copy and recovery file (the second offering
// the first one's unsaved edits, or discarding its safety net), so the studio
// takes this lock first, before it touches either, and holds it for its run.
// It is an flock() on "studio.lock" in the runtime folder, whose text is the
// holder's process id; the kernel lets go of it when the process ends, however
// it ends, so a crash never leaves the folder locked.
#pragma once

#include <filesystem>

namespace Studio {

class ProjectLock {
public:
    // Throws StudioError "<folder> is in use by the studio with process id
    // <pid>" when another holds it, or saying why the lock file can't be made.
    explicit ProjectLock(const std::filesystem::path& runtimeFolder);
    ~ProjectLock();

    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

    const std::filesystem::path& file() const { return path; }

private:
    std::filesystem::path path;
    int descriptor = -1;
};

} // namespace Studio
