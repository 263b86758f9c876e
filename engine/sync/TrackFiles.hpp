// Tarnvel::TrackFiles: where the studio's tracks live on disk, and the
// loading, saving and reloading of a TrackEditor's tracks. A track `<name>`
// has its source `<sourceDir>/<name>.txt` (what the build compiles; the source
// of truth) and its compiled file `<trackBase>_<name>.track` in the runtime
// data folder the running show reads. Made once by the studio at start-up,
// it lives as long as the editor it loads.
//
// Every file is written whole through a temp file and a rename: a failed or
// interrupted write leaves the old file as it was. It remembers the bytes of
// each source as it last read or wrote them, so a change event for a file
// that still holds them (the studio's own save coming back) is no reload.
#pragma once

#include "sync/TrackEditor.hpp"
#include "sync/TrackText.hpp"

#include <map>
#include <string>
#include <vector>

namespace Tarnvel {

// What a source's change on disk did to the editor.
enum class SourceReload {
    Unchanged, // the file holds what the studio last read or wrote there
    SameKeys,  // other bytes, but the text the editor has
    Replaced,  // the editor took the file's text (one undoable step)
    ReplacedEdits, // ... over unsaved edits of that track
};

class TrackFiles {
public:
    // trackBase is a path prefix as the sync device takes it, for example
    // "build/bin/data/science/sync".
    TrackFiles(std::string sourceDir, std::string trackBase);

    std::string sourcePath(const std::string& name) const;
    std::string trackPath(const std::string& name) const;

    // An editor over the sources of these tracks; a missing source is an
    // empty track. Throws TrackError (file and line) for a source that can't
    // be read or parsed: the studio must not edit what it could not read.
    TrackEditor load(const std::vector<std::string>& names);

    // Writes every changed track: its source text, then its compiled file,
    // both atomically, and marks it saved. Returns one message per failure
    // ("<name>: cannot write ..."); a track that failed stays unsaved.
    std::vector<std::string> save(TrackEditor& editor);

    // The source of a track changed on disk: the editor takes its text,
    // saved, unless the file holds the bytes last read or written here.
    // Throws TrackError (file and line) for a source that can't be read or
    // parsed; the editor then keeps what it has.
    SourceReload reloadSource(TrackEditor& editor, std::size_t track);

private:
    std::string sources;
    std::string base;
    // Per track name: the source's bytes as last read or written.
    std::map<std::string, std::string> known;
};

} // namespace Tarnvel
