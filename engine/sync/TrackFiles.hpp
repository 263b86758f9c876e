// Tarnvel::TrackFiles: where the studio's tracks live on disk, and the
// loading, saving and crash recovery of a TrackEditor. A track `<name>` has
// its source `<sourceDir>/<name>.txt` (what the build compiles; the source of
// truth) and its compiled file `<trackBase>_<name>.track` in the runtime data
// folder the running show reads. Made once by the studio at start-up.
//
// Every file is written whole through a temp file and a rename: a failed or
// interrupted write leaves the old file as it was.
//
// Recovery: unsaved edits are written to the recovery file after every step
// (the editor's step listener), so a crash or a kill loses none; a later start
// reads them back with readRecovery() and applies or discards them. The file
// is plain text: a first line "kelmiraput studio recovery 1", then per track
// "track <name> <line count>" and that many lines of its source text, then
// "end <track count>". A file cut short or garbled is refused whole with a
// TrackError naming it; it is left where it is and nothing is applied.
#pragma once

#include "sync/TrackEditor.hpp"
#include "sync/TrackText.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Tarnvel {

// Unsaved track texts read back from a recovery file, by track name.
using TrackRecovery = std::vector<std::pair<std::string, TrackText>>;

class TrackFiles {
public:
    // trackBase is a path prefix as the sync device takes it, for example
    // "build/bin/data/science/sync".
    TrackFiles(std::string sourceDir, std::string trackBase, std::string recoveryPath);

    std::string sourcePath(const std::string& name) const;
    std::string trackPath(const std::string& name) const;
    const std::string& recoveryPath() const { return recovery; }

    // An editor over the sources of these tracks; a missing source is an
    // empty track. Throws TrackError (file and line) for a source that can't
    // be read or parsed: the studio must not edit what it could not read.
    TrackEditor load(const std::vector<std::string>& names) const;

    // Writes every changed track: its source text, then its compiled file,
    // both atomically, and marks it saved; then brings the recovery file up
    // to date. Returns one message per failure ("<name>: cannot write ...");
    // a track that failed stays unsaved (and in the recovery file).
    std::vector<std::string> save(TrackEditor& editor) const;

    // Keeps the recovery file current after every step of the editor; a
    // failed write goes to onError (the edit stays, in memory). Both objects
    // must outlive the editor's use.
    void keepRecovery(TrackEditor& editor, std::function<void(const std::string&)> onError) const;
    // The unsaved tracks into the recovery file, or the file removed when
    // there are none. Throws TrackError when it can't be written.
    void writeRecovery(const TrackEditor& editor) const;
    // Nothing when there is no recovery file; throws TrackError for a
    // damaged one.
    std::optional<TrackRecovery> readRecovery() const;
    // Puts recovered texts into the editor as one undoable step; they stay
    // unsaved. Throws TrackError, applying nothing, for a name it lacks.
    static void applyRecovery(TrackEditor& editor, const TrackRecovery& recovered);
    void discardRecovery() const;

    // The recovery file's text for the editor's unsaved tracks.
    static std::string recoveryText(const TrackEditor& editor);
    static TrackRecovery parseRecovery(const std::string& text, const std::string& fileName);

private:
    std::string sources;
    std::string base;
    std::string recovery;
};

} // namespace Tarnvel
