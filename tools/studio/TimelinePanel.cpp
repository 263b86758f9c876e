/*
 * Draws the timeline panel with Dear ImGui each frame and turns mouse, wheel and command input
 * into edits on the shared TrackEditor and into TimelineActions (seek, scrubbing, loop changes)
 * for the caller. draw lays out toolbar, ruler, lanes, waveform and scrollbar in that order,
 * following the playing row. Each strip is an invisible button whose activated, active and
 * deactivated states drive one mode field through scrub, loop select, key press, key move, value
 * drag, box select and scroll thumb. Moves and value drags run inside an editor gesture, reverted
 * and reapplied from the press point every frame. drawInspector is a separate panel editing the
 * selection, loop and clipboard.
 */
#include "TimelinePanel.hpp"

#include "TrackGroups.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace Studio {

namespace {

using Tarnvel::KeyRef;
using Tarnvel::SyncKeyType;
using Tarnvel::TrackEditor;
using Tarnvel::TrackKey;

// The names column left of the time axis: draw puts axis.left this far right of the panel's
// origin, and the ruler, lanes and waveform each fill it with their own label.
constexpr float nameWidth = 180.0f;
constexpr float headerHeight = 24.0f;
constexpr float rulerHeight = 30.0f;
constexpr float waveHeight = 40.0f;
constexpr float scrollbarHeight = 14.0f;
// Room above and below a lane's curve: less in short lanes, so that their
// curves keep most of the height.
float lanePad(float laneHeight)
{
    // A 60 px lane gets the 7 px cap; an 18 px lane, the slider's minimum, gets 2.16 px.
    return std::min(7.0f, laneHeight * 0.12f);
}
constexpr float keyRadius = 4.5f;
// A press or hover takes a key within this many pixels, wider than the drawn dot so its edge can
// be grabbed; drawLanes also converts it to rows to draw keys just outside the view.
constexpr float hitRadius = 8.0f;
// Pixels the mouse must travel before a press on a key becomes a drag, and before a Shift-drag on
// the ruler sets a loop.
constexpr float dragThreshold = 4.0f;
// The zoom ceiling shared by showRows, setView and wheel zoom.
constexpr double maxPixelsPerRow = 48.0;

// Indexed by the numeric value of SyncKeyType (0 to 3), by typeName, the toolbar legend and both
// type combos.
const char* const typeNames[] = {"hold", "linear", "smoothstep", "quadratic"};

ImU32 typeColour(SyncKeyType type, int alpha = 255)
{
    switch (type) {
    case SyncKeyType::Hold:
        return IM_COL32(245, 170, 60, alpha);
    case SyncKeyType::Linear:
        return IM_COL32(90, 170, 255, alpha);
    case SyncKeyType::Smoothstep:
        return IM_COL32(110, 220, 120, alpha);
    case SyncKeyType::Quadratic:
        return IM_COL32(235, 110, 225, alpha);
    }
    // A type outside the four enumerators is drawn red.
    return IM_COL32(255, 60, 60, alpha);
}

const char* typeName(SyncKeyType type)
{
    int index = static_cast<int>(type);
    // Any value outside 0 to 3 reads "unknown" instead of indexing past the table.
    return index >= 0 && index < 4 ? typeNames[index] : "unknown";
}

Vec2 mouse()
{
    ImVec2 at = ImGui::GetIO().MousePos;
    return {at.x, at.y};
}

std::vector<std::size_t> allTracks(const TrackEditor& editor)
{
    // Every track index from 0 up; copy and the range buttons act on all tracks through it.
    std::vector<std::size_t> tracks(editor.trackCount());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        tracks[i] = i;
    }
    return tracks;
}

// The lane's drawing area for values, inside its padding.
struct LaneBox {
    float top;
    float height;
};

LaneBox laneBox(float laneTop, float laneHeight)
{
    // The pad comes off both top and bottom: a 60 px lane at y 100 gives a box from 107, 46 px
    // tall.
    return {laneTop + lanePad(laneHeight), laneHeight - 2.0f * lanePad(laneHeight)};
}

} // namespace

TimelinePanel::TimelinePanel(TrackEditor& editor)
    : editor(editor)
{
}

void TimelinePanel::setWaveform(std::vector<float> tunePeaks, double rows)
{
    peaks = std::move(tunePeaks);
    // tuneRows also bounds scrubbing and the content length; 0 or less means there is no tune.
    tuneRows = rows;
}

void TimelinePanel::showRows(double from, double to)
{
    // An empty or reversed span is ignored, which also keeps the division below off zero.
    if (to <= from) {
        return;
    }
    // timeWidth is the width the latest draw measured: 600 px over rows 0 to 300 gives 2 px/row.
    axis.pixelsPerRow = std::clamp(timeWidth / (to - from), 1e-4, maxPixelsPerRow);
    axis.firstRow = from;
}

TimelinePanel::View TimelinePanel::view() const
{
    View view;
    view.firstRow = axis.firstRow;
    view.pixelsPerRow = axis.pixelsPerRow;
    view.laneScroll = laneScroll;
    const auto& groups = sceneTrackGroups();
    for (int group : folded) {
        // Folded groups are saved by name; the index one past the last group is the "other" group
        // of unnamed tracks, and setView maps names back to indices.
        view.foldedGroups.insert(group < static_cast<int>(groups.size()) ? groups[group].name : "other");
    }
    return view;
}

void TimelinePanel::setView(const View& view)
{
    // A non-finite or non-positive zoom leaves the axis as it is; the lane scroll and folds still
    // apply.
    if (std::isfinite(view.firstRow) && std::isfinite(view.pixelsPerRow) && view.pixelsPerRow > 0.0) {
        axis.firstRow = view.firstRow;
        axis.pixelsPerRow = std::clamp(view.pixelsPerRow, 1e-4, maxPixelsPerRow);
        // The cursor of a restored view need not be in sight of it.
        follow = false;
    }
    // The lanes are a child window whose scroll can only be set while it is current, so drawLanes
    // applies this on its next run and clears it.
    laneScrollWanted = view.laneScroll;
    folded.clear();
    const auto& groups = sceneTrackGroups();
    // `<=` includes the extra "other" index so its fold is restored too.
    for (std::size_t group = 0; group <= groups.size(); ++group) {
        const std::string name = group < groups.size() ? groups[group].name : "other";
        if (view.foldedGroups.count(name)) {
            folded.insert(static_cast<int>(group));
        }
    }
}

double TimelinePanel::contentRows() const
{
    // At least 256 rows even with no tune and no keys.
    double rows = std::max(tuneRows, 256.0);
    for (std::size_t track = 0; track < editor.trackCount(); ++track) {
        if (!editor.keys(track).empty()) {
            // A bar of room after the last key, to drag it or add one further on.
            rows = std::max(rows, editor.keys(track).back().row + static_cast<double>(rowsPerBar));
        }
    }
    return rows;
}

void TimelinePanel::clampPan()
{
    double visible = timeWidth / axis.pixelsPerRow;
    // firstRow may go 8 rows before 0, and at most far enough that the content's end sits
    // mid-view: 400 rows with 200 visible allows up to 300. The outer max keeps the upper bound at
    // or above −8, which std::clamp requires.
    axis.firstRow = std::clamp(axis.firstRow, -8.0, std::max(-8.0, contentRows() - visible * 0.5));
}

