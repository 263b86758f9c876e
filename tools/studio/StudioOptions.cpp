/*
 * Parses the studio's command line with CLI11 into StudioOptions, then checks the values the
 * parser leaves as text or as bare numbers: the window size, the preview word, the pre-roll, the
 * row and the loop. parseStudioOptions returns either filled options or an exit status with no
 * options. When CLI11 itself stops (--help, --version or a parse error), the status is the one
 * CLI11 gives. When a later check fails, one line goes to standard error and the status is 2.
 * studioKeysText supplies the key list that --help prints as its footer.
 */
#include "StudioOptions.hpp"

#include <ProjectInfo.hpp>

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <regex>

namespace Studio {

namespace {

// The program name shown in the help, in the version line and at the start of every error line.
constexpr const char* toolName = "kelmiraput-studio";
// The largest width or height --size accepts. The pattern allows up to five digits, so sides from
// 8193 to 99999 match the pattern and are rejected only by this limit.
constexpr int maxSide = 8192;

// Splits WxH into width and height and checks their range. "1280x720" gives 1280, 720 and true.
// "32x32" matches the pattern but is false because it is under 64 wide. "1280 x 720" does not
// match at all. width and height are written whenever the pattern matches, even when the range
// check then fails.
bool parseSize(const std::string& text, int& width, int& height)
{
    std::smatch match;
    // Compiled once for the whole run. regex_match must cover the whole text, so a sign, spaces or
    // a suffix fail. Five digits at most keep stoi far from int overflow.
    static const std::regex pattern("([0-9]{1,5})x([0-9]{1,5})");
    if (!std::regex_match(text, match, pattern)) {
        return false;
    }
    width = std::stoi(match[1]);
    height = std::stoi(match[2]);
    return width >= 64 && height >= 36 && width <= maxSide && height <= maxSide;
}

} // namespace

const char* studioKeysText()
{
    // A string literal, so the pointer stays valid for the whole run; the same text is the footer
    // of --help.
    return "Keys:\n"
           "  Space            play / pause\n"
           "  Left, Right      to the previous / next beat (8 rows)\n"
           "  Shift+Left/Right to the previous / next bar (32 rows)\n"
           "  Home             to the start\n"
           "  L                loop the selected range on / off\n"
           "  Ctrl+S           save the changed tracks to content/tracks\n"
           "  Ctrl+R           render the looped range (or the whole show) to MP4\n"
           "  P                preview size: full, half, quarter\n"
           "  F1 or Tab        hide / show the UI\n"
           "  Ctrl+Q           quit (unsaved edits stay in the recovery file)\n"
           "  Ctrl+Z, Ctrl+Y   undo, redo\n"
           "  Delete, 0-3      delete the selected keys, set their type\n"
           "  Ctrl+C, Ctrl+V   copy the selected keys (or the loop range), paste at the cursor\n"
           "  M, Shift+M       add a bookmark, a section marker at the cursor row\n"
           "  Ctrl+M           rename the marker at or before the cursor (Ctrl+Shift+M removes it)\n"
           "  , and .          to the previous / next marker\n"
           "  [ and ]          slower / faster: a quarter, half or full speed\n"
           "  \\                at slower speeds: the tune pitched down, or muted\n"
           "  F                fly the camera (pauses); F or Escape returns to the tracks' camera\n"
           "  (flying) W/A/S/D forward, left, back, right; Q/E down, up; arrows or drag\n"
           "                   the picture to turn; wheel or +/- speed; Ctrl+Enter writes the\n"
           "                   camera as keys at the cursor row (one undo step)\n"
           "  G                give the row grid the keyboard (again, or Escape: give it back)\n"
           "  Ctrl+G           show / hide the row grid beside the timeline\n"
           "  Alt+Up/Down      move the border above the timeline and the grid (a step)\n"
           "  Alt+Left/Right   move the border between the timeline and the grid\n"
           "  Alt+Shift+Left/Right\n"
           "                   move the border left of the Key panel\n"
           "In the row grid, while it has the keyboard:\n"
           "  Up, Down         one row (the music follows); Page Up/Down one bar\n"
           "  Left, Right      one track; Home, End the first and the last row\n"
           "  Shift+move       grow a block of rows and tracks\n"
           "  0-9 . - Enter    type a value, set it (or add a key) at the cursor;\n"
           "                   Enter alone adds a key holding the track's value there\n"
           "  Backspace        take back a typed character; Escape drops it\n"
           "  Delete           delete the keys in the block (or the cell)\n"
           "  Shift+0 ... 3    set their type (hold, linear, smoothstep, quadratic)\n"
           "  Ctrl+C, Ctrl+V   copy the block, paste it at the cursor's row and track\n"
           "Mouse: click or drag on the ruler to scrub, Shift+drag there to set the loop,\n"
           "double-click in a lane to add a key, drag keys to move them or change values;\n"
           "click a cell of the grid to put its cursor there (Shift+click: a block); drag\n"
           "the borders between the panels (or Alt+arrows) to size them.\n"
           "The view (cursor, loop, zoom, snap, folded groups, preview, panels, speed) is\n"
           "kept per project for the next start; markers are in content/tracks/markers.list.\n";
}

ParsedOptions parseStudioOptions(int argc, char** argv)
{
    CLI::App app("The show's studio: the show in a window with its music, tracks and files "
                 "under your hands; edits and saved files show at once",
                 toolName);
    // Like --help, the version flag prints and then ends parsing through a ParseError, which is
    // handled below.
    app.set_version_flag("--version", std::string(toolName) + " " + ProjectInfo::version,
                         "Print the version and exit");
    StudioOptions options;
    // Size, preview and loop are read as text and checked after parsing. The other options go
    // straight into StudioOptions and keep its defaults when they are absent.
    std::string size = "1280x720";
    std::string preview = "full";
    app.add_option("--project", options.project,
                   "The checkout holding data/ and content/tracks (default: the one this "
                   "build was made from)")
        ->option_text("DIR");
    app.add_option("--runtime-data", options.runtimeData,
                   "The runtime data folder the studio keeps in step and renders from (default: "
                   "data/ beside the executable, the one the show and the capture tool read)")
        ->option_text("DIR");
    app.add_option("--size", size, "Window size")->option_text("WxH (1280x720)");
    // Kept so that after parsing the code can ask whether --preview was actually given.
    CLI::Option* previewOption = app.add_option("--preview", preview,
        "Render size: the picture area, half or a quarter of it (default: as the last run left it)")
        ->option_text("full|half|quarter (full)");
    app.add_option("--preroll", options.preroll,
                   "Seconds of show rendered unseen before a new position is shown, at most "
                   "(less where the trails fade sooner)")
        ->option_text("SECONDS (0.7)");
    app.add_option("--preroll-fps", options.prerollFps,
                   "Frames a second of the pre-roll where it is sparsest; near the new position "
                   "it is as dense as playing (at or above the rate the studio plays at: evenly spaced)")
        ->option_text("FPS (5)");
    app.add_option("--row", options.row, "Open at this row, paused (Space plays)")->option_text("ROW");
    app.add_option("--status-file", options.statusFile,
                   "Write the studio's state (row, pause, shader errors, uniforms) after every frame")
        ->option_text("FILE");
    std::string loop;
    app.add_option("--loop", loop, "Start at FROM (unless --row says otherwise) and loop these rows (also what Ctrl+R renders)")
        ->option_text("FROM-TO");
    app.add_option("--render-out", options.renderOut,
                   "Where Ctrl+R writes its MP4 (default: build/studio-render.mp4 of the project)")
        ->option_text("FILE.mp4");
    app.footer(studioKeysText());
    // Every CLI11 parse error comes out as a single line with the tool's name and a pointer to
    // --help.
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        return std::string(toolName) + ": " + error.what() + " (see --help)\n";
    });

    ParsedOptions parsed;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // app.exit prints the help, the version or the error and returns CLI11's status, which is
        // 0 for --help and --version. options stays empty, so the caller exits with that status.
        parsed.exitStatus = app.exit(error);
        return parsed;
    }
    // Each failed check below prints one line and returns with status 2 and no options.
    auto fail = [&parsed](const std::string& message) {
        std::fprintf(stderr, "%s: %s\n", toolName, message.c_str());
        parsed.exitStatus = 2;
        return parsed;
    };
    if (!parseSize(size, options.width, options.height)) {
        return fail("--size must be WIDTHxHEIGHT between 64x36 and 8192x8192 (got '" + size + "')");
    }
    // preview starts as "full" either way, so only the option's count tells a typed "full" from
    // the default. The caller can then prefer the preview remembered from the last run.
    options.previewGiven = previewOption->count() > 0;
    if (preview == "full") {
        options.preview = PreviewSize::Full;
    } else if (preview == "half") {
        options.preview = PreviewSize::Half;
    } else if (preview == "quarter") {
        options.preview = PreviewSize::Quarter;
    } else {
        return fail("--preview must be full, half or quarter (got '" + preview + "')");
    }
    // The negated form also rejects NaN, because every comparison with NaN is false; isfinite
    // rejects infinity. A value of 0 means no pre-roll.
    if (!(std::isfinite(options.preroll) && options.preroll >= 0.0 && options.preroll <= 60.0)) {
        return fail("--preroll must be between 0 and 60 seconds");
    }
    // The feedback passes age the state by at most 0.2 s a frame: sparser
    // frames would leave older trails than playing does.
    if (!(std::isfinite(options.prerollFps) && options.prerollFps >= 5.0 && options.prerollFps <= 240.0)) {
        return fail("--preroll-fps must be between 5 and 240");
    }
    // Checked only when --row was given.
    if (options.row && !(std::isfinite(*options.row) && *options.row >= 0.0)) {
        return fail("--row must be a row of 0 or more");
    }
    if (!loop.empty()) {
        std::smatch match;
        static const std::regex pattern("([0-9]{1,7})-([0-9]{1,7})");
        // stoi on at most seven digits stays within int. "64-128" passes, "128-64" and "64-64"
        // fail, and "-5-10" does not match the pattern.
        if (!std::regex_match(loop, match, pattern) || std::stoi(match[1]) >= std::stoi(match[2])) {
            return fail("--loop must be FROM-TO in rows, FROM below TO (got '" + loop + "')");
        }
        options.loop = std::make_pair(std::stoi(match[1]), std::stoi(match[2]));
    }
    // The options are copied out only after every check has passed.
    parsed.options = options;
    return parsed;
}

} // namespace Studio
