// The timeline's pure decisions without a window: mapping rows to pixels and
// zooming about the mouse, grid density, bar.beat labels, lane value ranges,
// key hit-testing, drag snapping and the waveform's peaks; and the lanes'
// track list against the committed track sources.
#include "TimelineLayout.hpp"
#include "TrackGroups.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <set>
#include <optional>
#include <string>
#include <vector>

using Studio::GridSpacing;
using Studio::TimeAxis;
using Studio::ValueRange;
using Studio::Vec2;
using Tarnvel::RowSnap;
using Tarnvel::SyncKeyType;
using Tarnvel::TrackKey;

// With limits 0.1 and 48 pixels per row: 4 doubled is 8 and 4 halved is 2, while 40 times 4 is
// capped at 48 and 0.2 times 0.01 is raised to 0.1; in every case the row under the anchor stays
// under it and left is unchanged.
TEST(TimelineLayout, ZoomKeepsTheRowUnderTheMouseAndStaysInBounds)
{
    struct Case {
        const char* what;
        TimeAxis axis;
        float anchorX;
        double factor;
        double expectedPixelsPerRow;
    };
    const std::vector<Case> cases = {
        {"zoom in about the middle", {100.0, 4.0, 200.0f}, 600.0f, 2.0, 8.0},
        {"zoom out about the left edge", {100.0, 4.0, 200.0f}, 200.0f, 0.5, 2.0},
        {"zoom in stops at the closest zoom", {0.0, 40.0, 0.0f}, 300.0f, 4.0, 48.0},
        {"zoom out stops at the widest zoom", {-8.0, 0.2, 0.0f}, 50.0f, 0.01, 0.1},
    };
    for (const Case& c : cases) {
        double before = c.axis.xToRow(c.anchorX);
        TimeAxis zoomed = Studio::zoomAxis(c.axis, c.anchorX, c.factor, 0.1, 48.0);
        EXPECT_DOUBLE_EQ(zoomed.pixelsPerRow, c.expectedPixelsPerRow) << c.what;
        // Row positions are compared to 1e-9, while pixels allow 1e-3 for the float x position.
        EXPECT_NEAR(zoomed.xToRow(c.anchorX), before, 1e-9) << c.what;
        EXPECT_NEAR(zoomed.rowToX(before), c.anchorX, 1e-3) << c.what;
        EXPECT_EQ(zoomed.left, c.axis.left) << c.what;
    }
}

// Traced: at 4 px a row, 1 row is 4 px (too close) and 2 rows are 8 px; labels need 16 rows for 64
// px. At 0.1 px, 64 rows give 6.4 px and 1024 rows give 102.4 px. Every expected count here is a
// power of two.
TEST(TimelineLayout, GridLinesAndLabelsKeepTheirDistance)
{
    struct Case {
        double pixelsPerRow;
        GridSpacing expected;
    };
    // Lines at least 6 px apart, labels at least 64 px.
    const std::vector<Case> cases = {
        {48.0, {1, 2}},   // every row, labels every other row
        {6.0, {1, 16}},   // a line exactly 6 px wide is enough
        {4.0, {2, 16}},
        {0.5, {16, 128}}, // beats vanish, bars labelled every 4th
        {0.1, {64, 1024}},
        {0.0, {1 << 24, 1 << 24}}, // a degenerate zoom doesn't loop for ever
    };
    for (const Case& c : cases) {
        GridSpacing grid = Studio::gridSpacing(c.pixelsPerRow, 6.0f, 64.0f);
        EXPECT_EQ(grid.lineRows, c.expected.lineRows) << c.pixelsPerRow;
        EXPECT_EQ(grid.labelRows, c.expected.labelRows) << c.pixelsPerRow;
    }
}

// Expected labels use 32 rows to a bar and 8 to a beat, with a third part for the row within the
// beat only when it is not the first: row 45 is bar 2 (45/32 = 1), beat 2 (13/8 = 1), row 6
// (remainder 5).
TEST(TimelineLayout, RowLabelsCountBarsAndBeatsFromOne)
{
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {0, "1.1"}, {4, "1.1.5"}, {8, "1.2"}, {31, "1.4.8"}, {32, "2.1"}, {45, "2.2.6"}, {2728, "86.2"},
    };
    for (const auto& [row, label] : cases) {
        EXPECT_EQ(Studio::rowLabel(row), label) << row;
    }
}

