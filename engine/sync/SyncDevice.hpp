// Tarnvel::SyncDevice: keeper of the keyframe tracks.
// PLACEHOLDER until track files land: every track reads 0.0.
#pragma once

namespace Tarnvel {

struct SyncTrackRecord;

class SyncDevice {
public:
    static SyncDevice& instance();

    SyncTrackRecord* getTrack(const char* name);
    double currentRow();

    SyncDevice(const SyncDevice&) = delete;
    SyncDevice& operator=(const SyncDevice&) = delete;

private:
    SyncDevice() = default;
    ~SyncDevice() = default;
};

} // namespace Tarnvel
