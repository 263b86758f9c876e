/*
 * Computes the panels' rectangles from the window size and three optional chosen sizes, and
 * changes those sizes from mouse drags and key steps. Each size is the chosen value or a default
 * share of the window, clamped between its minimum and a maximum taken from the window. A stored
 * size is therefore held within a small window but kept as chosen. layOut stacks the status bar on
 * top, the picture and Key panel in the middle and the timeline below, the grid taking the
 * timeline's right part. borderAt hit-tests that layout, and dragBorders holds one border from
 * press to release.
 */
#include "PanelLayout.hpp"

#include <GLFW/glfw3.h>

#include <algorithm>

namespace Studio {

namespace {

// The default shares: a little over half the height for the timeline (at 720
// pixels a dozen lanes and their group headers), and a Key panel wide enough
// for a key's fields in one column each.
constexpr float timelineShare = 0.55f;
constexpr float inspectorShare = 0.28f;
constexpr float defaultInspectorMax = 420.0f;
// The grid beside the timeline: room for a handful of columns, the
// timeline keeping the larger part.
constexpr float gridShare = 0.4f;

// When the window is too small, high is raised to low and the minimum wins: low 120 and high 50
// give 120, so panels may then overrun the window.
float clampSize(float size, float low, float high)
{
    return std::max(low, std::min(size, std::max(low, high)));
}

} // namespace

float PanelLayout::maxTimelineHeight(float height)
{
    // At 720 pixels high: 720 - 30 - 6 - 90 = 594.
    return height - statusHeight - borderWidth - minPictureHeight;
}

float PanelLayout::maxInspectorWidth(float width)
{
    return width - borderWidth - minPictureWidth;
}

float PanelLayout::maxGridWidth(float width)
{
    return width - borderWidth - minTimelineWidth;
}

float PanelLayout::timelineHeight(float height) const
{
    // At 720 high, the default is 0.55 × 720 = 396.
    const float wanted = chosenTimelineHeight.value_or(height * timelineShare);
    return clampSize(wanted, minTimelineHeight, maxTimelineHeight(height));
}

float PanelLayout::inspectorWidth(float width) const
{
    // The default is 28% of the width, at least the minimum and at most 420: 1280 gives 358.4,
    // 2000 gives 420, 800 gives 240.
    const float wanted = chosenInspectorWidth.value_or(std::min(defaultInspectorMax, std::max(minInspectorWidth, width * inspectorShare)));
    return clampSize(wanted, minInspectorWidth, maxInspectorWidth(width));
}

float PanelLayout::gridWidth(float width) const
{
    const float wanted = chosenGridWidth.value_or(width * gridShare);
    return clampSize(wanted, minGridWidth, maxGridWidth(width));
}

Panels PanelLayout::layOut(float width, float height, bool uiShown) const
{
    Panels panels;
    if (!uiShown) {
        panels.picture = {0.0f, 0.0f, width, height};
        return panels;
    }
    const float timeline = timelineHeight(height);
    const float inspector = inspectorWidth(width);
    // The band between the status bar and the timeline's border; held at 0 when the minimums
    // exceed the window.
    const float middle = std::max(0.0f, height - statusHeight - timeline - borderWidth);
    panels.status = {0.0f, 0.0f, width, statusHeight};
    panels.timeline = {0.0f, height - timeline, width, timeline};
    panels.timelineBorder = {0.0f, height - timeline - borderWidth, width, borderWidth};
    panels.inspector = {width - inspector, statusHeight, inspector, middle};
    panels.inspectorBorder = {width - inspector - borderWidth, statusHeight, borderWidth, middle};
    panels.picture = {0.0f, statusHeight, std::max(0.0f, width - inspector - borderWidth), middle};
    if (gridShown) {
        const float grid = gridWidth(width);
        // The grid takes the timeline's right part at its height; the timeline's border above
        // still spans the whole width.
        panels.grid = {width - grid, height - timeline, grid, timeline};
        panels.gridBorder = {width - grid - borderWidth, height - timeline, borderWidth, timeline};
        panels.timeline.width = std::max(0.0f, width - grid - borderWidth);
    }
    return panels;
}

PanelLayout::Border PanelLayout::borderAt(float width, float height, float mouseX, float mouseY) const
{
    // A held border is reported even after the mouse leaves it, so the cursor keeps its shape
    // during a drag.
    if (holding != Border::None) {
        return holding;
    }
    const Panels panels = layOut(width, height, true);
    if (panels.timelineBorder.contains(mouseX, mouseY)) {
        return Border::Timeline;
    }
    if (panels.inspectorBorder.contains(mouseX, mouseY)) {
        return Border::Inspector;
    }
    if (gridShown && panels.gridBorder.contains(mouseX, mouseY)) {
        return Border::Grid;
    }
    return Border::None;
}

bool PanelLayout::dragBorders(float width, float height, float mouseX, float mouseY, bool pressed, bool down)
{
    if (pressed && holding == Border::None) {
        // A press away from any border holds None with offset 0, and the later moves change
        // nothing.
        holding = borderAt(width, height, mouseX, mouseY);
        // Where on the border it was taken: the border does not jump to the mouse.
        grabOffset = holding == Border::Timeline ? (height - timelineHeight(height)) - mouseY
            : holding == Border::Inspector        ? (width - inspectorWidth(width)) - mouseX
            : holding == Border::Grid             ? (width - gridWidth(width)) - mouseX
                                                  : 0.0f;
    }
    // A release ends the hold, even in the frame of the press.
    if (!down) {
        holding = Border::None;
        return false;
    }
    if (holding == Border::Timeline) {
        // With the timeline's top at 324 (720 - 396) and the press at 321, the offset is 3;
        // dragging to 300 gives a height of 720 - 303 = 417.
        chosenTimelineHeight = clampSize(height - (mouseY + grabOffset), minTimelineHeight, maxTimelineHeight(height));
    } else if (holding == Border::Grid) {
        chosenGridWidth = clampSize(width - (mouseX + grabOffset), minGridWidth, maxGridWidth(width));
    } else if (holding == Border::Inspector) {
        chosenInspectorWidth = clampSize(width - (mouseX + grabOffset), minInspectorWidth, maxInspectorWidth(width));
    }
    return holding != Border::None;
}

std::optional<PanelLayout::BorderMove> PanelLayout::borderMoveForKey(int key, int mods)
{
    // Alt, which no panel's keys use; with Ctrl too, some desktops switch
    // workspaces and some Windows drivers turn the screen.
    if ((mods & (GLFW_MOD_ALT | GLFW_MOD_CONTROL | GLFW_MOD_SUPER)) != GLFW_MOD_ALT) {
        // Alt must be down with neither Ctrl nor Super; Shift is free, so Alt+Ctrl+Up moves
        // nothing.
        return std::nullopt;
    }
    const bool shift = (mods & GLFW_MOD_SHIFT) != 0;
    switch (key) {
    case GLFW_KEY_UP:
    case GLFW_KEY_DOWN:
        if (shift) {
            // Alt+Shift+Up and Down move no border.
            return std::nullopt;
        }
        // Up is negative, moving the border up, which makes the timeline taller.
        return BorderMove {Border::Timeline, key == GLFW_KEY_UP ? -keyStep : keyStep};
    case GLFW_KEY_LEFT:
    case GLFW_KEY_RIGHT:
        return BorderMove {shift ? Border::Inspector : Border::Grid, key == GLFW_KEY_LEFT ? -keyStep : keyStep};
    default:
        return std::nullopt;
    }
}

bool PanelLayout::moveBorder(Border border, float by, float width, float height)
{
    // The panel below or right of the border is the one sized: moving the
    // border down or right makes it smaller.
    const auto move = [by](std::optional<float>& chosen, float now, float low, float high) {
        // The timeline at 396 with Alt+Up (by -40) becomes 436, held within its limits.
        const float moved = clampSize(now - by, low, high);
        // At a limit the size is unchanged and chosen is left as it was, so a default share stays
        // unchosen.
        if (moved == now) {
            return false;
        }
        chosen = moved;
        return true;
    };
    switch (border) {
    case Border::Timeline:
        return move(chosenTimelineHeight, timelineHeight(height), minTimelineHeight, maxTimelineHeight(height));
    case Border::Inspector:
        return move(chosenInspectorWidth, inspectorWidth(width), minInspectorWidth, maxInspectorWidth(width));
    case Border::Grid:
        // With the grid hidden this is false and its chosen width is untouched.
        return gridShown && move(chosenGridWidth, gridWidth(width), minGridWidth, maxGridWidth(width));
    case Border::None:
        break;
    }
    return false;
}

} // namespace Studio
