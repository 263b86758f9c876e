/*
 * Edits a set of named tracks held as text (keys with notes, plus a trailer), with a selection,
 * undo and redo. Every edit runs inside edit(): touch() snapshots a track's text before its first
 * change in the pending step, and endAction() rebuilds that track's evaluated keys and pushes them
 * into the live device record when one is set. The outermost action commits the step, but only if
 * some track's text really differs. A gesture keeps one pending step open across many edits:
 * revertGesture() puts the texts back, and endGesture() commits them. Undo and redo swap whole
 * track texts and selections, then call the step listener.
 */
#include "sync/TrackEditor.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Tarnvel {

namespace {

// Rows an edit may produce run from 0 to the int32 maximum; a negative row is refused.
constexpr int64_t lowestRow = 0;
constexpr int64_t highestRow = std::numeric_limits<int32_t>::max();

bool rowInRange(int64_t row)
{
    return row >= lowestRow && row <= highestRow;
}

// Only the four SyncKeyType values 0..3 pass, so a type read from a file byte as -1 is refused.
bool knownType(SyncKeyType type)
{
    int32_t number = static_cast<int32_t>(type);
    return number >= 0 && number <= 3;
}

void sortByRow(std::vector<TrackKey>& keys)
{
    std::sort(keys.begin(), keys.end(), [](const TrackKey& a, const TrackKey& b) { return a.row < b.row; });
}

// The notes of keys an edit removed stay where they stood in the source: above
// the first key at or after their row, or at the end. An author's comment is
// never lost to a delete, a move or a paste over its key (and undo takes it
// back to its key).
void keepNotesOf(std::vector<TrackKey> removed, TrackText& text)
{
    sortByRow(removed);
    // Walks the removed keys from the highest row down, and each note goes to the front. Notes
    // from rows 5 and 8 landing on a key at 10 end up as note5, note8, then key 10's own note.
    for (auto gone = removed.rbegin(); gone != removed.rend(); ++gone) {
        if (gone->note.empty()) {
            continue;
        }
        // Searches the list as the edit left it, so callers must finish the list before calling
        // this.
        auto next = std::lower_bound(text.keys.begin(), text.keys.end(), gone->row,
            [](const TrackKey& key, int32_t row) { return key.row < row; });
        if (next != text.keys.end()) {
            next->note.insert(0, gone->note);
        } else {
            text.trailer.insert(0, gone->note);
        }
    }
}

} // namespace

// Replaces the record's array wholesale. An empty list leaves keys null and count 0, like a
// missing file, and the rows keep the editor's strictly ascending order, which evaluation needs.
void setTrackRecordKeys(SyncTrackRecord& record, const std::vector<TrackKey>& keys)
{
    std::unique_ptr<SyncKey[]> owned;
    if (!keys.empty()) {
        owned.reset(new SyncKey[keys.size()]);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            owned[i] = keys[i].syncKey();
        }
    }
    record.keys = std::move(owned);
    record.keyCount = static_cast<int32_t>(keys.size());
}

// text and saved start equal, so no track counts as changed until an edit.
TrackEditor::TrackEditor(std::vector<std::pair<std::string, TrackText>> loaded)
{
    for (auto& [name, text] : loaded) {
        tracks.push_back({name, text, text, syncKeysOf(text.keys)});
    }
}

std::optional<std::size_t> TrackEditor::findTrack(const std::string& name) const
{
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].name == name) {
            return i;
        }
    }
    return std::nullopt;
}

// The binary search relies on text.keys being sorted by row. The result is null for a track index
// out of range or for no key at exactly that row.
const TrackKey* TrackEditor::keyAt(KeyRef ref) const
{
    if (ref.track >= tracks.size()) {
        return nullptr;
    }
    const std::vector<TrackKey>& list = tracks[ref.track].text.keys;
    auto it = std::lower_bound(list.begin(), list.end(), ref.row,
        [](const TrackKey& key, int32_t row) { return key.row < row; });
    return it != list.end() && it->row == ref.row ? &*it : nullptr;
}

