// The studio's editing model without a window: sequences of edits and the
// key lists they leave, ascending rows after every step, one undo step per
// action, unsaved-track tracking and edits reaching live track handles.
#include "sync/SyncDevice.hpp"
#include "sync/SyncDeviceRecord.hpp"
#include "sync/SyncTrack.hpp"
#include "sync/TrackEditor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace Tarnvel {
// Failures show a track as its source text.
void PrintTo(const TrackText& text, std::ostream* out)
{
    *out << "\n" << formatTrackText(text);
}
} // namespace Tarnvel

using Tarnvel::KeyRef;
using Tarnvel::SyncKeyType;
using Tarnvel::TrackEditor;
using Tarnvel::TrackKey;
using Tarnvel::TrackText;

namespace {

constexpr SyncKeyType Hold = SyncKeyType::Hold;
constexpr SyncKeyType Linear = SyncKeyType::Linear;
constexpr SyncKeyType Smoothstep = SyncKeyType::Smoothstep;
constexpr SyncKeyType Quadratic = SyncKeyType::Quadratic;
// Highest row a key can hold; moves, pastes and shifts aimed past it are among the refused cases
// below.
constexpr int32_t maxRow = std::numeric_limits<int32_t>::max();
// Track indices in the order editorOf passes the tracks, so A is the track named "a" and B the one
// named "b".
constexpr std::size_t A = 0;
constexpr std::size_t B = 1;

// Copy of a key's row, value and type without its note, so expected key lists can be written as
// brace lists and compared with ==; the float comparison is exact.
struct K {
    int32_t row;
    float value;
    SyncKeyType type;

    bool operator==(const K& other) const
    {
        return row == other.row && value == other.value && type == other.type;
    }
};

// Lets gtest print a K in failure messages, with the type shown as its integer value.
std::ostream& operator<<(std::ostream& out, const K& key)
{
    return out << "{" << key.row << ", " << key.value << ", " << static_cast<int>(key.type) << "}";
}

using Keys = std::vector<K>;

// Builds a track source holding the given keys in the given order, with no notes.
TrackText textOf(const Keys& keys)
{
    TrackText text;
    for (const K& key : keys) {
        TrackKey made;
        made.row = key.row;
        made.value = key.value;
        made.type = key.type;
        text.keys.push_back(made);
    }
    return text;
}

// Reads a track back as K values; notes are dropped, so notes are checked separately below.
Keys keysOf(const TrackEditor& editor, std::size_t track)
{
    Keys keys;
    for (const TrackKey& key : editor.keys(track)) {
        keys.push_back({key.row, key.value, key.type});
    }
    return keys;
}

// The live records are looked up by these two names in the loop below.
TrackEditor editorOf(const Keys& a, const Keys& b)
{
    return TrackEditor({{"a", textOf(a)}, {"b", textOf(b)}});
}

// One action in a case: run returns whether the editor accepted it, and accepted is what the table
// expects, true unless given.
struct Step {
    const char* what;
    std::function<bool(TrackEditor&)> run;
    bool accepted = true;
};

struct EditCase {
    const char* what;
    Keys a;
    Keys b;
    std::vector<Step> steps;
    Keys expectedA;
    Keys expectedB;
};

// Shorthands for the table.
Step add(std::size_t track, int32_t row, float value, SyncKeyType type, bool accepted = true)
{
    // The lambda captures its arguments by value, since the step runs after this call has
    // returned.
    return {"add", [=](TrackEditor& e) { return e.addKey(track, row, value, type); }, accepted};
}
// Replaces the selection with refs, passing true so earlier picks are kept; the step fails if the
// resulting selection size differs from the number of refs.
Step select(std::vector<KeyRef> refs)
{
    return {"select", [=](TrackEditor& e) {
                e.clearSelection();
                for (KeyRef ref : refs) {
                    e.select(ref, true);
                }
                return e.selection().size() == refs.size();
            }};
}
Step move(int32_t delta, bool accepted = true)
{
    return {"move", [=](TrackEditor& e) { return e.moveSelected(delta); }, accepted};
}
// In the chained case the three undos take back the move, then the add, then find nothing;
// selecting records no undo step, so after two redos the last undo leaves the added key at 4
// unmoved.
Step undo(bool accepted = true)
{
    return {"undo", [](TrackEditor& e) { return e.undo(); }, accepted};
}
Step redo(bool accepted = true)
{
    return {"redo", [](TrackEditor& e) { return e.redo(); }, accepted};
}

} // namespace

