// What the studio learns when the keys change: which tracks, which passes
// they touch, and where the show now ends.
#include "KeysWatch.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using Tarnvel::SyncKeyType;
using Tarnvel::TrackEditor;
using Tarnvel::TrackKey;
using Tarnvel::TrackText;

// Builds one key of a track at a row, with its value and how it leads to the next key.
TrackKey k(int32_t row, float value, SyncKeyType type)
{
    TrackKey key;
    key.row = row;
    key.value = value;
    key.type = type;
    return key;
}

TrackText textOf(const std::vector<TrackKey>& keys)
{
    TrackText text;
    text.keys = keys;
    return text;
}

// Gives every test the same four tracks at fixed indices (0 camx, 1 brightness, 2 e, 3 wmax),
// which the index lists below refer to; only e, the end track, gets keys.
TrackEditor editorOf(const std::vector<TrackKey>& end)
{
    return TrackEditor({{"camx", {}}, {"brightness", {}}, {"e", textOf(end)}, {"wmax", {}}});
}

TEST(KeysWatch, TellsWhichTracksChangedOnceEach)
{
    TrackEditor editor = editorOf({k(0, 0.0f, SyncKeyType::Hold)});
    // The watch is made after the editor holds its keys, so it starts from them and reports
    // nothing until an edit.
    Studio::KeysWatch watch(editor);
    EXPECT_TRUE(watch.changed().empty());
    // addKey takes a track index, row, value and key type; here tracks 1 and 2 each get a key.
    ASSERT_TRUE(editor.addKey(1, 16, 0.5f, SyncKeyType::Linear));
    ASSERT_TRUE(editor.addKey(2, 100, -1.0f, SyncKeyType::Hold));
    // Each changed track is reported once, in index order, and reading clears them, which is why
    // the second read is empty.
    EXPECT_EQ(watch.changed(), (std::vector<std::size_t> {1, 2}));
    EXPECT_TRUE(watch.changed().empty());
    // Undo takes back only the last edit, the key on track 2, so that track alone changes again.
    editor.undo();
    EXPECT_EQ(watch.changed(), (std::vector<std::size_t> {2}));
}

TEST(KeysWatch, AChangeTouchesTheWidestPassAmongItsTracks)
{
    using Studio::KeysTouch;
    const TrackEditor editor = editorOf({});
    struct Case {
        std::vector<std::size_t> tracks;
        KeysTouch touch;
    };
    const std::vector<Case> cases = {
        {{}, KeysTouch::Shown},
        {{1}, KeysTouch::Shown},                // brightness: the window pass only
        {{2}, KeysTouch::Shown},                // e: the scene never reads it
        {{3}, KeysTouch::StateBlend},           // wmax: the blend with the state
        {{1, 3, 2}, KeysTouch::StateBlend},     // with shown-only ones
        {{0}, KeysTouch::Everything},           // camx: the particles
        {{3, 0}, KeysTouch::Everything},        // any such track among them
        {{1, 0}, KeysTouch::Everything},
    };
    for (const Case& c : cases) {
        // Order in the list does not matter: {1, 3, 2} and {3, 0} give the widest touch among
        // their members, and an empty list touches only what is shown.
        EXPECT_EQ(Studio::keysTouch(editor, c.tracks), c.touch) << c.tracks.size() << " tracks";
    }
}

TEST(KeysWatch, TheShowEndsWhereTheEndTrackFirstTurnsNegative)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<TrackKey> keys;
        std::optional<double> end;
    };
    // Worked figures: a held 0 stays non-negative until the step at 2696; a linear ramp from 1 at
    // row 8 to -1 at row 72 crosses zero halfway, at 8 + 64 / 2 = 40, and the one from row 0 to 3
    // crosses at 1.5; a NaN value ends the show at its own row.
    const std::vector<Case> cases = {
        {"no keys", {}, std::nullopt},
        {"never negative", {k(0, 1.0f, SyncKeyType::Hold), k(500, 0.0f, SyncKeyType::Hold)}, std::nullopt},
        {"a held step", {k(0, 0.0f, SyncKeyType::Hold), k(2696, -1.0f, SyncKeyType::Hold)}, 2696.0},
        {"negative from the start", {k(0, -1.0f, SyncKeyType::Hold)}, 0.0},
        {"a ramp through zero between rows", {k(0, 1.0f, SyncKeyType::Linear), k(3, -1.0f, SyncKeyType::Hold)}, 1.5},
        {"a ramp through zero on a row", {k(8, 1.0f, SyncKeyType::Linear), k(72, -1.0f, SyncKeyType::Hold)}, 40.0},
        {"not a number", {k(0, 1.0f, SyncKeyType::Hold), k(100, nan, SyncKeyType::Hold)}, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<double> end = Studio::showEndRow(editorOf(c.keys));
        // With no keys, or with none ever negative, there is no end at all.
        ASSERT_EQ(end.has_value(), c.end.has_value());
        if (end) {
            // The first row it does not show: at or just after the crossing.
            EXPECT_GE(*end, *c.end);
            // The end found may lie up to a thousandth of a row past the crossing, but never
            // before it.
            EXPECT_LE(*end, *c.end + 1e-3);
        }
    }
}

} // namespace
