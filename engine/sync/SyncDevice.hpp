// Tarnvel::SyncDevice: the process-wide keeper of the show's keyframe tracks.
// Created on the first instance() (the show session calls it before the tune
// opens), it owns the heap device record until process exit. Tracks load
// lazily from "<data root>/science/sync_<name>.track" ("./data/..." unless the
// device was opened over another root) on their first request and are
// evaluated at the music player's current row. record() exposes the device
// record, whose hooks a test may replace to count or fake file reads.
#pragma once

#include "core/DataRoot.hpp"
#include "sync/SyncDeviceRecord.hpp"

#include <memory>

namespace Tarnvel {

class SyncDevice {
public:
    // Throws Texception "Failed to create GNU Rocket sync device." if the
    // record can't be allocated; a later call tries again.
    static SyncDevice& instance();

    SyncTrackRecord* getTrack(const char* name);
    // Tarnvel::MusicPlayer::instance().row(), asked anew on every call.
    double currentRow();

    // Reads the tracks from dataRoot's science/ folder from now on. Every
    // track is forgotten and loads again on its next request, so handles
    // made before (the scene's) must be dropped first; the record itself
    // stays the same object.
    void open(const DataRoot& dataRoot);
    // Frees every track; the record stays, empty, over the default root.
    void close();
    SyncDeviceRecord& record() { return *device; }

    SyncDevice(const SyncDevice&) = delete;
    SyncDevice& operator=(const SyncDevice&) = delete;

private:
    SyncDevice();
    ~SyncDevice() = default;

    std::unique_ptr<SyncDeviceRecord> device;
};

} // namespace Tarnvel
