// seek_probe: how the music player follows seeks while it plays.
//
//   seek_probe TUNE.wav FIFO SEEKS   writes a float WAV ramp whose samples name
//       their own frame, plays it through SDL's disk driver into the named pipe
//       FIFO, seeks SEEKS times (forwards and backwards, a quarter second
//       apart) and reads the pipe as the driver writes it
//
// Figures per seek: how long until the device plays the sought frame (from
// the seek() call to the moment the buffer holding it starts playing), how far
// the heard position strayed from the target until then, and the error of the heard
// position against what is played over the 200 ms after the switch. The disk
// device is taken to play each buffer from its write to the next write, as in
// audio_probe's clock measurement.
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
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double rate = 44100.0;
constexpr double tuneSeconds = 60.0;

float rampValue(int64_t frame)
{
    return 0.125f + static_cast<float>(frame) * (1.0f / 1048576.0f);
}

int64_t rampFrame(float value)
{
    return std::fabs(value) < 0.01f ? -1 : std::llround((static_cast<double>(value) - 0.125) * 1048576.0);
}

void writeRamp(const char* path)
{
    const auto frames = static_cast<uint32_t>(tuneSeconds * rate);
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    for (uint32_t n = 0; n < frames; ++n) {
        samples[n * 2] = rampValue(n);
        samples[n * 2 + 1] = rampValue(n);
    }
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 8);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(3);
    u16(2);
    u32(44100);
    u32(44100 * 8);
    u16(8);
    u16(32);
    out.write("data", 4);
    u32(frames * 8);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 4));
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Write {
    double time;
    size_t first; // index of its first frame in `frames`
};

// What the disk driver wrote: the tune frame of every frame played (-1 for
// silence) and when each write arrived.
struct Recording {
    std::mutex guard;
    std::vector<Write> writes;
    std::vector<int64_t> frames;
};

void readPipe(const char* fifo, Clock::time_point start, Recording& record)
{
    const int fd = ::open(fifo, O_RDONLY);
    if (fd < 0) {
        std::perror(fifo);
        return;
    }
    std::vector<char> chunk(1 << 16);
    std::vector<char> pending;
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got <= 0) {
            break;
        }
        const double now = secondsSince(start);
        pending.insert(pending.end(), chunk.begin(), chunk.begin() + got);
        const size_t whole = pending.size() / 8;
        std::lock_guard<std::mutex> lock(record.guard);
        // One device buffer may come through the pipe in several reads.
        if (record.writes.empty() || now - record.writes.back().time >= 0.001) {
            record.writes.push_back({ now, record.frames.size() });
        }
        for (size_t i = 0; i < whole; ++i) {
            float left = 0.0f;
            std::memcpy(&left, pending.data() + i * 8, 4);
            record.frames.push_back(rampFrame(left));
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole * 8));
    }
    ::close(fd);
}

// The index in the played stream that sounds at `time`, or -1.
double playedIndexAt(const std::vector<Write>& writes, size_t total, double time)
{
    auto next = std::upper_bound(writes.begin(), writes.end(), time, [](double t, const Write& w) { return t < w.time; });
    if (next == writes.begin() || next == writes.end()) {
        return -1.0;
    }
    const Write& latest = *(next - 1);
    const double share = (time - latest.time) / (next->time - latest.time);
    const size_t end = next == writes.end() ? total : next->first;
    return static_cast<double>(latest.first) + share * static_cast<double>(end - latest.first);
}

struct Reading {
    double time;
    double seconds;
};

struct Seek {
    double time;
    double target;
    size_t readingsFrom;
};

