// The studio's panel layout: what the author gets at the common window sizes
// and what dragging the borders can and cannot do to it.
#include "PanelLayout.hpp"

#include <gtest/gtest.h>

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

} // namespace
