#include "audio/LiveOutput.hpp"

#include "audio/Tune.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>

namespace Audio {

namespace {

// The device's buffer, in frames. About 23 ms at 44.1 kHz: short enough for
// the clock and for seeks, long enough not to starve a busy machine.
constexpr Uint16 deviceBufferFrames = 1024;

std::atomic<bool> outputOpen { false };

double monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

SDL_AudioDeviceID openDevice(int sampleRate, SDL_AudioCallback callback, void* self)
{
    SDL_AudioSpec wanted {};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = deviceBufferFrames;
    wanted.callback = callback;
    wanted.userdata = self;
    SDL_AudioSpec obtained {};
    // No changes allowed: SDL converts to whatever the hardware wants, so the
    // callback always sees float stereo at our rate.
    return SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
}

} // namespace

std::unique_ptr<LiveOutput> LiveOutput::open(int sampleRate)
{
    if (outputOpen.exchange(true)) {
        return nullptr;
    }
    std::unique_ptr<LiveOutput> output(new LiveOutput(sampleRate));
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        output->device = openDevice(sampleRate, renderCallback, output.get());
        if (output->device == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (output->device == 0) {
        output->reason = SDL_GetError();
        // The silent driver consumes samples at real-time pace, so the show
        // keeps its clock on a machine without sound.
        if (SDL_AudioInit("dummy") == 0) {
            output->device = openDevice(sampleRate, renderCallback, output.get());
            if (output->device == 0) {
                SDL_AudioQuit();
            }
        }
        if (output->device == 0) {
            output->reason.clear();
            outputOpen = false;
            return nullptr;
        }
        output->dummy = true;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    output->driver = name != nullptr ? name : "";
    return output;
}

LiveOutput::LiveOutput(int sampleRate)
    : rate(sampleRate)
    , clock(sampleRate)
    , history(static_cast<size_t>(historyFrames), 0.0f)
{
}

LiveOutput::~LiveOutput()
{
    if (device != 0) {
        // Stops the device thread before the reader goes.
        SDL_CloseAudioDevice(device);
        if (dummy) {
            SDL_AudioQuit();
        } else {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        outputOpen = false;
    }
}

int LiveOutput::bufferFrames() const
{
    return deviceBufferFrames;
}

void LiveOutput::load(const Tune& tune)
{
    std::unique_ptr<TuneReader> fresh = tune.reader();
    SDL_LockAudioDevice(device);
    reader = std::move(fresh);
    cursor = 0;
    {
        std::lock_guard<std::mutex> lock(shared);
        length = reader ? reader->lengthFrames() : 0;
        placeLocked(0);
    }
    SDL_UnlockAudioDevice(device);
}

void LiveOutput::play()
{
    {
        std::lock_guard<std::mutex> lock(shared);
        playing = true;
    }
    SDL_PauseAudioDevice(device, 0);
}

void LiveOutput::pause()
{
    std::lock_guard<std::mutex> lock(shared);
    if (!isPaused) {
        pausedAt = heardLocked();
        isPaused = true;
    }
}

void LiveOutput::resume()
{
    std::lock_guard<std::mutex> lock(shared);
    if (isPaused) {
        isPaused = false;
        // From the frame the listener stopped at (rounded up: never back).
        placeLocked(static_cast<int64_t>(std::ceil(pausedAt)));
    }
}

bool LiveOutput::paused() const
{
    std::lock_guard<std::mutex> lock(shared);
    return isPaused;
}

void LiveOutput::seek(double seconds)
{
    const double frames = std::isnan(seconds) ? 0.0 : seconds * rate;
    std::lock_guard<std::mutex> lock(shared);
    const int64_t frame = static_cast<int64_t>(std::llround(std::clamp(frames, 0.0, static_cast<double>(length))));
    placeLocked(frame);
    if (isPaused) {
        pausedAt = static_cast<double>(frame);
    }
}

void LiveOutput::setSlowdown(int by, bool heard)
{
    by = by == 2 || by == 4 ? by : 1;
    std::lock_guard<std::mutex> lock(shared);
    if (by == slowdown && heard == slowHeard) {
        return;
    }
    slowdown = by;
    slowHeard = heard;
    // On from where the listener is, at the new pace (a paused output moves
    // its held place nowhere).
    const double at = isPaused ? pausedAt : heardLocked();
    placeLocked(static_cast<int64_t>(std::ceil(at)));
}

double LiveOutput::seconds()
{
    std::lock_guard<std::mutex> lock(shared);
    return (isPaused ? pausedAt : heardLocked()) / rate;
}

void LiveOutput::spectrum(float* bins)
{
    std::array<float, SpectrumAnalyser::windowSize> mono {};
    {
        std::lock_guard<std::mutex> lock(shared);
        const int64_t end = static_cast<int64_t>(isPaused ? pausedAt : heardLocked());
        const int64_t oldest = std::max(historyFrom, historyEnd - historyFrames);
        for (int64_t n = 0; n < SpectrumAnalyser::windowSize; ++n) {
            const int64_t frame = end - SpectrumAnalyser::windowSize + n;
            if (frame >= oldest && frame < historyEnd) {
                mono[static_cast<size_t>(n)] = history[static_cast<size_t>(frame % historyFrames)];
            }
        }
    }
    analyser.analyse(mono.data(), bins);
}

void LiveOutput::placeLocked(int64_t frame)
{
    requested = frame;
    clock.place(frame);
}

double LiveOutput::heardLocked()
{
    return clock.heard(monotonicSeconds());
}

void LiveOutput::renderCallback(void* self, unsigned char* bytes, int length)
{
    const int frames = length / static_cast<int>(2 * sizeof(float));
    static_cast<LiveOutput*>(self)->render(reinterpret_cast<float*>(bytes), frames);
}

void LiveOutput::render(float* stereo, int frames)
{
    int64_t from = -1;
    bool running = false;
    int by = 1;
    bool heard = true;
    {
        std::lock_guard<std::mutex> lock(shared);
        std::swap(from, requested);
        running = playing && !isPaused;
        by = slowdown;
        heard = slowHeard;
    }
    if (!reader) {
        std::fill(stereo, stereo + static_cast<int64_t>(frames) * 2, 0.0f);
        return;
    }
    if (from >= 0) {
        // The window before the new place goes into the history at once, so
        // the spectrum right after a seek is that of the new place.
        const int64_t before = std::min<int64_t>(from, SpectrumAnalyser::windowSize);
        scratch.resize(static_cast<size_t>(before) * 2);
        reader->seek(from - before);
        reader->read(scratch.data(), before);
        cursor = from;
        {
            std::lock_guard<std::mutex> lock(shared);
            historyFrom = from - before;
            historyEnd = historyFrom;
            remember(historyFrom, scratch.data(), before);
        }
        // Each place starts the stretch afresh (a change of speed is one).
        stretch = RateConverter(1, by);
        stretch.seek(0);
        stretchBy = by;
        stretchSilent = !heard;
        stretchFrom = from;
        stretched = 0;
    }
    if (running && stretchBy > 1) {
        renderSlowed(stereo, frames);
        return;
    }
    int64_t fromTune = 0;
    if (running) {
        fromTune = reader->read(stereo, frames);
    } else {
        std::fill(stereo, stereo + static_cast<int64_t>(frames) * 2, 0.0f);
    }
    // Taken once the buffer is full, the moment SDL hands it to the device.
    const double now = monotonicSeconds();
    std::lock_guard<std::mutex> lock(shared);
    remember(cursor, stereo, fromTune);
    if (running) {
        clock.handed(now, cursor, fromTune);
    }
    cursor += fromTune;
}

void LiveOutput::renderSlowed(float* stereo, int frames)
{
    // The converter reads ahead of what it plays: the history keeps the tune
    // as read, which the spectrum only looks at up to the heard position.
    stretch.convert(stereo, frames, [this](float* out, int64_t count) {
        const int64_t start = reader->position();
        const int64_t got = reader->read(out, count);
        std::lock_guard<std::mutex> lock(shared);
        remember(start, out, got);
        return got;
    });
    if (stretchSilent) {
        std::fill(stereo, stereo + static_cast<int64_t>(frames) * 2, 0.0f);
    }
    const int64_t start = stretchFrom + stretched / stretchBy;
    stretched += frames;
    const int64_t covered = std::clamp<int64_t>(stretchFrom + stretched / stretchBy - start, 0,
        std::max<int64_t>(0, reader->lengthFrames() - start));
    const double now = monotonicSeconds();
    std::lock_guard<std::mutex> lock(shared);
    clock.handed(now, start, covered, 1.0 / stretchBy);
    cursor = start + covered;
}

void LiveOutput::remember(int64_t start, const float* stereo, int64_t frames)
{
    for (int64_t n = 0; n < frames; ++n) {
        history[static_cast<size_t>((start + n) % historyFrames)] = 0.5f * (stereo[n * 2] + stereo[n * 2 + 1]);
    }
    historyEnd = start + frames;
}

} // namespace Audio
