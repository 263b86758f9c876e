/*
 * When live, render() on the device thread decodes through the converter, stores the mono mix in a
 * ring indexed by frame, and leaves a count that handedOver() passes to the clock. position() and
 * liveWindow() then read the clock and the ring under the mutex. When offline, setPosition()
 * stores a frame, and each spectrum() call has offlineWindow() seek the converter and decoder back
 * to decode that window again.
 */
#include "audio/TuneStream.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace Audio {

std::unique_ptr<TuneStream> TuneStream::open(const char* path, int outputRate, bool offline)
{
    std::unique_ptr<TuneStream> stream(new TuneStream(outputRate, offline));
    if (!stream->decoder.open(path)) {
        return nullptr;
    }
    // The converter needs the file's rate, so it is made only after the decoder opens. The clock
    // is then rebuilt with the real length in place of the constructor's 0.
    stream->converter = std::make_unique<RateConverter>(stream->decoder.sampleRate(), outputRate);
    stream->length = stream->converter->outputLength(stream->decoder.lengthFrames());
    stream->clock = PlaybackClock(outputRate, stream->length);
    return stream;
}

TuneStream::TuneStream(int outputRate, bool offline)
    : rate(outputRate)
    , offline(offline)
    , clock(outputRate, 0)
    , history(static_cast<size_t>(historyFrames), 0.0f)
{
}

void TuneStream::play()
{
    playing = true;
}

void TuneStream::render(float* stereo, int frames)
{
    int64_t tuneFrames = 0;
    if (playing) {
        // Comes to 0 before play() or once every frame is rendered, which makes the whole block
        // silence.
        tuneFrames = std::clamp<int64_t>(length - rendered, 0, frames);
        converter->convert(stereo, tuneFrames,
            [this](float* out, int64_t count) { return decoder.read(out, count); });
    }
    std::fill(stereo + tuneFrames * 2, stereo + static_cast<int64_t>(frames) * 2, 0.0f);

    std::lock_guard<std::mutex> lock(shared);
    for (int64_t n = 0; n < tuneFrames; ++n) {
        // Stores the mono mix in the ring: frame 40000 goes to slot 40000 % 32768 = 7232.
        history[static_cast<size_t>((rendered + n) % historyFrames)] = 0.5f * (stereo[n * 2] + stereo[n * 2 + 1]);
    }
    rendered += tuneFrames;
    // -1 tells handedOver() that nothing was played, so the clock is not fed.
    pending = playing ? tuneFrames : -1;
}

void TuneStream::handedOver(double now)
{
    std::lock_guard<std::mutex> lock(shared);
    if (pending >= 0) {
        clock.handed(now, pending);
        pending = -1;
    }
}

int64_t TuneStream::position()
{
    std::lock_guard<std::mutex> lock(shared);
    if (offline) {
        return placed;
    }
    return static_cast<int64_t>(clock.heard(std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count()));
}

void TuneStream::setPosition(double seconds)
{
    std::lock_guard<std::mutex> lock(shared);
    // For example, 1.5 s at 44100 Hz is frame 66150.
    placed = std::clamp<int64_t>(std::llround(seconds * rate), 0, length);
}

void TuneStream::spectrum(float* bins)
{
    std::array<float, SpectrumAnalyser::windowSize> mono {};
    const int64_t end = position();
    if (offline) {
        offlineWindow(end, mono.data());
    } else {
        liveWindow(end, mono.data());
    }
    analyser.analyse(mono.data(), bins);
}

void TuneStream::liveWindow(int64_t end, float* mono)
{
    std::lock_guard<std::mutex> lock(shared);
    const int64_t oldest = std::max<int64_t>(0, rendered - historyFrames);
    for (int64_t n = 0; n < SpectrumAnalyser::windowSize; ++n) {
        const int64_t frame = end - SpectrumAnalyser::windowSize + n;
        // Frames before the tune's start, or already overwritten in the ring, read as 0: with end
        // 500, the first 524 samples are silence.
        mono[n] = frame >= oldest && frame < rendered ? history[static_cast<size_t>(frame % historyFrames)] : 0.0f;
    }
}

void TuneStream::offlineWindow(int64_t end, float* mono)
{
    // Frames before the tune's start read as silence, as they do live.
    const int64_t first = std::max<int64_t>(0, end - SpectrumAnalyser::windowSize);
    const int64_t count = end - first;
    if (count <= 0) {
        return;
    }
    std::array<float, SpectrumAnalyser::windowSize * 2> stereo {};
    // Each call decodes its window afresh, starting from the source frame the converter asks for.
    decoder.restartAt(converter->seek(first));
    converter->convert(stereo.data(), count,
        [this](float* out, int64_t frames) { return decoder.read(out, frames); });
    // Right-aligned: with end 300 the window holds 300 frames, written from mono[724] on, and the
    // rest stays zero.
    float* target = mono + (SpectrumAnalyser::windowSize - count);
    for (int64_t n = 0; n < count; ++n) {
        target[n] = 0.5f * (stereo[n * 2] + stereo[n * 2 + 1]);
    }
}

} // namespace Audio
