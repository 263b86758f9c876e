/*
 * Resolves the track record once at construction; each value() evaluates it at the music player's
 * current row.
 */
#include "sync/SyncTrack.hpp"

#include "sync/SyncDevice.hpp"
#include "sync/SyncTrackRecord.hpp"

namespace Tarnvel {

SyncTrack::SyncTrack(const char* name)
    : record(SyncDevice::instance().getTrack(name))
{
}

double SyncTrack::value() const
{
    return record->valueAt(SyncDevice::instance().currentRow());
}

} // namespace Tarnvel