TEST(TimelineLayout, LaneRangesShowEveryValueWithAMargin)
{
    // Builds keys 8 rows apart from row 0, each with an empty last field.
    auto keys = [](std::vector<std::pair<float, SyncKeyType>> values) {
        std::vector<TrackKey> made;
        int32_t row = 0;
        for (auto [value, type] : values) {
            made.push_back({row, value, type, ""});
            row += 8;
        }
        return made;
    };
    const auto L = SyncKeyType::Linear;
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<TrackKey> keys;
        ValueRange expected;
    };
    // A span is padded by 8 percent of itself on each side (0..10 gives -0.8..10.8; 2..4 gives
    // 1.84..4.16), a single value by 10 percent of it (50 gives 45..55), and zero alone gives
    // -1..1; the unknown type widens the range to 0 before a later key but keeps 5 and 10 as
    // values when last (4.6..10.4).
    const std::vector<Case> cases = {
        {"empty track", {}, {-1.0, 1.0}},
        {"flat at zero", keys({{0.0f, L}, {0.0f, L}}), {-1.0, 1.0}},
        {"flat, large", keys({{50.0f, L}}), {45.0, 55.0}},
        {"span padded by 8 percent", keys({{10.0f, L}, {0.0f, L}, {5.0f, L}}), {-0.8, 10.8}},
        {"infinite values left out", keys({{2.0f, L}, {inf, L}, {-inf, L}, {4.0f, L}}), {1.84, 4.16}},
        {"an unknown type reads 0 up to the next key", keys({{5.0f, static_cast<SyncKeyType>(7)}, {10.0f, L}}),
            {-0.8, 10.8}},
        {"an unknown type on the last key reads its value", keys({{5.0f, L}, {10.0f, static_cast<SyncKeyType>(7)}}),
            {4.6, 10.4}},
    };
    for (const Case& c : cases) {
        ValueRange range = Studio::fitValueRange(c.keys);
        EXPECT_NEAR(range.low, c.expected.low, 1e-9) << c.what;
        EXPECT_NEAR(range.high, c.expected.high, 1e-9) << c.what;
    }
}

// Over 40 px from y = 100, the range -2..6 gives 0.2 per pixel, so value 2 sits halfway at 120 and
// y = 110 reads 6 - 10 * 0.2 = 4.
TEST(TimelineLayout, ValuesMapToHeightHighAtTheTop)
{
    ValueRange range{-2.0, 6.0};
    EXPECT_FLOAT_EQ(range.toY(6.0, 100.0f, 40.0f), 100.0f);
    EXPECT_FLOAT_EQ(range.toY(-2.0, 100.0f, 40.0f), 140.0f);
    EXPECT_FLOAT_EQ(range.toY(2.0, 100.0f, 40.0f), 120.0f);
    EXPECT_DOUBLE_EQ(range.fromY(110.0f, 100.0f, 40.0f), 4.0);
    EXPECT_DOUBLE_EQ(range.perPixel(40.0f), 0.2);
}

// With a reach of 8: (16,10) is 6 from the first point and 4 from the second, so the second wins;
// (20,18) is exactly 8 from the second; (40,10) is 20 away from the nearest, so nothing is hit.
TEST(TimelineLayout, TheNearestKeyWithinReachIsHit)
{
    const std::vector<Vec2> points = {{10.0f, 10.0f}, {20.0f, 10.0f}, {20.0f, 30.0f}};
    struct Case {
        Vec2 at;
        std::optional<std::size_t> expected;
    };
    const std::vector<Case> cases = {
        {{10.0f, 10.0f}, 0},
        {{16.0f, 10.0f}, 1},  // nearer the second of two in reach
        {{20.0f, 18.0f}, 1},  // exactly on the edge of reach counts
        {{20.0f, 23.0f}, 2},
        {{40.0f, 10.0f}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Studio::nearestPoint(points, c.at, 8.0f), c.expected) << c.at.x << "," << c.at.y;
    }
    EXPECT_EQ(Studio::nearestPoint({}, {0.0f, 0.0f}, 8.0f), std::nullopt);
}

