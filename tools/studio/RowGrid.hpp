// Studio::RowGrid: the row grid's logic, a keyboard view of the track editor:
// rows (one a music row) by columns (the tracks shown), a cursor cell, a
// block of cells, a value being typed and a clipboard of blocks. Every edit
// goes through the TrackEditor as one undo step, so the timeline and the
// picture see it at once. Plain code without a window; the studio keeps one
// for its run and the GridPanel draws it.
//
// Keys (gridCommandForKey): arrows move the cursor a row or a column, Page
// Up/Down a bar, Home/End to the first and last row, Shift with any of them
// grows a block; digits, '.' and '-' type a value, Enter sets it (or adds a
// key there) on the cursor's track at the cursor's row, and Enter with nothing
// typed adds a key holding the value the track has there; Backspace takes
// back a typed character; Escape drops what is typed, then the block;
// Delete (or Backspace) deletes the keys in the block; Shift+0 ... Shift+3
// set their type (plain digits type values here); Ctrl+C copies the block,
// Ctrl+V pastes it with its first column at the cursor's.
#pragma once

#include "sync/TrackEditor.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Studio {

struct GridCommand {
    enum class Kind {
        Up,
        Down,
        Left,
        Right,
        PageUp,
        PageDown,
        Home,
        End,
        Type,      // ch: a digit, '.' or '-'
        Backspace,
        Enter,
        Escape,
        Delete,
        SetType,   // keyType
        Copy,
        Paste,
    };
    Kind kind = Kind::Up;
    // Shift held with a move: the block grows instead of being dropped.
    bool extend = false;
    char ch = 0;
    Tarnvel::SyncKeyType keyType = Tarnvel::SyncKeyType::Hold;
};

// The grid's command of a key press (GLFW key and modifier bits), if it is
// one of the grid's keys.
std::optional<GridCommand> gridCommandForKey(int key, int mods);

// A rectangle of cells, both ends included.
struct GridBlock {
    int32_t firstRow = 0;
    int32_t lastRow = 0;
    std::size_t firstColumn = 0;
    std::size_t lastColumn = 0;

    bool contains(int32_t row, std::size_t column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
};

// What the grid shows in a cell.
struct GridCell {
    bool key = false; // a key stands on this row
    double value = 0.0; // the key's value, or the track's value there
    Tarnvel::SyncKeyType type = Tarnvel::SyncKeyType::Hold;
};

// A value as a cell shows it, in at most `chars` characters: as many
// significant digits as fit (a short exponent when none would), no sign on
// a zero. What fits nowhere (a huge exponent) comes back as short as it gets.
std::string gridValueText(double value, std::size_t chars);

class RowGrid {
public:
    explicit RowGrid(Tarnvel::TrackEditor& editor);

    // The tracks shown, left to right (the timeline's order, folded groups
    // left out). The cursor stays on its track if that is still shown.
    void setColumns(std::vector<std::size_t> tracks);
    const std::vector<std::size_t>& columns() const { return shown; }
    // Rows 0 ... rows - 1 (the tune's, or up to the last key).
    void setRowCount(int32_t rows);
    int32_t rowCount() const { return rows; }

    struct Outcome {
        // The cursor's row changed: the music goes there.
        std::optional<int32_t> seekRow;
        // A command that could not be done, and why (nothing was changed:
        // what was typed is kept to be put right).
        std::string error;
    };

    int32_t row() const { return cursorRow; }
    std::size_t column() const { return cursorColumn; }
    // The cursor's track, if any track is shown.
    std::optional<std::size_t> track() const;
    // Puts the cursor there (a click); extend grows the block to it.
    Outcome moveTo(int32_t row, std::size_t column, bool extend = false);
    // The music moved (played, scrubbed, sought elsewhere): the cursor row
    // follows it; a block the author was making is dropped.
    void follow(double musicRow);

    // The block, or the cursor's cell alone.
    GridBlock block() const;
    bool hasBlock() const { return anchor.has_value(); }

    bool typing() const { return !typed.empty(); }
    const std::string& typedText() const { return typed; }

    Outcome apply(const GridCommand& command);

    GridCell cell(int32_t row, std::size_t column) const;
    bool clipboardEmpty() const { return clipboard.empty(); }

private:
    std::vector<std::size_t> blockTracks() const;
    void moveCursor(int64_t row, int64_t column, bool extend, Outcome& outcome);
    void selectBlock();
    Outcome enter();

    Tarnvel::TrackEditor& editor;
    std::vector<std::size_t> shown;
    int32_t rows = 1;
    int32_t cursorRow = 0;
    std::size_t cursorColumn = 0;
    // The block's other corner (row, column), while there is a block.
    std::optional<std::pair<int32_t, std::size_t>> anchor;
    std::string typed;
    // Copied keys by column offset from the block's first column.
    Tarnvel::TrackClipboard clipboard;
};

} // namespace Studio
