// Tarnvel::TrackEditor: the studio's editing model of the show's tracks, as
// plain code (no window). It holds every track's text (keys and comments),
// the key selection, undo and redo, and which tracks differ from what the
// files hold. The studio makes one at start-up and keeps it for the session.
//
// Every edit keeps each track's keys in strictly ascending rows. Keys that an
// edit lands on another key's row (a move, a shift, a paste) replace the key
// that was there; the edit can be undone. An edit that can't be done whole is
// refused: it returns false and changes nothing. Refused are: rows outside
// 0 ... 2147483647, values that are not finite, types outside 0 to 3, and
// edits with nothing to act on.
//
// Each call that edits is one undo step, unless a gesture is open: then all
// edits up to endGesture() are one step (a drag of values or keys).
//
// Live: with a device attached, every change of a track's keys (edits, undo,
// redo, reverts) is written into that track's record at once, so the scene's
// SyncTrack handles read the edited keys at their next value().
#pragma once

#include "sync/RowGrid.hpp"
#include "sync/SyncDeviceRecord.hpp"
#include "sync/TrackText.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Tarnvel {

// A key of the editor: its track's index and its row.
struct KeyRef {
    std::size_t track = 0;
    int32_t row = 0;

    auto operator<=>(const KeyRef&) const = default;
};

// Keys copied from a range of rows, their rows relative to the range's start;
// pasting clears `span` rows from the paste row in each track, then inserts.
struct TrackClipboard {
    int32_t span = 0;
    std::map<std::size_t, std::vector<TrackKey>> tracks;

    bool empty() const { return tracks.empty(); }
};

enum class RowSnap {
    Row,  // the nearest row
    Beat, // the nearest beat: a multiple of 8 rows
};

class TrackEditor {
public:
    static constexpr int32_t rowsPerBeat = Tarnvel::rowsPerBeat;

    // The tracks as loaded; what they hold counts as saved.
    explicit TrackEditor(std::vector<std::pair<std::string, TrackText>> tracks);

    std::size_t trackCount() const { return tracks.size(); }
    const std::string& trackName(std::size_t track) const { return tracks.at(track).name; }
    std::optional<std::size_t> findTrack(const std::string& name) const;
    const TrackText& text(std::size_t track) const { return tracks.at(track).text; }
    const std::vector<TrackKey>& keys(std::size_t track) const { return tracks.at(track).text.keys; }
    // The key at ref, or null.
    const TrackKey* keyAt(KeyRef ref) const;
    // The track's value at a (fractional) row, as the show evaluates it: for
    // drawing the curve between keys.
    double valueAt(std::size_t track, double row) const;

    // A (fractional) row from the timeline, snapped for placing or moving keys.
    static int32_t snapRow(double row, RowSnap snap);

    // Selection: not an edit, so no undo step of its own; edits carry it
    // along (moved keys stay selected, pasted keys become the selection) and
    // undo and redo restore it.
    const std::set<KeyRef>& selection() const { return selected; }
    void select(KeyRef ref, bool addToSelection = false);
    void selectRange(const std::vector<std::size_t>& trackList, int32_t fromRow, int32_t toRow,
        bool addToSelection = false);
    void deselect(KeyRef ref) { selected.erase(ref); }
    void clearSelection() { selected.clear(); }

    // Adds a key and selects it; on a row that holds a key already it sets
    // that key's value and type (its note stays).
    bool addKey(std::size_t track, int32_t row, float value, SyncKeyType type);
    bool setValue(KeyRef ref, float value);
    bool setType(KeyRef ref, SyncKeyType type);
    bool setSelectedValue(float value);
    // Adds delta to the value of every selected key (moves a sampled curve
    // up or down as a whole); refused whole if any value would not be finite.
    bool offsetSelectedValues(float delta);
    bool setSelectedType(SyncKeyType type);
    // A deleted key's note stays where it stood, as the comment above the
    // next key (or at the end); so does the note of a key that a move or a
    // paste replaces.
    bool deleteSelected();
    // Moves the selected keys by rowDelta rows; they replace unselected keys
    // they land on.
    bool moveSelected(int32_t rowDelta);
    // Moves the keys in rows fromRow ... toRow of the listed tracks, like
    // moveSelected; they become the selection.
    bool shiftRange(const std::vector<std::size_t>& trackList, int32_t fromRow, int32_t toRow, int32_t rowDelta);

