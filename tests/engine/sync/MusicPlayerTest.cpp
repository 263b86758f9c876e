// The player is a process-wide singleton that opens once and cleans up at exit,
// so every case runs in a child process of its own and is judged by how that
// process ends: 0 when its expectations held and the exit clean-up closed the
// sound output. Cases on the live clock run at real-time pace (serially: see
// tests/CMakeLists.txt).
#include "../../platform/audio/ToneFiles.hpp"
#include "core/Texception.hpp"
#include "sync/MusicPlayer.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

using Tarnvel::MusicClock;
using Tarnvel::MusicPlayer;

namespace {

constexpr int outputStillOpen = 3;

void requireClosedOutput()
{
    if (SDL_GetCurrentAudioDriver() != nullptr) {
        std::fprintf(stderr, "the sound output is still open at exit\n");
        std::fflush(stderr);
        _exit(outputStillOpen);
    }
}

// Runs `scenario` in a child process and returns its exit status. Registered
// before the player exists, the check runs after the player's own clean-up.
int exitStatusOf(const std::function<void()>& scenario)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        std::atexit(requireClosedOutput);
        scenario();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string messageOfOpen(const char* path, MusicClock clock = MusicClock::Live)
{
    try {
        MusicPlayer::instance().open(path, 180.0, clock);
    } catch (const Tarnvel::Texception& e) {
        return e.what();
    }
    return "(no exception)";
}

constexpr int peakBin = 60;

} // namespace

TEST(MusicPlayer, RowFollowsTheMusicAt24RowsPerSecondAndFftReadsItsTone)
{
    ToneFiles::Folder folder;
    const std::string tune = folder.sineMp3("tone", 44100, 12.0, ToneFiles::binFrequency(peakBin), 0.5);
    ASSERT_FALSE(tune.empty());
    const int status = exitStatusOf([&] {
        MusicPlayer& player = MusicPlayer::instance();
        player.open(tune.c_str(), 180.0, MusicClock::Placed);
        player.play();
        EXPECT_EQ(player.row(), 0.0);
        EXPECT_EQ(player.lengthSeconds(), 12.0);

        struct Case {
            double seconds;
            double row;
        } cases[] = { { 10.0, 240.0 }, { 2.25, 54.0 }, { 0.0, 0.0 }, { 11.5, 276.0 }, { 99.0, 288.0 }, { -1.0, 0.0 } };
        for (const Case& c : cases) {
            player.seek(c.seconds);
            EXPECT_EQ(player.row(), c.row) << c.seconds;
        }
        // Fractional, not rounded.
        player.seek(2.3);
        EXPECT_NEAR(player.row(), 55.2, 1e-9);
        EXPECT_NEAR(player.seconds(), 2.3, 1e-9);
        player.pause();
        EXPECT_TRUE(player.isPaused());
        player.seek(3.0);
        EXPECT_EQ(player.row(), 72.0) << "placed while paused";
        player.resume();
        EXPECT_FALSE(player.isPaused());

        std::array<float, 513> spectrum;
        spectrum.fill(-1.0f);
        player.fft(spectrum.data());
        EXPECT_EQ(spectrum[512], -1.0f) << "the 513th float is not the player's";
        EXPECT_EQ(std::count(spectrum.begin(), spectrum.end(), -1.0f), 1);
        EXPECT_EQ(std::max_element(spectrum.begin(), spectrum.begin() + 512) - spectrum.begin(), peakBin);
        EXPECT_NEAR(spectrum[peakBin], 0.5f, 0.05f);

        const std::vector<float> envelope = player.envelope(12);
        ASSERT_EQ(envelope.size(), 12u);
        EXPECT_NEAR(*std::min_element(envelope.begin(), envelope.end()), 0.5f, 0.05f);
        EXPECT_EQ(player.row(), 72.0) << "the envelope does not move the music";
    });
    EXPECT_EQ(status, 0);
}

