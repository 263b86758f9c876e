// Studio::KeysWatch: what the studio needs to know when the editor's keys
// change (an edit, an undo, a track source reloaded): which tracks changed
// since the last look, whether such a change alters what a frame leaves for
// the next (the feedback state), and where the show now ends. Made once per
// run over the editor; plain logic, tested without a window.
#pragma once

#include "Transport.hpp"

#include "sync/TrackEditor.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Studio {

class KeysWatch {
public:
    explicit KeysWatch(const Tarnvel::TrackEditor& editor);

    // The tracks whose keys (rows, values, types) changed since the last
    // call or the watch's making; empty when none did. Notes do not count:
    // they change no picture.
    std::vector<std::size_t> changed();

private:
    std::vector<uint64_t> fingerprints() const;

    const Tarnvel::TrackEditor& editor;
    std::vector<uint64_t> seen;
};

// What a change of these tracks touches: the shown pass only when each is
// read by the scene's window pass alone or is the show's end track (which
// the scene never reads); the state's blend when, besides those, only the
// passes that blend a frame's picture into the state read them; else
// everything.
KeysTouch keysTouch(const Tarnvel::TrackEditor& editor, const std::vector<std::size_t>& tracks);

// The first row the show does not show: where the end track first reads
// negative (or not a number), to a thousandth of a row; nothing when it
// never does or the editor has no end track.
std::optional<double> showEndRow(const Tarnvel::TrackEditor& editor);

} // namespace Studio
