#include "GridPanel.hpp"

#include "TimelineLayout.hpp"
#include "TimelinePanel.hpp"
#include "TrackGroups.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Studio {

namespace {

constexpr float labelWidth = 74.0f;
constexpr float columnWidth = 86.0f;
constexpr float headerLines = 3.0f;

} // namespace

GridPanel::GridPanel(const Tarnvel::TrackEditor& trackEditor, RowGrid& rowGrid)
    : editor(trackEditor)
    , grid(rowGrid)
{
}

void GridPanel::keepCursorInView(int rows, int columns)
{
    if (grid.row() != lastCursorRow) {
        // The cursor stays in the middle half, re-centred when it leaves it:
        // playing, the rows scroll past it in steps a reader can follow.
        const int32_t margin = rows / 4;
        if (grid.row() < firstRow + margin || grid.row() > firstRow + rows - 1 - margin) {
            firstRow = grid.row() - rows / 2;
        }
        lastCursorRow = grid.row();
    }
    if (grid.column() != lastCursorColumn) {
        if (grid.column() < firstColumn) {
            firstColumn = grid.column();
        } else if (columns > 0 && grid.column() >= firstColumn + static_cast<std::size_t>(columns)) {
            firstColumn = grid.column() - static_cast<std::size_t>(columns) + 1;
        }
        lastCursorColumn = grid.column();
    }
}

