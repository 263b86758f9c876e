/*
 * Pairs a SoundFile with a RateConverter. seek() moves both, so that the file reads next from the
 * source frame the converter will ask for first.
 */
#include "audio/TuneReader.hpp"

#include <algorithm>

namespace Audio {

std::unique_ptr<TuneReader> TuneReader::open(const char* path, int outputRate)
{
    std::unique_ptr<TuneReader> reader(new TuneReader);
    if (!reader->file.open(path)) {
        return nullptr;
    }
    reader->converter = RateConverter(reader->file.sampleRate(), outputRate);
    reader->length = reader->converter.outputLength(reader->file.lengthFrames());
    return reader;
}

void TuneReader::seek(int64_t frame)
{
    next = std::clamp<int64_t>(frame, 0, length);
    // The converter may ask for a source frame past the file's end, which SoundFile::seek refuses,
    // so that frame is clamped to the end.
    file.seek(std::min(converter.seek(next), file.lengthFrames()));
}

int64_t TuneReader::read(float* stereo, int64_t frames)
{
    // With a length of 100, position 90 and 32 frames asked, 10 frames come from the tune and 22
    // are silence.
    const int64_t fromTune = std::clamp<int64_t>(length - next, 0, frames);
    converter.convert(stereo, fromTune, [this](float* out, int64_t count) { return file.read(out, count); });
    std::fill(stereo + fromTune * 2, stereo + frames * 2, 0.0f);
    next += fromTune;
    return fromTune;
}

} // namespace Audio
