// The row grid's logic over a small track editor: typing a value at the
// cursor, moving the cursor and making a block, deleting and typing keys in a
// block, copying a block of rows over several tracks and pasting it at
// another column, following the music, and which keys are the grid's.
#include "RowGrid.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Studio::GridCommand;
using Studio::RowGrid;
using Tarnvel::SyncKeyType;
using Tarnvel::TrackEditor;
using Tarnvel::TrackKey;
using Tarnvel::TrackText;
using Kind = GridCommand::Kind;

namespace {

TrackText keys(std::vector<TrackKey> list)
{
    TrackText text;
    text.keys = std::move(list);
    return text;
}

// Three tracks: a ramp, a hold, and an empty one; all three shown.
TrackEditor makeEditor()
{
    return TrackEditor({
        {"a", keys({{0, 0.0f, SyncKeyType::Linear, ""}, {8, 8.0f, SyncKeyType::Hold, ""}})},
        {"b", keys({{4, 1.0f, SyncKeyType::Smoothstep, ""}, {6, 2.0f, SyncKeyType::Hold, ""}, {12, 3.0f, SyncKeyType::Hold, ""}})},
        {"c", keys({})},
    });
}

GridCommand command(Kind kind, bool extend = false)
{
    GridCommand made;
    made.kind = kind;
    made.extend = extend;
    return made;
}

RowGrid::Outcome typeAndEnter(RowGrid& grid, const std::string& text)
{
    for (char ch : text) {
        GridCommand typed = command(Kind::Type);
        typed.ch = ch;
        grid.apply(typed);
    }
    return grid.apply(command(Kind::Enter));
}

std::vector<std::pair<int32_t, float>> rowsAndValues(const TrackEditor& editor, std::size_t track)
{
    std::vector<std::pair<int32_t, float>> list;
    for (const TrackKey& key : editor.keys(track)) {
        list.emplace_back(key.row, key.value);
    }
    return list;
}

class RowGridTest : public testing::Test {
protected:
    RowGridTest()
        : grid(editor)
    {
        grid.setColumns({0, 1, 2});
        grid.setRowCount(100);
    }

    TrackEditor editor = makeEditor();
    RowGrid grid;
};

} // namespace

// Enter sets the typed value at the cursor: a new key takes the type of the
// key before it, a key already there keeps its type; nothing typed keeps the
// value the track has there. Text that is no number is refused with a
// message, nothing changes and the text stays to be put right.
TEST_F(RowGridTest, EnterSetsTheTypedValueAtTheCursorOrSaysWhyNot)
{
    struct Case {
        const char* what;
        int32_t row;
        std::size_t column;
        std::string typed;
        bool done;
        float value;
        SyncKeyType type;
    };
    const std::vector<Case> cases = {
        {"a new key between two", 4, 0, "0.75", true, 0.75f, SyncKeyType::Linear},
        {"over a key", 6, 1, "-2.5", true, -2.5f, SyncKeyType::Hold},
        {"a new key on an empty track", 3, 2, "12", true, 12.0f, SyncKeyType::Linear},
        {"nothing typed: the curve's value", 2, 0, "", true, 2.0f, SyncKeyType::Linear},
        {"nothing typed after a hold", 9, 1, "", true, 2.0f, SyncKeyType::Hold},
        {"two points", 4, 0, "1.2.3", false, 0, {}},
        {"a lone minus", 4, 0, "-", false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrackEditor fresh = makeEditor();
        RowGrid onFresh(fresh);
        onFresh.setColumns({0, 1, 2});
        onFresh.setRowCount(100);
        onFresh.moveTo(c.row, c.column);
        const std::size_t track = c.column;
        const RowGrid::Outcome outcome = typeAndEnter(onFresh, c.typed);
        if (!c.done) {
            EXPECT_FALSE(outcome.error.empty());
            EXPECT_EQ(onFresh.typedText(), c.typed) << "the typed text is kept";
            EXPECT_FALSE(fresh.canUndo());
            continue;
        }
        EXPECT_EQ(outcome.error, "");
        EXPECT_FALSE(onFresh.typing());
        const TrackKey* key = fresh.keyAt({track, c.row});
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->value, c.value);
        EXPECT_EQ(key->type, c.type);
        // One step: undo takes it back whole.
        ASSERT_TRUE(fresh.undo());
        EXPECT_EQ(fresh.text(track), makeEditor().text(track));
    }
}

