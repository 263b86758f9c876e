// The studio's panel layout: what the author gets at the common window sizes
// and what dragging the borders can and cannot do to it.
#include "PanelLayout.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

using Studio::PanelLayout;
using Studio::PanelRect;

bool apart(const PanelRect& a, const PanelRect& b)
{
    return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
}

void expectUsable(const Studio::Panels& panels, float width, float height, const char* what)
{
    EXPECT_GE(panels.picture.width, PanelLayout::minPictureWidth) << what;
    EXPECT_GE(panels.picture.height, PanelLayout::minPictureHeight) << what;
    EXPECT_GE(panels.inspector.width, PanelLayout::minInspectorWidth) << what;
    EXPECT_GE(panels.timeline.height, PanelLayout::minTimelineHeight) << what;
    EXPECT_FLOAT_EQ(panels.timeline.y + panels.timeline.height, height) << what;
    EXPECT_FLOAT_EQ(panels.inspector.x + panels.inspector.width, width) << what;
    for (const PanelRect* other : {&panels.inspector, &panels.timeline, &panels.status}) {
        EXPECT_TRUE(apart(panels.picture, *other)) << what;
    }
    EXPECT_TRUE(apart(panels.inspector, panels.timeline)) << what;
}

TEST(PanelLayout, DefaultsGiveTheTimelineOverHalfAndTheKeyPanelRoomForItsFields)
{
    const PanelLayout layout;
    const Studio::Panels panels = layout.layOut(1280.0f, 720.0f, true);
    expectUsable(panels, 1280.0f, 720.0f, "1280x720");
    EXPECT_GE(panels.timeline.height, 0.55f * 720.0f);
    EXPECT_GE(panels.inspector.width, 300.0f);
    for (const auto& [width, height] : {std::pair {640.0f, 360.0f}, {1920.0f, 1080.0f}, {800.0f, 450.0f}}) {
        expectUsable(layout.layOut(width, height, true), width, height, "another size");
    }
    const Studio::Panels bare = layout.layOut(1280.0f, 720.0f, false);
    EXPECT_FLOAT_EQ(bare.picture.width, 1280.0f);
    EXPECT_FLOAT_EQ(bare.picture.height, 720.0f);
}

TEST(PanelLayout, DraggedBordersKeepTheirPlaceWithinLimits)
{
    PanelLayout layout;
    const float w = 1280.0f;
    const float h = 720.0f;
    const Studio::Panels start = layout.layOut(w, h, true);

    // Taken a little below the border's top: it moves with the mouse, not to it.
    const float grabY = start.timelineBorder.y + 2.0f;
    EXPECT_TRUE(layout.dragBorders(w, h, 300.0f, grabY, true, true));
    EXPECT_TRUE(layout.dragBorders(w, h, 300.0f, grabY - 100.0f, false, true));
    EXPECT_FALSE(layout.dragBorders(w, h, 300.0f, grabY - 100.0f, false, false));
    EXPECT_FLOAT_EQ(layout.layOut(w, h, true).timeline.height, start.timeline.height + 100.0f);

    // Dragged far past the picture's minimum: held there; kept when the
    // mouse is let go and the window is sized again.
    const float inspectorGrab = start.inspectorBorder.x + 1.0f;
    const float grabInspectorY = start.inspectorBorder.y + 10.0f;
    layout.dragBorders(w, h, inspectorGrab, grabInspectorY, true, true);
    layout.dragBorders(w, h, 0.0f, grabInspectorY, false, true);
    layout.dragBorders(w, h, 0.0f, grabInspectorY, false, false);
    expectUsable(layout.layOut(w, h, true), w, h, "inspector dragged to the left edge");
    EXPECT_FLOAT_EQ(layout.layOut(w, h, true).picture.width, PanelLayout::minPictureWidth);
    expectUsable(layout.layOut(800.0f, 500.0f, true), 800.0f, 500.0f, "the window made smaller after the drags");

    // A press elsewhere takes no border, and moving over a border while
    // the button is down does not take it either.
    PanelLayout other;
    EXPECT_FALSE(other.dragBorders(w, h, 300.0f, 100.0f, true, true));
    EXPECT_FALSE(other.dragBorders(w, h, 300.0f, grabY, false, true));
    EXPECT_FLOAT_EQ(other.layOut(w, h, true).timeline.height, start.timeline.height);
}