TEST(TrackEditor, EditSequencesLeaveTheseKeys)
{
    // Moving 0 by 10 lands on the key at 10 and replaces it. Selecting 0 and 10 and moving by -1
    // would put row 0 at -1, and by maxRow - 5 would put row 10 past maxRow, so either move leaves
    // both keys where they were.
    const Keys ten = {{0, 1.0f, Linear}, {10, 3.0f, Hold}};
    // Moving 0 and 8 by 8 puts 0 on 8 and 8 on 16: the key at 8 is not replaced because it moves
    // away too, while the unselected key at 16 is.
    const Keys beats = {{0, 1.0f, Linear}, {8, 2.0f, Linear}, {16, 3.0f, Hold}};
    // Moving 16 and 20 by -12 lands them on 4 and 8, replacing those keys and passing over 12.
    // Copying rows 0-5 and pasting at 10 brings keys 0 and 4 to 10 and 14 and drops the key at 12,
    // so a paste clears its target rows first; shifting 12-20 by -8 likewise replaces the keys at
    // 4 and 8.
    const Keys dense = {{0, 0.0f, Linear}, {4, 4.0f, Linear}, {8, 8.0f, Linear}, {12, 12.0f, Linear},
        {16, 16.0f, Linear}, {20, 20.0f, Hold}};
    // Not-a-number and infinite values are among the refused adds, beside row -1, type 4 and track
    // 7 of two; after the refusals the track still equals ten.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // 3e38 + 1e38 exceeds the largest float, so that offset is refused for both selected keys.
    // Copying rows 6-9 of both tracks takes A's key at 8 as offset 2 and nothing from B; pasting
    // at 0 clears rows 0-3 in both, removing both keys at row 0. Shifting by 100 moves A's 8 and
    // 16 and B's 10; moving row 116 by maxRow - 110 would pass maxRow, and rows 200-300 hold no
    // key, so both later shifts are refused.
    const std::vector<EditCase> cases = {
        {"add between keys", ten, {}, {add(A, 5, 2.5f, Smoothstep)},
            {{0, 1.0f, Linear}, {5, 2.5f, Smoothstep}, {10, 3.0f, Hold}}, {}},
        {"add before the first and into an empty track", ten, {}, {add(A, 0, 9.0f, Quadratic), add(B, 3, 1.0f, Hold)},
            {{0, 9.0f, Quadratic}, {10, 3.0f, Hold}}, {{3, 1.0f, Hold}}},
        {"add refuses bad rows, values and types", ten, {},
            {add(A, -1, 1.0f, Hold, false), add(A, 5, nan, Hold, false), add(A, 5, inf, Hold, false),
                add(A, 5, 1.0f, static_cast<SyncKeyType>(4), false), add(7, 5, 1.0f, Hold, false)},
            ten, {}},
        {"move onto another key replaces it", ten, {}, {select({{A, 0}}), move(10)}, {{10, 1.0f, Linear}}, {}},
        {"move past another key keeps it", ten, {}, {select({{A, 0}}), move(12)},
            {{10, 3.0f, Hold}, {12, 1.0f, Linear}}, {}},
        {"move below row 0 or beyond the last row is refused whole", ten, {},
            {select({{A, 0}, {A, 10}}), move(-1, false), move(maxRow - 5, false)}, ten, {}},
        {"move with nothing selected is refused", ten, {}, {move(3, false)}, ten, {}},
        {"multi-select move across tracks", beats, ten, {select({{A, 0}, {A, 8}, {B, 10}}), move(4)},
            {{4, 1.0f, Linear}, {12, 2.0f, Linear}, {16, 3.0f, Hold}}, {{0, 1.0f, Linear}, {14, 3.0f, Hold}}},
        {"multi-select move onto a selected key that moves too", beats, {}, {select({{A, 0}, {A, 8}}), move(8)},
            {{8, 1.0f, Linear}, {16, 2.0f, Linear}}, {}},
        {"multi-select move backwards over unselected keys", dense, {}, {select({{A, 16}, {A, 20}}), move(-12)},
            {{0, 0.0f, Linear}, {4, 16.0f, Linear}, {8, 20.0f, Hold}, {12, 12.0f, Linear}}, {}},
        {"delete selected keys in two tracks", beats, ten,
            {select({{A, 8}, {B, 0}}), {"delete", [](TrackEditor& e) { return e.deleteSelected(); }},
                {"delete again", [](TrackEditor& e) { return e.deleteSelected(); }, false}},
            {{0, 1.0f, Linear}, {16, 3.0f, Hold}}, {{10, 3.0f, Hold}}},
        {"type change of one key and of a selection", beats, ten,
            {{"type", [](TrackEditor& e) { return e.setType({A, 16}, Quadratic); }},
                {"no key there", [](TrackEditor& e) { return e.setType({A, 15}, Hold); }, false},
                {"unknown type", [](TrackEditor& e) { return e.setType({A, 0}, static_cast<SyncKeyType>(-1)); }, false},
                select({{A, 0}, {B, 0}}),
                {"selected type", [](TrackEditor& e) { return e.setSelectedType(Smoothstep); }}},
            {{0, 1.0f, Smoothstep}, {8, 2.0f, Linear}, {16, 3.0f, Quadratic}}, {{0, 1.0f, Smoothstep}, {10, 3.0f, Hold}}},
        {"value set on one key and on a selection", beats, {},
            {{"value", [](TrackEditor& e) { return e.setValue({A, 8}, -4.5f); }},
                {"not a number", [](TrackEditor& e) { return e.setValue({A, 8}, std::nanf("")); }, false},
                select({{A, 0}, {A, 16}}),
                {"selected value", [](TrackEditor& e) { return e.setSelectedValue(0.25f); }}},
            {{0, 0.25f, Linear}, {8, -4.5f, Linear}, {16, 0.25f, Hold}}, {}},
        {"offset of a selection across tracks", beats, ten,
            {select({{A, 8}, {A, 16}, {B, 10}}),
                {"offset", [](TrackEditor& e) { return e.offsetSelectedValues(1.5f); }},
                {"not a number", [](TrackEditor& e) { return e.offsetSelectedValues(std::nanf("")); }, false}},
            {{0, 1.0f, Linear}, {8, 3.5f, Linear}, {16, 4.5f, Hold}}, {{0, 1.0f, Linear}, {10, 4.5f, Hold}}},
        {"an offset that would overflow one key changes none", {{0, 1.0f, Linear}, {8, 3e38f, Hold}}, {},
            {select({{A, 0}, {A, 8}}),
                {"overflow", [](TrackEditor& e) { return e.offsetSelectedValues(1e38f); }, false}},
            {{0, 1.0f, Linear}, {8, 3e38f, Hold}}, {}},
        {"paste a range over existing keys", dense, {},
            {{"copy 0-5, paste at 10", [](TrackEditor& e) { return e.paste(e.copyRange({A}, 0, 5), 10); }}},
            {{0, 0.0f, Linear}, {4, 4.0f, Linear}, {8, 8.0f, Linear}, {10, 0.0f, Linear}, {14, 4.0f, Linear},
                {16, 16.0f, Linear}, {20, 20.0f, Hold}},
            {}},
        {"paste of two tracks; an empty range clears the target", dense, ten,
            {{"copy 6-9 of both, paste at 0", [](TrackEditor& e) { return e.paste(e.copyRange({A, B}, 6, 9), 0); }}},
            {{2, 8.0f, Linear}, {4, 4.0f, Linear}, {8, 8.0f, Linear}, {12, 12.0f, Linear}, {16, 16.0f, Linear},
                {20, 20.0f, Hold}},
            {{10, 3.0f, Hold}}},
        {"paste of the selection, then refused past the last row", beats, {},
            {select({{A, 8}, {A, 16}}),
                {"paste at 1", [](TrackEditor& e) { return e.paste(e.copySelection(), 1); }},
                {"paste too late", [](TrackEditor& e) { return e.paste(e.copySelection(), maxRow - 3); }, false}},
            // Rows 1-9 are cleared first: the key at 8 goes.
            {{0, 1.0f, Linear}, {1, 2.0f, Linear}, {9, 3.0f, Hold}, {16, 3.0f, Hold}}, {}},
        {"shift a range past the end of the track", beats, ten,
            {{"shift 8-100 by 100", [](TrackEditor& e) { return e.shiftRange({A, B}, 8, 100, 100); }},
                {"shift beyond the last row", [](TrackEditor& e) { return e.shiftRange({A}, 100, maxRow, maxRow - 110); },
                    false},
                {"shift an empty range", [](TrackEditor& e) { return e.shiftRange({A}, 200, 300, 1); }, false}},
            {{0, 1.0f, Linear}, {108, 2.0f, Linear}, {116, 3.0f, Hold}}, {{0, 1.0f, Linear}, {110, 3.0f, Hold}}},
        {"shift a range back onto earlier keys", dense, {},
            {{"shift 12-20 by -8", [](TrackEditor& e) { return e.shiftRange({A}, 12, 20, -8); }}},
            {{0, 0.0f, Linear}, {4, 12.0f, Linear}, {8, 16.0f, Linear}, {12, 20.0f, Hold}}, {}},
        {"undo and redo chain back and forth", beats, {},
            {add(A, 4, 9.0f, Hold), select({{A, 4}}), move(8), undo(), undo(), undo(false), redo(), redo(),
                redo(false), undo()},
            {{0, 1.0f, Linear}, {4, 9.0f, Hold}, {8, 2.0f, Linear}, {16, 3.0f, Hold}}, {}},
        {"a new edit after undo drops the redo", beats, {},
            {add(A, 4, 9.0f, Hold), undo(), add(A, 5, 7.0f, Hold), redo(false)},
            {{0, 1.0f, Linear}, {5, 7.0f, Hold}, {8, 2.0f, Linear}, {16, 3.0f, Hold}}, {}},
        {"undo brings a replaced key back; redo replaces it again", ten, {},
            {select({{A, 0}}), move(10), undo(), redo(), undo()}, ten, {}},
        {"a multi-key move is one undo step", beats, ten,
            {select({{A, 0}, {A, 8}, {B, 10}}), move(1), move(1), undo()},
            {{1, 1.0f, Linear}, {9, 2.0f, Linear}, {16, 3.0f, Hold}}, {{0, 1.0f, Linear}, {11, 3.0f, Hold}}},
        {"a gesture of drags is one undo step", beats, {},
            {select({{A, 8}}), {"drag", [](TrackEditor& e) {
                 // Two value sets and a move inside one gesture; the following step expects a
                 // single undo to restore beats and leave nothing more to undo.
                 e.beginGesture();
                 bool done = e.setSelectedValue(5.0f) && e.setSelectedValue(6.0f) && e.moveSelected(2);
                 e.endGesture();
                 return done;
             }},
                {"one undo", [](TrackEditor& e) { return e.undo() && !e.canUndo(); }}},
            beats, {}},
        {"a drag redone from its start passes over keys without eating them", beats, {},
            {select({{A, 0}}), {"drag over row 8 to 12", [](TrackEditor& e) {
                 // Each motion is reapplied from the gesture's start: moving 0 by 8 covers the key
                 // at 8 only until the revert, and moving by 12 from row 0 ends at 12, so the key
                 // at 8 survives.
                 e.beginGesture();
                 bool done = e.moveSelected(8); // over the key at 8, for a moment
                 e.revertGesture();
                 done = done && e.moveSelected(12);
                 e.endGesture();
                 return done;
             }}},
            {{8, 2.0f, Linear}, {12, 1.0f, Linear}, {16, 3.0f, Hold}}, {}},
    };

    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh editor built from its two key lists.
        TrackEditor editor = editorOf(c.a, c.b);
        // The live records must follow every step, undo and revert included.
        Tarnvel::SyncDeviceRecord device("/nonexistent/sync");
        editor.setLiveDevice(&device);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.what);
            // Only acceptance is compared here; the final key lists are checked once all steps
            // have run.
            EXPECT_EQ(step.run(editor), step.accepted);
            for (std::size_t track : {A, B}) {
                const std::vector<TrackKey>& keys = editor.keys(track);
                // Rows must rise strictly after every step, so no two keys ever share a row.
                for (std::size_t i = 1; i < keys.size(); ++i) {
                    ASSERT_LT(keys[i - 1].row, keys[i].row) << "track " << track << " lost its order";
                }
                // The live record is found by the track's name; its count, rows and values must
                // match the editor's list entry by entry, while types are not compared.
                const Tarnvel::SyncTrackRecord& live = *device.getTrack(editor.trackName(track).c_str());
                ASSERT_EQ(live.keyCount, static_cast<int32_t>(keys.size()));
                for (std::size_t i = 0; i < keys.size(); ++i) {
                    EXPECT_EQ(live.keys[i].row, keys[i].row);
                    EXPECT_EQ(live.keys[i].value, keys[i].value);
                }
            }
            // Every selected reference must still name an existing key, including after moves that
            // replace keys and after undo.
            for (KeyRef ref : editor.selection()) {
                EXPECT_NE(editor.keyAt(ref), nullptr) << "selection holds a key that is gone: row " << ref.row;
            }
        }
        EXPECT_EQ(keysOf(editor, A), c.expectedA);
        EXPECT_EQ(keysOf(editor, B), c.expectedB);
    }
}

