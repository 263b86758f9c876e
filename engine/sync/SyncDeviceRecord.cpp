/*
 * Finds a track by exact name, scanning in order; an unknown name gets a new record appended, then
 * loaded from its file, so a failed load still lists it.
 */
#include "sync/SyncDeviceRecord.hpp"

#include <cstring>

namespace Tarnvel {

SyncTrackRecord* SyncDeviceRecord::getTrack(const char* name)
{
    for (const std::unique_ptr<SyncTrackRecord>& track : tracks) {
        if (std::strcmp(track->name.c_str(), name) == 0) {
            return track.get();
        }
    }
    auto track = std::make_unique<SyncTrackRecord>();
    track->name = name;
    SyncTrackRecord* added = track.get();
    tracks.push_back(std::move(track));
    loadSyncTrackFile(hooks, syncTrackPath(basePath, name).c_str(), *added);
    return added;
}

} // namespace Tarnvel
