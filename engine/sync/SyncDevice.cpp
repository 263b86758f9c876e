#include "sync/SyncDevice.hpp"

#include "core/Texception.hpp"
#include "sync/MusicPlayer.hpp"

#include <new>

namespace Tarnvel {

SyncDevice& SyncDevice::instance()
{
    static SyncDevice syncDevice;
    return syncDevice;
}

namespace {

// Touches no file: a missing data folder shows up as empty tracks.
std::unique_ptr<SyncDeviceRecord> makeRecord(const DataRoot& dataRoot)
{
    try {
        return std::make_unique<SyncDeviceRecord>(dataRoot.path("science/sync"));
    } catch (const std::bad_alloc&) {
        throw Texception("Failed to create GNU Rocket sync device.");
    }
}

} // namespace

SyncDevice::SyncDevice()
    : device(makeRecord(DataRoot()))
{
}

void SyncDevice::open(const DataRoot& dataRoot)
{
    // The same record, emptied: whoever keeps it (a track editor pushing
    // live keys) goes on writing into the device.
    *device = std::move(*makeRecord(dataRoot));
}

void SyncDevice::close()
{
    open(DataRoot());
}

SyncTrackRecord* SyncDevice::getTrack(const char* name)
{
    return device->getTrack(name);
}

double SyncDevice::currentRow()
{
    return MusicPlayer::instance().row();
}

} // namespace Tarnvel
