#include "GridPanel.hpp"

#include "TimelineLayout.hpp"
#include "TimelinePanel.hpp"
#include "TrackGroups.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

namespace Studio {

namespace {

// A cell holds five characters of a value and one of space (the font is
// monospaced): narrow enough that every track of the show fits beside the
// timeline on a 1920 pixel wide screen, wide enough for "174.9" or "-0.05";
// the tooltip has the value whole.
constexpr std::size_t valueChars = 5;
// The names stand upright over their columns, cut at this length (the
// tooltip has them whole).
constexpr std::size_t nameChars = 16;

// Turns the vertices from `first` on a quarter turn anticlockwise about
// `pivot`: text laid out rightwards from the pivot reads upwards from it.
// Quarter turns of whole pixels keep the glyphs as sharp as upright text.
void turnUpright(ImDrawList* draw, int first, ImVec2 pivot)
{
    for (int i = first; i < draw->VtxBuffer.Size; ++i) {
        ImVec2& at = draw->VtxBuffer[i].pos;
        const float dx = at.x - pivot.x;
        const float dy = at.y - pivot.y;
        at = {pivot.x + dy, pivot.y - dx};
    }
}

// Upright text from `bottom` upwards, at most `chars` characters. Laid out
// unclipped (the layout's clip would cut it before it is turned); drawn
// under the draw list's clip.
void addUprightText(ImDrawList* draw, ImVec2 bottom, ImU32 colour, const std::string& text, std::size_t chars)
{
    const int first = draw->VtxBuffer.Size;
    const char* begin = text.c_str();
    ImGui::GetFont()->RenderText(draw, ImGui::GetFontSize(), bottom, colour, {-1e9f, -1e9f, 1e9f, 1e9f}, begin,
        begin + std::min(text.size(), chars));
    turnUpright(draw, first, bottom);
}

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
    const float charWidth = ImGui::CalcTextSize("0").x;
    const float rowHeight = lineHeight + 3.0f;
    const std::vector<std::size_t>& columns = grid.columns();
    const float columnWidth = (valueChars + 1) * charWidth;
    const int rowDigits = static_cast<int>(std::to_string(std::max(1, grid.rowCount() - 1)).size());
    const float labelWidth = rowDigits * charWidth + 8.0f;

    // As many columns as fit; the header as tall as the longest name or use
    // among them.
    const int columnsInView = std::max(1, static_cast<int>((avail.x - labelWidth) / columnWidth));
    firstColumn = std::min(firstColumn, columns.empty() ? 0 : columns.size() - 1);
    const std::size_t lastColumn = std::min(columns.size(), firstColumn + static_cast<std::size_t>(columnsInView) + 1);
    std::size_t uprightChars = 4;
    for (std::size_t column = firstColumn; column < lastColumn; ++column) {
        const std::string& name = editor.trackName(columns[column]);
        uprightChars = std::max({uprightChars, name.size() + 2, trackUseText(name).size()});
    }
    const float groupHeight = lineHeight + 4.0f;
    // In a short panel the names give way to rows: a third of it at most.
    const std::size_t roomChars = static_cast<std::size_t>(std::max(0.0f, (avail.y / 3.0f - groupHeight - 8.0f) / charWidth));
    uprightChars = std::clamp(roomChars, std::size_t {4}, std::min(uprightChars, nameChars));
    const float headerHeight = groupHeight + uprightChars * charWidth + 8.0f;

    const int rows = std::max(1, static_cast<int>((avail.y - headerHeight) / rowHeight));
    shownRows = rows;
    shownColumns = std::min(columnsInView, static_cast<int>(columns.size()));
    keepCursorInView(rows, columnsInView);

