// tune-probe: the audio layer's decoding alone, built for Linux and for
// Windows from this one file, so that a test can hold what the two builds'
// decoders make of the same tune side by side (tests/windows/tune_formats).
//
//   tune-probe OUTDIR TUNE...
//       For the n-th TUNE (from 1), opened through Audio::SoundFile as the show
//       opens its tune, prints "n rate R frames F" and writes its float stereo
//       frames as raw 32-bit little-endian floats: all of them, front to back,
//       to OUTDIR/n.f32, and those from frame F/3 on, after a seek there, to
//       OUTDIR/n.seek.f32. A tune that does not open prints "n cannot open" and
//       the probe ends with 1 after the others.
#include "audio/SoundFile.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

// The arguments in UTF-8, which the audio layer takes paths in. Windows hands
// main() the ANSI code page's version, which loses letters like "ä" outside
// it: take the wide command line instead.
std::vector<std::string> arguments(int argc, char** argv)
{
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) {
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(bytes > 0 ? bytes - 1 : 0, '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), bytes, nullptr, nullptr);
        result.push_back(text);
    }
    LocalFree(wide);
    return result;
#else
    return std::vector<std::string>(argv, argv + argc);
#endif
}

// Decodes from the file's current position to its end into `out`.
bool writeRest(Audio::SoundFile& file, const std::filesystem::path& out)
{
    std::ofstream stream(out, std::ios::binary);
    std::vector<float> block(4096 * 2);
    for (;;) {
        const int64_t got = file.read(block.data(), 4096);
        if (got <= 0) {
            break;
        }
        stream.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(got * 2 * sizeof(float)));
    }
    return static_cast<bool>(stream);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args = arguments(argc, argv);
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: tune-probe OUTDIR TUNE...\n");
        return 2;
    }
    const std::filesystem::path outFolder = args[1];
    int result = 0;
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string n = std::to_string(i - 1);
        Audio::SoundFile file;
        if (!file.open(args[i].c_str())) {
            std::printf("%s cannot open\n", n.c_str());
            result = 1;
            continue;
        }
        std::printf("%s rate %d frames %lld\n", n.c_str(), file.sampleRate(), static_cast<long long>(file.lengthFrames()));
        bool written = writeRest(file, outFolder / (n + ".f32"));
        written = written && file.seek(file.lengthFrames() / 3) && writeRest(file, outFolder / (n + ".seek.f32"));
        if (!written) {
            std::printf("%s decoding or seeking failed\n", n.c_str());
            result = 1;
        }
    }
    return result;
}