std::vector<TimelinePanel::Row> TimelinePanel::layoutRows() const
{
    std::vector<Row> rows;
    // y is measured from the top of the lane content, not the screen; callers add the content's
    // screen top.
    float y = 0.0f;
    const auto& groups = sceneTrackGroups();
    std::vector<bool> listed(editor.trackCount(), false);
    auto addGroup = [&](int group, const std::vector<std::size_t>& tracks) {
        // Each group is a header row, followed by its lanes unless it is folded.
        rows.push_back({group, 0, true, y, headerHeight});
        y += headerHeight;
        if (folded.count(group)) {
            return;
        }
        for (std::size_t track : tracks) {
            rows.push_back({group, track, false, y, laneHeight});
            y += laneHeight;
        }
    };
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::vector<std::size_t> tracks;
        for (const std::string& name : groups[g].tracks) {
            // Names the editor has no track for are skipped; a track named in two groups gets a
            // lane in each.
            if (auto track = editor.findTrack(name)) {
                tracks.push_back(*track);
                listed[*track] = true;
            }
        }
        // A group none of whose tracks exist gets no header either.
        if (!tracks.empty()) {
            addGroup(static_cast<int>(g), tracks);
        }
    }
    // Tracks the groups don't name still get lanes.
    std::vector<std::size_t> others;
    for (std::size_t track = 0; track < listed.size(); ++track) {
        if (!listed[track]) {
            others.push_back(track);
        }
    }
    if (!others.empty()) {
        // The index equal to the group count is the "other" group.
        addGroup(static_cast<int>(groups.size()), others);
    }
    return rows;
}

std::vector<TimelinePanel::ShownTrack> TimelinePanel::shownTracks() const
{
    // Lanes in display order; tracks of folded groups are absent.
    std::vector<ShownTrack> shown;
    for (const Row& row : layoutRows()) {
        if (!row.header) {
            shown.push_back({row.track, row.group});
        }
    }
    return shown;
}

std::string TimelinePanel::groupName(int group)
{
    const auto& groups = sceneTrackGroups();
    // Any index outside the groups, including the "other" index, is named "other".
    return group >= 0 && group < static_cast<int>(groups.size()) ? groups[group].name : std::string("other");
}

const ValueRange& TimelinePanel::laneRange(std::size_t track)
{
    // A reset or new entry is refitted on its first read; draw resizes ranges to the track count
    // before anything reads it.
    if (!ranges[track]) {
        ranges[track] = fitValueRange(editor.keys(track));
    }
    return *ranges[track];
}

void TimelinePanel::refitStaleRanges()
{
    // A lane keeps its scale while the author drags in it; afterwards it grows
    // to show keys that left it. It shrinks only when asked (a click on its name).
    if (editor.gestureOpen()) {
        return;
    }
    for (std::size_t track = 0; track < ranges.size(); ++track) {
        if (!ranges[track]) {
            continue;
        }
        // Only a finite key outside the range drops it, so a range here can grow but never shrink.
        for (const TrackKey& key : editor.keys(track)) {
            if (std::isfinite(key.value) && (key.value < ranges[track]->low || key.value > ranges[track]->high)) {
                ranges[track].reset();
                break;
            }
        }
    }
}

TimelineActions TimelinePanel::draw(const TimelineFrame& frame)
{
    TimelineActions actions;
    // Resized first each frame so that laneRange can index any track; tracks added since get empty
    // entries.
    ranges.resize(editor.trackCount());
    refitStaleRanges();
    drawToolbar();
    ImVec2 origin = ImGui::GetCursorScreenPos();
    ImVec2 avail = ImGui::GetContentRegionAvail();
    float scrollbarWidth = ImGui::GetStyle().ScrollbarSize;
    // Never under 64 px; the lanes' child window always shows a vertical scrollbar, so its width
    // is taken off.
    timeWidth = std::max(64.0f, avail.x - nameWidth - scrollbarWidth);
    axis.left = origin.x + nameWidth;

    // Follows only when idle and the playing row has changed, so a pan made while paused stays.
    // The view jumps only when the row leaves it or enters its last 5%: with 200 rows visible it
    // puts the row 10 rows from the left edge.
    if (follow && mode == Mode::Idle && frame.currentRow != lastCurrentRow) {
        double visible = timeWidth / axis.pixelsPerRow;
        if (frame.currentRow < axis.firstRow || frame.currentRow > axis.firstRow + visible * 0.95) {
            axis.firstRow = frame.currentRow - visible * 0.05;
        }
    }
    lastCurrentRow = frame.currentRow;
    // Clamped before drawing so every strip uses one axis, and again at the end after the wheel or
    // scrollbar changed it.
    clampPan();

    // The lanes get what the other strips leave, at least 80 px.
    float lanesHeight = std::max(80.0f, avail.y - rulerHeight - waveHeight - scrollbarHeight - 4.0f);
    drawRuler(origin.x, origin.y, avail.x, rulerHeight, frame.currentRow, actions);
    // The ruler's invisible button moved the layout cursor; this puts the lanes' child window
    // right under the ruler.
    ImGui::SetCursorScreenPos({origin.x, origin.y + rulerHeight});
    drawLanes(avail.x, lanesHeight, frame.currentRow);
    float below = origin.y + rulerHeight + lanesHeight;
    drawWaveform(origin.x, below, avail.x, waveHeight, frame.currentRow, actions);
    drawScrollbar(axis.left, below + waveHeight + 2.0f, timeWidth, scrollbarHeight);
    handleShortcuts(frame);
    if (mode != Mode::Idle && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        // The button went up while none of our items saw it (the panel was
        // hidden mid-drag): the drag ends where it was.
        releaseInLanes();
    }
    clampPan();
    return actions;
}