GridActions GridPanel::draw(const GridFrame& frame)
{
    GridActions actions;
    const ImGuiIO& io = ImGui::GetIO();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float lineHeight = ImGui::GetTextLineHeight();
    const float rowHeight = lineHeight + 3.0f;
    const float headerHeight = headerLines * lineHeight + 8.0f;
    const std::vector<std::size_t>& columns = grid.columns();

    const int rows = std::max(1, static_cast<int>((avail.y - headerHeight) / rowHeight));
    const int columnsInView = std::max(1, static_cast<int>((avail.x - labelWidth) / columnWidth));
    shownRows = rows;
    shownColumns = std::min(columnsInView, static_cast<int>(columns.size()));
    keepCursorInView(rows, columnsInView);

    // The cells' area takes clicks and the wheel.
    ImGui::SetCursorScreenPos({origin.x, origin.y + headerHeight});
    ImGui::InvisibleButton("##gridcells", {std::max(1.0f, avail.x), std::max(1.0f, rows * rowHeight)});
    const bool hovered = ImGui::IsItemHovered();
    if (ImGui::IsItemActivated() && !columns.empty()) {
        const float x = io.MousePos.x - origin.x - labelWidth;
        const float y = io.MousePos.y - origin.y - headerHeight;
        if (x >= 0.0f && y >= 0.0f) {
            const std::size_t column = firstColumn + static_cast<std::size_t>(x / columnWidth);
            const int32_t row = firstRow + static_cast<int32_t>(y / rowHeight);
            if (column < columns.size() && row < grid.rowCount()) {
                actions.clicked = grid.moveTo(row, column, io.KeyShift);
            }
        }
    }
    if (hovered && io.MouseWheel != 0.0f) {
        if (io.KeyShift) {
            const long moved = static_cast<long>(firstColumn) - static_cast<long>(std::lround(io.MouseWheel));
            firstColumn = static_cast<std::size_t>(std::max(0L, moved));
        } else {
            firstRow -= static_cast<int32_t>(std::lround(io.MouseWheel * rowsPerBeat));
        }
    }
    firstRow = std::clamp(firstRow, 0, std::max(0, grid.rowCount() - rows));
    firstColumn = std::min(firstColumn, columns.empty() ? 0 : columns.size() - 1);

    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float right = origin.x + avail.x;
    const float bottom = origin.y + headerHeight + rows * rowHeight;
    draw->PushClipRect(origin, {right, bottom}, true);
    draw->AddRectFilled(origin, {right, bottom}, IM_COL32(22, 24, 30, 255));

    const std::size_t lastColumn = std::min(columns.size(), firstColumn + static_cast<std::size_t>(columnsInView) + 1);
    const GridBlock block = grid.block();
    char text[48];

    // Header: group (at its first column in view), name, where it goes.
    for (std::size_t column = firstColumn; column < lastColumn; ++column) {
        const float x = origin.x + labelWidth + (column - firstColumn) * columnWidth;
        const std::string& name = editor.trackName(columns[column]);
        const bool current = column == grid.column();
        draw->AddRectFilled({x, origin.y}, {x + columnWidth - 1.0f, origin.y + headerHeight - 2.0f},
            current ? IM_COL32(58, 64, 86, 255) : IM_COL32(40, 43, 54, 255));
        draw->PushClipRect({x, origin.y}, {x + columnWidth - 3.0f, origin.y + headerHeight}, true);
        const bool groupStarts = column < frame.columnGroups.size()
            && (column == firstColumn || column == 0 || frame.columnGroups[column] != frame.columnGroups[column - 1]);
        if (groupStarts) {
            draw->AddText({x + 4.0f, origin.y + 2.0f}, IM_COL32(150, 160, 200, 255), frame.columnGroups[column].c_str());
        }
        const std::string shownName = name + (editor.isChanged(columns[column]) ? " *" : "");
        draw->AddText({x + 4.0f, origin.y + 2.0f + lineHeight}, IM_COL32(240, 240, 248, 255), shownName.c_str());
        draw->AddText({x + 4.0f, origin.y + 2.0f + 2.0f * lineHeight}, IM_COL32(130, 175, 210, 255),
            trackUseText(name).c_str());
        draw->PopClipRect();
        if (ImGui::IsMouseHoveringRect({x, origin.y}, {x + columnWidth, origin.y + headerHeight})) {
            ImGui::SetTooltip("%s: %s", name.c_str(), trackUseDetail(name).c_str());
        }
    }

    for (int line = 0; line < rows; ++line) {
        const int32_t row = firstRow + line;
        if (row >= grid.rowCount()) {
            break;
        }
        const float y = origin.y + headerHeight + line * rowHeight;
        const bool bar = row % rowsPerBar == 0;
        const bool beat = row % rowsPerBeat == 0;
        const bool cursorRow = row == grid.row();
        ImU32 background = bar ? IM_COL32(44, 46, 58, 255) : beat ? IM_COL32(33, 35, 44, 255) : IM_COL32(24, 26, 32, 255);
        if (cursorRow) {
            background = frame.focused ? IM_COL32(92, 78, 30, 255) : IM_COL32(66, 58, 30, 255);
        }
        draw->AddRectFilled({origin.x, y}, {right, y + rowHeight}, background);
        if (beat) {
            std::snprintf(text, sizeof text, "%5d %s", row, rowLabel(row).c_str());
        } else {
            std::snprintf(text, sizeof text, "%5d", row);
        }
        draw->AddText({origin.x + 2.0f, y + 1.0f}, bar ? IM_COL32(230, 230, 240, 255) : IM_COL32(150, 150, 160, 255), text);

        for (std::size_t column = firstColumn; column < lastColumn; ++column) {
            const float x = origin.x + labelWidth + (column - firstColumn) * columnWidth;
            const bool inBlock = grid.hasBlock() && block.contains(row, column);
            if (inBlock) {
                draw->AddRectFilled({x, y}, {x + columnWidth - 1.0f, y + rowHeight}, IM_COL32(60, 100, 170, 150));
            }
            const bool cursorCell = cursorRow && column == grid.column();
            if (cursorCell && grid.typing()) {
                // What is being typed, in place of the value.
                draw->AddRectFilled({x, y}, {x + columnWidth - 1.0f, y + rowHeight}, IM_COL32(10, 10, 14, 255));
                std::snprintf(text, sizeof text, "%s_", grid.typedText().c_str());
                draw->AddText({x + 6.0f, y + 1.0f}, IM_COL32(255, 240, 160, 255), text);
            } else {
                const GridCell cell = grid.cell(row, column);
                std::snprintf(text, sizeof text, "%.5g", cell.value);
                if (cell.key) {
                    draw->AddRectFilled({x + 1.0f, y + 2.0f}, {x + 4.0f, y + rowHeight - 2.0f}, keyTypeColour(cell.type));
                    draw->AddText({x + 7.0f, y + 1.0f}, IM_COL32(245, 245, 250, 255), text);
                } else {
                    // Dimmed, less so on the cursor's row, where it is the value in the picture.
                    draw->AddText({x + 7.0f, y + 1.0f}, IM_COL32(150, 150, 165, cursorRow ? 230 : 110), text);
                }
            }
            if (cursorCell) {
                draw->AddRect({x, y}, {x + columnWidth - 1.0f, y + rowHeight},
                    frame.focused ? IM_COL32(255, 220, 80, 255) : IM_COL32(160, 140, 70, 255), 0.0f, 0, 2.0f);
            }
        }
    }
    // Column rules.
    for (std::size_t column = firstColumn; column <= lastColumn; ++column) {
        const float x = origin.x + labelWidth + (column - firstColumn) * columnWidth - 1.0f;
        draw->AddLine({x, origin.y}, {x, bottom}, IM_COL32(0, 0, 0, 255));
    }
    draw->PopClipRect();
    return actions;
}

} // namespace Studio
