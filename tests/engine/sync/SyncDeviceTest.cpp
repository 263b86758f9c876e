// The show's sync device: where it reads tracks from, the test seam that
// points it elsewhere, and track handles evaluating through it.
#include "core/Texception.hpp"
#include "sync/SyncDevice.hpp"
#include "sync/SyncTrack.hpp"
#include "sync/SyncTrackFile.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

// One test: the device is process-wide, and its base path can only move
// before the first track is asked for.
TEST(SyncDevice, HandlesEvaluateTracksFromTheChosenFolder)
{
    Tarnvel::SyncDevice& device = Tarnvel::SyncDevice::instance();
    EXPECT_EQ(device.record().basePath, "./data/science/sync");
    EXPECT_EQ(device.record().trackCount(), 0u) << "creation loads nothing";

    std::string pattern = (fs::temp_directory_path() / "syncdeviceXXXXXX").string();
    fs::path dir = ::mkdtemp(pattern.data());
    // One key: the same value at whatever row the music player reports.
    Tarnvel::SyncKey key {0, -2.5f, Tarnvel::SyncKeyType::Linear};
    std::string bytes = Tarnvel::encodeSyncTrackFile(&key, 1);
    std::ofstream(dir / "sync_e.track", std::ios::binary) << bytes;

    device.setBasePath((dir / "sync").string().c_str());
    Tarnvel::SyncTrack end("e");
    Tarnvel::SyncTrack copy = end;
    Tarnvel::SyncTrack again("e");
    Tarnvel::SyncTrack missing("nothing");

    EXPECT_EQ(end.value(), -2.5);
    EXPECT_EQ(copy.trackRecord(), end.trackRecord());
    EXPECT_EQ(again.trackRecord(), end.trackRecord());
    EXPECT_EQ(missing.value(), 0.0);
    EXPECT_EQ(device.record().trackCount(), 2u);
    EXPECT_THROW(device.setBasePath("./elsewhere/sync"), Tarnvel::Texception);
    EXPECT_EQ(device.record().basePath, (dir / "sync").string());

    fs::remove_all(dir);
}
