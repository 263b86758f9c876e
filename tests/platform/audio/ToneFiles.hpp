// Test tunes made on the spot, with no samples from outside: a sine written as
// a 16-bit WAV by the code below, then encoded to MP3 by `lame`. The files live
// in a temporary folder that goes with the object.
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
