/*
 * Turns GLFW key presses into GridCommands and carries them out on a cursor over rows and shown
 * track columns, making every change through the TrackEditor. The shared state is the cursor, an
 * optional anchor corner and the typed text. Each move clamps the cursor, sets or drops the
 * anchor, and makes the resulting block the editor's selection. Delete and set-type then act on
 * that selection, while Enter parses the typed text into a key on the cursor's row. Copy stores
 * keys by column offset so that paste can place them from any column. cell() and gridValueText()
 * give what a drawing of the grid shows.
 */
#include "RowGrid.hpp"

#include "TimelineLayout.hpp"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Studio {

namespace {

using Tarnvel::SyncKeyType;
using Tarnvel::TrackKey;

// Longer than any value a float prints as.
constexpr std::size_t maxTyped = 24;

// keys must be sorted by ascending row for lower_bound. The pointer points into the editor's
// vector and is only good until the track changes.
const TrackKey* keyOnRow(const std::vector<TrackKey>& keys, int32_t row)
{
    auto it = std::lower_bound(keys.begin(), keys.end(), row, [](const TrackKey& key, int32_t r) { return key.row < r; });
    return it != keys.end() && it->row == row ? &*it : nullptr;
}

// The type of the key at or before row: a key added there continues the
// curve's shape, as a double click in a lane does.
SyncKeyType typeAt(const std::vector<TrackKey>& keys, int32_t row)
{
    // upper_bound finds the first key after row, so the one before it is at or before row. With
    // keys at 0 (Smooth) and 8 (Linear): row 5 gives Smooth, row 8 gives Linear, and with no key
    // at or before the row the result is Linear.
    auto it = std::upper_bound(keys.begin(), keys.end(), row, [](int32_t r, const TrackKey& key) { return r < key.row; });
    return it == keys.begin() ? SyncKeyType::Linear : std::prev(it)->type;
}

// The typed text as a key's value: a whole number, finite as a float.
std::optional<float> parseValue(const std::string& text)
{
    // The whole text must be consumed: "-1.5" parses, but "1.5x", a lone "-" or "." fail. "1e40"
    // fails because it is past a float's range. The empty check is needed because strtod on ""
    // leaves end at the start, which equals the end of an empty text.
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value)
        || std::abs(value) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return static_cast<float>(value);
}

} // namespace

std::optional<GridCommand> gridCommandForKey(int key, int mods)
{
    using Kind = GridCommand::Kind;
    const bool ctrl = (mods & GLFW_MOD_CONTROL) != 0;
    const bool shift = (mods & GLFW_MOD_SHIFT) != 0;
    // Any key with Alt held is not a grid key.
    if ((mods & GLFW_MOD_ALT) != 0) {
        return std::nullopt;
    }
    GridCommand command;
    // With Ctrl held, only C and V count; Ctrl with a digit or an arrow is not a grid command.
    if (ctrl) {
        if (key == GLFW_KEY_C || key == GLFW_KEY_V) {
            command.kind = key == GLFW_KEY_C ? Kind::Copy : Kind::Paste;
            return command;
        }
        return std::nullopt;
    }
    // Every non-Ctrl command carries the Shift state, but only the moves read it.
    command.extend = shift;
    int digit = -1;
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) {
        digit = key - GLFW_KEY_0;
    } else if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) {
        digit = key - GLFW_KEY_KP_0;
    }
    if (digit >= 0) {
        if (!shift) {
            command.kind = Kind::Type;
            command.ch = static_cast<char>('0' + digit);
            return command;
        }
        // Shift+4 to Shift+9 mean nothing. Shift+0 to Shift+3 cast the digit straight to
        // SyncKeyType, so this relies on the enum's first four values.
        if (digit > 3) {
            return std::nullopt;
        }
        command.kind = Kind::SetType;
        command.keyType = static_cast<SyncKeyType>(digit);
        return command;
    }
    switch (key) {
    case GLFW_KEY_UP: command.kind = Kind::Up; break;
    case GLFW_KEY_DOWN: command.kind = Kind::Down; break;
    case GLFW_KEY_LEFT: command.kind = Kind::Left; break;
    case GLFW_KEY_RIGHT: command.kind = Kind::Right; break;
    case GLFW_KEY_PAGE_UP: command.kind = Kind::PageUp; break;
    case GLFW_KEY_PAGE_DOWN: command.kind = Kind::PageDown; break;
    case GLFW_KEY_HOME: command.kind = Kind::Home; break;
    case GLFW_KEY_END: command.kind = Kind::End; break;
    case GLFW_KEY_MINUS:
    case GLFW_KEY_KP_SUBTRACT:
        command.kind = Kind::Type;
        command.ch = '-';
        break;
    case GLFW_KEY_PERIOD:
    case GLFW_KEY_KP_DECIMAL:
        command.kind = Kind::Type;
        command.ch = '.';
        break;
    case GLFW_KEY_BACKSPACE: command.kind = Kind::Backspace; break;
    case GLFW_KEY_DELETE: command.kind = Kind::Delete; break;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
        command.kind = Kind::Enter;
        break;
    case GLFW_KEY_ESCAPE: command.kind = Kind::Escape; break;
    default:
        return std::nullopt;
    }
    return command;
}