// tracks.at throws std::out_of_range for a bad index.
double TrackEditor::valueAt(std::size_t track, double row) const
{
    const std::vector<SyncKey>& keys = tracks.at(track).syncKeys;
    return evaluateSyncKeys(keys.data(), static_cast<int32_t>(keys.size()), row);
}

// Row 13.6 snaps to 16 by beat (13.6 / 8 = 1.7, rounding to 2, times 8) or to 14 by row. NaN gives
// 0. The clamp to [0, int32 max] comes before the cast, so huge or negative rows convert defined.
int32_t TrackEditor::snapRow(double row, RowSnap snap)
{
    if (std::isnan(row)) {
        return 0;
    }
    double unit = snap == RowSnap::Beat ? rowsPerBeat : 1.0;
    double snapped = std::round(row / unit) * unit;
    return static_cast<int32_t>(std::clamp(snapped, static_cast<double>(lowestRow), static_cast<double>(highestRow)));
}

// A ref with no key behind it adds nothing, but without addToSelection it still clears the
// selection.
void TrackEditor::select(KeyRef ref, bool addToSelection)
{
    if (!addToSelection) {
        selected.clear();
    }
    if (keyAt(ref) != nullptr) {
        selected.insert(ref);
    }
}

// Both bounds are inclusive, so fromRow above toRow selects nothing. Track indexes out of range
// are skipped.
void TrackEditor::selectRange(const std::vector<std::size_t>& trackList, int32_t fromRow, int32_t toRow,
    bool addToSelection)
{
    if (!addToSelection) {
        selected.clear();
    }
    for (std::size_t track : trackList) {
        if (track >= tracks.size()) {
            continue;
        }
        for (const TrackKey& key : tracks[track].text.keys) {
            if (key.row >= fromRow && key.row <= toRow) {
                selected.insert({track, key.row});
            }
        }
    }
}

// endAction also runs when the action throws, so the depth stays balanced, and the changes made
// before the throw are refreshed and, at the outermost level, committed as a step before the
// rethrow.
template <class Edit>
bool TrackEditor::edit(Edit action)
{
    beginAction();
    bool done = false;
    try {
        done = action();
    } catch (...) {
        endAction();
        throw;
    }
    endAction();
    return done;
}

void TrackEditor::beginAction()
{
    // Only the outermost action outside a gesture opens a fresh step. Nested edits (shiftRange
    // calling moveKeys) and edits during a gesture join the open step.
    if (actionDepth++ == 0 && !gesture) {
        pending = Step();
        pending.selectionBefore = selected;
    }
}

void TrackEditor::endAction()
{
    --actionDepth;
    // Every track touched in the open step is refreshed after each action, nested ones too, so
    // valueAt and the live device follow each edit at once.
    for (const Change& change : pending.changes) {
        keysChanged(change.track);
    }
    if (actionDepth == 0 && !gesture) {
        commit();
    }
}

// Must come before any change to a track's text. The first touch in a step copies the whole text
// as the undo state; later touches of the same track keep that first copy.
std::vector<TrackKey>& TrackEditor::touch(std::size_t track)
{
    bool known = std::any_of(pending.changes.begin(), pending.changes.end(),
        [track](const Change& change) { return change.track == track; });
    if (!known) {
        pending.changes.push_back({track, tracks[track].text, {}});
    }
    return tracks[track].text.keys;
}

void TrackEditor::commit()
{
    Step step = std::move(pending);
    pending = Step();
    // A track whose text ended equal to its snapshot (say a value set to what it already was) is
    // dropped. A step left with no change is not recorded and does not clear redo.
    std::erase_if(step.changes, [this](Change& change) {
        change.after = tracks[change.track].text;
        return change.after == change.before;
    });
    if (step.changes.empty()) {
        return;
    }
    step.selectionAfter = selected;
    undoSteps.push_back(std::move(step));
    redoSteps.clear();
    if (stepListener) {
        stepListener();
    }
}

