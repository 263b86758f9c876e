/*
 * Maps rows to screen x and back, and lane values to screen y and back, as plain arithmetic with
 * no state kept between calls. On top of those two mappings it picks how dense the beat grid is,
 * fits a lane's value range to its keys, finds the key under the mouse, works out how far a drag
 * moves keys and reads the waveform's loudest peak over a span of rows. TimeAxis carries the x
 * mapping that zoomAxis, dragRowDelta and peakOver's callers share, and ValueRange carries the y
 * mapping for one lane.
 */
#include "TimelineLayout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Studio {

float TimeAxis::rowToX(double row) const
{
    // A linear map: with firstRow 10, pixelsPerRow 4 and left 180, row 12.5 lands at x 190; xToRow
    // below is its exact inverse.
    return left + static_cast<float>((row - firstRow) * pixelsPerRow);
}

double TimeAxis::xToRow(float x) const
{
    return firstRow + (x - left) / pixelsPerRow;
}

TimeAxis zoomAxis(TimeAxis axis, float anchorX, double factor, double minPixelsPerRow, double maxPixelsPerRow)
{
    // The row under the anchor is read before the zoom changes, and firstRow is then solved so
    // that row maps back to anchorX. With anchor at left+100, 4 px/row and firstRow 0, anchorRow
    // is 25; doubling to 8 px/row gives firstRow 25 − 12.5 = 12.5.
    double anchorRow = axis.xToRow(anchorX);
    axis.pixelsPerRow = std::clamp(axis.pixelsPerRow * factor, minPixelsPerRow, maxPixelsPerRow);
    axis.firstRow = anchorRow - (anchorX - axis.left) / axis.pixelsPerRow;
    return axis;
}

GridSpacing gridSpacing(double pixelsPerRow, float minLinePixels, float minLabelPixels)
{
    // Powers of two keep every line on a row, beat or bar boundary.
    auto smallestStep = [pixelsPerRow](float minPixels) {
        int32_t rows = 1;
        // Doubles from one row until a step spans minPixels: 1.5 px/row with 6 px gives 1, 2, then
        // 4 rows (6 px). The 1 << 24 cap ends the loop when pixelsPerRow is zero.
        while (rows * pixelsPerRow < minPixels && rows < (1 << 24)) {
            rows *= 2;
        }
        return rows;
    };
    return {smallestStep(minLinePixels), smallestStep(minLabelPixels)};
}

std::string rowLabel(int32_t row)
{
    int32_t bar = row / rowsPerBar + 1;
    int32_t beat = row % rowsPerBar / rowsPerBeat + 1;
    int32_t inBeat = row % rowsPerBeat;
    char label[40];
    if (inBeat == 0) {
        std::snprintf(label, sizeof label, "%d.%d", bar, beat);
    } else {
        std::snprintf(label, sizeof label, "%d.%d.%d", bar, beat, inBeat + 1);
    }
    return label;
}

float ValueRange::toY(double value, float top, float height) const
{
    // t is 0 at low and 1 at high. Screen y grows downwards, so the value is flipped and low sits
    // on the box's bottom edge.
    double t = (value - low) / (high - low);
    return top + height - static_cast<float>(t * height);
}

double ValueRange::fromY(float y, float top, float height) const
{
    return low + (top + height - y) / height * (high - low);
}

double ValueRange::perPixel(float height) const
{
    // Always positive for a range from fitValueRange; callers subtract dy times this, so an upward
    // move raises the value.
    return (high - low) / height;
}

ValueRange fitValueRange(const std::vector<Tarnvel::TrackKey>& keys)
{
    // Infinite bounds let the first finite value set both; if none is finite, low stays above
    // high.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    auto include = [&](double value) {
        if (std::isfinite(value)) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        include(keys[i].value);
        // The four easings stay between their keys' values; an unknown type
        // reads 0 up to the next key.
        int type = static_cast<int>(keys[i].type);
        // On the last key an unknown type has no following span, so it adds nothing.
        if ((type < 0 || type > 3) && i + 1 < keys.size()) {
            include(0.0);
        }
    }
    if (low > high) {
        return {-1.0, 1.0};
    }
    // A flat track, by a relative tolerance, gets at least 1 either side or 10% of its size:
    // values all 50 give 45 to 55, all 0 give −1 to 1.
    if (high - low < 1e-9 * std::max(1.0, std::abs(high))) {
        double pad = std::max(1.0, std::abs(low) * 0.1);
        return {low - pad, high + pad};
    }
    // An 8% margin each side: keys from 0 to 10 give −0.8 to 10.8.
    double pad = (high - low) * 0.08;
    return {low - pad, high + pad};
}

std::optional<std::size_t> nearestPoint(const std::vector<Vec2>& points, Vec2 at, float radius)
{
    std::optional<std::size_t> best;
    // Starting at the squared radius admits only points within it; with `<=` a later point at an
    // equal distance wins.
    float bestDistance = radius * radius;
    for (std::size_t i = 0; i < points.size(); ++i) {
        float dx = points[i].x - at.x;
        float dy = points[i].y - at.y;
        float distance = dx * dx + dy * dy;
        if (distance <= bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int32_t dragRowDelta(int32_t keyRow, int32_t firstRow, double pressRow, double mouseRow, Tarnvel::RowSnap snap)
{
    int64_t target = Tarnvel::TrackEditor::snapRow(keyRow + (mouseRow - pressRow), snap);
    int64_t delta = target - keyRow;
    // Moves past the last row are refused by the editor as a whole.
    delta = std::max<int64_t>(delta, -static_cast<int64_t>(firstRow));
    return static_cast<int32_t>(std::clamp<int64_t>(delta, std::numeric_limits<int32_t>::min(),
        std::numeric_limits<int32_t>::max()));
}

float peakOver(const std::vector<float>& peaks, double tuneRows, double fromRow, double toRow)
{
    if (peaks.empty() || tuneRows <= 0.0 || toRow < 0.0 || fromRow >= tuneRows) {
        return 0.0f;
    }
    // Peaks per row: 1000 peaks over 500 rows gives 2.
    double perRow = peaks.size() / tuneRows;
    auto last = static_cast<double>(peaks.size() - 1);
    auto first = static_cast<std::size_t>(std::clamp(std::floor(std::max(fromRow, 0.0) * perRow), 0.0, last));
    // The span is half-open: a span ending on a peak's start doesn't read it.
    double end = std::ceil(std::min(toRow, tuneRows) * perRow) - 1.0;
    auto lastIndex = static_cast<std::size_t>(std::clamp(end, static_cast<double>(first), last));
    return *std::max_element(peaks.begin() + first, peaks.begin() + lastIndex + 1);
}

} // namespace Studio
