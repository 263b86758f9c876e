// The timeline's pure decisions, kept apart from drawing so they can be
// checked without a window: where a row lands on screen and back, zooming
// about the mouse, how dense the beat grid is at a zoom level, the value range
// a lane shows, which key the mouse is on, how far a drag moves keys, and the
// waveform's peak over a span of rows. Plain values, no state of their own.
#pragma once

#include "sync/TrackEditor.hpp"
#include "sync/TrackText.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Studio {

constexpr int32_t rowsPerBeat = Tarnvel::TrackEditor::rowsPerBeat;
constexpr int32_t beatsPerBar = 4;
constexpr int32_t rowsPerBar = rowsPerBeat * beatsPerBar;

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

// Time along x: the row at the left edge and the zoom.
struct TimeAxis {
    double firstRow = 0.0;
    double pixelsPerRow = 4.0;
    float left = 0.0f; // screen x of firstRow

    float rowToX(double row) const;
    double xToRow(float x) const;
};

// The axis zoomed by factor, the row under anchorX staying under it; the zoom
// is held within minPixelsPerRow ... maxPixelsPerRow.
TimeAxis zoomAxis(TimeAxis axis, float anchorX, double factor, double minPixelsPerRow, double maxPixelsPerRow);

// Rows between grid lines and between labels: the smallest of 1, 2, 4, 8, 16,
// ... rows that keeps lines minLinePixels and labels minLabelPixels apart.
struct GridSpacing {
    int32_t lineRows = 1;
    int32_t labelRows = 1;
};
GridSpacing gridSpacing(double pixelsPerRow, float minLinePixels, float minLabelPixels);

// "bar.beat", counted from 1 as musicians do ("1.1" is row 0); a row between
// beats gets its row within the beat, also from 1, as a third part ("1.1.5"
// is row 4).
std::string rowLabel(int32_t row);

// The values a lane spans from bottom to top.
struct ValueRange {
    double low = -1.0;
    double high = 1.0;

    float toY(double value, float top, float height) const;
    double fromY(float y, float top, float height) const;
    // Value change for a vertical move of dy pixels (down is negative).
    double perPixel(float height) const;
};

// A range that shows every value the track's curve takes, with a margin so
// keys at the extremes are not on the lane's edge. A flat or empty track gets
// a range around its value. Non-finite values are left out.
ValueRange fitValueRange(const std::vector<Tarnvel::TrackKey>& keys);

// The index of the point nearest to `at` within `radius` pixels, or none.
std::optional<std::size_t> nearestPoint(const std::vector<Vec2>& points, Vec2 at, float radius);

// Rows to move dragged keys by: the grabbed key (at keyRow) follows the mouse
// from pressRow to mouseRow and lands on a snapped row; the move never takes
// the earliest dragged key (at firstRow) below row 0.
int32_t dragRowDelta(int32_t keyRow, int32_t firstRow, double pressRow, double mouseRow, Tarnvel::RowSnap snap);

// The loudest peak of the tune between two rows, from peaks spread evenly over
// tuneRows rows; 0 outside the tune. A span narrower than one peak reads the
// peak it falls in.
float peakOver(const std::vector<float>& peaks, double tuneRows, double fromRow, double toRow);

} // namespace Studio