// Missing files and files that are not audio (a text file named like a tune,
// in any format's clothes) fail after the output opened, and close it again
// at once (a later open finds it free); the exit clean-up still runs. What
// the show would still call is harmless.
TEST(MusicPlayer, TunesThatDoNotOpenFailAfterTheOutputOpenedAndCleanUpStillRuns)
{
    ToneFiles::Folder folder;
    const std::string cases[] = {
        folder.path("no-such-tune.mp3"),
        folder.file("not-audio.mp3", "This is a text file, not a tune.\n"),
        folder.file("not-audio.ogg", "This is a text file, not a tune.\n"),
    };
    for (const std::string& path : cases) {
        for (MusicClock clock : { MusicClock::Live, MusicClock::Placed }) {
            const int status = exitStatusOf([&] {
                setenv("SDL_AUDIODRIVER", "dummy", 1);
                EXPECT_EQ(messageOfOpen(path.c_str(), clock), "Failed to open tune.");
                EXPECT_EQ(SDL_GetCurrentAudioDriver(), nullptr) << "the output is closed again";
                MusicPlayer& player = MusicPlayer::instance();
                player.play();
                player.seek(3.0);
                player.pause();
                EXPECT_EQ(player.row(), 0.0);
                EXPECT_EQ(player.lengthSeconds(), 0.0);
                EXPECT_TRUE(player.envelope(10).empty());
                std::array<float, 512> spectrum;
                spectrum.fill(-1.0f);
                player.fft(spectrum.data());
                EXPECT_EQ(std::count(spectrum.begin(), spectrum.end(), 0.0f), 512);
            });
            EXPECT_EQ(status, 0) << path << (clock == MusicClock::Placed ? " placed" : " live");
        }
    }
}

TEST(MusicPlayer, ASecondOpenFindsTheOutputTaken)
{
    ToneFiles::Folder folder;
    const std::string tune = folder.sineMp3("tone", 44100, 0.5, 1000.0, 0.5);
    ASSERT_FALSE(tune.empty());
    const int status = exitStatusOf([&] {
        EXPECT_EQ(messageOfOpen(tune.c_str(), MusicClock::Placed), "(no exception)");
        EXPECT_EQ(messageOfOpen(tune.c_str(), MusicClock::Placed), "Fial! BASS!");
    });
    EXPECT_EQ(status, 0);
}

// No sound device: the silent driver plays at real-time pace, one WARNING
// line in the log says so; seeks backwards and pauses work as with sound.
TEST(MusicPlayer, WithoutASoundDeviceRowAdvancesAtRealTimeAndSeeksAndPauses)
{
    ToneFiles::Folder folder;
    const std::string tune = folder.sineMp3("tone", 44100, 4.0, 1000.0, 0.5);
    ASSERT_FALSE(tune.empty());
    const int status = exitStatusOf([&] {
        // No driver by that name: the default output fails as it does on a
        // machine without a sound card, whatever this machine has.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        MusicPlayer& player = MusicPlayer::instance();
        ::testing::internal::CaptureStdout();
        player.open(tune.c_str(), 180.0);
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(log.rfind("WARNING - audio: no sound device (", 0), 0u) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        player.play();

        using Clock = std::chrono::steady_clock;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Clock::time_point start = Clock::now();
        const double startRow = player.row();
        double last = startRow;
        while (Clock::now() - start < std::chrono::milliseconds(1200)) {
            const double row = player.row();
            ASSERT_GE(row, last);
            last = row;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        const double rowsPerSecond = (player.row() - startRow) / elapsed;
        EXPECT_GT(rowsPerSecond, 24.0 * 0.85);
        EXPECT_LT(rowsPerSecond, 24.0 * 1.1);

        player.seek(0.5);
        EXPECT_EQ(player.seconds(), 0.5);
        player.pause();
        const double held = player.seconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(player.seconds(), held);
        player.resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_GT(player.seconds(), held + 0.15);
    });
    EXPECT_EQ(status, 0);
}