void TrackEditor::keysChanged(std::size_t track)
{
    // getTrack creates the device's record for the name, loading its file, if the device has not
    // had it yet; the editor's keys then overwrite it.
    tracks[track].syncKeys = syncKeysOf(tracks[track].text.keys);
    if (device != nullptr) {
        setTrackRecordKeys(*device->getTrack(tracks[track].name.c_str()), tracks[track].text.keys);
    }
}

bool TrackEditor::addKey(std::size_t track, int32_t row, float value, SyncKeyType type)
{
    // Everything is checked before edit(), so a refused call records no step.
    if (track >= tracks.size() || !rowInRange(row) || !std::isfinite(value) || !knownType(type)) {
        return false;
    }
    return edit([&] {
        std::vector<TrackKey>& list = touch(track);
        auto it = std::lower_bound(list.begin(), list.end(), row,
            [](const TrackKey& key, int32_t r) { return key.row < r; });
        // An existing key at the row gets the new value and type and keeps its note.
        if (it != list.end() && it->row == row) {
            it->value = value;
            it->type = type;
        } else {
            TrackKey key;
            key.row = row;
            key.value = value;
            key.type = type;
            list.insert(it, key);
        }
        // The selection becomes just the added or changed key.
        selected = {{track, row}};
        return true;
    });
}

bool TrackEditor::setValue(KeyRef ref, float value)
{
    if (keyAt(ref) == nullptr || !std::isfinite(value)) {
        return false;
    }
    return edit([&] {
        // touch comes first so the snapshot holds the old value. keyAt is looked up again, since
        // touch does not reorder the list.
        touch(ref.track);
        const_cast<TrackKey*>(keyAt(ref))->value = value;
        return true;
    });
}

bool TrackEditor::setType(KeyRef ref, SyncKeyType type)
{
    if (keyAt(ref) == nullptr || !knownType(type)) {
        return false;
    }
    return edit([&] {
        touch(ref.track);
        const_cast<TrackKey*>(keyAt(ref))->type = type;
        return true;
    });
}

bool TrackEditor::setSelectedValue(float value)
{
    if (selected.empty() || !std::isfinite(value)) {
        return false;
    }
    return edit([&] {
        for (KeyRef ref : selected) {
            touch(ref.track);
            const_cast<TrackKey*>(keyAt(ref))->value = value;
        }
        return true;
    });
}

bool TrackEditor::offsetSelectedValues(float delta)
{
    // A zero delta changes nothing and is refused. Every selected key is checked first, so if one
    // would overflow (3e38f plus 1e38f gives infinity), no key changes at all.
    if (selected.empty() || !std::isfinite(delta) || delta == 0.0f) {
        return false;
    }
    for (KeyRef ref : selected) {
        if (!std::isfinite(keyAt(ref)->value + delta)) {
            return false;
        }
    }
    return edit([&] {
        for (KeyRef ref : selected) {
            touch(ref.track);
            const_cast<TrackKey*>(keyAt(ref))->value += delta;
        }
        return true;
    });
}

bool TrackEditor::setSelectedType(SyncKeyType type)
{
    if (selected.empty() || !knownType(type)) {
        return false;
    }
    return edit([&] {
        for (KeyRef ref : selected) {
            touch(ref.track);
            const_cast<TrackKey*>(keyAt(ref))->type = type;
        }
        return true;
    });
}

bool TrackEditor::deleteSelected()
{
    if (selected.empty()) {
        return false;
    }
    // Groups rows by track, so each track's list is filtered in one pass.
    std::map<std::size_t, std::set<int32_t>> rowsByTrack;
    for (KeyRef ref : selected) {
        rowsByTrack[ref.track].insert(ref.row);
    }
    return edit([&] {
        for (const auto& [track, rows] : rowsByTrack) {
            std::vector<TrackKey>& list = touch(track);
            std::vector<TrackKey> removed;
            std::erase_if(list, [&](const TrackKey& key) {
                if (rows.count(key.row) == 0) {
                    return false;
                }
                removed.push_back(key);
                return true;
            });
            // Notes of deleted keys move above the next remaining key, or into the trailer.
            keepNotesOf(std::move(removed), tracks[track].text);
        }
        selected.clear();
        return true;
    });
}

