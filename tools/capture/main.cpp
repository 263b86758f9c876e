// kelmiraput-capture: records the show frame-exactly. Every frame is rendered
// by the show's own demo and frame loop on a fixed clock (frame i at i / fps
// seconds of music), read back and written as an MP4 with the tune (--out),
// as numbered PNGs (--frames) or as one PNG of a given row (--row --png).
// Without a display it starts a private Xvfb for itself. On Windows it
// writes PNGs only: video and the private display are Linux's. Bad options and
// failures end with one line on standard error and a non-zero exit, leaving
// no half-written file under a requested name.
#include "CaptureError.hpp"
#include "FramePlan.hpp"
#include "OutputFile.hpp"
#include "PngImage.hpp"
#include "ProgressLine.hpp"
#include "ShowCapture.hpp"
#include "ShowConstants.hpp"
#ifndef _WIN32
#include "SignalCleanup.hpp"
#include "VideoEncoder.hpp"
#include "VirtualDisplay.hpp"
#endif
#include "core/DataFolder.hpp"

#include <ProjectInfo.hpp>

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* toolName = "kelmiraput-capture";
// Larger than any texture or viewport llvmpipe and the usual GPUs accept.
constexpr int maxSide = 8192;

struct Options {
    double fps = 60.0;
    std::string size = "1280x720";
    std::optional<double> from;
    std::optional<double> until;
    double progress = 0.0;
    std::string out;
    std::string framesDir;
    std::optional<double> row;
    std::string png;

    int width = 0;
    int height = 0;
};

void parseSize(Options& options)
{
    std::smatch match;
    static const std::regex pattern("([0-9]{1,6})x([0-9]{1,6})");
    if (!std::regex_match(options.size, match, pattern)) {
        throw CaptureError("--size must be WIDTHxHEIGHT, e.g. 1280x720 (got '" + options.size + "')");
    }
    options.width = std::stoi(match[1]);
    options.height = std::stoi(match[2]);
    if (options.width < 1 || options.height < 1 || options.width > maxSide
        || options.height > maxSide) {
        throw CaptureError("--size must be between 1x1 and " + std::to_string(maxSide) + "x"
                           + std::to_string(maxSide) + " (got " + options.size + ")");
    }
}

void validate(Options& options)
{
    if (!(std::isfinite(options.fps) && options.fps > 0.0 && options.fps <= 1000.0)) {
        throw CaptureError("--fps must be a number above 0 and at most 1000");
    }
    parseSize(options);
    if (options.until && !(std::isfinite(*options.until) && *options.until > 0.0)) {
        throw CaptureError("--until must be a row above 0");
    }
    if (options.from && !(std::isfinite(*options.from) && *options.from >= 0.0)) {
        throw CaptureError("--from must be a row of 0 or more");
    }
    if (options.from && options.until && *options.from >= *options.until) {
        throw CaptureError("--from must be below --until");
    }
    if (options.from && options.out.empty() && options.framesDir.empty()) {
        throw CaptureError("--from goes with --out or --frames");
    }
    if (!(std::isfinite(options.progress) && options.progress >= 0.0)) {
        throw CaptureError("--progress must be 0 or more seconds");
    }
    if (options.row && !(std::isfinite(*options.row) && *options.row >= 0.0)) {
        throw CaptureError("--row must be a row of 0 or more");
    }
    if (options.row.has_value() != !options.png.empty()) {
        throw CaptureError("--row and --png go together");
    }
    if (options.row && options.until) {
        throw CaptureError("--row already says where to stop; leave out --until");
    }
    int outputs = !options.out.empty() + !options.framesDir.empty() + !options.png.empty();
    if (outputs != 1) {
        throw CaptureError("give exactly one of --out FILE.mp4, --frames DIR, --row R --png FILE");
    }
#ifdef _WIN32
    if (!options.out.empty()) {
        throw CaptureError("--out (video) is Linux-only; on Windows use --frames DIR or --row R --png FILE");
    }
#else
    if (!options.out.empty() && (options.width % 2 != 0 || options.height % 2 != 0)) {
        throw CaptureError("--out needs an even width and height for H.264 (got " + options.size + ")");
    }
    if (!options.out.empty() && !VideoEncoder::available()) {
        throw CaptureError("--out needs ffmpeg, which is not on the PATH (install the ffmpeg package)");
    }
#endif
}

#ifndef _WIN32
bool hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

// Without a display the capture brings its own, made before the show's
// session and so closed after it.
std::unique_ptr<VirtualDisplay> ensureDisplay(const Options& options)
{
    if (hasDisplay()) {
        return nullptr;
    }
    return std::make_unique<VirtualDisplay>(options.width, options.height);
}
#endif

// The show reads ./data relative to where it runs; so does the capture,
// which moves to the folder that holds the data when started where there is
// none. Output paths are made absolute first, so they stay relative to where
// the user started it.
void findData(Options& options)
{
    for (std::string* path : {&options.out, &options.framesDir, &options.png}) {
        if (!path->empty()) {
            *path = fs::absolute(*path).string();
        }
    }
    try {
        Tarnvel::DataFolder::enter();
    } catch (const std::runtime_error& error) {
        throw CaptureError(error.what());
    }
}

std::string framePath(const std::string& dir, long index)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06ld.png", index);
    return (fs::path(dir) / name).string();
}

