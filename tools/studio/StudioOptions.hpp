// Studio::StudioOptions: the studio's command line, parsed once at start-up.
// --help prints the options and the keys; a bad option gives one line on
// standard error and a non-zero exit.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace Studio {

// The render size as a share of the picture area of the window.
enum class PreviewSize { Full = 1, Half = 2, Quarter = 4 };

struct StudioOptions {
    // The checkout holding data/ and content/tracks; empty: found from the
    // build tree the studio runs from.
    std::string project;
    // The runtime copy to keep in step; empty: data/ beside the executable.
    std::string runtimeData;
    int width = 1280;
    int height = 720;
    PreviewSize preview = PreviewSize::Full;
    // Seconds of show rendered, unseen, before a new position is shown, from
    // cleared trails, at most: where the blend lets go of the state quickly
    // 0.5 s do (see prerollReach); where it holds it (wmax near 0.9) 0.5 s
    // leave the picture 5 % too dark, 0.7 s do not.
    double preroll = 0.7;
    // Frames per second of that pre-roll where it is sparsest, its far end;
    // near the position it is as dense as playing (see PrerollPlan). At or
    // above the rate the studio plays at: evenly spaced.
    double prerollFps = 5.0;
    // Open at this row, paused, rather than playing from the start.
    std::optional<double> row;
    // Written after every frame, for scripts and tests.
    std::string statusFile;
    // Rows FROM up to TO looped from the start (--loop FROM-TO).
    std::optional<std::pair<int, int>> loop;
    // Where the render key writes its MP4; empty: <project>/build/studio-render.mp4.
    std::string renderOut;
};

// The parsed options, or the exit status when the program should stop now
// (--help: 0 after printing; a bad option: non-zero after one line).
struct ParsedOptions {
    std::optional<StudioOptions> options;
    int exitStatus = 0;
};

ParsedOptions parseStudioOptions(int argc, char** argv);

// The keys, as --help and the UI's help list them.
const char* studioKeysText();

} // namespace Studio