bool TrackEditor::moveKeys(const std::set<KeyRef>& keysToMove, int32_t rowDelta)
{
    if (keysToMove.empty() || rowDelta == 0) {
        return false;
    }
    std::map<std::size_t, std::set<int32_t>> rowsByTrack;
    for (KeyRef ref : keysToMove) {
        // The target row is summed in 64 bits: row 2147483600 + 100 would wrap in 32 bits, whereas
        // here it is refused. If any key fails these checks, none moves.
        if (keyAt(ref) == nullptr || !rowInRange(static_cast<int64_t>(ref.row) + rowDelta)) {
            return false;
        }
        rowsByTrack[ref.track].insert(ref.row);
    }
    return edit([&] {
        std::set<KeyRef> movedTo;
        for (const auto& [track, rows] : rowsByTrack) {
            std::vector<TrackKey>& list = touch(track);
            std::vector<TrackKey> moving;
            std::vector<TrackKey> staying;
            std::set<int32_t> landing;
            for (const TrackKey& key : list) {
                if (rows.count(key.row) != 0) {
                    TrackKey moved = key;
                    // The rows this produces are distinct, because the source rows are distinct
                    // and all shift by the same delta.
                    moved.row = key.row + rowDelta;
                    landing.insert(moved.row);
                    moving.push_back(moved);
                } else {
                    staying.push_back(key);
                }
            }
            // A moved key replaces the key it lands on.
            std::vector<TrackKey> replaced;
            // With keys at 4 and 8, moving 4 by +4 lands on 8. The key at 8 leaves the list, and
            // its note is later put above the moved key now at 8.
            std::erase_if(staying, [&](const TrackKey& key) {
                if (landing.count(key.row) == 0) {
                    return false;
                }
                replaced.push_back(key);
                return true;
            });
            // The selection of this track loses both the old rows and the overwritten ones. The
            // new rows are added only after every track is done.
            std::erase_if(selected, [&](KeyRef ref) {
                return ref.track == track && (rows.count(ref.row) != 0 || landing.count(ref.row) != 0);
            });
            for (int32_t row : landing) {
                movedTo.insert({track, row});
            }
            staying.insert(staying.end(), moving.begin(), moving.end());
            sortByRow(staying);
            list = std::move(staying);
            keepNotesOf(std::move(replaced), tracks[track].text);
        }
        selected.insert(movedTo.begin(), movedTo.end());
        return true;
    });
}

bool TrackEditor::moveSelected(int32_t rowDelta)
{
    return moveKeys(selected, rowDelta);
}

bool TrackEditor::shiftRange(const std::vector<std::size_t>& trackList, int32_t fromRow, int32_t toRow,
    int32_t rowDelta)
{
    // A bad track index refuses the whole shift before anything changes.
    std::set<KeyRef> inRange;
    for (std::size_t track : trackList) {
        if (track >= tracks.size()) {
            return false;
        }
        for (const TrackKey& key : tracks[track].text.keys) {
            if (key.row >= fromRow && key.row <= toRow) {
                inRange.insert({track, key.row});
            }
        }
    }
    std::set<KeyRef> previous = selected;
    // The selection change and the move form one step. When moveKeys refuses (no key in range, a
    // zero delta, or a row out of range), the selection is restored and the step, with no text
    // changed, is not recorded.
    return edit([&] {
        selected = inRange;
        if (!moveKeys(inRange, rowDelta)) {
            selected = previous;
            return false;
        }
        return true;
    });
}

TrackClipboard TrackEditor::copyRange(const std::vector<std::size_t>& trackList, int32_t fromRow, int32_t toRow) const
{
    TrackClipboard clipboard;
    if (fromRow > toRow) {
        return clipboard;
    }
    // The span is inclusive: rows 16..31 give 16. It is capped at the int32 maximum, since
    // 0..int32 max would count 2^31.
    clipboard.span = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(toRow) - fromRow + 1, highestRow));
    for (std::size_t track : trackList) {
        if (track >= tracks.size()) {
            continue;
        }
        std::vector<TrackKey>& copied = clipboard.tracks[track];
        for (const TrackKey& key : tracks[track].text.keys) {
            if (key.row >= fromRow && key.row <= toRow) {
                TrackKey copy = key;
                // Rows are stored relative to the range start. Notes are left behind, so a paste
                // never duplicates a comment.
                copy.row = key.row - fromRow;
                copy.note.clear();
                copied.push_back(copy);
            }
        }
    }
    return clipboard;
}

