/*
 * Moves track texts between disk and a TrackEditor. load reads each source, treating a missing
 * file as an empty track, then parses it and builds the editor. save formats each changed track
 * and writes its source and then its compiled keys, each through writeFileAtomically. reloadSource
 * compares a changed source with the bytes last seen. The `known` map, keyed by track name, links
 * the three: load replaces it whole, save records each source it writes, and reloadSource records
 * each source it parses.
 */
#include "sync/TrackFiles.hpp"

#include "core/AtomicFile.hpp"
#include "sync/SyncTrackFile.hpp"
#include "sync/TrackError.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

namespace Tarnvel {

namespace {

void writeOrThrow(const std::string& path, const std::string& bytes)
{
    try {
        writeFileAtomically(path, bytes);
    } catch (const std::system_error& error) {
        // Rewrapped as TrackError so that save's catch collects a write failure as a message
        // instead of letting it escape.
        throw TrackError(error.what());
    }
}

// The file's bytes, or nothing when there is no file.
std::optional<std::string> readSource(const std::string& path)
{
    // Cleared first so that the ENOENT test below sees the reason for this open failing, not an
    // older errno.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Only a missing file counts as no file; any other failure to open throws, with the reason
        // from errno.
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw TrackError("cannot open " + path + ": " + std::strerror(errno));
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Only bad() is an error here; an empty file returns an empty string, which parses as an empty
    // track.
    if (in.bad()) {
        throw TrackError("cannot read " + path);
    }
    return bytes.str();
}

TrackText parseSource(const std::optional<std::string>& bytes, const std::string& path)
{
    // No file gives the same empty TrackText as a file with no keys and no comments.
    if (!bytes) {
        return TrackText();
    }
    std::istringstream in(*bytes);
    return parseTrackText(in, path);
}

} // namespace

TrackFiles::TrackFiles(std::string sourceDir, std::string trackBase)
    : sources(std::move(sourceDir))
    , base(std::move(trackBase))
{
}

std::string TrackFiles::sourcePath(const std::string& name) const
{
    return sources + "/" + name + ".txt";
}

std::string TrackFiles::trackPath(const std::string& name) const
{
    return syncTrackPath(base, name.c_str());
}

TrackEditor TrackFiles::load(const std::vector<std::string>& names)
{
    std::vector<std::pair<std::string, TrackText>> loaded;
    std::map<std::string, std::string> read;
    // Every source is read and parsed before `known` changes, so a TrackError from any name leaves
    // the previous map in place and builds no editor.
    for (const std::string& name : names) {
        const std::string path = sourcePath(name);
        const std::optional<std::string> bytes = readSource(path);
        loaded.emplace_back(name, parseSource(bytes, path));
        if (bytes) {
            // A missing file leaves no entry, so if it appears later, reloadSource finds nothing
            // to match and parses it.
            read[name] = *bytes;
        }
    }
    known = std::move(read);
    return TrackEditor(std::move(loaded));
}

std::vector<std::string> TrackFiles::save(TrackEditor& editor)
{
    std::vector<std::string> errors;
    // Each track is written on its own: a failure adds a message and the loop goes on to the next
    // track.
    for (std::size_t track : editor.changedTracks()) {
        const std::string& name = editor.trackName(track);
        const TrackText& text = editor.text(track);
        const std::string source = formatTrackText(text);
        std::vector<SyncKey> keys = syncKeysOf(text.keys);
        try {
            writeOrThrow(sourcePath(name), source);
            // Recorded once the source is written, before the compiled file, so the change event
            // for this write reports Unchanged even if the compiled write then fails.
            known[name] = source;
            writeOrThrow(trackPath(name), encodeSyncTrackFile(keys.data(), static_cast<int32_t>(keys.size())));
            // Marked saved only after both files are written.
            editor.markSaved(track);
        } catch (const TrackError& error) {
            errors.push_back(name + ": " + error.what());
        }
    }
    return errors;
}

SourceReload TrackFiles::reloadSource(TrackEditor& editor, std::size_t track)
{
    const std::string& name = editor.trackName(track);
    const std::string path = sourcePath(name);
    const std::optional<std::string> bytes = readSource(path);
    if (!bytes) {
        // Gone for a moment (an editor that deletes before it writes) or for
        // good: the keys stay either way.
        throw TrackError("cannot open " + path + ": " + std::strerror(ENOENT));
    }
    const auto last = known.find(name);
    // Its own save read back need not give the editor's text again (a note
    // can settle elsewhere): what it wrote is recognised by its bytes.
    if (last != known.end() && *bytes == last->second) {
        return SourceReload::Unchanged;
    }
    TrackText text = parseSource(bytes, path);
    known[name] = *bytes;
    // Different bytes that parse to the editor's text add no undo step; the track only becomes
    // saved.
    if (text == editor.text(track)) {
        editor.markSaved(track);
        return SourceReload::SameKeys;
    }
    // Taken before replaceTracks, which makes the track saved, so the result can tell whether
    // unsaved edits were overwritten.
    const bool hadEdits = editor.isChanged(track);
    editor.replaceTracks({{track, std::move(text)}}, true);
    return hadEdits ? SourceReload::ReplacedEdits : SourceReload::Replaced;
}

} // namespace Tarnvel