void TimelinePanel::drawToolbar()
{
    bool beats = snapToBeats();
    if (ImGui::Checkbox("Snap to beats", &beats)) {
        setSnapToBeats(beats);
    }
    ImGui::SameLine();
    ImGui::Checkbox("Follow", &follow);
    ImGui::SameLine();
    if (ImGui::Button("Fit values")) {
        // Resetting every cached range makes each lane refit on its next read, shrinking as well
        // as growing.
        for (auto& range : ranges) {
            range.reset();
        }
    }
    ImGui::SameLine();
    if (ImGui::Button("Whole tune")) {
        showRows(0.0, contentRows());
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(110.0f);
    // The one height used for every lane's row, its padding and the value-drag scale.
    ImGui::SliderFloat("Lane height", &laneHeight, 18.0f, 140.0f, "%.0f px");
    ImGui::SameLine();
    ImGui::BeginDisabled(!editor.canUndo());
    if (ImGui::Button("Undo")) {
        editor.undo();
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(!editor.canRedo());
    if (ImGui::Button("Redo")) {
        editor.redo();
    }
    ImGui::EndDisabled();
    for (int type = 0; type < 4; ++type) {
        ImGui::SameLine();
        // The legend's digits are the keys timelineCommandForKey maps to each type.
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(typeColour(static_cast<SyncKeyType>(type))), "%d %s", type,
            typeNames[type]);
    }
}

void TimelinePanel::scrubOrLoop(float mouseX, bool pressed, TimelineActions& actions)
{
    double row = axis.xToRow(mouseX);
    if (pressed) {
        // The mode is fixed at the press: Shift held then makes the whole drag a loop selection.
        mode = ImGui::GetIO().KeyShift ? Mode::LoopSelect : Mode::Scrub;
        loopAnchor = TrackEditor::snapRow(row, snap);
        pressAt = mouse();
    }
    if (mode == Mode::Scrub) {
        // Clamped into the tune; with no tune only rows below 0 are cut off.
        actions.seekRow = tuneRows > 0.0 ? std::clamp(row, 0.0, tuneRows) : std::max(0.0, row);
        actions.scrubbing = true;
    } else if (mode == Mode::LoopSelect) {
        int32_t at = TrackEditor::snapRow(row, snap);
        std::optional<RowRange> range;
        // A click, or a drag that ends on the anchor row, gives no loop; loopChanged fires only
        // when the result differs from the current loop.
        if (std::abs(mouseX - pressAt.x) >= dragThreshold && at != loopAnchor) {
            range = RowRange{std::min(at, loopAnchor), std::max(at, loopAnchor)};
        }
        if (range != loop) {
            loop = range;
            actions.loopChanged = true;
        }
    }
}

void TimelinePanel::drawRuler(float x, float y, float width, float height, double currentRow, TimelineActions& actions)
{
    (void)width;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    char text[96];
    // The label shows the floor of the playing row, never below 0.
    int32_t row = static_cast<int32_t>(std::floor(std::max(0.0, currentRow)));
    std::snprintf(text, sizeof text, "row %d  %s", row, rowLabel(row).c_str());
    draw->AddRectFilled({x, y}, {x + nameWidth, y + height}, IM_COL32(30, 32, 40, 255));
    draw->AddText({x + 8.0f, y + 8.0f}, IM_COL32(255, 230, 120, 255), text);

    // The strip's button starts at axis.left, so pressing the names column does not scrub.
    scrubStrip("##ruler", y, height, actions);
    rulerDrawn = {x, y, x + width, y + height};

    float right = axis.left + timeWidth;
    draw->PushClipRect({axis.left, y}, {right, y + height}, true);
    draw->AddRectFilled({axis.left, y}, {right, y + height}, IM_COL32(38, 40, 50, 255));
    if (loop) {
        draw->AddRectFilled({axis.rowToX(loop->from), y}, {axis.rowToX(loop->to), y + height},
            IM_COL32(80, 200, 255, 90));
    }
    GridSpacing grid = gridSpacing(axis.pixelsPerRow, 6.0f, 64.0f);
    double lastRow = axis.xToRow(right);
    // The first line is the multiple of lineRows at or before max(0, firstRow); rows before 0 get
    // no lines.
    auto first = static_cast<int64_t>(std::floor(std::max(0.0, axis.firstRow) / grid.lineRows)) * grid.lineRows;
    for (int64_t r = first; r <= lastRow; r += grid.lineRows) {
        float lineX = axis.rowToX(static_cast<double>(r));
        bool bar = r % rowsPerBar == 0;
        bool beat = r % rowsPerBeat == 0;
        // Bar lines span the full height, beat lines half and other rows a quarter.
        float tick = bar ? height : beat ? height * 0.5f : height * 0.25f;
        draw->AddLine({lineX, y + height - tick}, {lineX, y + height},
            bar ? IM_COL32(200, 200, 210, 255) : IM_COL32(140, 140, 150, 255));
        // Both spacings are powers of two and the label spacing is the larger here, so every label
        // falls on a drawn line.
        if (r % grid.labelRows == 0) {
            draw->AddText({lineX + 3.0f, y + 2.0f}, IM_COL32(220, 220, 230, 255),
                rowLabel(static_cast<int32_t>(r)).c_str());
        }
    }
    drawMarkers(draw, y, height, right);
    drawCursorAndLoop(draw, y, y + height, currentRow);
    draw->PopClipRect();
}

void TimelinePanel::drawMarkers(ImDrawList* draw, float y, float height, float right) const
{
    if (!markers) {
        return;
    }
    // Sections in green, the author's bookmarks in violet; the name beside
    // the flag, as far as the next marker leaves room.
    const std::vector<Marker>& all = markers->all();
    // The walk stops at the first marker beyond the right edge and skips one whose next marker is
    // left of the view, so later entries are taken to lie at later rows.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const float markX = axis.rowToX(all[i].row);
        if (markX > right) {
            break;
        }
        const float nextX = i + 1 < all.size() ? axis.rowToX(all[i + 1].row) : right;
        if (nextX < axis.left) {
            continue;
        }
        const ImU32 colour = all[i].kind == MarkerKind::Section ? IM_COL32(120, 230, 140, 255)
                                                                : IM_COL32(200, 150, 255, 255);
        draw->AddLine({markX, y}, {markX, y + height}, colour, 2.0f);
        draw->AddTriangleFilled({markX, y + height - 12.0f}, {markX + 8.0f, y + height - 8.0f},
            {markX, y + height - 4.0f}, colour);
        // Clips the name so it stops 2 px short of the next marker's flag or the view's edge.
        draw->PushClipRect({markX, y}, {std::min(nextX, right) - 2.0f, y + height}, true);
        draw->AddText({markX + 10.0f, y + height - 16.0f}, colour, all[i].name.c_str());
        draw->PopClipRect();
    }
}

void TimelinePanel::drawCursorAndLoop(ImDrawList* draw, float top, float bottom, double currentRow) const
{
    if (loop) {
        for (int32_t edge : {loop->from, loop->to}) {
            float edgeX = axis.rowToX(edge);
            draw->AddLine({edgeX, top}, {edgeX, bottom}, IM_COL32(80, 200, 255, 200), 1.5f);
        }
    }
    if (showEnd) {
        // Past the end nothing is shown: shaded, with a line where it begins.
        const float endX = axis.rowToX(*showEnd);
        // The shade runs 100000 px right, past any panel width; the caller's clip rectangle trims
        // it.
        draw->AddRectFilled({endX, top}, {endX + 100000.0f, bottom},
            IM_COL32(120, 30, 30, 70));
        draw->AddLine({endX, top}, {endX, bottom}, IM_COL32(255, 90, 80, 230), 2.0f);
    }
    float cursorX = axis.rowToX(currentRow);
    draw->AddLine({cursorX, top}, {cursorX, bottom}, IM_COL32(255, 220, 80, 255), 2.0f);
}

