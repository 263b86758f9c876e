#include "sync/SyncDevice.hpp"

#include "sync/MusicPlayer.hpp"
#include "sync/SyncTrack.hpp"

namespace Tarnvel {

SyncDevice& SyncDevice::instance()
{
    static SyncDevice device;
    return device;
}

SyncTrackRecord* SyncDevice::getTrack(const char* /*name*/)
{
    return nullptr;
}

double SyncDevice::currentRow()
{
    return MusicPlayer::instance().row();
}

SyncTrack::SyncTrack(const char* name)
    : record(SyncDevice::instance().getTrack(name))
{
}

double SyncTrack::value() const
{
    return 0.0;
}

} // namespace Tarnvel