RowGrid::RowGrid(Tarnvel::TrackEditor& trackEditor)
    : editor(trackEditor)
{
}

void RowGrid::setColumns(std::vector<std::size_t> tracks)
{
    // The same list leaves cursor and block as they are.
    if (tracks == shown) {
        return;
    }
    // The cursor follows its track. With shown {4, 7, 9} and the cursor on column 1 (track 7), the
    // list {7, 9} puts it on column 0. If the track is gone, the old column is clamped instead.
    const std::optional<std::size_t> was = track();
    shown = std::move(tracks);
    anchor.reset();
    cursorColumn = shown.empty() ? 0 : std::min(cursorColumn, shown.size() - 1);
    if (was) {
        auto it = std::find(shown.begin(), shown.end(), *was);
        if (it != shown.end()) {
            cursorColumn = static_cast<std::size_t>(it - shown.begin());
        }
    }
}

void RowGrid::setRowCount(int32_t count)
{
    // At least one row, so rows - 1 is never negative for the clamps below.
    rows = std::max<int32_t>(1, count);
    cursorRow = std::min(cursorRow, rows - 1);
    if (anchor) {
        anchor->first = std::min(anchor->first, rows - 1);
    }
}

std::optional<std::size_t> RowGrid::track() const
{
    if (cursorColumn >= shown.size()) {
        return std::nullopt;
    }
    return shown[cursorColumn];
}

GridBlock RowGrid::block() const
{
    // Without an anchor, both corners are the cursor, which gives a one-cell block.
    const int32_t otherRow = anchor ? anchor->first : cursorRow;
    const std::size_t otherColumn = anchor ? anchor->second : cursorColumn;
    return {std::min(cursorRow, otherRow), std::max(cursorRow, otherRow), std::min(cursorColumn, otherColumn),
        std::max(cursorColumn, otherColumn)};
}

std::vector<std::size_t> RowGrid::blockTracks() const
{
    std::vector<std::size_t> tracks;
    const GridBlock cells = block();
    // Columns past the shown list are skipped.
    for (std::size_t column = cells.firstColumn; column <= cells.lastColumn && column < shown.size(); ++column) {
        tracks.push_back(shown[column]);
    }
    return tracks;
}

void RowGrid::selectBlock()
{
    const GridBlock cells = block();
    // The editor's selection becomes the block, so its delete and type changes act on exactly
    // these cells.
    editor.selectRange(blockTracks(), cells.firstRow, cells.lastRow);
}

void RowGrid::moveCursor(int64_t row, int64_t column, bool extend, Outcome& outcome)
{
    // The first extended move pins the anchor where the cursor stood; later extended moves keep
    // it.
    if (extend && !anchor) {
        anchor = std::make_pair(cursorRow, cursorColumn);
    } else if (!extend) {
        anchor.reset();
    }
    // Clamping in 64 bits lets row - 1 at row 0 and row + rowsPerBar near the end stay in range.
    // With 100 rows, cursor 98 and a 16-row bar, PageDown lands on 99; Left on column 0 stays on
    // 0.
    const int32_t newRow = static_cast<int32_t>(std::clamp<int64_t>(row, 0, rows - 1));
    const int64_t lastColumn = shown.empty() ? 0 : static_cast<int64_t>(shown.size()) - 1;
    cursorColumn = static_cast<std::size_t>(std::clamp<int64_t>(column, 0, lastColumn));
    // seekRow is only set when the row changed, so a move to another column does not send the
    // music anywhere.
    if (newRow != cursorRow) {
        cursorRow = newRow;
        outcome.seekRow = newRow;
    }
    selectBlock();
}

