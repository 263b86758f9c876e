/*
 * Keeps the process's one output as a heap State behind a global pointer: openOutput() or
 * openOffline() creates it, close() deletes it, and every call that takes a handle finds its
 * TuneStream in the State's map and does nothing while the State is null. When live, SDL's device
 * thread runs renderStreams. That function has each stream render into a scratch buffer, adds the
 * results into the device buffer and then stamps every stream with one monotonic time. Offline
 * there is no device, so no lock is taken and nothing renders.
 */
#include "audio/SoundSystem.hpp"

#include "audio/TuneStream.hpp"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace Audio {

namespace {

// The device's buffer, in frames. About 23 ms at 44.1 kHz: short enough for
// the clock, long enough not to starve a busy machine.
constexpr Uint16 deviceBufferFrames = 1024;

// Everything the open system holds, in one place; null while closed.
struct State {
    bool offline = false;
    int rate = 0;
    SDL_AudioDeviceID device = 0;
    // Records which SDL start-up succeeded, so close() undoes it with the matching call.
    bool dummyFallback = false;
    std::string name;
    // Starts at 1 and only counts up, so 0 never names a stream.
    uint32_t nextHandle = 1;
    // Changed only with the device locked, so the device thread sees a whole map.
    std::map<uint32_t, std::unique_ptr<TuneStream>> streams;
    // Scratch space each stream renders into before the sum. It grows in the callback and never
    // shrinks.
    std::vector<float> mixBuffer;
};

State* state = nullptr;

// Uses the same steady_clock base that TuneStream::position reads, so the hand-over times and the
// heard position compare directly.
double monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SDLCALL renderStreams(void* /*userdata*/, Uint8* bytes, int length)
{
    float* out = reinterpret_cast<float*>(bytes);
    const int frames = length / static_cast<int>(SoundSystem::bytesPerFrame);
    // Zeroed first, so that with no streams the device gets silence and each stream's block can be
    // added on top.
    std::fill(out, out + frames * 2, 0.0f);
    if (state->mixBuffer.size() < static_cast<size_t>(frames) * 2) {
        state->mixBuffer.resize(static_cast<size_t>(frames) * 2);
    }
    for (auto& [handle, stream] : state->streams) {
        // Each stream writes all `frames` frames, silence included, so nothing stale from the
        // previous stream is added.
        stream->render(state->mixBuffer.data(), frames);
        for (int n = 0; n < frames * 2; ++n) {
            out[n] += state->mixBuffer[n];
        }
    }
    // Taken once the buffer is full, the moment SDL hands it to the device.
    const double now = monotonicSeconds();
    for (auto& [handle, stream] : state->streams) {
        stream->handedOver(now);
    }
}

SDL_AudioDeviceID openDevice(int sampleRate)
{
    SDL_AudioSpec wanted {};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = deviceBufferFrames;
    wanted.callback = renderStreams;
    SDL_AudioSpec obtained {};
    // No changes allowed: SDL converts to whatever the hardware wants, so the
    // callback always sees float stereo at our rate.
    return SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
}

TuneStream* find(uint32_t handle)
{
    if (state == nullptr) {
        return nullptr;
    }
    auto found = state->streams.find(handle);
    return found == state->streams.end() ? nullptr : found->second.get();
}

} // namespace

bool SoundSystem::openOutput(int sampleRate)
{
    if (state != nullptr) {
        return false;
    }
    auto opening = std::make_unique<State>();
    opening->rate = sampleRate;

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        opening->device = openDevice(sampleRate);
        if (opening->device == 0) {
            // Shut down here so the dummy attempt below starts with the audio subsystem
            // uninitialised.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (opening->device == 0) {
        // Copied now, before the dummy attempt can overwrite SDL's error text.
        const std::string reason = SDL_GetError();
        // The silent driver consumes samples at real-time pace, so the show
        // keeps its clock on a machine without sound.
        if (SDL_AudioInit("dummy") == 0) {
            opening->device = openDevice(sampleRate);
            if (opening->device == 0) {
                SDL_AudioQuit();
            }
        }
        if (opening->device == 0) {
            return false;
        }
        opening->dummyFallback = true;
        static bool reported = false;
        if (!reported) {
            reported = true;
            std::fprintf(stderr, "audio: no sound device (%s); playing silently\n", reason.c_str());
        }
    }
    opening->name = SDL_GetCurrentAudioDriver() != nullptr ? SDL_GetCurrentAudioDriver() : "";
    // Published only once fully set up; on each failure above, the unique_ptr frees the half-built
    // State.
    state = opening.release();
    return true;
}

