// The text form of a track, the source the build compiles and the studio
// edits: one key per line, `row value type`, the type as 0-3 or hold, linear,
// smoothstep, quadratic; `#` starts a comment and blank lines are skipped.
// Rows must rise strictly from line to line.
//
// Comments are kept with the keys they stand above, so a track read, edited
// and written again keeps its notes: TrackText holds the header (everything
// before the first key up to the last blank line there), each key's note (the
// comment and blank lines between it and the key before) and the trailer.
#pragma once

#include "sync/SyncKey.hpp"

#include <istream>
#include <string>
#include <vector>

namespace Tarnvel {

struct TrackKey {
    int32_t row = 0;
    float value = 0.0f;
    SyncKeyType type = SyncKeyType::Hold;
    // Whole lines, each ending in '\n', written just above the key.
    std::string note;

    SyncKey syncKey() const { return {row, value, type}; }
    // Values compare by their bits: -0 and 0 differ, a NaN equals itself.
    bool operator==(const TrackKey& other) const;
};

struct TrackText {
    std::string header;
    std::vector<TrackKey> keys;
    std::string trailer;

    bool operator==(const TrackText& other) const = default;
};

// The keys of a source with their comments; throws TrackError
// "<sourceName>:<line>: <reason>" at the first bad line. An inline comment
// after a key becomes a line of that key's note.
TrackText parseTrackText(std::istream& in, const std::string& sourceName);
// The same for a file; throws TrackError "cannot open <path>: <reason>".
TrackText readTrackTextFile(const std::string& path);

// The source text: parseTrackText of it gives back the same keys, bit for
// bit, and the same comments. Key lines are "%-5d %-9s %s" with the shortest
// value text that reads back to the same float and the type by name.
std::string formatTrackText(const TrackText& text);

// A key's note as the author reads it: its comment lines without the '#'
// and the space after it, blank lines dropped; empty for a note of blank lines.
std::string noteText(const std::string& note);

// The keys alone, as a track file holds them.
std::vector<SyncKey> syncKeysOf(const std::vector<TrackKey>& keys);

// One key as `tarnvel track dump` prints it; %.9g keeps every float exact.
std::string formatTrackKey(const SyncKey& key);

// `tarnvel track compile`: reads the source and writes its track file
// atomically; throws TrackError naming the bad line, or "cannot write ...".
// Nothing is written unless the whole source is valid.
void compileTrackSource(const std::string& sourcePath, const std::string& trackPath);

} // namespace Tarnvel