    // Copies keys of rows fromRow ... toRow (inclusive); notes are not copied.
    TrackClipboard copyRange(const std::vector<std::size_t>& trackList, int32_t fromRow, int32_t toRow) const;
    // Copies the selected keys: the range from the first to the last selected row.
    TrackClipboard copySelection() const;
    // Pastes with the clipboard's first row at atRow, over the keys there.
    bool paste(const TrackClipboard& clipboard, int32_t atRow);

    // Replaces whole tracks (recovered edits, a source changed on disk) as
    // one step. With asSaved the new texts are what the files now hold. An
    // open gesture that edited one of these tracks is ended first (its edits
    // are a step of their own, and its later motions change nothing); one
    // over other tracks goes on.
    void replaceTracks(const std::vector<std::pair<std::size_t, TrackText>>& replacements, bool asSaved = false);

    // Groups edits into one undo step, e.g. a drag. revertGesture() takes the
    // tracks and the selection back to where the gesture began, leaving it
    // open: a drag may redo its whole move from the start on every motion.
    void beginGesture();
    void revertGesture();
    void endGesture();
    bool gestureOpen() const { return gesture; }

    bool canUndo() const { return !undoSteps.empty(); }
    bool canRedo() const { return !redoSteps.empty(); }
    // Undo and redo close an open gesture first.
    bool undo();
    bool redo();

    // What the track's files hold, as far as the editor knows.
    const TrackText& savedText(std::size_t track) const { return tracks.at(track).saved; }
    // Tracks whose text differs from what the files hold (what Ctrl+S writes).
    std::vector<std::size_t> changedTracks() const;
    bool isChanged(std::size_t track) const;
    // The track's text as it stands is now what its files hold.
    void markSaved(std::size_t track);

    // Attaches the running show's sync device (or detaches with null); every
    // track is written into its record now and after each change.
    void setLiveDevice(SyncDeviceRecord* device);
    // Called after every completed step, undo and redo (e.g. to keep the
    // recovery file current). What it throws leaves the edit call, the step
    // itself being done and recorded.
    void setStepListener(std::function<void()> listener) { stepListener = std::move(listener); }

private:
    struct Track {
        std::string name;
        TrackText text;
        TrackText saved;
        // The keys as the show reads them, kept in step with text.
        std::vector<SyncKey> syncKeys;
    };
    struct Change {
        std::size_t track;
        TrackText before;
        TrackText after;
    };
    struct Step {
        std::vector<Change> changes;
        std::set<KeyRef> selectionBefore;
        std::set<KeyRef> selectionAfter;
    };

    void beginAction();
    void endAction();
    // Call before changing a track inside an action: remembers its text.
    std::vector<TrackKey>& touch(std::size_t track);
    void commit();
    // After any change of a track's keys: the evaluation copy and the live record.
    void keysChanged(std::size_t track);
    bool moveKeys(const std::set<KeyRef>& keysToMove, int32_t rowDelta);
    void replaceNow(const std::vector<std::pair<std::size_t, TrackText>>& replacements, bool asSaved);
    template <class Edit>
    bool edit(Edit action);

    std::vector<Track> tracks;
    std::set<KeyRef> selected;
    std::vector<Step> undoSteps;
    std::vector<Step> redoSteps;
    Step pending;
    bool gesture = false;
    int actionDepth = 0;
    SyncDeviceRecord* device = nullptr;
    std::function<void()> stepListener;
};

// Writes keys into a track record of a device, replacing what it held.
void setTrackRecordKeys(SyncTrackRecord& record, const std::vector<TrackKey>& keys);

} // namespace Tarnvel