void TimelinePanel::drawLanes(float width, float height, double currentRow)
{
    ImGui::BeginChild("##lanes", {width, height}, false,
        ImGuiWindowFlags_AlwaysVerticalScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    std::vector<Row> rows = layoutRows();
    // The height of all rows together, or 1 px with none, so the button below always has a size.
    float total = rows.empty() ? 1.0f : rows.back().y + rows.back().height;
    if (laneScrollWanted) {
        ImGui::SetScrollY(*laneScrollWanted);
        laneScrollWanted.reset();
    }
    laneScroll = ImGui::GetScrollY();
    ImVec2 contentTop = ImGui::GetCursorScreenPos();
    float left = contentTop.x;

    // One button covers all lanes, names column and time area alike; which lane or key a press
    // means is worked out by hit-testing the rows.
    ImGui::InvisibleButton("##lanearea", {nameWidth + timeWidth, total});
    if (ImGui::IsItemActivated()) {
        pressInLanes(rows, contentTop.y);
    } else if (ImGui::IsItemActive() || ImGui::IsItemDeactivated()) {
        // On release too: the mouse may have moved since the last frame.
        dragInLanes(rows, contentTop.y);
    }
    if (ImGui::IsItemDeactivated()) {
        releaseInLanes();
    }
    // The wheel over the lanes scrolls them vertically unless Shift is held.
    if (ImGui::IsWindowHovered()) {
        handleWheel(true);
    }

    ImDrawList* draw = ImGui::GetWindowDrawList();
    ImVec2 windowPos = ImGui::GetWindowPos();
    // The child window's screen bounds; rows wholly outside them are skipped.
    float visibleTop = windowPos.y;
    float visibleBottom = windowPos.y + height;
    float right = axis.left + timeWidth;
    const auto& groups = sceneTrackGroups();

    std::size_t laneIndex = 0;
    lanesDrawn.clear();
    selectedDrawn.clear();
    cursorX = axis.rowToX(currentRow);
    for (const Row& row : rows) {
        float top = contentTop.y + row.y;
        if (!row.header) {
            // Counted before the visibility test, so a lane's stripe shade does not change as
            // lanes scroll.
            ++laneIndex;
        }
        if (top > visibleBottom || top + row.height < visibleTop) {
            continue;
        }
        if (!row.header) {
            // The visible part of each lane's rectangle, cut to the child window.
            lanesDrawn[row.track] = {left, std::max(top, visibleTop), right, std::min(top + row.height, visibleBottom)};
        }
        if (row.header) {
            bool isFolded = folded.count(row.group) > 0;
            draw->AddRectFilled({left, top}, {right, top + row.height}, IM_COL32(52, 58, 78, 255));
            float cx = left + 12.0f;
            float cy = top + row.height * 0.5f;
            if (isFolded) {
                draw->AddTriangleFilled({cx - 3.0f, cy - 5.0f}, {cx - 3.0f, cy + 5.0f}, {cx + 4.0f, cy},
                    IM_COL32(230, 230, 240, 255));
            } else {
                draw->AddTriangleFilled({cx - 5.0f, cy - 3.0f}, {cx + 5.0f, cy - 3.0f}, {cx, cy + 4.0f},
                    IM_COL32(230, 230, 240, 255));
            }
            const std::string& name =
                row.group < static_cast<int>(groups.size()) ? groups[row.group].name : std::string("other");
            draw->AddText({left + 24.0f, top + 5.0f}, IM_COL32(235, 235, 245, 255), name.c_str());
            continue;
        }
        drawLane(draw, row.track, left, top, right - left, laneIndex % 2 == 1);
    }
    // Grid lines over every visible lane, under the curves drawn next.
    draw->PushClipRect({axis.left, visibleTop}, {right, visibleBottom}, true);
    GridSpacing grid = gridSpacing(axis.pixelsPerRow, 6.0f, 64.0f);
    double lastRow = axis.xToRow(right);
    auto first = static_cast<int64_t>(std::floor(std::max(0.0, axis.firstRow) / grid.lineRows)) * grid.lineRows;
    // Same line positions as the ruler, so lane lines meet its ticks.
    for (int64_t r = first; r <= lastRow; r += grid.lineRows) {
        float lineX = axis.rowToX(static_cast<double>(r));
        ImU32 colour = r % rowsPerBar == 0 ? IM_COL32(255, 255, 255, 60)
            : r % rowsPerBeat == 0         ? IM_COL32(255, 255, 255, 28)
                                           : IM_COL32(255, 255, 255, 12);
        for (const Row& row : rows) {
            float top = contentTop.y + row.y;
            if (!row.header && top <= visibleBottom && top + row.height >= visibleTop) {
                draw->AddLine({lineX, top}, {lineX, top + row.height}, colour);
            }
        }
    }
    draw->PopClipRect();

    draw->PushClipRect({axis.left, visibleTop}, {right, visibleBottom}, true);
    for (const Row& row : rows) {
        float top = contentTop.y + row.y;
        if (row.header || top > visibleBottom || top + row.height < visibleTop) {
            continue;
        }
        const auto& keys = editor.keys(row.track);
        const ValueRange& range = laneRange(row.track);
        LaneBox box = laneBox(top, row.height);
        auto yOf = [&](double value) {
            // Clamping keeps a curve leaving the range drawn 1 px inside its lane instead of over
            // its neighbours.
            return std::clamp(range.toY(value, box.top, box.height), top + 1.0f, top + row.height - 1.0f);
        };
        auto inLane = [&](double value) {
            const float y = range.toY(value, box.top, box.height);
            return y >= top + 1.0f && y <= top + row.height - 1.0f;
        };
        // A track with no keys shows a grey line where 0 falls, or on the lane's edge if 0 is
        // outside the range.
        if (keys.empty()) {
            draw->AddLine({axis.left, yOf(0.0)}, {right, yOf(0.0)}, IM_COL32(120, 120, 130, 160));
            continue;
        }
        double firstVisible = axis.firstRow;
        double lastVisible = axis.xToRow(right);
        // Flat before the first key and after the last.
        draw->AddLine({axis.left, yOf(keys.front().value)}, {axis.rowToX(keys.front().row), yOf(keys.front().value)},
            IM_COL32(150, 150, 160, 160), 1.5f);
        draw->AddLine({axis.rowToX(keys.back().row), yOf(keys.back().value)}, {right, yOf(keys.back().value)},
            IM_COL32(150, 150, 160, 160), 1.5f);
        // upper_bound finds the first key after the left edge; stepping back one draws the segment
        // that crosses into view.
        auto start = std::upper_bound(keys.begin(), keys.end(), firstVisible,
            [](double row, const TrackKey& key) { return row < key.row; });
        std::size_t i = start == keys.begin() ? 0 : static_cast<std::size_t>(start - keys.begin() - 1);
        std::vector<ImVec2> points;
        // Segments are drawn until one starts beyond the right edge.
        for (; i + 1 < keys.size() && keys[i].row <= lastVisible; ++i) {
            const TrackKey& a = keys[i];
            const TrackKey& b = keys[i + 1];
            float xa = axis.rowToX(a.row);
            float xb = axis.rowToX(b.row);
            ImU32 colour = typeColour(a.type, 210);
            points.clear();
            points.push_back({xa, yOf(a.value)});
            // A hold is flat and a line straight (unless the lane's edge
            // cuts it): their ends draw them. Curves are followed every
            // other pixel; with every lane in view, points drawn for
            // nothing cost the software renderer most of the panel's time.
            const bool straight = a.type == SyncKeyType::Hold
                || (a.type == SyncKeyType::Linear && inLane(a.value) && inLane(b.value));
            float from = std::max(xa, axis.left - 2.0f);
            float to = std::min(xb, right + 2.0f);
            // Sampling starts at the visible start of the segment, or 2 px left of the view, and
            // skips x at or before the key: a 600 px curve gives about 300 points.
            for (float sx = std::floor(from) + 2.0f; !straight && sx < to; sx += 2.0f) {
                if (sx > xa) {
                    points.push_back({sx, yOf(editor.valueAt(row.track, axis.xToRow(sx)))});
                }
            }
            // The value just before b (a hold stays flat up to it), then the jump to b.
            double beforeB = b.row - std::min(1e-3, 0.5 / axis.pixelsPerRow);
            points.push_back({xb, yOf(editor.valueAt(row.track, beforeB))});
            points.push_back({xb, yOf(b.value)});
            draw->AddPolyline(points.data(), static_cast<int>(points.size()), colour, 0, 2.0f);
        }
        for (const TrackKey& key : keys) {
            // Keys up to hitRadius pixels outside the view are still drawn, since their dots reach
            // into it.
            if (key.row < firstVisible - hitRadius / axis.pixelsPerRow) {
                continue;
            }
            if (key.row > lastVisible + hitRadius / axis.pixelsPerRow) {
                break;
            }
            ImVec2 at{axis.rowToX(key.row), yOf(key.value)};
            // Selected keys are also recorded with their screen position in selectedDrawn.
            if (editor.selection().count(KeyRef{row.track, key.row})) {
                selectedDrawn.push_back({KeyRef{row.track, key.row}, at.x, at.y});
                draw->AddCircleFilled(at, keyRadius + 5.0f, IM_COL32(0, 0, 0, 200));
                draw->AddCircle(at, keyRadius + 4.0f, IM_COL32(255, 255, 255, 255), 0, 2.5f);
                draw->AddCircleFilled(at, keyRadius + 1.5f, typeColour(key.type));
            } else {
                draw->AddCircleFilled(at, keyRadius + 1.0f, IM_COL32(10, 10, 14, 255));
                draw->AddCircleFilled(at, keyRadius, typeColour(key.type));
            }
        }
    }
    drawCursorAndLoop(draw, visibleTop, visibleBottom, currentRow);
    if (mode == Mode::BoxSelect) {
        Vec2 at = mouse();
        ImVec2 a{std::min(at.x, pressAt.x), std::min(at.y, pressAt.y)};
        ImVec2 b{std::max(at.x, pressAt.x), std::max(at.y, pressAt.y)};
        draw->AddRectFilled(a, b, IM_COL32(120, 180, 255, 40));
        draw->AddRect(a, b, IM_COL32(120, 180, 255, 200));
    }
    draw->PopClipRect();

    // What the mouse is over.
    if (mode == Mode::Idle && ImGui::IsItemHovered()) {
        Vec2 at = mouse();
        for (const Row& row : rows) {
            float top = contentTop.y + row.y;
            if (row.header || at.y < top || at.y >= top + row.height) {
                continue;
            }
            // Over the names column the tooltip describes the whole track instead of a key.
            if (at.x < axis.left) {
                const std::string& name = editor.trackName(row.track);
                ImGui::SetTooltip("%s: %s\nvalue at the cursor %.6g\nclick to fit its values in the lane", name.c_str(),
                    trackUseDetail(name).c_str(), editor.valueAt(row.track, lastCurrentRow));
                break;
            }
            const ValueRange& range = laneRange(row.track);
            LaneBox box = laneBox(top, row.height);
            // The first key within hitRadius gets the tooltip, then the search ends.
            for (const TrackKey& key : editor.keys(row.track)) {
                float dx = axis.rowToX(key.row) - at.x;
                float dy = range.toY(key.value, box.top, box.height) - at.y;
                if (dx * dx + dy * dy <= hitRadius * hitRadius) {
                    ImGui::SetTooltip("%s  row %d (%s)  value %.6g  %s", editor.trackName(row.track).c_str(), key.row,
                        rowLabel(key.row).c_str(), key.value, typeName(key.type));
                    break;
                }
            }
            break;
        }
    }
    ImGui::EndChild();
}

void TimelinePanel::drawLane(ImDrawList* draw, std::size_t track, float x, float top, float width, bool odd)
{
    float bottom = top + laneHeight;
    // Side by side, not one over the other: each pixel is filled once.
    draw->AddRectFilled({x, top}, {x + nameWidth, bottom}, IM_COL32(40, 43, 54, 255));
    draw->AddRectFilled({x + nameWidth, top}, {x + width, bottom}, odd ? IM_COL32(26, 28, 34, 255) : IM_COL32(32, 34, 42, 255));
    // A star marks a track with unsaved edits.
    std::string name = editor.trackName(track) + (editor.isChanged(track) ? " *" : "");
    draw->AddText({x + 10.0f, top + 4.0f}, IM_COL32(240, 240, 248, 255), name.c_str());
    // The track's value at the cursor, in the cursor's colour, live while playing.
    char value[32];
    // lastCurrentRow is set by draw before the lanes are drawn, so this is the current frame's
    // row.
    std::snprintf(value, sizeof value, "%.5g", editor.valueAt(track, lastCurrentRow));
    const float valueWidth = ImGui::CalcTextSize(value).x;
    draw->AddText({x + nameWidth - 8.0f - valueWidth, top + 4.0f}, IM_COL32(255, 220, 80, 255), value);
    // The range text needs a second line, so it appears only in lanes 40 px or taller.
    if (laneHeight >= 40.0f) {
        const ValueRange& range = laneRange(track);
        char text[64];
        std::snprintf(text, sizeof text, "%.4g ... %.4g", range.low, range.high);
        draw->AddText({x + 10.0f, top + 20.0f}, IM_COL32(150, 150, 165, 255), text);
    }
    // Where it goes, at the start of the lane, under the curve drawn next.
    const std::string use = trackUseText(editor.trackName(track));
    draw->AddText({x + nameWidth + 6.0f, top + 3.0f}, IM_COL32(130, 175, 210, 150), use.c_str());
    draw->AddLine({x, bottom - 1.0f}, {x + width, bottom - 1.0f}, IM_COL32(0, 0, 0, 255));
}

void TimelinePanel::pressInLanes(const std::vector<Row>& rows, float contentTop)
{
    ImGuiIO& io = ImGui::GetIO();
    Vec2 at = mouse();
    const Row* hit = nullptr;
    for (const Row& row : rows) {
        // Rows are in content coordinates, so the content's screen top is added to test the press.
        if (at.y >= contentTop + row.y && at.y < contentTop + row.y + row.height) {
            hit = &row;
            break;
        }
    }
    if (!hit) {
        return;
    }
    if (hit->header) {
        // erase returns 0 for a group that was not folded, which then folds it: a press toggles.
        if (!folded.erase(hit->group)) {
            folded.insert(hit->group);
        }
        return;
    }
    if (at.x < axis.left) {
        // A press on the name refits the range, shrinking it to the keys.
        ranges[hit->track].reset();
        return;
    }
    std::size_t track = hit->track;
    const auto& keys = editor.keys(track);
    const ValueRange& range = laneRange(track);
    LaneBox box = laneBox(contentTop + hit->y, hit->height);
    std::vector<Vec2> points;
    points.reserve(keys.size());
    for (const TrackKey& key : keys) {
        // Key positions are computed with the same axis, range and box as drawing.
        points.push_back({axis.rowToX(key.row), range.toY(key.value, box.top, box.height)});
    }
    bool additive = io.KeyCtrl || io.KeyShift;
    double row = axis.xToRow(at.x);
    // A key under the press is selected, kept beside others with Ctrl or Shift. Pressing an
    // already selected key leaves the selection alone so a drag moves all of it; with Ctrl or
    // Shift and no drag, it is deselected on release.
    if (auto index = nearestPoint(points, at, hitRadius)) {
        KeyRef ref{track, keys[*index].row};
        bool wasSelected = editor.selection().count(ref) > 0;
        deselectOnRelease = additive && wasSelected;
        if (!wasSelected) {
            editor.select(ref, additive);
        }
        mode = Mode::PressedKey;
        grabbed = ref;
        pressAt = at;
        pressRow = row;
        return;
    }
    // A double-click on empty lane adds a key at the snapped row, with the curve's value there and
    // the type of the last key at or before it (Linear when none), so the curve keeps its shape.
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        int32_t keyRow = TrackEditor::snapRow(row, snap);
        // The new key continues the curve's shape: the type of the key before it.
        SyncKeyType type = SyncKeyType::Linear;
        for (const TrackKey& key : keys) {
            if (key.row > keyRow) {
                break;
            }
            type = key.type;
        }
        editor.addKey(track, keyRow, static_cast<float>(editor.valueAt(track, keyRow)), type);
        mode = Mode::Idle;
        return;
    }
    mode = Mode::BoxSelect;
    pressAt = at;
    // The selection before the box is kept only with Ctrl or Shift; dragInLanes rebuilds the
    // selection from it every frame, so keys the box leaves again are unselected.
    boxBase = additive ? editor.selection() : std::set<KeyRef>();
    if (!additive) {
        editor.clearSelection();
    }
}