bool SoundSystem::openOffline(int sampleRate)
{
    if (state != nullptr) {
        return false;
    }
    // No SDL at all: the device stays 0, so the locks, startOutput() and the callback never come
    // into play.
    state = new State;
    state->offline = true;
    state->rate = sampleRate;
    state->name = "offline";
    return true;
}

bool SoundSystem::isOpen()
{
    return state != nullptr;
}

std::string SoundSystem::outputName()
{
    return state != nullptr ? state->name : std::string();
}

uint32_t SoundSystem::createStream(const char* path)
{
    if (state == nullptr) {
        return 0;
    }
    // Opened before the lock is taken, so opening the file does not hold up the device thread,
    // whose callback cannot run while the device is locked.
    std::unique_ptr<TuneStream> stream = TuneStream::open(path, state->rate, state->offline);
    if (!stream) {
        return 0;
    }
    const uint32_t handle = state->nextHandle++;
    if (state->device != 0) {
        SDL_LockAudioDevice(state->device);
    }
    state->streams[handle] = std::move(stream);
    if (state->device != 0) {
        SDL_UnlockAudioDevice(state->device);
    }
    return handle;
}

void SoundSystem::startOutput()
{
    if (state != nullptr && state->device != 0) {
        SDL_PauseAudioDevice(state->device, 0);
    }
}

void SoundSystem::playStream(uint32_t stream)
{
    if (TuneStream* found = find(stream)) {
        found->play();
    }
}

void SoundSystem::placeStream(uint32_t stream, double seconds)
{
    TuneStream* found = find(stream);
    // Live streams take their position from the clock, so placing them does nothing.
    if (found != nullptr && state->offline) {
        found->setPosition(seconds);
    }
}

uint64_t SoundSystem::streamPosition(uint32_t stream)
{
    TuneStream* found = find(stream);
    // Converts frames to bytes: 1000 frames give 8000 bytes, at 8 bytes per float stereo frame.
    return found != nullptr ? static_cast<uint64_t>(found->position()) * bytesPerFrame : 0;
}

double SoundSystem::bytesToSeconds(uint32_t stream, uint64_t bytes)
{
    TuneStream* found = find(stream);
    if (found == nullptr) {
        return 0.0;
    }
    // Counts whole frames only: 88200 bytes are 11025 frames, which is 0.25 s at 44100 Hz. A
    // trailing partial frame is dropped.
    return static_cast<double>(bytes / bytesPerFrame) / found->outputRate();
}

void SoundSystem::spectrum1024(uint32_t stream, float* bins)
{
    if (TuneStream* found = find(stream)) {
        found->spectrum(bins);
    } else {
        std::fill(bins, bins + SpectrumAnalyser::binCount, 0.0f);
    }
}

void SoundSystem::freeStream(uint32_t stream)
{
    if (find(stream) == nullptr) {
        return;
    }
    std::unique_ptr<TuneStream> leaving;
    if (state->device != 0) {
        SDL_LockAudioDevice(state->device);
    }
    // Moved out under the lock and destroyed only when `leaving` goes out of scope after the
    // unlock, so the stream's teardown does not keep the device thread waiting.
    leaving = std::move(state->streams[stream]);
    state->streams.erase(stream);
    if (state->device != 0) {
        SDL_UnlockAudioDevice(state->device);
    }
}

void SoundSystem::close()
{
    if (state == nullptr) {
        return;
    }
    if (state->device != 0) {
        // Stops the device thread before the streams go.
        SDL_CloseAudioDevice(state->device);
        // The dummy driver came up through SDL_AudioInit and the default one through
        // SDL_InitSubSystem; each is undone its own way.
        if (state->dummyFallback) {
            SDL_AudioQuit();
        } else {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    delete state;
    state = nullptr;
}

} // namespace Audio
