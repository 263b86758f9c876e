// Studio::StudioView: how the author left the studio's view of a project, so
// the next start looks the same: the cursor row, the loop, the timeline's
// zoom and scroll, snap, folded groups, the preview size, the panels' sizes
// and the playing speed. Kept per project in a small "name value" text file
// beside the recovery file, written when the studio closes; read once at
// start-up. A file that can't be read or parsed is reported in one line and
// the studio starts with the default view (the file is put aside for a
// look).
#pragma once

#include "StudioOptions.hpp"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace Studio {

struct ProjectPaths;

struct StudioView {
    double cursorRow = 0.0;
    std::optional<std::pair<int, int>> loop;
    bool looping = true;
    // The timeline: the first row at its left edge, its pixels a row, and
    // how far its lanes are scrolled down.
    std::optional<double> firstRow;
    std::optional<double> pixelsPerRow;
    float laneScroll = 0.0f;
    bool snapToBeats = false;
    std::set<std::string> foldedGroups;
    PreviewSize preview = PreviewSize::Full;
    std::optional<float> timelineHeight;
    std::optional<float> inspectorWidth;
    std::optional<float> gridWidth;
    // A fraction of the tune's pace (1, 1/2, 1/4), and whether the tune is
    // heard (pitched down) below full speed.
    double speed = 1.0;
    bool pitched = true;

    bool operator==(const StudioView&) const = default;
};

std::string formatStudioView(const StudioView& view);
// The view the text describes, or the reason it can't be read ("line 3:
// ..."). Names it does not know (a later studio's) are skipped.
struct ParsedView {
    std::optional<StudioView> view;
    std::string error;
};
ParsedView parseStudioView(const std::string& text);

// Where a project's view is kept: beside its recovery file, named by the
// project's folder so that projects sharing a runtime folder keep their own.
std::filesystem::path studioViewPath(const ProjectPaths& paths);

// Reads the file: none there gives the default view and no message; a
// damaged one the default view and a line saying so.
StudioView readStudioView(const std::filesystem::path& file, std::string& message);
// Throws StudioError when it can't be written.
void writeStudioView(const std::filesystem::path& file, const StudioView& view);

} // namespace Studio