// Selection references hold rows, so after moving 0 and 8 by 4 the selection must read 4 and 12,
// and undo and redo must carry it back and forth with the keys.
TEST(TrackEditor, SelectionFollowsMovesAndUndo)
{
    TrackEditor editor = editorOf({{0, 1.0f, Linear}, {8, 2.0f, Linear}, {16, 3.0f, Hold}}, {});
    editor.select({A, 0});
    editor.select({A, 8}, true);
    ASSERT_TRUE(editor.moveSelected(4));
    EXPECT_EQ(editor.selection(), (std::set<KeyRef> {{A, 4}, {A, 12}}));
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.selection(), (std::set<KeyRef> {{A, 0}, {A, 8}}));
    ASSERT_TRUE(editor.redo());
    EXPECT_EQ(editor.selection(), (std::set<KeyRef> {{A, 4}, {A, 12}}));
}

// Row snapping rounds to the nearest row; beat snapping in these checks lands on multiples of 8,
// with 11.9 going down to 8 and 12.1 up to 16. Negative rows clamp to 0 and rows beyond the int32
// range to maxRow.
TEST(TrackEditor, SnapsTimelineRowsToRowsOrBeats)
{
    EXPECT_EQ(TrackEditor::snapRow(11.4, Tarnvel::RowSnap::Row), 11);
    EXPECT_EQ(TrackEditor::snapRow(11.6, Tarnvel::RowSnap::Row), 12);
    EXPECT_EQ(TrackEditor::snapRow(11.9, Tarnvel::RowSnap::Beat), 8);
    EXPECT_EQ(TrackEditor::snapRow(12.1, Tarnvel::RowSnap::Beat), 16);
    EXPECT_EQ(TrackEditor::snapRow(-5.0, Tarnvel::RowSnap::Beat), 0);
    EXPECT_EQ(TrackEditor::snapRow(1e12, Tarnvel::RowSnap::Row), maxRow);
}

