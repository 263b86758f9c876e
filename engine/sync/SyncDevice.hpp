// Tarnvel::SyncDevice: the process-wide keeper of the show's keyframe tracks.
// Created on the first instance() (the entry point calls it before the tune
// opens), it owns the heap device record until process exit. Tracks load
// lazily from "./data/science/sync_<name>.track" on their first request and
// are evaluated at the music player's current row.
//
// For tests and tools: setBasePath() points the device at another folder
// (e.g. a temp dir with "sync_<name>.track" files to inject track values);
// call it before any track is requested, or it throws. record() exposes the
// device record, whose hooks a test may replace to count or fake file reads.
#pragma once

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

    // Tests and tools only: the prefix of track paths, e.g. "/tmp/t/sync".
    void setBasePath(const char* basePath);
    SyncDeviceRecord& record() { return *device; }

    SyncDevice(const SyncDevice&) = delete;
    SyncDevice& operator=(const SyncDevice&) = delete;

private:
    SyncDevice();
    ~SyncDevice() = default;

    std::unique_ptr<SyncDeviceRecord> device;
};

} // namespace Tarnvel
