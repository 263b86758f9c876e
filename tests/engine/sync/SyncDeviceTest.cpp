// The show's sync device: where it reads tracks from, opening it over another
// data root, and track handles evaluating through it.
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

// One test: the device is process-wide.
TEST(SyncDevice, HandlesEvaluateTracksFromTheDataRootItWasOpenedOver)
{
    Tarnvel::SyncDevice& device = Tarnvel::SyncDevice::instance();
    EXPECT_EQ(device.record().basePath, "./data/science/sync");
    EXPECT_EQ(device.record().trackCount(), 0u) << "creation loads nothing";

    std::string pattern = (fs::temp_directory_path() / "syncdeviceXXXXXX").string();
    fs::path dir = ::mkdtemp(pattern.data());
    // One key each: the same value at whatever row the music player reports.
    auto writeTrack = [](const fs::path& root, float value) {
        fs::create_directories(root / "science");
        Tarnvel::SyncKey key {0, value, Tarnvel::SyncKeyType::Linear};
        std::ofstream(root / "science" / "sync_e.track", std::ios::binary)
            << Tarnvel::encodeSyncTrackFile(&key, 1);
    };
    writeTrack(dir / "a", -2.5f);
    writeTrack(dir / "b", 4.0f);

    device.open(Tarnvel::DataRoot((dir / "a").string()));
    EXPECT_EQ(device.record().basePath, (dir / "a" / "science" / "sync").string());
    Tarnvel::SyncTrack end("e");
    Tarnvel::SyncTrack copy = end;
    Tarnvel::SyncTrack again("e");
    Tarnvel::SyncTrack missing("nothing");

    EXPECT_EQ(end.value(), -2.5);
    EXPECT_EQ(copy.trackRecord(), end.trackRecord());
    EXPECT_EQ(again.trackRecord(), end.trackRecord());
    EXPECT_EQ(missing.value(), 0.0);
    EXPECT_EQ(device.record().trackCount(), 2u);

    // Opened again over another root: the tracks are forgotten and load anew.
    device.open(Tarnvel::DataRoot((dir / "b").string()));
    EXPECT_EQ(device.record().trackCount(), 0u);
    EXPECT_EQ(Tarnvel::SyncTrack("e").value(), 4.0);

    fs::remove_all(dir);
}