int measure(const char* tune, const char* fifo, int count)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", fifo, 1);
    const Clock::time_point start = Clock::now();
    static Recording record;
    std::thread(readPipe, fifo, start, std::ref(record)).detach();

    Tarnvel::MusicPlayer& player = Tarnvel::MusicPlayer::instance();
    player.open(tune, Demo::Show::tempoBpm);
    player.play();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    std::vector<Reading> readings;
    std::vector<Seek> seeks;
    std::minstd_rand random(11);
    for (int k = 0; k < count; ++k) {
        const double target = std::round(static_cast<double>(random() % 5000) / 100.0 * rate) / rate;
        seeks.push_back({ secondsSince(start), target, readings.size() });
        player.seek(target);
        const double began = secondsSince(start);
        while (secondsSince(start) - began < 0.25) {
            readings.push_back({ secondsSince(start), player.seconds() });
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    std::vector<Write> writes;
    std::vector<int64_t> frames;
    {
        std::lock_guard<std::mutex> lock(record.guard);
        writes = record.writes;
        frames = record.frames;
    }
    std::vector<double> latencies;
    std::vector<double> errors;
    double heldOff = 0.0;
    int missed = 0;
    for (size_t k = 0; k < seeks.size(); ++k) {
        const Seek& seek = seeks[k];
        const auto targetFrame = static_cast<int64_t>(std::llround(seek.target * rate));
        // The first write after the seek that holds the target frame.
        auto from = std::lower_bound(writes.begin(), writes.end(), seek.time, [](const Write& w, double t) { return w.time < t; });
        double switched = -1.0;
        for (auto w = from; w != writes.end() && switched < 0; ++w) {
            const size_t end = w + 1 == writes.end() ? frames.size() : (w + 1)->first;
            for (size_t i = w->first; i < end; ++i) {
                if (frames[i] == targetFrame) {
                    switched = w->time + static_cast<double>(i - w->first) / rate;
                    break;
                }
            }
        }
        if (switched < 0) {
            ++missed;
            continue;
        }
        latencies.push_back((switched - seek.time) * 1000.0);
        const size_t until = k + 1 < seeks.size() ? seeks[k + 1].readingsFrom : readings.size();
        for (size_t r = seek.readingsFrom; r < until; ++r) {
            const Reading& reading = readings[r];
            if (reading.time < switched) {
                heldOff = std::max(heldOff, std::fabs(reading.seconds - seek.target) * 1000.0);
                continue;
            }
            if (reading.time > switched + 0.2) {
                break;
            }
            const double index = playedIndexAt(writes, frames.size(), reading.time);
            if (index < 0 || static_cast<size_t>(index) >= frames.size() || frames[static_cast<size_t>(index)] < 0) {
                continue;
            }
            const double played = static_cast<double>(frames[static_cast<size_t>(index)]) + (index - std::floor(index));
            errors.push_back((reading.seconds - played / rate) * 1000.0);
        }
    }
    if (latencies.empty() || errors.empty()) {
        std::fprintf(stderr, "seek_probe: no seek reached the pipe\n");
        return 1;
    }
    auto meanAbs = [](const std::vector<double>& v) {
        double sum = 0.0;
        for (double x : v) {
            sum += std::fabs(x);
        }
        return sum / static_cast<double>(v.size());
    };
    auto maxAbs = [](const std::vector<double>& v) {
        double worst = 0.0;
        for (double x : v) {
            worst = std::max(worst, std::fabs(x));
        }
        return worst;
    };
    std::sort(latencies.begin(), latencies.end());
    const double bufferMs = 1024.0 / rate * 1000.0;
    std::printf("seeks             %zu measured (%d never reached the device), forwards and backwards over a %.0f s tune\n",
        latencies.size(), missed, tuneSeconds);
    std::printf("device plays the new position after the seek: median %.2f ms, max %.2f ms   (one device buffer = %.2f ms)\n",
        latencies[latencies.size() / 2], latencies.back(), bufferMs);
    // The player starts its clock when it hands a buffer over; the pipe shows
    // the buffer a moment later, so a reading may run a hair ahead of the switch.
    std::printf("heard position from the seek to the switch: at most %.3f ms from the target\n", heldOff);
    std::printf("heard-position error, first 200 ms after the switch: mean |error| %.3f ms, max %.3f ms over %zu readings\n",
        meanAbs(errors), maxAbs(errors), errors.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4) {
        writeRamp(argv[1]);
        return measure(argv[1], argv[2], std::atoi(argv[3]));
    }
    std::fprintf(stderr, "usage: seek_probe TUNE.wav FIFO SEEKS\n");
    return 2;
}