TrackClipboard TrackEditor::copySelection() const
{
    TrackClipboard clipboard;
    if (selected.empty()) {
        return clipboard;
    }
    // Finds the lowest and highest row over the selected keys of all tracks, which sets the span.
    int32_t first = selected.begin()->row;
    int32_t last = first;
    for (KeyRef ref : selected) {
        first = std::min(first, ref.row);
        last = std::max(last, ref.row);
    }
    clipboard.span = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(last) - first + 1, highestRow));
    for (KeyRef ref : selected) {
        TrackKey copy = *keyAt(ref);
        copy.row = ref.row - first;
        copy.note.clear();
        clipboard.tracks[ref.track].push_back(copy);
    }
    return clipboard;
}

bool TrackEditor::paste(const TrackClipboard& clipboard, int32_t atRow)
{
    if (clipboard.empty() || clipboard.span <= 0 || !rowInRange(atRow)
        || !rowInRange(static_cast<int64_t>(atRow) + clipboard.span - 1)) {
        return false;
    }
    for (const auto& [track, copied] : clipboard.tracks) {
        if (track >= tracks.size()) {
            return false;
        }
        for (const TrackKey& key : copied) {
            // Every check runs before edit(), so a bad clipboard leaves the tracks and the
            // selection untouched.
            if (key.row < 0 || key.row >= clipboard.span) {
                return false;
            }
        }
    }
    return edit([&] {
        int64_t end = static_cast<int64_t>(atRow) + clipboard.span;
        selected.clear();
        for (const auto& [track, copied] : clipboard.tracks) {
            std::vector<TrackKey>& list = touch(track);
            std::vector<TrackKey> replaced;
            std::erase_if(list, [&](const TrackKey& key) {
                // Every existing key in the span is cleared, even at rows where the clipboard has
                // no key. A span of 16 pasted at 32 clears rows 32..47.
                if (key.row < atRow || key.row >= end) {
                    return false;
                }
                replaced.push_back(key);
                return true;
            });
            for (TrackKey key : copied) {
                key.row += atRow;
                list.push_back(key);
                selected.insert({track, key.row});
            }
            sortByRow(list);
            // Copies from one track hold distinct rows; a hand-made clipboard might not.
            list.erase(std::unique(list.begin(), list.end(),
                           [](const TrackKey& a, const TrackKey& b) { return a.row == b.row; }),
                list.end());
            // The notes of overwritten keys are kept, above the first key at or after their row.
            keepNotesOf(std::move(replaced), tracks[track].text);
        }
        return true;
    });
}

void TrackEditor::replaceTracks(const std::vector<std::pair<std::size_t, TrackText>>& replacements, bool asSaved)
{
    // All replacements are checked before any is applied. A bad one throws and changes nothing.
    for (const auto& [track, text] : replacements) {
        if (track >= tracks.size()) {
            throw std::out_of_range("no track " + std::to_string(track));
        }
        for (std::size_t i = 1; i < text.keys.size(); ++i) {
            if (text.keys[i].row <= text.keys[i - 1].row) {
                throw std::invalid_argument("track " + tracks[track].name + ": rows not strictly ascending");
            }
        }
    }
    // This case is a gesture open between its actions.
    if (gesture && actionDepth == 0) {
        const bool underGesture = std::any_of(replacements.begin(), replacements.end(), [this](const auto& replacement) {
            return std::any_of(pending.changes.begin(), pending.changes.end(),
                [&](const Change& change) { return change.track == replacement.first; });
        });
        if (underGesture) {
            // The gesture's edits stand on a text that is gone: it ends here,
            // as a step of its own, so that its next motion finds it closed
            // instead of putting the old text back.
            endGesture();
        } else {
            // The gesture goes on over other tracks; the replacement is a
            // step of its own, which the gesture's revert never touches.
            Step held = std::move(pending);
            // With gesture cleared and the held step set aside, replaceNow commits a step of its
            // own; then the gesture's step comes back.
            gesture = false;
            replaceNow(replacements, asSaved);
            pending = std::move(held);
            gesture = true;
            for (const auto& [track, text] : replacements) {
                // Selection refs to keys the replacement removed are dropped, so a later revert
                // does not select keys that are gone.
                std::erase_if(pending.selectionBefore,
                    [&](KeyRef ref) { return ref.track == track && keyAt(ref) == nullptr; });
            }
            return;
        }
    }
    replaceNow(replacements, asSaved);
}