int capture(Options& options)
{
    findData(options);
#ifndef _WIN32
    SignalCleanup::install();
#endif

    // Claim the outputs before the long part, so that an unwritable place
    // fails at once.
    std::unique_ptr<OutputFile> single;
    if (!options.out.empty()) {
        single = std::make_unique<OutputFile>(options.out);
    } else if (!options.png.empty()) {
        single = std::make_unique<OutputFile>(options.png);
    } else {
        std::error_code error;
        fs::create_directories(options.framesDir, error);
        if (error || !fs::is_directory(options.framesDir)) {
            throw CaptureError("cannot write " + options.framesDir + ": "
                               + (error ? error.message() : "not a directory"));
        }
        OutputFile probe(framePath(options.framesDir, 0));
    }

#ifndef _WIN32
    const std::unique_ptr<VirtualDisplay> display = ensureDisplay(options);
#endif
    ShowCapture show(options.width, options.height, options.fps);

    // The show's frames: up to track "e" turning negative (or the tune's
    // end); --until and --row stop earlier.
    long wanted = 0;
    if (options.row) {
        wanted = FramePlan::lastFrameAtRow(*options.row, options.fps) + 1;
    } else if (options.until) {
        wanted = FramePlan::framesBeforeRow(*options.until, options.fps);
    } else {
        wanted = FramePlan::framesBeforeRow(1e9, options.fps);
    }
    const long frames = show.showFrames(wanted);
    if (options.row && frames < wanted) {
        char row[64];
        std::snprintf(row, sizeof row, "%g", FramePlan::rowOfFrame(frames, options.fps));
        throw CaptureError("--row is past the show's end (row " + std::string(row) + ")");
    }
    if (frames == 0) {
        throw CaptureError("nothing to capture: the show ends before its first frame");
    }
    // Frames before --from are rendered (the feedback state needs them) but
    // not written; the recording starts with the first frame at or after it.
    const long firstKept = options.from ? FramePlan::framesBeforeRow(*options.from, options.fps) : 0;
    if (firstKept >= frames) {
        throw CaptureError("--from is past the show's end");
    }

#ifdef _WIN32
    // validate() turned --out away: only PNGs are written here.
    struct NoVideo {
        explicit operator bool() const { return false; }
        void write(const uint8_t*) {}
        void finish() {}
        NoVideo* operator->() { return this; }
    } encoder;
#else
    std::unique_ptr<VideoEncoder> encoder;
    if (!options.out.empty()) {
        encoder = std::make_unique<VideoEncoder>(*single, Demo::Show::tunePath(), options.width,
                                                 options.height, options.fps, frames - firstKept,
                                                 static_cast<double>(firstKept) / options.fps);
    }
#endif

    ProgressLine progress(frames, stderr, options.progress);
    show.run(frames, [&](long index, const uint8_t* rgb) {
        if (index < firstKept) {
            progress.frameDone(index + 1);
            return;
        }
        if (encoder) {
            encoder->write(rgb);
        } else if (!options.framesDir.empty()) {
            OutputFile frame(framePath(options.framesDir, index));
            frame.write(encodePng(rgb, options.width, options.height));
            frame.commit();
        } else if (index == frames - 1) {
            single->write(encodePng(rgb, options.width, options.height));
        }
        progress.frameDone(index + 1);
    });
    progress.finish(frames);

    if (encoder) {
        encoder->finish();
    } else if (single) {
        single->commit();
    }
    const std::string& written = !options.out.empty() ? options.out
                                 : !options.png.empty() ? options.png
                                                        : options.framesDir;
    std::fprintf(stderr, "%s: %ld frames of %dx%d at %g fps written to %s\n", toolName, frames - firstKept,
                 options.width, options.height, options.fps, written.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app("Records the show frame by frame, on a fixed frame clock", toolName);
    app.set_version_flag("--version", std::string(toolName) + " " + ProjectInfo::version,
                         "Print the version and exit");
    Options options;
    app.add_option("--fps", options.fps, "Frames per second of the recording")
        ->default_val(60)
        ->option_text("N (60)");
    app.add_option("--size", options.size, "Picture size")->option_text("WxH (1280x720)");
    app.add_option("--from", options.from,
                   "Write only the frames from this music row on (the frames before it are "
                   "still rendered: the picture depends on them); the MP4's tune starts there too")
        ->option_text("ROW");
    app.add_option("--until", options.until,
                   "Stop before this music row (default and at most: the show's end, "
                   "when track e turns negative)")
        ->option_text("ROW");
    app.add_option("--out", options.out, "Write an MP4: H.264 video with the tune as AAC")
        ->option_text("FILE.mp4");
    app.add_option("--frames", options.framesDir, "Write every frame as DIR/frame-NNNNNN.png")
        ->option_text("DIR");
    app.add_option("--row", options.row, "Render from the start up to this music row...")
        ->option_text("R");
    app.add_option("--png", options.png, "...and write only that last frame to FILE")
        ->option_text("FILE");
    app.add_option("--progress", options.progress,
                   "Seconds between progress lines on standard error (default 0.25 on a "
                   "terminal, 5 otherwise)")
        ->option_text("SECONDS");
    app.footer("Frame i shows the music at i/fps seconds (24 rows a second). Reads ./data, or "
               "the data folder beside the program or the installed one when there is none here; "
               "output paths are taken from where it was started."
#ifdef _WIN32
               " Video (--out) is Linux-only here: write PNGs.");
#else
               " Without DISPLAY it starts its own Xvfb.");
#endif
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        return std::string(toolName) + ": " + error.what() + " (see --help)\n";
    });

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }

    try {
        validate(options);
        return capture(options);
    } catch (const CaptureError& error) {
        std::fprintf(stderr, "%s: %s\n", toolName, error.what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", toolName, error.what());
    } catch (const char* message) {
        std::fprintf(stderr, "%s: %s\n", toolName, message);
    }
    return 1;
}
