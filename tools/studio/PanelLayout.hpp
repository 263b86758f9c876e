// Studio::PanelLayout: where the studio's panels go in its window, and the
// borders the author drags or moves with keys to size them: the one above
// the timeline (its height), the one left of the Key panel (its width) and,
// while the row grid is shown beside the timeline, the one between them (the
// grid's width). The sizes are kept as the author leaves them and held within
// what leaves every panel usable as the window changes. Pure geometry in
// window pixels (origin top left) and the keys that move the borders, tested
// without a window; the studio keeps one for its run.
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

    // The keyboard's way: moves a border by `by` pixels (positive: right or
    // down), held within the limits a drag is; the grid's only while the grid
    // is shown. False if it did not move (at its limit, or no such border).
    bool moveBorder(Border border, float by, float width, float height);
    // The border a key press moves, and by how much: Alt+Up/Down the
    // timeline's, Alt+Left/Right the grid's, Alt+Shift+Left/Right the Key
    // panel's, a step each (GLFW key and modifier bits). None for any other.
    static constexpr float keyStep = 40.0f;
    struct BorderMove {
        Border border = Border::None;
        float by = 0.0f;
    };
    static std::optional<BorderMove> borderMoveForKey(int key, int mods);

    // The sizes the author chose by dragging (none: the default share), to
    // keep them across runs; given back, they are held within the window as
    // dragged ones are.
    std::optional<float> chosenTimeline() const { return chosenTimelineHeight; }
    std::optional<float> chosenInspector() const { return chosenInspectorWidth; }
    std::optional<float> chosenGrid() const { return chosenGridWidth; }
    void choose(std::optional<float> timelineHeight, std::optional<float> inspectorWidth,
        std::optional<float> gridWidth = std::nullopt)
    {
        chosenTimelineHeight = timelineHeight;
        chosenInspectorWidth = inspectorWidth;
        chosenGridWidth = gridWidth;
    }

private:
    float timelineHeight(float height) const;
    float inspectorWidth(float width) const;
    float gridWidth(float width) const;
    // The largest each may be in a window this size (the smallest is its min).
    static float maxTimelineHeight(float height);
    static float maxInspectorWidth(float width);
    static float maxGridWidth(float width);

    // As the author left them; none until they move a border: then a share of the
    // window that shows many lanes and the Key panel's fields whole.
    std::optional<float> chosenTimelineHeight;
    std::optional<float> chosenInspectorWidth;
    std::optional<float> chosenGridWidth;
    bool gridShown = true;
    Border holding = Border::None;
    float grabOffset = 0.0f;
};

} // namespace Studio
