// audio_probe: measures the music player the way the show uses it.
//
//   audio_probe tone OUT.wav SECONDS      writes a 441 Hz cosine (stereo, 16 bit)
//   audio_probe clock TUNE FIFO SECONDS   plays TUNE through SDL's disk driver
//       into the named pipe FIFO, reads the pipe as the driver writes it, and
//       compares row() / 24 with the samples written so far
//   audio_probe memory TUNE               plays TUNE as fast as the disk driver
//       goes (no delay, into /dev/null), then walks it with the offline clock,
//       and reports the resident memory on the way
//
// The clock comparison takes the disk device to play each buffer it writes
// from that write to the next: what the listener hears at time t is the
// samples written before the latest write plus the elapsed share of the latest
// buffer. The tune starts at its first non-zero sample in the written stream
// (the device writes silence until the tune plays); the cosine makes that its
// first frame.
#include "ShowConstants.hpp"
#include "sync/MusicPlayer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double rate = 44100.0;
constexpr double rowsPerSecond = Demo::Show::rowsPerSecond;
constexpr int64_t bytesPerFrame = 8;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int writeTone(const char* path, double seconds)
{
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
    const double pi = std::acos(-1.0);
    for (uint32_t n = 0; n < frames; ++n) {
        const auto v = static_cast<int16_t>(std::lround(16000.0 * std::cos(2.0 * pi * 441.0 * n / rate)));
        samples[n * 2] = v;
        samples[n * 2 + 1] = v;
    }
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = frames * 4;
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
    return out ? 0 : 1;
}

struct Write {
    double time;
    int64_t framesAfter;
};

// What the disk driver has written into the pipe, as the pipe delivers it.
struct PipeRecord {
    std::mutex guard;
    std::vector<Write> writes;
    std::vector<float> samples;
};

void readPipe(const char* fifo, Clock::time_point start, PipeRecord& record)
{
    const int fd = ::open(fifo, O_RDONLY);
    if (fd < 0) {
        std::perror(fifo);
        return;
    }
    std::vector<char> chunk(1 << 16);
    std::vector<char> pending;
    int64_t bytes = 0;
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got <= 0) {
            break;
        }
        const double now = secondsSince(start);
        std::lock_guard<std::mutex> lock(record.guard);
        bytes += got;
        pending.insert(pending.end(), chunk.begin(), chunk.begin() + got);
        const size_t whole = pending.size() / sizeof(float) * sizeof(float);
        const size_t old = record.samples.size();
        record.samples.resize(old + whole / sizeof(float));
        std::memcpy(record.samples.data() + old, pending.data(), whole);
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole));
        // One device buffer may come through the pipe in several reads.
        if (!record.writes.empty() && now - record.writes.back().time < 0.001) {
            record.writes.back().framesAfter = bytes / bytesPerFrame;
        } else {
            record.writes.push_back({ now, bytes / bytesPerFrame });
        }
    }
    ::close(fd);
}

// Frames the disk device has played at `time`, or -1 outside the writes seen.
double playedAt(const std::vector<Write>& writes, double time)
{
    auto next = std::upper_bound(writes.begin(), writes.end(), time,
        [](double t, const Write& w) { return t < w.time; });
    if (next == writes.begin() || next == writes.end()) {
        return -1.0;
    }
    const Write& latest = *(next - 1);
    const int64_t before = next - 1 == writes.begin() ? 0 : (next - 2)->framesAfter;
    const double share = (time - latest.time) / (next->time - latest.time);
    return static_cast<double>(before) + share * static_cast<double>(latest.framesAfter - before);
}

