// Tarnvel::SyncTrack: a copyable handle to one named track of the sync
// device. It owns nothing; the record it points at lives until the device is
// opened again (SyncDevice::open, when a scene is rebuilt) or the process
// exits, so handles are made with their scene and asked for value() whenever
// the current value is needed.
#pragma once

namespace Tarnvel {

struct SyncTrackRecord;

class SyncTrack {
public:
    // Asks the device for the track, loading its file on the first request.
    explicit SyncTrack(const char* name);

    // The track at the music player's row of this moment.
    double value() const;

    const SyncTrackRecord* trackRecord() const { return record; }

private:
    SyncTrackRecord* record;
};

} // namespace Tarnvel