    // The cells' area takes clicks and the wheel.
    ImGui::SetCursorScreenPos({origin.x, origin.y + headerHeight});
    ImGui::InvisibleButton("##gridcells", {std::max(1.0f, avail.x), std::max(1.0f, rows * rowHeight)});
    const bool hovered = ImGui::IsItemHovered();
    // The cell under the mouse, if any, as the rows and columns lie now.
    const auto cellUnder = [&]() -> std::optional<std::pair<int32_t, std::size_t>> {
        const float x = io.MousePos.x - origin.x - labelWidth;
        const float y = io.MousePos.y - origin.y - headerHeight;
        if (!hovered || x < 0.0f || y < 0.0f || columns.empty()) {
            return std::nullopt;
        }
        const std::size_t column = firstColumn + static_cast<std::size_t>(x / columnWidth);
        const int32_t row = firstRow + static_cast<int32_t>(y / rowHeight);
        if (column >= columns.size() || row >= grid.rowCount()) {
            return std::nullopt;
        }
        return std::make_pair(row, column);
    };
    if (ImGui::IsItemActivated()) {
        if (const auto clicked = cellUnder()) {
            actions.clicked = grid.moveTo(clicked->first, clicked->second, io.KeyShift);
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

    // Every pixel is painted once where it can be: the window's background
    // is the plain rows' and the header's band is one rectangle. On a
    // software renderer the pixels filled are most of a frame's cost.
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float right = std::min(origin.x + avail.x, origin.x + labelWidth + (lastColumn - firstColumn) * columnWidth);
    const float cellsTop = origin.y + headerHeight;
    const float bottom = cellsTop + rows * rowHeight;
    draw->PushClipRect(origin, {origin.x + avail.x, bottom}, true);
    draw->AddRectFilled(origin, {right, cellsTop - 2.0f}, IM_COL32(40, 43, 54, 255));

    const GridBlock block = grid.block();
    char text[48];

    // Header: the group over its columns in view, then each track's name and
    // where it goes, upright.
    const float uprightBottom = cellsTop - 6.0f;
    for (std::size_t column = firstColumn; column < lastColumn; ++column) {
        const float x = origin.x + labelWidth + (column - firstColumn) * columnWidth;
        const std::string& name = editor.trackName(columns[column]);
        if (column == grid.column()) {
            draw->AddRectFilled({x, origin.y}, {x + columnWidth, cellsTop - 2.0f}, IM_COL32(58, 64, 86, 255));
        }
        const bool groupStarts = column < frame.columnGroups.size()
            && (column == firstColumn || frame.columnGroups[column] != frame.columnGroups[column - 1]);
        if (groupStarts) {
            std::size_t end = column + 1;
            while (end < lastColumn && end < frame.columnGroups.size()
                && frame.columnGroups[end] == frame.columnGroups[column]) {
                ++end;
            }
            const ImVec4 span {x, origin.y, x + (end - column) * columnWidth - 3.0f, origin.y + groupHeight};
            draw->AddText(ImGui::GetFont(), ImGui::GetFontSize(), {x + 4.0f, origin.y + 2.0f},
                IM_COL32(150, 160, 200, 255), frame.columnGroups[column].c_str(), nullptr, 0.0f, &span);
        }
        const float middle = x + std::floor((columnWidth - 2.0f * lineHeight) * 0.5f);
        addUprightText(draw, {middle, uprightBottom}, IM_COL32(240, 240, 248, 255),
            name + (editor.isChanged(columns[column]) ? " *" : ""), uprightChars);
        addUprightText(draw, {middle + lineHeight, uprightBottom}, IM_COL32(130, 175, 210, 255), trackUseText(name),
            uprightChars);
        if (ImGui::IsMouseHoveringRect({x, origin.y}, {x + columnWidth, cellsTop})) {
            ImGui::SetTooltip("%s: %s", name.c_str(), trackUseDetail(name).c_str());
        }
    }

    const float cellsLeft = origin.x + labelWidth;
    const auto columnX = [&](std::size_t column) { return cellsLeft + (column - firstColumn) * columnWidth; };
    // Rows in view: the beats' and bars' bands and the labels, the block's
    // shade, then the cells over them.
    const int lines = std::min(rows, grid.rowCount() - firstRow);
    for (int line = 0; line < lines; ++line) {
        const int32_t row = firstRow + line;
        const float y = cellsTop + line * rowHeight;
        const bool bar = row % rowsPerBar == 0;
        const bool beat = row % rowsPerBeat == 0;
        if (row == grid.row()) {
            draw->AddRectFilled({origin.x, y}, {right, y + rowHeight},
                frame.focused ? IM_COL32(92, 78, 30, 255) : IM_COL32(66, 58, 30, 255));
        } else if (bar || beat) {
            draw->AddRectFilled({origin.x, y}, {right, y + rowHeight}, bar ? IM_COL32(44, 46, 58, 255) : IM_COL32(33, 35, 44, 255));
        }
        std::snprintf(text, sizeof text, "%*d", rowDigits, row);
        draw->AddText({origin.x + 3.0f, y + 1.0f},
            bar ? IM_COL32(230, 230, 240, 255) : beat ? IM_COL32(170, 170, 185, 255) : IM_COL32(110, 110, 120, 255), text);
    }
    if (grid.hasBlock() && block.lastColumn >= firstColumn && block.firstColumn < lastColumn) {
        const int32_t from = std::max(block.firstRow, firstRow);
        const int32_t to = std::min(block.lastRow, firstRow + lines - 1);
        if (from <= to) {
            draw->AddRectFilled({columnX(std::max(block.firstColumn, firstColumn)), cellsTop + (from - firstRow) * rowHeight},
                {columnX(std::min(block.lastColumn + 1, lastColumn)), cellsTop + (to - firstRow + 1) * rowHeight},
                IM_COL32(60, 100, 170, 150));
        }
    }
    for (int line = 0; line < lines; ++line) {
        const int32_t row = firstRow + line;
        const float y = cellsTop + line * rowHeight;
        const bool cursorRow = row == grid.row();
        for (std::size_t column = firstColumn; column < lastColumn; ++column) {
            const float x = columnX(column);
            const bool cursorCell = cursorRow && column == grid.column();
            if (cursorCell && grid.typing()) {
                // What is being typed, in place of the value (its end, if
                // longer than the cell).
                draw->AddRectFilled({x + 1.0f, y}, {x + columnWidth, y + rowHeight}, IM_COL32(10, 10, 14, 255));
                const std::string typed = grid.typedText() + "_";
                const std::size_t from = typed.size() > valueChars ? typed.size() - valueChars : 0;
                draw->AddText({x + 4.0f, y + 1.0f}, IM_COL32(255, 240, 160, 255), typed.c_str() + from);
            } else {
                const GridCell cell = grid.cell(row, column);
                const std::string value = gridValueText(cell.value, valueChars);
                if (cell.key) {
                    // A key: bright, underlined in its type's colour.
                    draw->AddRectFilled({x + 1.0f, y + rowHeight - 2.0f}, {x + columnWidth, y + rowHeight},
                        keyTypeColour(cell.type));
                    draw->AddText({x + 4.0f, y + 1.0f}, IM_COL32(245, 245, 250, 255), value.c_str());
                } else {
                    // Dimmed, less so on the cursor's row, where it is the value in the picture.
                    draw->AddText({x + 4.0f, y + 1.0f}, IM_COL32(150, 150, 165, cursorRow ? 230 : 110), value.c_str());
                }
            }
            if (cursorCell) {
                draw->AddRect({x, y}, {x + columnWidth, y + rowHeight},
                    frame.focused ? IM_COL32(255, 220, 80, 255) : IM_COL32(160, 140, 70, 255), 0.0f, 0, 2.0f);
            }
        }
    }
    // Column rules, below the groups' names (which run over their columns).
    for (std::size_t column = firstColumn; column <= lastColumn; ++column) {
        const float x = columnX(column);
        draw->AddLine({x, origin.y + groupHeight}, {x, bottom}, IM_COL32(52, 56, 70, 255));
    }
    draw->PopClipRect();

    if (const auto under = cellUnder()) {
        const GridCell cell = grid.cell(under->first, under->second);
        ImGui::SetTooltip("%s, row %d (%s): %.6g%s", editor.trackName(columns[under->second]).c_str(), under->first,
            rowLabel(under->first).c_str(), cell.value, cell.key ? ", a key" : "");
    } else if (hovered && io.MousePos.x < cellsLeft) {
        const int32_t row = firstRow + static_cast<int32_t>((io.MousePos.y - cellsTop) / rowHeight);
        if (row < grid.rowCount()) {
            ImGui::SetTooltip("row %d, bar %s", row, rowLabel(row).c_str());
        }
    }
    return actions;
}

} // namespace Studio
