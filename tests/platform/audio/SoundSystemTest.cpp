/*
 * Tests the static `SoundSystem`: opening it offline or to an output, making streams from files,
 * placing them by seconds, and reading positions in bytes and 512-bin spectra. Each test opens the
 * system before it makes streams, and the fixture closes it afterwards. Each test builds its tunes
 * with `ToneFiles` in a temporary folder that goes with the fixture. Stream handle 0 stands for
 * "no stream".
 */
#include "ToneFiles.hpp"
#include "audio/SoundSystem.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>

using Audio::SoundSystem;

namespace {

// binFrequency(40) = 40 · 44100 / 1024 ≈ 1722.7 Hz.
constexpr int peakBin = 40;

// Every test leaves the sound system closed, as it found it.
class SoundSystemTest : public ::testing::Test {
protected:
    void TearDown() override { SoundSystem::close(); }

    // Zero-initialised, so any bin the call leaves unwritten reads as silence.
    static std::array<float, 512> spectrum(uint32_t stream)
    {
        std::array<float, 512> bins {};
        SoundSystem::spectrum1024(stream, bins.data());
        return bins;
    }

    // Returns the first maximum, so ties go to the lowest bin.
    static int loudestBin(const std::array<float, 512>& bins)
    {
        return static_cast<int>(std::max_element(bins.begin(), bins.end()) - bins.begin());
    }

    ToneFiles::Folder folder;
};

} // namespace

TEST_F(SoundSystemTest, FilesThatAreNotAudioGiveNoStream)
{
    ASSERT_TRUE(SoundSystem::openOffline(44100));
    // The cases are a missing file, an empty file, a text file with an .mp3 name, and the
    // temporary folder itself.
    const std::string cases[] = {
        folder.path("missing.mp3"),
        folder.file("empty.mp3", ""),
        folder.file("text.mp3", "#version 330\nvoid main() {}\n"),
        folder.path(""), // a folder
    };
    for (const std::string& path : cases) {
        EXPECT_EQ(SoundSystem::createStream(path.c_str()), 0u) << path;
    }
    // Calls on the null handle answer nothing and break nothing.
    std::array<float, 513> bins;
    // The -1 fill over 513 floats shows that handle 0 gets exactly 512 zeros written and the 513th
    // float left untouched.
    bins.fill(-1.0f);
    SoundSystem::spectrum1024(0, bins.data());
    EXPECT_EQ(std::count(bins.begin(), bins.begin() + 512, 0.0f), 512);
    EXPECT_EQ(bins[512], -1.0f);
    EXPECT_EQ(SoundSystem::streamPosition(0), 0u);
    SoundSystem::freeStream(0);
}

TEST_F(SoundSystemTest, OpensOnceUntilClosed)
{
    ASSERT_TRUE(SoundSystem::openOffline(44100));
    // While the system is open, a second open of either kind fails; after `close`, it opens again.
    EXPECT_FALSE(SoundSystem::openOffline(44100));
    EXPECT_FALSE(SoundSystem::openOutput(44100));
    SoundSystem::close();
    EXPECT_FALSE(SoundSystem::isOpen());
    EXPECT_TRUE(SoundSystem::openOffline(44100));
}