// Traced: off-centre, the mouse moves -2.4 rows, putting the key at 7.6, which rounds to 8 for -2;
// with beat snap, 10 + 3 = 13 lands on beat 16 for +6, and 10 - 5 = 5 lands on beat 8 for -2; a
// move below row 0 is clamped so the first dragged key reaches 0 exactly.
TEST(TimelineLayout, DraggedKeysLandOnSnappedRows)
{
    struct Case {
        const char* what;
        int32_t keyRow;
        int32_t firstRow;
        double pressRow;
        double mouseRow;
        RowSnap snap;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {"less than half a row stays", 10, 10, 10.3, 10.6, RowSnap::Row, 0},
        {"rounds to the nearest row", 10, 10, 10.3, 13.0, RowSnap::Row, 3},
        {"grabbed off-centre, the key still lands on a row", 10, 10, 9.6, 7.2, RowSnap::Row, -2},
        {"beat snap lands the grabbed key on a beat", 10, 10, 10.0, 13.0, RowSnap::Beat, 6},
        {"beat snap back to the previous beat", 10, 10, 10.0, 5.0, RowSnap::Beat, -2},
        {"the earliest dragged key stops at row 0", 40, 6, 40.0, 20.0, RowSnap::Row, -6},
        {"a single key stops at row 0", 3, 3, 3.0, -50.0, RowSnap::Beat, -3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Studio::dragRowDelta(c.keyRow, c.firstRow, c.pressRow, c.mouseRow, c.snap), c.expected) << c.what;
    }
}

// With 40 rows over four peaks, a row's peak is at index row / 10; the span's end is exclusive,
// and the parts before row 0 or past row 40 are dropped, so 35..80 reads only index 3.
TEST(TimelineLayout, WaveformReadsTheLoudestPeakOfASpan)
{
    // Four peaks over 40 rows: 10 rows each.
    const std::vector<float> peaks = {0.1f, 0.5f, 0.2f, 0.9f};
    struct Case {
        const char* what;
        double from;
        double to;
        float expected;
    };
    const std::vector<Case> cases = {
        {"inside one peak", 12.0, 12.5, 0.5f},
        {"over two peaks", 5.0, 15.0, 0.5f},
        {"ending on a peak's start leaves it out", 20.0, 30.0, 0.2f},
        {"the whole tune", 0.0, 40.0, 0.9f},
        {"before the tune", -10.0, -1.0, 0.0f},
        {"after the tune", 40.0, 50.0, 0.0f},
        {"reaching past the end", 35.0, 80.0, 0.9f},
        {"starting before row 0", -5.0, 3.0, 0.1f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Studio::peakOver(peaks, 40.0, c.from, c.to), c.expected) << c.what;
    }
    EXPECT_FLOAT_EQ(Studio::peakOver({}, 40.0, 0.0, 40.0), 0.0f);
    // A zero length gives 0 for any span, just as an empty peak list does.
    EXPECT_FLOAT_EQ(Studio::peakOver(peaks, 0.0, 0.0, 40.0), 0.0f);
}

// The names must be unique, 35 in number, and equal as a set to the stems of the .txt files in the
// tracks directory; the directory path is built by pasting string literals, so the macro must
// expand to a literal.
TEST(TimelineLayout, TheGroupsListEveryCommittedTrackOnce)
{
    // A misspelt name would leave a track without its lane in its group.
    std::vector<std::string> names = Studio::sceneTrackNames();
    std::set<std::string> listed(names.begin(), names.end());
    EXPECT_EQ(listed.size(), names.size()) << "a track is listed twice";
    EXPECT_EQ(names.size(), 35u);

    std::set<std::string> sources;
    for (const auto& entry : std::filesystem::directory_iterator(KELMIRAPUT_SOURCE_DIR "/content/tracks")) {
        if (entry.path().extension() == ".txt") {
            sources.insert(entry.path().stem().string());
        }
    }
    EXPECT_EQ(listed, sources);
}