void TimelinePanel::dragInLanes(const std::vector<Row>& rows, float contentTop)
{
    ImGuiIO& io = ImGui::GetIO();
    Vec2 at = mouse();
    if (mode == Mode::PressedKey) {
        float dx = at.x - pressAt.x;
        float dy = at.y - pressAt.y;
        // Under the threshold nothing changes, so a plain click only selects.
        if (dx * dx + dy * dy < dragThreshold * dragThreshold) {
            return;
        }
        deselectOnRelease = false;
        // The gesture opens on the first real move. Every later frame reverts it and reapplies the
        // whole change from the press, so edits never accumulate frame by frame.
        editor.beginGesture();
        // The first move decides: sideways moves keys in time, up or down changes values.
        if (std::abs(dx) >= std::abs(dy)) {
            mode = Mode::MoveKeys;
            // The earliest selected row is the floor dragRowDelta keeps the move above.
            grabbedFirstRow = editor.selection().empty() ? 0 : editor.selection().begin()->row;
            for (const KeyRef& ref : editor.selection()) {
                grabbedFirstRow = std::min(grabbedFirstRow, ref.row);
            }
        } else {
            mode = Mode::ValueDrag;
            draggedValues.clear();
            for (const KeyRef& ref : editor.selection()) {
                if (const TrackKey* key = editor.keyAt(ref)) {
                    // Each key moves by its own lane's value per pixel, so every lane's keys move
                    // the same fraction of its height: range −1 to 1 in a 46 px box gives about
                    // 0.043 per px.
                    float lane = laneHeight - 2.0f * lanePad(laneHeight);
                    draggedValues.push_back({ref, key->value, laneRange(ref.track).perPixel(lane)});
                }
            }
        }
    }
    if ((mode == Mode::MoveKeys || mode == Mode::ValueDrag) && !editor.gestureOpen()) {
        // Undone under the mouse (Ctrl+Z): the drag is over.
        mode = Mode::Idle;
        return;
    }
    if (mode == Mode::MoveKeys) {
        // Revert, then apply the total delta from the press point; a zero delta leaves the keys
        // where they started.
        editor.revertGesture();
        int32_t delta = dragRowDelta(grabbed.row, grabbedFirstRow, pressRow, axis.xToRow(at.x), snap);
        if (delta != 0) {
            editor.moveSelected(delta);
        }
    } else if (mode == Mode::ValueDrag) {
        editor.revertGesture();
        // Ctrl gives fine adjustment, one tenth of the normal rate.
        double scale = io.KeyCtrl ? 0.1 : 1.0;
        float dy = at.y - pressAt.y;
        for (const DraggedValue& dragged : draggedValues) {
            // dragged.value is the key's value at the drag's start; a negative dy (upwards) raises
            // it.
            editor.setValue(dragged.ref, static_cast<float>(dragged.value - dy * dragged.perPixel * scale));
        }
    } else if (mode == Mode::BoxSelect) {
        // Box edges in content coordinates; every lane the box overlaps contributes its track.
        float top = std::min(at.y, pressAt.y) - contentTop;
        float bottom = std::max(at.y, pressAt.y) - contentTop;
        std::vector<std::size_t> tracks;
        for (const Row& row : rows) {
            if (!row.header && row.y < bottom && row.y + row.height > top) {
                tracks.push_back(row.track);
            }
        }
        editor.clearSelection();
        for (const KeyRef& ref : boxBase) {
            editor.select(ref, true);
        }
        // Only whole rows inside the box: x from row 10.2 to 13.7 selects rows 11 to 13, and a box
        // between two rows selects none.
        double fromRow = std::ceil(axis.xToRow(std::min(at.x, pressAt.x)));
        double toRow = std::floor(axis.xToRow(std::max(at.x, pressAt.x)));
        // A box entirely before row 0 selects nothing; the upper row is capped at the int32
        // maximum before the cast.
        if (!tracks.empty() && fromRow <= toRow && toRow >= 0.0) {
            editor.selectRange(tracks, static_cast<int32_t>(std::max(0.0, fromRow)),
                static_cast<int32_t>(std::min(toRow, 2147483647.0)), true);
        }
    }
}

