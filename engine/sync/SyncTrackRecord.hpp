// Tarnvel::SyncTrackRecord: one named track as loaded from its file. The
// device record creates it on the track's first request and keeps it until
// the device is opened again (a rebuilt scene) or the process exits; track
// handles point at it. The show never changes its keys; an editor attached
// to the device (the studio's) writes every edit into them.
#pragma once

#include "sync/SyncKey.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace Tarnvel {

struct SyncTrackRecord {
    std::string name;
    // Rows strictly ascending (the loader stops before the first that is
    // not); null when the track has no keys.
    std::unique_ptr<SyncKey[]> keys;
    int32_t keyCount = 0;

    double valueAt(double row) const { return evaluateSyncKeys(keys.get(), keyCount, row); }
};

} // namespace Tarnvel