TEST_F(RowGridTest, KeysMoveTheCursorWithinTheGridAndShiftGrowsABlock)
{
    struct Step {
        Kind kind;
        bool extend;
        int32_t row;
        std::size_t column;
        bool seeks;
    };
    // From row 10, column 1.
    const std::vector<Step> steps = {
        {Kind::Down, false, 11, 1, true},
        {Kind::PageDown, false, 43, 1, true},
        {Kind::PageUp, false, 11, 1, true},
        {Kind::Right, false, 11, 2, false},
        {Kind::Right, false, 11, 2, false}, // the last column
        {Kind::End, false, 99, 2, true},
        {Kind::Down, false, 99, 2, false}, // the last row
        {Kind::Home, false, 0, 2, true},
        {Kind::Up, false, 0, 2, false},
        {Kind::Left, false, 0, 1, false},
    };
    grid.moveTo(10, 1);
    for (const Step& step : steps) {
        const RowGrid::Outcome outcome = grid.apply(command(step.kind, step.extend));
        EXPECT_EQ(grid.row(), step.row);
        EXPECT_EQ(grid.column(), step.column);
        EXPECT_EQ(outcome.seekRow.has_value(), step.seeks);
        if (step.seeks) {
            EXPECT_EQ(outcome.seekRow.value_or(-1), step.row);
        }
    }
    EXPECT_FALSE(grid.hasBlock());

    grid.moveTo(4, 0);
    grid.apply(command(Kind::Down, true));
    grid.apply(command(Kind::Down, true));
    grid.apply(command(Kind::Right, true));
    const Studio::GridBlock block = grid.block();
    EXPECT_EQ(block.firstRow, 4);
    EXPECT_EQ(block.lastRow, 6);
    EXPECT_EQ(block.firstColumn, 0u);
    EXPECT_EQ(block.lastColumn, 1u);
    // The block's keys are the editor's selection: the Key panel shows them.
    EXPECT_EQ(editor.selection(), (std::set<Tarnvel::KeyRef>{{1, 4}, {1, 6}}));
    grid.apply(command(Kind::Down));
    EXPECT_FALSE(grid.hasBlock());
}

// Delete and the type keys act on the keys inside the block and nowhere
// else, each as one undo step.
TEST_F(RowGridTest, DeleteAndTypeKeysActOnTheBlockOnly)
{
    grid.moveTo(0, 0);
    grid.moveTo(6, 1, true);
    GridCommand quadratic = command(Kind::SetType);
    quadratic.keyType = SyncKeyType::Quadratic;
    grid.apply(quadratic);
    EXPECT_EQ(editor.keyAt({0, 0})->type, SyncKeyType::Quadratic);
    EXPECT_EQ(editor.keyAt({1, 4})->type, SyncKeyType::Quadratic);
    EXPECT_EQ(editor.keyAt({1, 6})->type, SyncKeyType::Quadratic);
    EXPECT_EQ(editor.keyAt({0, 8})->type, SyncKeyType::Hold) << "row 8 is below the block";

    grid.apply(command(Kind::Delete));
    EXPECT_EQ(rowsAndValues(editor, 0), (std::vector<std::pair<int32_t, float>>{{8, 8.0f}}));
    EXPECT_EQ(rowsAndValues(editor, 1), (std::vector<std::pair<int32_t, float>>{{12, 3.0f}}));
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(rowsAndValues(editor, 1), (std::vector<std::pair<int32_t, float>>{{4, 1.0f}, {6, 2.0f}, {12, 3.0f}}));
}

// A block of rows over two tracks pastes with its first column at the
// cursor's: the keys go to the tracks shown there, the rows the block
// spans are cleared first (its empty rows too), a column past the last shown
// is left out, and the whole paste is one undo step.
TEST_F(RowGridTest, ABlockOverSeveralTracksPastesAtTheCursorsColumnAndRow)
{
    grid.moveTo(4, 0);
    grid.moveTo(8, 1, true);
    grid.apply(command(Kind::Copy));
    // Track b's key at 12 lies in the pasted span (rows 10 ... 14) and goes.
    grid.moveTo(10, 1);
    const RowGrid::Outcome outcome = grid.apply(command(Kind::Paste));
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(rowsAndValues(editor, 1), (std::vector<std::pair<int32_t, float>>{{4, 1.0f}, {6, 2.0f}, {14, 8.0f}}))
        << "track a's key at 8 lands on b at 14";
    EXPECT_EQ(rowsAndValues(editor, 2), (std::vector<std::pair<int32_t, float>>{{10, 1.0f}, {12, 2.0f}}))
        << "track b's keys land on c";
    EXPECT_EQ(rowsAndValues(editor, 0), (std::vector<std::pair<int32_t, float>>{{0, 0.0f}, {8, 8.0f}}));

    // At the last column only the block's first column fits.
    grid.moveTo(40, 2);
    grid.apply(command(Kind::Paste));
    EXPECT_EQ(rowsAndValues(editor, 2), (std::vector<std::pair<int32_t, float>>{{10, 1.0f}, {12, 2.0f}, {44, 8.0f}}));

    ASSERT_TRUE(editor.undo());
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.text(1), makeEditor().text(1));
    EXPECT_EQ(editor.text(2), makeEditor().text(2));
    EXPECT_FALSE(editor.canUndo());
}

