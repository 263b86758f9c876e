// Tarnvel::SyncDeviceRecord: the tracks of one process and where their files
// are read from. The show's record lives on the heap under Tarnvel::SyncDevice
// until process exit; tests and tools may make their own, with their own base
// path and file hooks, to load tracks without the singleton.
#pragma once

#include "sync/SyncTrackFile.hpp"
#include "sync/SyncTrackRecord.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tarnvel {

struct SyncDeviceRecord {
    explicit SyncDeviceRecord(std::string basePath)
        : basePath(std::move(basePath))
    {
    }

    // Prefix of every track file path: "<basePath>_<name>.track".
    std::string basePath;
    // In the order the tracks were first asked for; records never move.
    std::vector<std::unique_ptr<SyncTrackRecord>> tracks;
    SyncFileHooks hooks;

    uint64_t trackCount() const { return tracks.size(); }

    // The track called exactly name (case matters), loaded from its file on
    // the first request and the same record ever after (its keys change only
    // through an attached editor). A track whose file is missing or
    // unreadable is still added, with no keys.
    SyncTrackRecord* getTrack(const char* name);
};

} // namespace Tarnvel