int measureClock(const char* tune, const char* fifo, double seconds)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", fifo, 1);
    const Clock::time_point start = Clock::now();

    static PipeRecord record;
    std::thread(readPipe, fifo, start, std::ref(record)).detach();

    Tarnvel::MusicPlayer& player = Tarnvel::MusicPlayer::instance();
    player.open(tune, Demo::Show::tempoBpm);
    player.play();

    struct Reading {
        double time;
        double row;
    };
    std::vector<Reading> readings;
    readings.reserve(static_cast<size_t>(seconds * 1500));
    const double begin = secondsSince(start);
    while (secondsSince(start) - begin < seconds + 0.2) {
        const double row = player.row();
        readings.push_back({ secondsSince(start), row });
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }

    std::vector<Write> writes;
    std::vector<float> samples;
    {
        std::lock_guard<std::mutex> lock(record.guard);
        writes = record.writes;
        samples = record.samples;
    }
    int64_t onset = -1;
    for (size_t i = 0; i < samples.size(); i += 2) {
        if (std::fabs(samples[i]) > 1e-4f) {
            onset = static_cast<int64_t>(i / 2);
            break;
        }
    }
    if (onset < 0 || writes.size() < 3) {
        std::fprintf(stderr, "audio_probe: the tune never reached the pipe\n");
        return 1;
    }
    // Buffer size as the device wrote it: the most common step between writes.
    const int64_t buffer = writes[writes.size() / 2].framesAfter - writes[writes.size() / 2 - 1].framesAfter;

    double sum = 0.0;
    double worst = 0.0;
    double worstAt = 0.0;
    bool backwards = false;
    double previous = -1.0;
    size_t counted = 0;
    // Least-squares line through (time, error) for the drift.
    double st = 0, se = 0, stt = 0, ste = 0;
    double firstTime = -1.0;
    double lastTime = 0.0;
    for (const Reading& r : readings) {
        backwards = backwards || r.row < previous;
        previous = r.row;
        const double played = playedAt(writes, r.time) - static_cast<double>(onset);
        // Only while the tune plays: after its first written buffer, before the window ends.
        if (played <= static_cast<double>(buffer) || r.time - begin > seconds) {
            continue;
        }
        const double error = (r.row / rowsPerSecond - played / rate) * 1000.0;
        sum += std::fabs(error);
        if (std::fabs(error) > std::fabs(worst)) {
            worst = error;
            worstAt = r.time - begin;
        }
        if (firstTime < 0) {
            firstTime = r.time;
        }
        lastTime = r.time;
        st += r.time;
        se += error;
        stt += r.time * r.time;
        ste += r.time * error;
        ++counted;
    }
    const double n = static_cast<double>(counted);
    const double slope = (n * ste - st * se) / (n * stt - st * st);
    const double span = lastTime - firstTime;
    const double bufferMs = static_cast<double>(buffer) / rate * 1000.0;
    const double interval = (writes.back().time - writes.front().time) / static_cast<double>(writes.size() - 1) * 1000.0;
    std::printf("readings          %zu over %.1f s (every %.2f ms)\n", counted, span, span / n * 1000.0);
    std::printf("device buffer     %lld frames = %.2f ms; disk writes every %.2f ms on average\n",
        static_cast<long long>(buffer), bufferMs, interval);
    std::printf("mean |error|      %.3f ms   (target < 2 ms)\n", sum / n);
    std::printf("max |error|       %.3f ms at %.2f s   (target < %.2f ms, one buffer)\n", std::fabs(worst), worstAt, bufferMs);
    std::printf("went backwards    %s\n", backwards ? "yes" : "no");
    std::printf("drift over 30 s   %.3f ms   (target < 5 ms; fitted slope %.4f ms/s over %.1f s)\n",
        std::fabs(slope * 30.0), slope, span);
    const bool met = sum / n < 2.0 && std::fabs(worst) < bufferMs && !backwards && std::fabs(slope * 30.0) < 5.0;
    std::printf("targets           %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}

long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

int measureMemory(const char* tune, bool offline)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    const long before = residentKilobytes();
    Tarnvel::MusicPlayer& player = Tarnvel::MusicPlayer::instance();
    player.open(tune, Demo::Show::tempoBpm, offline ? Tarnvel::MusicClock::Placed : Tarnvel::MusicClock::Live);
    const long opened = residentKilobytes();
    player.play();

    long peak = opened;
    float spectrum[512];
    const Clock::time_point start = Clock::now();
    double lastRow = -1.0;
    double seconds = 0.0;
    int spectra = 0;
    if (offline) {
        // The capture tool's walk: one position and one spectrum per 60 Hz frame.
        for (int frame = 0;; ++frame) {
            player.seek(frame / 60.0);
            player.fft(spectrum);
            ++spectra;
            const double row = player.row();
            if (row == lastRow) {
                break;
            }
            lastRow = row;
            if (frame % 600 == 0) {
                peak = std::max(peak, residentKilobytes());
            }
        }
        seconds = lastRow / rowsPerSecond;
    } else {
        // The disk driver without its delay plays as fast as decoding goes.
        int still = 0;
        while (still < 50) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            player.fft(spectrum);
            const double row = player.row();
            still = row == lastRow ? still + 1 : 0;
            lastRow = row;
            peak = std::max(peak, residentKilobytes());
        }
        seconds = lastRow / rowsPerSecond;
    }
    const double took = secondsSince(start);
    const long after = residentKilobytes();
    std::printf("mode              %s\n", offline ? "offline clock, 60 spectra per second of tune" : "played through SDL's disk driver, no delay");
    std::printf("tune played       %.2f s of music in %.2f s%s\n", seconds, took,
        offline ? "" : " (includes 0.5 s waiting for the end)");
    if (offline) {
        std::printf("offline spectrum  %d positions, %.3f ms each\n", spectra, took * 1000.0 / spectra);
    }
    std::printf("resident memory   before open %.1f MB, after open %.1f MB, peak %.1f MB, at end %.1f MB\n",
        before / 1024.0, opened / 1024.0, peak / 1024.0, after / 1024.0);
    const double growth = (peak - before) / 1024.0;
    std::printf("growth            %.2f MB   (target < 10 MB; the tune decoded whole would be %.1f MB)\n",
        growth, seconds * rate * bytesPerFrame / (1024.0 * 1024.0));
    return growth < 10.0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "tone" && argc == 4) {
        return writeTone(argv[2], std::atof(argv[3]));
    }
    if (mode == "clock" && argc == 5) {
        return measureClock(argv[2], argv[3], std::atof(argv[4]));
    }
    if (mode == "memory" && (argc == 3 || (argc == 4 && std::string(argv[3]) == "--offline"))) {
        return measureMemory(argv[2], argc == 4);
    }
    std::fprintf(stderr,
        "usage: audio_probe tone OUT.wav SECONDS\n"
        "       audio_probe clock TUNE.mp3 FIFO SECONDS\n"
        "       audio_probe memory TUNE.mp3 [--offline]\n");
    return 2;
}