// The cursor row follows the music and a half-made block goes; hiding a
// group keeps the cursor on its track while that is shown.
TEST_F(RowGridTest, TheCursorFollowsTheMusicAndKeepsItsTrack)
{
    grid.moveTo(2, 1);
    grid.moveTo(5, 2, true);
    grid.follow(13.7);
    EXPECT_EQ(grid.row(), 13);
    EXPECT_FALSE(grid.hasBlock());
    grid.follow(1e9);
    EXPECT_EQ(grid.row(), 99);

    grid.moveTo(0, 2);
    grid.setColumns({2});
    EXPECT_EQ(grid.track(), 2u);
    grid.setColumns({0, 1, 2});
    EXPECT_EQ(grid.column(), 2u);
    grid.setColumns({0, 1});
    EXPECT_EQ(grid.track(), 1u) << "its track hidden, the cursor stays in the grid";
}

// The cells: a key's own value on its row, the curve's value between.
TEST_F(RowGridTest, CellsShowKeysAndTheValuesBetween)
{
    EXPECT_TRUE(grid.cell(8, 0).key);
    EXPECT_EQ(grid.cell(8, 0).value, 8.0);
    EXPECT_FALSE(grid.cell(2, 0).key);
    EXPECT_DOUBLE_EQ(grid.cell(2, 0).value, 2.0);
    EXPECT_EQ(grid.cell(5, 1).type, SyncKeyType::Smoothstep);
    EXPECT_EQ(grid.cell(50, 2).value, 0.0);
}

// A cell's text: as many digits as fit its five characters, never more
// characters, and close to the value whatever its size (a single digit is
// within a third of it).
TEST(RowGridCells, ValuesFitTheirCellWithTheDigitsThatFit)
{
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "0"},
        {-0.0, "0"},
        {0.41, "0.41"},
        {174.8996, "174.9"},
        {-150.0, "-150"},
        {-123.456, "-123"},
        {0.0523456, "0.052"},
        {-0.0523456, "-0.05"},
        {12345.6, "12346"},
        {123456.0, "1.2e5"},
        {-0.00001234, "-1e-5"},
        {99999.96, "1e5"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(Studio::gridValueText(value, 5), text) << value;
    }
    for (int exponent = -9; exponent <= 9; ++exponent) {
        for (const double digits : {1.0, -1.0, 9.87654321, -4.4444, 5.55555}) {
            const double value = digits * std::pow(10.0, exponent);
            const std::string text = Studio::gridValueText(value, 5);
            EXPECT_LE(text.size(), 5u) << value;
            EXPECT_NEAR(std::stod(text), value, std::abs(value) * 0.34) << value << " shown as " << text;
        }
    }
}

TEST(RowGridKeys, TheGridsKeysAndTheirCommands)
{
    struct Case {
        int key;
        int mods;
        bool grid;
        Kind kind;
        char ch;
        bool extend;
    };
    const std::vector<Case> cases = {
        {GLFW_KEY_7, 0, true, Kind::Type, '7', false},
        {GLFW_KEY_KP_0, 0, true, Kind::Type, '0', false},
        {GLFW_KEY_PERIOD, 0, true, Kind::Type, '.', false},
        {GLFW_KEY_MINUS, 0, true, Kind::Type, '-', false},
        {GLFW_KEY_2, GLFW_MOD_SHIFT, true, Kind::SetType, 0, true},
        {GLFW_KEY_7, GLFW_MOD_SHIFT, false, {}, 0, false},
        {GLFW_KEY_DOWN, GLFW_MOD_SHIFT, true, Kind::Down, 0, true},
        {GLFW_KEY_PAGE_DOWN, 0, true, Kind::PageDown, 0, false},
        {GLFW_KEY_KP_ENTER, 0, true, Kind::Enter, 0, false},
        {GLFW_KEY_C, GLFW_MOD_CONTROL, true, Kind::Copy, 0, false},
        {GLFW_KEY_V, GLFW_MOD_CONTROL, true, Kind::Paste, 0, false},
        // Undo and the studio's own keys are not the grid's.
        {GLFW_KEY_Z, GLFW_MOD_CONTROL, false, {}, 0, false},
        {GLFW_KEY_SPACE, 0, false, {}, 0, false},
        {GLFW_KEY_S, GLFW_MOD_CONTROL, false, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key) + " mods " + std::to_string(c.mods));
        const std::optional<GridCommand> got = Studio::gridCommandForKey(c.key, c.mods);
        ASSERT_EQ(got.has_value(), c.grid);
        if (got) {
            EXPECT_EQ(got->kind, c.kind);
            EXPECT_EQ(got->ch, c.ch);
            EXPECT_EQ(got->extend, c.extend);
        }
    }
    EXPECT_EQ(Studio::gridCommandForKey(GLFW_KEY_2, GLFW_MOD_SHIFT)->keyType, SyncKeyType::Smoothstep);
}