// Changed means differing from the last loaded or saved text, not merely edited: undoing back to
// the file's keys clears the mark, and after a save an undo sets it again.
TEST(TrackEditor, ChangedTracksAreThoseThatDifferFromTheFiles)
{
    TrackEditor editor = editorOf({{0, 1.0f, Linear}}, {{0, 2.0f, Hold}});
    EXPECT_TRUE(editor.changedTracks().empty());
    ASSERT_TRUE(editor.addKey(B, 8, 1.0f, Hold));
    EXPECT_EQ(editor.changedTracks(), std::vector<std::size_t> {B});
    ASSERT_TRUE(editor.undo());
    EXPECT_TRUE(editor.changedTracks().empty()) << "undone back to what the file holds";
    ASSERT_TRUE(editor.redo());
    // From here B's current keys, with the added key at 8, count as what the file holds.
    editor.markSaved(B);
    EXPECT_TRUE(editor.changedTracks().empty());
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.changedTracks(), std::vector<std::size_t> {B}) << "undone past a save";

    // An edit that changes nothing is no step and changes nothing.
    ASSERT_TRUE(editor.redo());
    // Setting A's key at row 0 to its current 1.0 is accepted but records nothing, so the next
    // undo takes back the redone add on B instead.
    ASSERT_TRUE(editor.setValue({A, 0}, 1.0f));
    EXPECT_TRUE(editor.changedTracks().empty());
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(keysOf(editor, B), (Keys {{0, 2.0f, Hold}})) << "the no-op set made no undo step";
}

