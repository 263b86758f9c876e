// Tarnvel::SyncTrack: a copyable handle to one named track; value() evaluates
// it at the current music row.
#pragma once

namespace Tarnvel {

struct SyncTrackRecord;

class SyncTrack {
public:
    explicit SyncTrack(const char* name);
    double value() const;

private:
    SyncTrackRecord* record;
};

} // namespace Tarnvel