void TimelinePanel::releaseInLanes()
{
    if (mode == Mode::MoveKeys || mode == Mode::ValueDrag) {
        // Closes the gesture opened at the first move, leaving the last applied edit in place.
        editor.endGesture();
    } else if (mode == Mode::PressedKey && deselectOnRelease) {
        // Deselects only after a Ctrl or Shift press on an already selected key that never became
        // a drag.
        editor.deselect(grabbed);
    }
    deselectOnRelease = false;
    mode = Mode::Idle;
}

void TimelinePanel::drawWaveform(float x, float y, float width, float height, double currentRow,
    TimelineActions& actions)
{
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled({x, y}, {x + nameWidth, y + height}, IM_COL32(30, 32, 40, 255));
    draw->AddText({x + 10.0f, y + 6.0f}, IM_COL32(200, 200, 210, 255), "tune");

    scrubStrip("##waveform", y, height, actions);

    float right = axis.left + timeWidth;
    (void)width;
    draw->PushClipRect({axis.left, y}, {right, y + height}, true);
    draw->AddRectFilled({axis.left, y}, {right, y + height}, IM_COL32(20, 24, 30, 255));
    if (loop) {
        draw->AddRectFilled({axis.rowToX(loop->from), y}, {axis.rowToX(loop->to), y + height},
            IM_COL32(80, 200, 255, 50));
    }
    float middle = y + height * 0.5f;
    // One column per pixel, each the loudest peak over that pixel's rows; a peak of 0.5 in a 40 px
    // strip spans 9 px above and below the middle.
    for (float px = axis.left; px < right; px += 1.0f) {
        float peak = peakOver(peaks, tuneRows, axis.xToRow(px), axis.xToRow(px + 1.0f));
        if (peak > 0.0f) {
            float half = peak * (height * 0.5f - 2.0f);
            draw->AddLine({px + 0.5f, middle - half}, {px + 0.5f, middle + half}, IM_COL32(70, 190, 170, 255));
        }
    }
    // A sparser grid than the ruler's, and only its bar lines are drawn.
    GridSpacing grid = gridSpacing(axis.pixelsPerRow, 24.0f, 64.0f);
    auto first = static_cast<int64_t>(std::floor(std::max(0.0, axis.firstRow) / grid.lineRows)) * grid.lineRows;
    for (int64_t r = first; r <= axis.xToRow(right); r += grid.lineRows) {
        if (r % rowsPerBar == 0) {
            float lineX = axis.rowToX(static_cast<double>(r));
            draw->AddLine({lineX, y}, {lineX, y + height}, IM_COL32(255, 255, 255, 40));
        }
    }
    drawCursorAndLoop(draw, y, y + height, currentRow);
    draw->PopClipRect();
}

void TimelinePanel::drawScrollbar(float x, float y, float width, float height)
{
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // The extra 8 rows match clampPan's start at row −8.
    double span = contentRows() + 8.0;
    double visible = width / axis.pixelsPerRow;
    // The thumb's share of the track is the visible share of the content, never under 24 px.
    float thumbWidth = std::max(24.0f, static_cast<float>(std::min(1.0, visible / span) * width));
    float travel = std::max(1.0f, width - thumbWidth);
    // At least 1, so the position below never divides by zero.
    double maxFirst = std::max(1.0, span - visible);
    // With span 408 and 100 rows visible, maxFirst is 308; firstRow 146 gives t = 0.5.
    float thumbX = x + static_cast<float>(std::clamp((axis.firstRow + 8.0) / maxFirst, 0.0, 1.0)) * travel;

    ImGui::SetCursorScreenPos({x, y});
    ImGui::InvisibleButton("##timescroll", {width, height});
    Vec2 at = mouse();
    if (ImGui::IsItemActivated()) {
        mode = Mode::ScrollThumb;
        bool onThumb = at.x >= thumbX && at.x <= thumbX + thumbWidth;
        // A press on the thumb keeps the grabbed point under the mouse; a press beside it centres
        // the thumb on the mouse.
        thumbGrab = onThumb ? at.x - thumbX : thumbWidth * 0.5f;
    }
    if (ImGui::IsItemActive() && mode == Mode::ScrollThumb) {
        float t = std::clamp((at.x - thumbGrab - x) / travel, 0.0f, 1.0f);
        // The inverse of the thumb position above, so firstRow runs from −8 to maxFirst − 8.
        axis.firstRow = t * maxFirst - 8.0;
        thumbX = x + t * travel;
    }
    if (ImGui::IsItemDeactivated()) {
        mode = Mode::Idle;
    }
    if (ImGui::IsItemHovered()) {
        handleWheel(false);
    }
    draw->AddRectFilled({x, y}, {x + width, y + height}, IM_COL32(24, 26, 32, 255), 4.0f);
    bool hot = ImGui::IsItemHovered() || ImGui::IsItemActive();
    draw->AddRectFilled({thumbX, y + 2.0f}, {thumbX + thumbWidth, y + height - 2.0f},
        hot ? IM_COL32(150, 155, 175, 255) : IM_COL32(105, 110, 130, 255), 4.0f);
}

