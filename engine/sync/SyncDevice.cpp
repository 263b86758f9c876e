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

SyncDevice::SyncDevice()
{
    // Creation touches no file: a missing data folder shows up as empty tracks.
    try {
        device = std::make_unique<SyncDeviceRecord>("./data/science/sync");
    } catch (const std::bad_alloc&) {
        throw Texception("Failed to create GNU Rocket sync device.");
    }
}

SyncTrackRecord* SyncDevice::getTrack(const char* name)
{
    return device->getTrack(name);
}

double SyncDevice::currentRow()
{
    return MusicPlayer::instance().row();
}

void SyncDevice::setBasePath(const char* basePath)
{
    if (!device->tracks.empty()) {
        throw Texception("Sync base path set after tracks were loaded.");
    }
    device->basePath = basePath;
}

} // namespace Tarnvel