RowGrid::Outcome RowGrid::moveTo(int32_t row, std::size_t column, bool extend)
{
    Outcome outcome;
    moveCursor(row, static_cast<int64_t>(column), extend, outcome);
    return outcome;
}

void RowGrid::follow(double musicRow)
{
    if (!std::isfinite(musicRow)) {
        return;
    }
    // A row the music was sent to reads back a hair below it (seconds and back).
    const int32_t row = static_cast<int32_t>(std::clamp(std::floor(musicRow + 1e-6), 0.0, static_cast<double>(rows - 1)));
    // The anchor is dropped only when the row really changes, and the editor's selection is not
    // touched here.
    if (row != cursorRow) {
        cursorRow = row;
        anchor.reset();
    }
}

RowGrid::Outcome RowGrid::enter()
{
    Outcome outcome;
    const std::optional<std::size_t> onTrack = track();
    if (!onTrack) {
        outcome.error = "no track in the grid";
        return outcome;
    }
    const std::vector<TrackKey>& keys = editor.keys(*onTrack);
    // With nothing typed, the value is the track's current value at this row, so Enter pins the
    // curve where it already is.
    float value = static_cast<float>(editor.valueAt(*onTrack, cursorRow));
    if (typing()) {
        const std::optional<float> parsed = parseValue(typed);
        if (!parsed) {
            outcome.error = "\"" + typed + "\" is not a number: put it right or Escape";
            return outcome;
        }
        value = *parsed;
    }
    const TrackKey* existing = keyOnRow(keys, cursorRow);
    // A key already on the row keeps its type; a new key takes the type of the key before it.
    const SyncKeyType type = existing ? existing->type : typeAt(keys, cursorRow);
    if (!editor.addKey(*onTrack, cursorRow, value, type)) {
        outcome.error = "the key could not be set there";
        return outcome;
    }
    // On every error return above, typed is kept so it can be corrected.
    typed.clear();
    anchor.reset();
    return outcome;
}

RowGrid::Outcome RowGrid::apply(const GridCommand& command)
{
    using Kind = GridCommand::Kind;
    Outcome outcome;
    const int64_t row = cursorRow;
    const int64_t column = static_cast<int64_t>(cursorColumn);
    // Moves and edits under an open drag would be taken back by its next motion.
    const bool editing = command.kind == Kind::Backspace || command.kind == Kind::Delete || command.kind == Kind::Enter
        || command.kind == Kind::SetType || command.kind == Kind::Paste;
    // Editing commands during an open gesture do nothing and report no error. Moves, typing,
    // Escape and Copy still go through.
    if (editing && editor.gestureOpen()) {
        return outcome;
    }
    switch (command.kind) {
    case Kind::Up: moveCursor(row - 1, column, command.extend, outcome); break;
    case Kind::Down: moveCursor(row + 1, column, command.extend, outcome); break;
    case Kind::Left: moveCursor(row, column - 1, command.extend, outcome); break;
    case Kind::Right: moveCursor(row, column + 1, command.extend, outcome); break;
    case Kind::PageUp: moveCursor(row - rowsPerBar, column, command.extend, outcome); break;
    case Kind::PageDown: moveCursor(row + rowsPerBar, column, command.extend, outcome); break;
    case Kind::Home: moveCursor(0, column, command.extend, outcome); break;
    case Kind::End: moveCursor(rows - 1, column, command.extend, outcome); break;
    case Kind::Type:
        // Characters past maxTyped are dropped silently.
        if (typed.size() < maxTyped) {
            typed += command.ch;
        }
        break;
    case Kind::Backspace:
        if (typing()) {
            typed.pop_back();
            break;
        }
        // Backspace with nothing typed falls through and deletes, just as Delete does.
        [[fallthrough]];
    case Kind::Delete:
        if (!typing()) {
            // The selection is set again from the block, since follow() or other views may have
            // moved the editor's selection since the last move.
            selectBlock();
            editor.deleteSelected();
        }
        break;
    case Kind::Enter:
        return enter();
    // Escape works in two steps: first it clears the text, and with nothing typed it drops the
    // block.
    case Kind::Escape:
        if (typing()) {
            typed.clear();
        } else {
            anchor.reset();
            selectBlock();
        }
        break;
    case Kind::SetType:
        selectBlock();
        editor.setSelectedType(command.keyType);
        break;
    // The editor's copy is keyed by track and is re-keyed here by column offset. A block over
    // columns 2 and 3 showing tracks 7 and 9 is stored as offsets 0 and 1. A column without keys
    // still gets an empty entry.
    case Kind::Copy: {
        const GridBlock cells = block();
        const Tarnvel::TrackClipboard copied = editor.copyRange(blockTracks(), cells.firstRow, cells.lastRow);
        clipboard = {};
        clipboard.span = copied.span;
        for (std::size_t column = cells.firstColumn; column <= cells.lastColumn && column < shown.size(); ++column) {
            auto it = copied.tracks.find(shown[column]);
            clipboard.tracks[column - cells.firstColumn] = it == copied.tracks.end() ? std::vector<TrackKey>() : it->second;
        }
        break;
    }
    case Kind::Paste: {
        if (clipboard.empty()) {
            outcome.error = "nothing copied in the grid yet";
            break;
        }
        // Columns land from the cursor's on; those past the last shown are left out.
        Tarnvel::TrackClipboard placed;
        placed.span = clipboard.span;
        // Offsets 0, 1 and 2 pasted at column 4 of 6 shown land on columns 4 and 5; offset 2 is
        // dropped.
        for (const auto& [offset, keys] : clipboard.tracks) {
            if (cursorColumn + offset < shown.size()) {
                placed.tracks[shown[cursorColumn + offset]] = keys;
            }
        }
        if (!editor.paste(placed, cursorRow)) {
            outcome.error = "the copied rows do not fit there";
        }
        anchor.reset();
        break;
    }
    }
    return outcome;
}