// A moved key keeps its note at its new row 24, while a copy pasted at row 4 carries none.
TEST(TrackEditor, NotesTravelWithTheirKeys)
{
    TrackText text = textOf({{0, 1.0f, Linear}, {8, 2.0f, Linear}, {16, 3.0f, Hold}});
    text.keys[1].note = "# drop 1\n";
    TrackEditor editor({{"a", text}});
    editor.select({A, 8});
    ASSERT_TRUE(editor.moveSelected(16));
    EXPECT_EQ(editor.keyAt({A, 24})->note, "# drop 1\n");
    ASSERT_TRUE(editor.paste(editor.copySelection(), 4));
    EXPECT_EQ(editor.keyAt({A, 4})->note, "") << "a pasted copy does not repeat the note";
}

// A key that goes (deleted, or replaced by a moved or pasted key) leaves its
// note where it stood in the source: above the next key, or at the end.
TEST(TrackEditor, NotesOfRemovedKeysStayInPlace)
{
    TrackText text = textOf({{0, 1.0f, Linear}, {8, 2.0f, Linear}, {16, 3.0f, Hold}});
    text.keys[0].note = "# intro\n";
    text.keys[1].note = "# drop\n";
    text.keys[2].note = "# outro\n";
    struct Case {
        const char* what;
        std::function<bool(TrackEditor&)> edit;
        std::vector<std::string> notes; // of the keys left, in order
        // Text after the last key, where the notes of removed keys with no key after them end up.
        std::string trailer;
    };
    // A deleted key's note goes before the next remaining key's note, or into the trailer if none
    // follows; moving 0 onto 8 gives the moved key the replaced key's note first and its own
    // after; pasting a copy of row 0 over row 16 leaves every note where it was.
    const std::vector<Case> cases = {
        {"delete the middle key",
            [](TrackEditor& e) {
                e.select({A, 8});
                return e.deleteSelected();
            },
            {"# intro\n", "# drop\n# outro\n"}, ""},
        {"delete the last key",
            [](TrackEditor& e) {
                e.select({A, 16});
                return e.deleteSelected();
            },
            {"# intro\n", "# drop\n"}, "# outro\n"},
        {"delete two keys",
            [](TrackEditor& e) {
                e.select({A, 0});
                e.select({A, 8}, true);
                return e.deleteSelected();
            },
            {"# intro\n# drop\n# outro\n"}, ""},
        {"move a key onto another",
            [](TrackEditor& e) {
                e.select({A, 0});
                return e.moveSelected(8);
            },
            {"# drop\n# intro\n", "# outro\n"}, ""},
        {"paste over a key",
            [](TrackEditor& e) {
                e.select({A, 0});
                return e.paste(e.copySelection(), 16);
            },
            {"# intro\n", "# drop\n", "# outro\n"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrackEditor editor({{"a", text}});
        ASSERT_TRUE(c.edit(editor));
        std::vector<std::string> notes;
        for (const TrackKey& key : editor.keys(A)) {
            notes.push_back(key.note);
        }
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(editor.text(A).trailer, c.trailer);
        // One undo must restore the whole source text, each note back on its own key.
        ASSERT_TRUE(editor.undo());
        EXPECT_EQ(editor.text(A), text) << "undo gives every note back to its key";
    }
}

// A track source changed on disk while a drag is under way: the drag's next
// motion must not put the old text back, nor leave the track unsaved (the
// next save would write the stale text over the other program's change).
TEST(TrackEditor, ReloadDuringADragKeepsWhatTheDiskHolds)
{
    const Keys start = {{0, 1.0f, Linear}, {8, 2.0f, Linear}};
    const TrackText disk = textOf({{0, 5.0f, Hold}, {4, 6.0f, Hold}});

    // The dragged track changes: the drag ends where it was.
    TrackEditor editor = editorOf(start, start);
    editor.select({A, 8});
    editor.beginGesture();
    ASSERT_TRUE(editor.moveSelected(2));
    // Reloading the dragged track A while the gesture is open must close the gesture.
    editor.replaceTracks({{A, disk}}, true);
    EXPECT_FALSE(editor.gestureOpen());
    // The panel's next motion, as it does it.
    editor.revertGesture();
    editor.moveSelected(3);
    editor.endGesture();
    EXPECT_EQ(editor.text(A), disk);
    EXPECT_FALSE(editor.isChanged(A)) << "a stale write marked the track unsaved";
    // The first undo takes back the reload and shows the drag as it stood, 8 moved by 2 to 10; the
    // second takes back the drag.
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(keysOf(editor, A), (Keys {{0, 1.0f, Linear}, {10, 2.0f, Linear}})) << "undo: the drag as it stood";
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(keysOf(editor, A), start);

    // Another track changes: the drag goes on, and its motions leave the
    // reloaded track alone.
    TrackEditor other = editorOf(start, start);
    other.select({A, 8});
    other.beginGesture();
    ASSERT_TRUE(other.moveSelected(2));
    // Reloading B leaves the gesture on A open, so the next motion restarts from the drag's start
    // and moves 8 by 3 to 11.
    other.replaceTracks({{B, disk}}, true);
    ASSERT_TRUE(other.gestureOpen());
    other.revertGesture();
    ASSERT_TRUE(other.moveSelected(3));
    other.endGesture();
    EXPECT_EQ(keysOf(other, A), (Keys {{0, 1.0f, Linear}, {11, 2.0f, Linear}}));
    EXPECT_EQ(other.text(B), disk);
    EXPECT_FALSE(other.isChanged(B));
    ASSERT_TRUE(other.undo());
    EXPECT_EQ(keysOf(other, A), start) << "the drag is one step";
    EXPECT_EQ(other.text(B), disk) << "and the reload another";
}

// The scene holds SyncTrack handles made once; an edit must reach them with
// no reload and no file.
TEST(TrackEditor, LiveHandlesReadEditsAtOnce)
{
    // The device singleton is opened on a data root holding no files, so the handle's track starts
    // empty.
    Tarnvel::SyncDevice& device = Tarnvel::SyncDevice::instance();
    device.open(Tarnvel::DataRoot("/nonexistent"));
    Tarnvel::SyncTrack handle("camx");
    EXPECT_EQ(handle.value(), 0.0) << "no file: an empty track";

    TrackEditor editor = TrackEditor({{"camx", textOf({{0, 1.0f, Linear}, {10, 3.0f, Hold}})}});
    // From here the editor writes its track into the record that the handle was made on.
    editor.setLiveDevice(&device.record());
    // Without a tune the music player stands at row 0.
    EXPECT_EQ(handle.value(), 1.0);
    // Row 5 is halfway through the linear key from 1.0 to 3.0: 1 + 2 * 0.5 = 2.0.
    EXPECT_EQ(handle.trackRecord()->valueAt(5.0), 2.0);

    ASSERT_TRUE(editor.setValue({A, 0}, -2.0f));
    EXPECT_EQ(handle.value(), -2.0);
    // With the first key at -2.0, row 5 is halfway from -2 to 3: -2 + 5 * 0.5 = 0.5.
    EXPECT_EQ(handle.trackRecord()->valueAt(5.0), 0.5);
    EXPECT_EQ(editor.valueAt(A, 5.0), 0.5) << "the editor draws what the show reads";
    ASSERT_TRUE(editor.setType({A, 0}, Hold));
    // As a hold key, the first key's -2.0 lasts until row 10.
    EXPECT_EQ(handle.trackRecord()->valueAt(5.0), -2.0);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(handle.trackRecord()->valueAt(5.0), 0.5);
    editor.select({A, 0});
    // Deleting the key at 0 leaves only the key at 10, and row 0, before it, reads its 3.0.
    ASSERT_TRUE(editor.deleteSelected());
    EXPECT_EQ(handle.value(), 3.0);
    EXPECT_EQ(device.record().trackCount(), 1u) << "the handle's record was reused, not a second one added";
}
