// Test tunes made on the spot, with no samples from outside: a sine written as
// a 16-bit WAV by the code below, then encoded by `lame` (MP3) or `ffmpeg` (Ogg
// Vorbis, Opus, FLAC), and a ramp written as a float WAV whose every sample
// says which frame it is. The files live in a temporary folder that goes with
// the object.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ToneFiles {

// The frequency whose sine sits in the middle of `bin` of a 1024-point FFT at 44.1 kHz.
inline double binFrequency(int bin)
{
    return bin * 44100.0 / 1024.0;
}

class Folder {
public:
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tunesXXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            root = pattern;
        }
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string path(const std::string& name) const { return (root / name).string(); }

    std::string file(const std::string& name, const std::string& contents) const
    {
        std::ofstream(path(name), std::ios::binary) << contents;
        return path(name);
    }

    // `seconds` of a mono sine at `rate` Hz, as name.mp3; empty on failure.
    std::string sineMp3(const std::string& name, int rate, double seconds, double frequency, double amplitude) const
    {
        const std::string wav = path(name + ".wav");
        const std::string mp3 = path(name + ".mp3");
        writeSineWav(wav, rate, seconds, frequency, amplitude);
        char kiloHertz[32];
        std::snprintf(kiloHertz, sizeof kiloHertz, "%g", rate / 1000.0);
        const std::string command = std::string("lame --quiet -b 128 --resample ") + kiloHertz + " '" + wav + "' '" + mp3 + "'";
        return std::system(command.c_str()) == 0 ? mp3 : std::string();
    }

    // The same sine in another format: "mp3", "ogg" (Vorbis), "opus", "flac"
    // or "wav"; the file name ends in `.extension`; empty on failure.
    std::string sine(const std::string& name, const std::string& format, int rate, double seconds, double frequency,
        double amplitude) const
    {
        if (format == "mp3") {
            return sineMp3(name, rate, seconds, frequency, amplitude);
        }
        const std::string wav = path(name + ".source.wav");
        writeSineWav(wav, rate, seconds, frequency, amplitude);
        const std::string target = path(name + "." + format);
        if (format == "wav") {
            std::filesystem::rename(wav, target);
            return target;
        }
        const std::string codec = format == "ogg" ? "libvorbis" : format == "opus" ? "libopus" : "flac";
        const std::string command = "ffmpeg -loglevel error -y -i '" + wav + "' -c:a " + codec + " '" + target + "'";
        return std::system(command.c_str()) == 0 ? target : std::string();
    }

    // `seconds` of 32-bit float stereo at 44.1 kHz whose left sample of frame
    // n is rampValue(n) and right its negative; written directly, no encoder.
    std::string rampWav(const std::string& name, double seconds) const
    {
        const uint32_t frames = static_cast<uint32_t>(std::lround(seconds * 44100));
        std::vector<float> samples(static_cast<size_t>(frames) * 2);
        for (uint32_t n = 0; n < frames; ++n) {
            samples[n * 2] = rampValue(n);
            samples[n * 2 + 1] = -rampValue(n);
        }
        const std::string target = path(name + ".wav");
        std::ofstream out(target, std::ios::binary);
        auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        const uint32_t dataBytes = frames * 8;
        out.write("RIFF", 4);
        u32(36 + dataBytes);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(3); // IEEE float
        u16(2);
        u32(44100);
        u32(44100 * 8);
        u16(8);
        u16(32);
        out.write("data", 4);
        u32(dataBytes);
        out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
        return target;
    }

    // Clear of silence from the first frame on, a frame apart by far more than
    // float rounding.
    static float rampValue(int64_t frame) { return 0.125f + static_cast<float>(frame) * (1.0f / 1048576.0f); }
    static double rampFrame(float value) { return (static_cast<double>(value) - 0.125) * 1048576.0; }

private:
    static void writeSineWav(const std::string& target, int rate, double seconds, double frequency, double amplitude)
    {
        const uint32_t frames = static_cast<uint32_t>(std::lround(seconds * rate));
        std::vector<int16_t> samples(frames);
        const double pi = std::acos(-1.0);
        for (uint32_t n = 0; n < frames; ++n) {
            samples[n] = static_cast<int16_t>(std::lround(32767.0 * amplitude * std::sin(2.0 * pi * frequency * n / rate)));
        }
        std::ofstream out(target, std::ios::binary);
        auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        const uint32_t dataBytes = frames * 2;
        out.write("RIFF", 4);
        u32(36 + dataBytes);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1); // PCM
        u16(1); // mono
        u32(static_cast<uint32_t>(rate));
        u32(static_cast<uint32_t>(rate) * 2);
        u16(2);
        u16(16);
        out.write("data", 4);
        u32(dataBytes);
        out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
    }

    std::filesystem::path root;
};

} // namespace ToneFiles