// Whatever the tune's rate, it comes out at 44.1 kHz: 1.5 s long to the frame,
// its tone in the same spectrum bin, read deterministically at any position.
TEST_F(SoundSystemTest, TunesAtAnyRateComeOutAtTheOutputRate)
{
    ASSERT_TRUE(SoundSystem::openOffline(44100));
    for (int rate : { 44100, 48000, 22050, 32000 }) {
        SCOPED_TRACE(rate);
        const std::string tune = folder.sineMp3("tone" + std::to_string(rate), rate, 1.5, ToneFiles::binFrequency(peakBin), 0.5);
        ASSERT_FALSE(tune.empty());
        const uint32_t stream = SoundSystem::createStream(tune.c_str());
        ASSERT_NE(stream, 0u);

        // 99 s clamps to the end: 1.5 s × 44100 = 66150 frames, counted in bytes. Converting back
        // must give exactly 1.5 whatever the file's own rate.
        SoundSystem::placeStream(stream, 99.0);
        EXPECT_EQ(SoundSystem::streamPosition(stream), 66150u * SoundSystem::bytesPerFrame);
        EXPECT_DOUBLE_EQ(SoundSystem::bytesToSeconds(stream, SoundSystem::streamPosition(stream)), 1.5);

        SoundSystem::placeStream(stream, 0.75);
        const auto first = spectrum(stream);
        // The tone lands in bin 40 at about its written amplitude of 0.5. Three bins over and at
        // four times its frequency, nothing shows.
        EXPECT_EQ(loudestBin(first), peakBin);
        EXPECT_NEAR(first[peakBin], 0.5f, 0.05f);
        EXPECT_LT(first[peakBin + 3], 0.01f);
        EXPECT_LT(first[peakBin * 4], 0.01f);

        // Reading elsewhere first must not change the spectrum at 0.75 s, so the spectrum depends
        // only on the position.
        SoundSystem::placeStream(stream, 0.3131);
        spectrum(stream);
        SoundSystem::placeStream(stream, 0.75);
        EXPECT_EQ(spectrum(stream), first);

        // Before the start and at the very start, only silence precedes.
        SoundSystem::placeStream(stream, -1.0);
        // A negative time clamps to byte 0.
        EXPECT_EQ(SoundSystem::streamPosition(stream), 0u);
        const auto silent = spectrum(stream);
        EXPECT_EQ(*std::max_element(silent.begin(), silent.end()), 0.0f);
        SoundSystem::freeStream(stream);
    }
}

// No sound device: with the default driver unusable, the silent one plays the
// tune at real-time pace; it says so once per process.
TEST_F(SoundSystemTest, WithoutADevicePlaysSilentlyToTheExactEnd)
{
    // Naming a driver that does not exist makes the default output unusable, so the system must
    // fall back to SDL's "dummy" driver.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const std::string tune = folder.sineMp3("short", 44100, 0.4, ToneFiles::binFrequency(peakBin), 0.5);
    ASSERT_FALSE(tune.empty());

    ::testing::internal::CaptureStderr();
    // Capturing starts before the first open and spans two opens, so exactly one line of stderr
    // proves the note is printed once per process.
    ASSERT_TRUE(SoundSystem::openOutput(44100));
    EXPECT_EQ(SoundSystem::outputName(), "dummy");
    SoundSystem::close();
    ASSERT_TRUE(SoundSystem::openOutput(44100));
    const std::string reported = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
    EXPECT_NE(reported.find("playing silently"), std::string::npos) << reported;

    const uint32_t stream = SoundSystem::createStream(tune.c_str());
    ASSERT_NE(stream, 0u);
    // Starting the output does not move a stream that has not been played.
    SoundSystem::startOutput();
    EXPECT_EQ(SoundSystem::streamPosition(stream), 0u) << "nothing plays before the stream does";
    SoundSystem::playStream(stream);

    const auto start = std::chrono::steady_clock::now();
    uint64_t last = 0;
    bool heardTone = false;
    // The loop runs 900 ms against a 0.4 s tune. Positions must never go back, and somewhere
    // between 0.2 and 0.35 s (8820 to 15435 frames) the spectrum must show bin 40.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(900)) {
        const uint64_t position = SoundSystem::streamPosition(stream);
        ASSERT_GE(position, last);
        last = position;
        if (position > 0.2 * 44100 * SoundSystem::bytesPerFrame && position < 0.35 * 44100 * SoundSystem::bytesPerFrame) {
            heardTone = heardTone || loudestBin(spectrum(stream)) == peakBin;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(heardTone) << "the spectrum follows what plays";
    // Playing again after the end leaves the position at 0.4 × 44100 = 17640 frames instead of
    // restarting.
    SoundSystem::playStream(stream);
    EXPECT_EQ(SoundSystem::streamPosition(stream), 17640u * SoundSystem::bytesPerFrame) << "stays at the end";
    // Removes the variable so later tests get the default driver again.
    unsetenv("SDL_AUDIODRIVER");
}
