// The player is a process-wide singleton that opens once and cleans up at exit,
// so every case runs in a child process of its own and is judged by how that
// process ends: 0 when its expectations held and the exit clean-up closed the
// sound output.
#include "../../platform/audio/ToneFiles.hpp"
#include "audio/SoundSystem.hpp"
#include "core/Texception.hpp"
#include "sync/MusicPlayer.hpp"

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

using Tarnvel::MusicPlayer;

namespace {

constexpr int outputStillOpen = 3;

void requireClosedOutput()
{
    if (Audio::SoundSystem::isOpen()) {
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

std::string messageOfOpen(const char* path, Tarnvel::MusicClock clock = Tarnvel::MusicClock::Live)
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
        player.open(tune.c_str(), 180.0, Tarnvel::MusicClock::Placed);
        player.play();
        EXPECT_EQ(player.row(), 0.0);

        struct Case {
            double seconds;
            double row;
        } cases[] = { { 10.0, 240.0 }, { 2.25, 54.0 }, { 0.0, 0.0 }, { 11.5, 276.0 }, { 99.0, 288.0 } };
        for (const Case& c : cases) {
            player.seek(c.seconds);
            EXPECT_EQ(player.row(), c.row) << c.seconds;
        }
        // Fractional, not rounded.
        player.seek(2.3);
        EXPECT_NEAR(player.row(), 55.2, 1e-9);

        std::array<float, 513> spectrum;
        spectrum.fill(-1.0f);
        player.fft(spectrum.data());
        EXPECT_EQ(spectrum[512], -1.0f) << "the 513th float is not the player's";
        EXPECT_EQ(std::count(spectrum.begin(), spectrum.end(), -1.0f), 1);
        EXPECT_EQ(std::max_element(spectrum.begin(), spectrum.begin() + 512) - spectrum.begin(), peakBin);
        EXPECT_NEAR(spectrum[peakBin], 0.5f, 0.05f);
    });
    EXPECT_EQ(status, 0);
}

TEST(MusicPlayer, TunesThatDoNotOpenFailAfterTheOutputOpenedAndCleanUpStillRuns)
{
    ToneFiles::Folder folder;
    const std::string cases[] = {
        folder.path("no-such-tune.mp3"),
        folder.file("not-audio.mp3", "This is a text file, not a tune.\n"),
    };
    for (const std::string& path : cases) {
        for (bool offline : { false, true }) {
            const int status = exitStatusOf([&] {
                setenv("SDL_AUDIODRIVER", "dummy", 1);
                const Tarnvel::MusicClock clock = offline ? Tarnvel::MusicClock::Placed : Tarnvel::MusicClock::Live;
                EXPECT_EQ(messageOfOpen(path.c_str(), clock), "Failed to open tune.");
                EXPECT_TRUE(Audio::SoundSystem::isOpen());
                // What the show would still call is harmless on no stream.
                MusicPlayer::instance().play();
                EXPECT_EQ(MusicPlayer::instance().row(), 0.0);
            });
            EXPECT_EQ(status, 0) << path << (offline ? " offline" : " live");
        }
    }
}

TEST(MusicPlayer, ASecondOpenFindsTheOutputTaken)
{
    ToneFiles::Folder folder;
    const std::string tune = folder.sineMp3("tone", 44100, 0.5, 1000.0, 0.5);
    ASSERT_FALSE(tune.empty());
    const int status = exitStatusOf([&] {
        EXPECT_EQ(messageOfOpen(tune.c_str(), Tarnvel::MusicClock::Placed), "(no exception)");
        EXPECT_EQ(messageOfOpen(tune.c_str(), Tarnvel::MusicClock::Placed), "Fial! BASS!");
    });
    EXPECT_EQ(status, 0);
}

TEST(MusicPlayer, WithoutASoundDeviceRowAdvancesAtRealTime)
{
    ToneFiles::Folder folder;
    const std::string tune = folder.sineMp3("tone", 44100, 4.0, 1000.0, 0.5);
    ASSERT_FALSE(tune.empty());
    const int status = exitStatusOf([&] {
        // No driver by that name: the default output fails as it does on a
        // machine without a sound card, whatever this machine has.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        MusicPlayer& player = MusicPlayer::instance();
        player.open(tune.c_str(), 180.0);
        player.play();
        EXPECT_EQ(Audio::SoundSystem::outputName(), "dummy");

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
    });
    EXPECT_EQ(status, 0);
}