namespace {

// "1.2e-05" as "1.2e-5": the exponent's padding costs columns.
std::string shortExponent(std::string text)
{
    // "1.2e+05" becomes "1.2e5", "1e-100" stays "1e-100", and "1e+00" becomes "1e0": once "+-0"
    // are stripped nothing is left, so "0" is put back.
    const std::size_t e = text.find('e');
    if (e == std::string::npos) {
        return text;
    }
    std::string exponent = text.substr(e + 1);
    const bool negative = !exponent.empty() && exponent[0] == '-';
    exponent.erase(0, exponent.find_first_not_of("+-0"));
    return text.substr(0, e + 1) + (negative ? "-" : "") + (exponent.empty() ? "0" : exponent);
}

} // namespace

std::string gridValueText(double value, std::size_t chars)
{
    // -0.0 compares equal to 0.0 too, so this path also covers it and no "-0" is ever shown.
    if (value == 0.0) {
        return "0";
    }
    // Fewer digits until it fits; %g keeps small numbers as "0.0001", which
    // an exponent can say shorter.
    std::string shortest;
    char text[40];
    // For each digit count, from chars down to 1, %g is tried before %e and the first that fits
    // wins. For 0.0001234 in 6 characters: 3 digits give "0.000123" and "1.23e-4", both too long.
    // 2 digits give "0.00012", still too long, and then "1.2e-4", which fits.
    for (int digits = static_cast<int>(std::max<std::size_t>(chars, 1)); digits >= 1; --digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        std::string plain = shortExponent(text);
        std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
        std::string exponent = shortExponent(text);
        for (std::string* shown : {&plain, &exponent}) {
            if (shown->size() <= chars) {
                return *shown;
            }
            if (shortest.empty() || shown->size() < shortest.size()) {
                shortest = *shown;
            }
        }
    }
    // Nothing fit: the shortest form seen is returned, e.g. "1e-300" for 4 characters. With chars
    // 0, only one digit is tried and nothing can fit.
    return shortest;
}

GridCell RowGrid::cell(int32_t row, std::size_t column) const
{
    GridCell shownCell;
    // A column past the shown list gives the default cell: no key, value 0, type Hold.
    if (column >= shown.size()) {
        return shownCell;
    }
    const std::size_t onTrack = shown[column];
    const std::vector<TrackKey>& keys = editor.keys(onTrack);
    if (const TrackKey* key = keyOnRow(keys, row)) {
        shownCell.key = true;
        shownCell.value = key->value;
        shownCell.type = key->type;
        return shownCell;
    }
    shownCell.value = editor.valueAt(onTrack, row);
    shownCell.type = typeAt(keys, row);
    return shownCell;
}

} // namespace Studio