void TimelinePanel::scrubStrip(const char* id, float y, float height, TimelineActions& actions)
{
    // A strip across the time axis (the ruler, the waveform): press or drag
    // to scrub, Shift to set the loop, the wheel to pan.
    ImGui::SetCursorScreenPos({axis.left, y});
    // Each strip needs its own id so ImGui tracks its press and drag apart from the other's.
    ImGui::InvisibleButton(id, {timeWidth, height});
    if (ImGui::IsItemActivated()) {
        scrubOrLoop(mouse().x, true, actions);
    } else if (ImGui::IsItemActive() || ImGui::IsItemDeactivated()) {
        scrubOrLoop(mouse().x, false, actions);
    }
    if (ImGui::IsItemDeactivated()) {
        // Only the mode ends here; a loop set by the drag stays.
        mode = Mode::Idle;
    }
    if (ImGui::IsItemHovered()) {
        handleWheel(false);
    }
}

void TimelinePanel::handleWheel(bool overLanes)
{
    ImGuiIO& io = ImGui::GetIO();
    if (io.MouseWheel == 0.0f && io.MouseWheelH == 0.0f) {
        return;
    }
    if (io.KeyCtrl && io.MouseWheel != 0.0f) {
        // Zooming out stops when the whole content fills half the time area: 1000 px over 512 rows
        // allows about 0.98 px/row.
        double minPixelsPerRow = timeWidth / (contentRows() * 2.0);
        // Over the names column the zoom anchors on the time area's left edge.
        float anchor = std::clamp(io.MousePos.x, axis.left, axis.left + timeWidth);
        // Each notch multiplies or divides the zoom by 1.25.
        axis = zoomAxis(axis, anchor, std::pow(1.25, io.MouseWheel), minPixelsPerRow, maxPixelsPerRow);
        return;
    }
    double visible = timeWidth / axis.pixelsPerRow;
    if (overLanes && !io.KeyShift) {
        // A vertical notch scrolls the lanes by 1.5 lane heights; a horizontal one pans a tenth of
        // the view.
        ImGui::SetScrollY(ImGui::GetScrollY() - io.MouseWheel * laneHeight * 1.5f);
        axis.firstRow -= io.MouseWheelH * 0.1 * visible;
        return;
    }
    // Elsewhere, or with Shift, either wheel pans a tenth of the view per notch: 200 rows visible
    // move 20 rows.
    axis.firstRow -= (io.MouseWheel + io.MouseWheelH) * 0.1 * visible;
}

void TimelinePanel::copy()
{
    // The selection is copied when there is one; otherwise the loop across all tracks, the range
    // passed ending one row before the loop's end.
    if (!editor.selection().empty()) {
        clipboard = editor.copySelection();
    } else if (loop) {
        clipboard = editor.copyRange(allTracks(editor), loop->from, loop->to - 1);
    }
}

void TimelinePanel::pasteAt(double row)
{
    if (!clipboard.empty()) {
        // The paste row is snapped and never below 0.
        editor.paste(clipboard, TrackEditor::snapRow(std::max(0.0, row), snap));
    }
}

void TimelinePanel::handleShortcuts(const TimelineFrame& frame)
{
    const ImGuiIO& io = ImGui::GetIO();
    // Nothing runs when the frame disables shortcuts or a text field has the keyboard.
    if (!frame.shortcuts || io.WantTextInput) {
        return;
    }
    for (const TimelineCommand command : frame.commands) {
        switch (command) {
        // Undo and redo run even during a drag; dragInLanes then finds the gesture closed and ends
        // the drag.
        case TimelineCommand::Undo:
            editor.undo();
            continue;
        case TimelineCommand::Redo:
            editor.redo();
            continue;
        default:
            break;
        }
        if (editor.gestureOpen()) {
            // Edits under a drag would be taken back by its next motion.
            continue;
        }
        switch (command) {
        case TimelineCommand::DeleteSelected:
            editor.deleteSelected();
            break;
        case TimelineCommand::Copy:
            copy();
            break;
        case TimelineCommand::Paste:
            pasteAt(frame.currentRow);
            break;
        case TimelineCommand::TypeHold:
        case TimelineCommand::TypeLinear:
        case TimelineCommand::TypeSmoothstep:
        case TimelineCommand::TypeQuadratic:
            // The four type commands are consecutive, so subtracting TypeHold gives the key type's
            // value 0 to 3.
            editor.setSelectedType(static_cast<SyncKeyType>(static_cast<int>(command)
                - static_cast<int>(TimelineCommand::TypeHold)));
            break;
        default:
            break;
        }
    }
}

unsigned int keyTypeColour(Tarnvel::SyncKeyType type, int alpha)
{
    return typeColour(type, alpha);
}

std::optional<TimelineCommand> timelineCommandForKey(int key, int mods)
{
    const bool ctrl = (mods & GLFW_MOD_CONTROL) != 0;
    const bool shift = (mods & GLFW_MOD_SHIFT) != 0;
    const bool alt = (mods & GLFW_MOD_ALT) != 0;
    // Any combination with Alt maps to nothing.
    if (alt) {
        return std::nullopt;
    }
    if (ctrl) {
        switch (key) {
        case GLFW_KEY_Z:
            // Both Ctrl+Shift+Z and Ctrl+Y redo.
            return shift ? TimelineCommand::Redo : TimelineCommand::Undo;
        case GLFW_KEY_Y:
            return TimelineCommand::Redo;
        case GLFW_KEY_C:
            return TimelineCommand::Copy;
        case GLFW_KEY_V:
            return TimelineCommand::Paste;
        default:
            return std::nullopt;
        }
    }
    switch (key) {
    case GLFW_KEY_DELETE:
    case GLFW_KEY_BACKSPACE:
        return TimelineCommand::DeleteSelected;
    // The digit row and the keypad give the same type.
    case GLFW_KEY_0:
    case GLFW_KEY_KP_0:
        return TimelineCommand::TypeHold;
    case GLFW_KEY_1:
    case GLFW_KEY_KP_1:
        return TimelineCommand::TypeLinear;
    case GLFW_KEY_2:
    case GLFW_KEY_KP_2:
        return TimelineCommand::TypeSmoothstep;
    case GLFW_KEY_3:
    case GLFW_KEY_KP_3:
        return TimelineCommand::TypeQuadratic;
    default:
        return std::nullopt;
    }
}

namespace {

// The Key panel's fields: a narrow label column and the field filling the
// rest, so the fields fit the panel at any width the layout gives it.
bool beginFields(const char* id)
{
    if (!ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingStretchProp)) {
        return false;
    }
    // The label column is as wide as "Add to all", so every label fits on one line.
    ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed, ImGui::CalcTextSize("Add to all").x);
    ImGui::TableSetupColumn("field", ImGuiTableColumnFlags_WidthStretch);
    return true;
}

void fieldLabel(const char* label)
{
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label);
    ImGui::TableSetColumnIndex(1);
    // A width of −FLT_MIN makes the next field reach the column's right edge.
    ImGui::SetNextItemWidth(-FLT_MIN);
}

} // namespace

void TimelinePanel::noteExtent()
{
    // The widest right edge of any field this frame, compared with the window afterwards.
    inspectorRight = std::max(inspectorRight, ImGui::GetItemRectMax().x);
}

