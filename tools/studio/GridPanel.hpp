// Studio::GridPanel: the row grid drawn with Dear ImGui, a thin view over a
// RowGrid: one line per row (bars and beats marked), one narrow column per
// track shown, headed by its group and, upright, its name and where it goes;
// a cell shows five characters of its value (the tooltip all of it), keys
// bright and underlined in their type's colour, rows between dimmed; the
// cursor's row is highlighted and the block shaded. Only the rows and
// columns in view are drawn, each pixel once where it can be, so the whole
// tune scrolls at the same small cost. Holds view state only (scroll); made
// once by the studio.
//
// Mouse: a click on a cell puts the cursor there (Shift+click grows a
// block), which also gives the grid the keyboard; the wheel scrolls rows
// (Shift+wheel: columns). Each has its key: the arrows, Shift+arrows, Page
// Up/Down, and G for the keyboard.
#pragma once

#include "RowGrid.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Studio {

struct GridFrame {
    double currentRow = 0.0;
    // The grid has the keyboard: its cursor is drawn bright.
    bool focused = false;
    // Each column's group name, for the header (one per column of the grid).
    std::vector<std::string> columnGroups;
};

struct GridActions {
    // A cell was clicked: the cursor went there.
    std::optional<RowGrid::Outcome> clicked;
};

class GridPanel {
public:
    GridPanel(const Tarnvel::TrackEditor& editor, RowGrid& grid);

    // Draws into the rest of the current window.
    GridActions draw(const GridFrame& frame);

    // What the last frame showed: its first row, how many rows, how many
    // columns (for scripts that drive the studio).
    int32_t firstVisibleRow() const { return firstRow; }
    int visibleRows() const { return shownRows; }
    int visibleColumns() const { return shownColumns; }

private:
    void keepCursorInView(int rows, int columns);

    const Tarnvel::TrackEditor& editor;
    RowGrid& grid;
    int32_t firstRow = 0;
    std::size_t firstColumn = 0;
    int32_t lastCursorRow = -1;
    std::size_t lastCursorColumn = static_cast<std::size_t>(-1);
    int shownRows = 0;
    int shownColumns = 0;
};

} // namespace Studio