// The row grid shares the timeline's strip, right of it: both keep room
// for their content however its border is dragged, and hidden, the grid
// gives the timeline the whole width back.
TEST(PanelLayout, TheGridSharesTheTimelinesStripWithinLimits)
{
    PanelLayout layout;
    const float w = 1280.0f;
    const float h = 720.0f;
    const Studio::Panels start = layout.layOut(w, h, true);
    expectUsable(start, w, h, "with the grid");
    EXPECT_FLOAT_EQ(start.grid.y, start.timeline.y);
    EXPECT_FLOAT_EQ(start.grid.height, start.timeline.height);
    EXPECT_FLOAT_EQ(start.timeline.width + PanelLayout::borderWidth + start.grid.width, w);
    EXPECT_TRUE(apart(start.grid, start.timeline));
    EXPECT_TRUE(apart(start.grid, start.inspector));

    const float y = start.gridBorder.y + 20.0f;
    for (const auto& [to, timelineWidth, gridWidth] :
        {std::tuple {0.0f, PanelLayout::minTimelineWidth, w - PanelLayout::minTimelineWidth - PanelLayout::borderWidth},
            std::tuple {w, w - PanelLayout::minGridWidth - PanelLayout::borderWidth, PanelLayout::minGridWidth}}) {
        layout.dragBorders(w, h, start.gridBorder.x + 1.0f, y, true, true);
        layout.dragBorders(w, h, to, y, false, true);
        layout.dragBorders(w, h, to, y, false, false);
        const Studio::Panels dragged = layout.layOut(w, h, true);
        EXPECT_FLOAT_EQ(dragged.timeline.width, timelineWidth);
        EXPECT_FLOAT_EQ(dragged.grid.width, gridWidth);
        expectUsable(dragged, w, h, "grid border dragged");
        layout = PanelLayout();
    }

    layout.setGridShown(false);
    const Studio::Panels hidden = layout.layOut(w, h, true);
    EXPECT_FLOAT_EQ(hidden.timeline.width, w);
    EXPECT_FLOAT_EQ(hidden.grid.width, 0.0f);
    EXPECT_EQ(layout.borderAt(w, h, start.gridBorder.x + 1.0f, y), PanelLayout::Border::None);
}

// The keyboard moves the same borders a step at a time, within the same
// limits; only Alt with the arrows does (the grid and timeline own the rest).
TEST(PanelLayout, KeysMoveTheBordersWithinTheDragsLimits)
{
    using Border = PanelLayout::Border;
    const float step = PanelLayout::keyStep;
    struct Case {
        int key;
        int mods;
        Border border;
        float by;
    };
    const Case cases[] = {
        {GLFW_KEY_UP, GLFW_MOD_ALT, Border::Timeline, -step},
        {GLFW_KEY_DOWN, GLFW_MOD_ALT, Border::Timeline, step},
        {GLFW_KEY_LEFT, GLFW_MOD_ALT, Border::Grid, -step},
        {GLFW_KEY_RIGHT, GLFW_MOD_ALT, Border::Grid, step},
        {GLFW_KEY_LEFT, GLFW_MOD_ALT | GLFW_MOD_SHIFT, Border::Inspector, -step},
        {GLFW_KEY_RIGHT, GLFW_MOD_ALT | GLFW_MOD_SHIFT, Border::Inspector, step},
        {GLFW_KEY_LEFT, 0, Border::None, 0.0f},
        {GLFW_KEY_LEFT, GLFW_MOD_SHIFT, Border::None, 0.0f},
        {GLFW_KEY_LEFT, GLFW_MOD_CONTROL | GLFW_MOD_ALT, Border::None, 0.0f},
        {GLFW_KEY_UP, GLFW_MOD_ALT | GLFW_MOD_SHIFT, Border::None, 0.0f},
        {GLFW_KEY_G, GLFW_MOD_ALT, Border::None, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key) + " mods " + std::to_string(c.mods));
        const auto move = PanelLayout::borderMoveForKey(c.key, c.mods);
        ASSERT_EQ(move.has_value(), c.border != Border::None);
        if (move) {
            EXPECT_EQ(move->border, c.border);
            EXPECT_FLOAT_EQ(move->by, c.by);
        }
    }

    const float w = 1920.0f;
    const float h = 1080.0f;
    PanelLayout layout;
    const Studio::Panels start = layout.layOut(w, h, true);
    // Each border a step towards the panel it sizes: that panel grows by it.
    EXPECT_TRUE(layout.moveBorder(Border::Timeline, -step, w, h));
    EXPECT_TRUE(layout.moveBorder(Border::Grid, -step, w, h));
    EXPECT_TRUE(layout.moveBorder(Border::Inspector, -step, w, h));
    const Studio::Panels moved = layout.layOut(w, h, true);
    EXPECT_FLOAT_EQ(moved.timeline.height, start.timeline.height + step);
    EXPECT_FLOAT_EQ(moved.grid.width, start.grid.width + step);
    EXPECT_FLOAT_EQ(moved.inspector.width, start.inspector.width + step);
    EXPECT_FLOAT_EQ(*layout.chosenGrid(), moved.grid.width);

    // Held against a limit, a border stays there and says it did not move;
    // every panel stays usable, and the other way it moves again.
    for (const auto& [border, by] : {std::pair {Border::Timeline, -step}, {Border::Timeline, step},
             {Border::Grid, -step}, {Border::Grid, step}, {Border::Inspector, -step}, {Border::Inspector, step}}) {
        PanelLayout pushed;
        int moves = 0;
        while (pushed.moveBorder(border, by, w, h)) {
            ASSERT_LT(++moves, 100);
        }
        expectUsable(pushed.layOut(w, h, true), w, h, "a border pushed to its limit");
        EXPECT_TRUE(pushed.moveBorder(border, -by, w, h));
    }
    PanelLayout widest;
    while (widest.moveBorder(Border::Grid, -step, w, h)) {
    }
    EXPECT_FLOAT_EQ(widest.layOut(w, h, true).timeline.width, PanelLayout::minTimelineWidth);

    // With the grid hidden there is no border of it to move.
    layout.setGridShown(false);
    EXPECT_FALSE(layout.moveBorder(Border::Grid, -step, w, h));
    EXPECT_FALSE(layout.moveBorder(Border::None, step, w, h));
}

} // namespace