// With asSaved the new text also becomes the saved one, so the track no longer counts as changed.
// It is still an undo step when the text differs.
void TrackEditor::replaceNow(const std::vector<std::pair<std::size_t, TrackText>>& replacements, bool asSaved)
{
    edit([&] {
        for (const auto& [track, text] : replacements) {
            touch(track);
            tracks[track].text = text;
            if (asSaved) {
                tracks[track].saved = text;
            }
            // Refs to keys the new text lacks leave the selection.
            std::erase_if(selected, [&](KeyRef ref) { return ref.track == track && keyAt(ref) == nullptr; });
        }
        return true;
    });
}

void TrackEditor::beginGesture()
{
    if (gesture) {
        return;
    }
    // While an action is running, the gesture adopts its step instead of opening a new one.
    if (actionDepth == 0) {
        pending = Step();
        pending.selectionBefore = selected;
    }
    gesture = true;
}

// The gesture stays open. Its snapshots stay in the step, so later motions edit from the original
// text again and still undo to it.
void TrackEditor::revertGesture()
{
    if (!gesture) {
        return;
    }
    for (const Change& change : pending.changes) {
        tracks[change.track].text = change.before;
        keysChanged(change.track);
    }
    selected = pending.selectionBefore;
}

void TrackEditor::endGesture()
{
    if (!gesture) {
        return;
    }
    gesture = false;
    // Inside an action, the action's own endAction commits once its depth reaches 0.
    if (actionDepth == 0) {
        commit();
    }
}

bool TrackEditor::undo()
{
    // An open gesture is committed first, so this undo takes back the gesture itself.
    endGesture();
    if (undoSteps.empty()) {
        return false;
    }
    Step step = std::move(undoSteps.back());
    undoSteps.pop_back();
    for (auto it = step.changes.rbegin(); it != step.changes.rend(); ++it) {
        tracks[it->track].text = it->before;
        keysChanged(it->track);
    }
    // Undo restores the selection from before the step; redo restores the one after it.
    selected = step.selectionBefore;
    redoSteps.push_back(std::move(step));
    if (stepListener) {
        stepListener();
    }
    return true;
}

bool TrackEditor::redo()
{
    endGesture();
    if (redoSteps.empty()) {
        return false;
    }
    Step step = std::move(redoSteps.back());
    redoSteps.pop_back();
    for (const Change& change : step.changes) {
        tracks[change.track].text = change.after;
        keysChanged(change.track);
    }
    selected = step.selectionAfter;
    undoSteps.push_back(std::move(step));
    if (stepListener) {
        stepListener();
    }
    return true;
}

std::vector<std::size_t> TrackEditor::changedTracks() const
{
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (isChanged(i)) {
            changed.push_back(i);
        }
    }
    return changed;
}

bool TrackEditor::isChanged(std::size_t track) const
{
    // Compares text with saved, so undoing back to the saved text makes the track unchanged again.
    return !(tracks.at(track).text == tracks.at(track).saved);
}

void TrackEditor::markSaved(std::size_t track)
{
    tracks.at(track).saved = tracks.at(track).text;
}

// Pushes every track's current keys into the device at once, creating device records as needed.
// With null, keysChanged stops writing to any device.
void TrackEditor::setLiveDevice(SyncDeviceRecord* liveDevice)
{
    device = liveDevice;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        keysChanged(i);
    }
}

} // namespace Tarnvel