TimelineActions TimelinePanel::drawInspector(const TimelineFrame& frame)
{
    TimelineActions actions;
    // Reset each frame so only this frame's fields count.
    inspectorRight = 0.0f;
    const auto& selection = editor.selection();
    if (selection.empty()) {
        ImGui::TextWrapped("No key selected: click a key, or drag over keys to select them.");
    } else if (selection.size() == 1) {
        KeyRef ref = *selection.begin();
        // keyAt may return null; then no fields are shown.
        const TrackKey* key = editor.keyAt(ref);
        if (key && beginFields("##key")) {
            fieldLabel("Track");
            ImGui::TextUnformatted(editor.trackName(ref.track).c_str());
            fieldLabel("Row");
            // The bar.beat beside the row, the row's field taking the rest.
            const std::string label = rowLabel(ref.row);
            // The row field leaves room for the bar.beat label placed beside it.
            ImGui::SetNextItemWidth(-(ImGui::CalcTextSize("00.0.0").x + ImGui::GetStyle().ItemSpacing.x));
            int row = ref.row;
            // Applied on Enter only, by moving the selection, here the one key, by the difference.
            if (ImGui::InputInt("##row", &row, 1, rowsPerBeat, ImGuiInputTextFlags_EnterReturnsTrue) && row != ref.row) {
                editor.moveSelected(row - ref.row);
            }
            noteExtent();
            ImGui::SameLine();
            ImGui::TextDisabled("%s", label.c_str());
            noteExtent();
            fieldLabel("Value");
            float value = key->value;
            if (ImGui::InputFloat("##value", &value, 0.0f, 0.0f, "%.6g", ImGuiInputTextFlags_EnterReturnsTrue)) {
                editor.setValue(ref, value);
            }
            noteExtent();
            fieldLabel("Type");
            int type = static_cast<int>(key->type);
            if (ImGui::Combo("##type", &type, typeNames, 4)) {
                editor.setSelectedType(static_cast<SyncKeyType>(type));
            }
            noteExtent();
            fieldLabel("At cursor");
            ImGui::TextColored({1.0f, 0.86f, 0.31f, 1.0f}, "%.6g", editor.valueAt(ref.track, frame.currentRow));
            fieldLabel("Feeds");
            ImGui::TextWrapped("%s", trackUseDetail(editor.trackName(ref.track)).c_str());
            ImGui::EndTable();
            // The comment above the key in its source: why the key is there.
            const std::string note = Tarnvel::noteText(key->note);
            if (!note.empty()) {
                ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.85f, 0.8f, 0.55f, 1.0f));
                ImGui::TextWrapped("Note: %s", note.c_str());
                ImGui::PopStyleColor();
            }
        }
    } else {
        std::set<std::size_t> tracks;
        int32_t first = selection.begin()->row;
        int32_t last = first;
        const TrackKey* firstKey = nullptr;
        bool sameType = true;
        for (const KeyRef& ref : selection) {
            tracks.insert(ref.track);
            first = std::min(first, ref.row);
            last = std::max(last, ref.row);
            if (const TrackKey* key = editor.keyAt(ref)) {
                // Mixed once any key's type differs from the first key found.
                if (firstKey && key->type != firstKey->type) {
                    sameType = false;
                }
                firstKey = firstKey ? firstKey : key;
            }
        }
        ImGui::TextWrapped("%zu keys in %zu tracks, rows %d ... %d", selection.size(), tracks.size(), first, last);
        if (firstKey && beginFields("##keys")) {
            fieldLabel("Value");
            // The field starts at the first key's value; Enter sets every selected key to the
            // entered value.
            float value = firstKey->value;
            if (ImGui::InputFloat("##allvalue", &value, 0.0f, 0.0f, "%.6g", ImGuiInputTextFlags_EnterReturnsTrue)) {
                editor.setSelectedValue(value);
            }
            noteExtent();
            fieldLabel("Type");
            // −1 makes the combo read "mixed" with no entry marked.
            int type = sameType ? static_cast<int>(firstKey->type) : -1;
            if (ImGui::BeginCombo("##alltype", type >= 0 && type < 4 ? typeNames[type] : "mixed")) {
                for (int t = 0; t < 4; ++t) {
                    if (ImGui::Selectable(typeNames[t], t == type)) {
                        editor.setSelectedType(static_cast<SyncKeyType>(t));
                    }
                }
                ImGui::EndCombo();
            }
            noteExtent();
            // Moves a sampled curve (a camera path, say) up or down by an
            // exact amount, which a drag cannot give.
            fieldLabel("Add to all");
            // Starts at 0 every frame, so the typed amount is added once, on Enter.
            float delta = 0.0f;
            if (ImGui::InputFloat("##add", &delta, 0.0f, 0.0f, "%.6g", ImGuiInputTextFlags_EnterReturnsTrue)) {
                editor.offsetSelectedValues(delta);
            }
            noteExtent();
            ImGui::EndTable();
        }
        // Each track's value at the cursor.
        constexpr std::size_t listed = 12;
        std::size_t count = 0;
        for (std::size_t track : tracks) {
            if (count++ == listed) {
                ImGui::TextDisabled("... and %zu more", tracks.size() - listed);
                break;
            }
            ImGui::TextDisabled("%s", editor.trackName(track).c_str());
            ImGui::SameLine();
            ImGui::TextColored({1.0f, 0.86f, 0.31f, 1.0f}, "%.6g", editor.valueAt(track, frame.currentRow));
        }
    }
    // How far the widest field ran past the window's content edge, 0 when all fit.
    inspectorSpill = std::max(0.0f, inspectorRight - (ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x));

    ImGui::Separator();
    if (loop) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextWrapped("Loop  rows %d ... %d  (%s to %s)", loop->from, loop->to, rowLabel(loop->from).c_str(),
            rowLabel(loop->to).c_str());
        if (ImGui::SmallButton("Clear loop")) {
            loop.reset();
            actions.loopChanged = true;
        }
    } else {
        ImGui::TextWrapped("No loop: Shift+drag on the ruler to select one.");
    }
    ImGui::BeginDisabled(!loop);
    if (ImGui::Button("Copy range")) {
        // The button is disabled without a loop, so it is never pressed and the loop is only read
        // when there is one.
        clipboard = editor.copyRange(allTracks(editor), loop->from, loop->to - 1);
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(clipboard.empty());
    if (ImGui::Button("Paste at cursor")) {
        pasteAt(frame.currentRow);
    }
    ImGui::EndDisabled();
    ImGui::BeginDisabled(!loop);
    const char* shiftLabel = "Shift range";
    ImGui::SetNextItemWidth(-(ImGui::CalcTextSize(shiftLabel).x + 2.0f * ImGui::GetStyle().FramePadding.x
        + ImGui::GetStyle().ItemSpacing.x));
    ImGui::InputInt("##shiftby", &shiftBy, 1, rowsPerBeat);
    ImGui::SameLine();
    if (ImGui::Button(shiftLabel) && loop && shiftBy != 0) {
        // On success the loop moves with its keys, kept at row 0 or after and keeping its length:
        // a loop at 4 shifted by −10 starts at 0.
        if (editor.shiftRange(allTracks(editor), loop->from, loop->to - 1, shiftBy)) {
            int32_t from = std::max(0, loop->from + shiftBy);
            loop = RowRange{from, from + (loop->to - loop->from)};
            actions.loopChanged = true;
        }
    }
    ImGui::EndDisabled();
    if (!clipboard.empty()) {
        // The clipboard's span in rows and its track count.
        ImGui::TextDisabled("clipboard: %d rows of %zu tracks", clipboard.span, clipboard.tracks.size());
    }
    return actions;
}

} // namespace Studio
