// Studio::PanelLayout: where the studio's panels go in its window, and the
// borders the author drags to size them: the one above the timeline (its
// height), the one left of the Key panel (its width) and, while the row grid
// is shown beside the timeline, the one between them (the grid's width). The sizes are kept
// as the author leaves them and held within what leaves every panel usable
// as the window changes. Pure geometry in window pixels (origin top left),
// tested without a window; the studio keeps one for its run.
#pragma once

#include <optional>

namespace Studio {

struct PanelRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    bool contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

struct Panels {
    PanelRect status;
    PanelRect picture;
    PanelRect inspector;
    PanelRect timeline;
    // Right of the timeline, at its height; empty while the grid is hidden.
    PanelRect grid;
    // The gaps between them that the mouse drags.
    PanelRect timelineBorder;
    PanelRect inspectorBorder;
    PanelRect gridBorder;
};

class PanelLayout {
public:
    static constexpr float statusHeight = 30.0f;
    static constexpr float borderWidth = 6.0f;
    static constexpr float minTimelineHeight = 120.0f;
    static constexpr float minInspectorWidth = 240.0f;
    static constexpr float minPictureWidth = 160.0f;
    static constexpr float minPictureHeight = 90.0f;
    static constexpr float minGridWidth = 240.0f;
    static constexpr float minTimelineWidth = 320.0f;

    void setGridShown(bool shown) { gridShown = shown; }
    bool showsGrid() const { return gridShown; }

    // The panels of a window this size: with the UI hidden, the picture has
    // all of it.
    Panels layOut(float width, float height, bool uiShown) const;

    // The mouse this frame, in window pixels: a press on a border takes it,
    // and it follows the mouse until the button is let go. True while a
    // border is held (the mouse is the layout's, not the panels').
    bool dragBorders(float width, float height, float mouseX, float mouseY, bool pressed, bool down);
    // Which border the mouse is over or holds, for the cursor's shape.
    enum class Border { None, Timeline, Inspector, Grid };
    Border borderAt(float width, float height, float mouseX, float mouseY) const;
    Border held() const { return holding; }

    // The sizes the author chose by dragging (none: the default share), to
    // keep them across runs; given back, they are held within the window as
    // dragged ones are.
    std::optional<float> chosenTimeline() const { return chosenTimelineHeight; }
    std::optional<float> chosenInspector() const { return chosenInspectorWidth; }
    void choose(std::optional<float> timelineHeight, std::optional<float> inspectorWidth)
    {
        chosenTimelineHeight = timelineHeight;
        chosenInspectorWidth = inspectorWidth;
    }

private:
    float timelineHeight(float height) const;
    float inspectorWidth(float width) const;
    float gridWidth(float width) const;

    // As the author left them; none until they drag: then a share of the
    // window that shows many lanes and the Key panel's fields whole.
    std::optional<float> chosenTimelineHeight;
    std::optional<float> chosenInspectorWidth;
    std::optional<float> chosenGridWidth;
    bool gridShown = true;
    Border holding = Border::None;
    float grabOffset = 0.0f;
};

} // namespace Studio
