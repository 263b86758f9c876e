/*
 * Keeps unsaved track edits in a plain-text recovery file and offers them back at start-up.
 * start() parses the recovery file and any ".later-" files into the waiting list. offerNext() then
 * builds an offer for the first waiting file against the editor's current text, and the state
 * becomes Offered. apply(), discard() and later() answer that offer and move on to the next one.
 * keepCurrent() rewrites the file from the editor's changed tracks, but never while the recovery
 * file itself is the one being offered, and never once blocked is set.
 */
#include "Recovery.hpp"

#include "StudioError.hpp"

#include "core/AtomicFile.hpp"
#include "sync/TrackError.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace Studio {

namespace {

const char* const magicVersion1 = "kelmiraput studio recovery 1";
const char* const magicVersion2 = "kelmiraput studio recovery 2";

// The count written in a track header is the number of line breaks. parse reads exactly that many
// lines back through lines(count).
std::size_t lineCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Always writes version 2. A track without a base is written with zero base lines, so it reads
// back as an empty base, not as no base.
std::string formatTracks(const std::vector<RecoveredTrack>& tracks)
{
    std::string out = std::string(magicVersion2) + "\n";
    for (const RecoveredTrack& track : tracks) {
        const std::string edited = Tarnvel::formatTrackText(track.edited);
        const std::string base = track.basedOn.value_or("");
        out += "track " + track.name + " " + std::to_string(lineCount(edited)) + " " + std::to_string(lineCount(base))
            + "\n";
        out += edited;
        out += base;
    }
    out += "end " + std::to_string(tracks.size()) + "\n";
    return out;
}

// Rethrows the atomic write's system_error as StudioError, so callers catch only one kind of
// error.
void writeOrThrow(const fs::path& file, const std::string& bytes)
{
    try {
        Tarnvel::writeFileAtomically(file.string(), bytes);
    } catch (const std::system_error& error) {
        throw StudioError(error.what());
    }
}

// errno is cleared first so that a failed open never reports a stale errno left over from an
// earlier call.
std::string readOrThrow(const fs::path& file)
{
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw StudioError("cannot open the recovery file " + file.string() + ": " + std::strerror(errno));
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        throw StudioError("cannot read the recovery file " + file.string());
    }
    return bytes.str();
}

// "<file>.<what>-<local time>", made unique: an aside never replaces another.
fs::path asideName(const fs::path& file, const std::string& what)
{
    // The stamp is local time down to the second. When that name already exists, "-2", "-3" and so
    // on are tried in turn, so two asides made in the same second still get different names.
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string stem = file.string() + "." + what + "-" + stamp;
    fs::path name = stem;
    std::error_code error;
    for (int n = 2; fs::exists(name, error); ++n) {
        name = stem + "-" + std::to_string(n);
    }
    return name;
}

void moveOrThrow(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::rename(from, to, error);
    if (error) {
        throw StudioError("cannot move the recovery file " + from.string() + " to " + to.string() + ": "
            + error.message());
    }
}

// A binary search that assumes the keys are sorted by row. It returns null when no key sits
// exactly at that row.
const Tarnvel::TrackKey* keyAtRow(const Tarnvel::TrackText& text, int32_t row)
{
    auto it = std::lower_bound(text.keys.begin(), text.keys.end(), row,
        [](const Tarnvel::TrackKey& key, int32_t r) { return key.row < r; });
    return it != text.keys.end() && it->row == row ? &*it : nullptr;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names) {
        out += (out.empty() ? "" : ", ") + name;
    }
    return out;
}

} // namespace

Recovery::Recovery(fs::path file)
    : path(std::move(file))
{
}

std::string Recovery::text(const Tarnvel::TrackEditor& editor)
{
    std::vector<RecoveredTrack> tracks;
    for (std::size_t track : editor.changedTracks()) {
        tracks.push_back({editor.trackName(track), editor.text(track),
            Tarnvel::formatTrackText(editor.savedText(track))});
    }
    return formatTracks(tracks);
}

// Every line must end with a line break, the end line included. A read that hits end of file, or a
// last line without its break, throws as cut short.
std::vector<RecoveredTrack> Recovery::parse(const std::string& text, const std::string& fileName)
{
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    auto damaged = [&](const std::string& why) {
        return StudioError("recovery file " + fileName + " is damaged at line " + std::to_string(lineNumber) + ": "
            + why);
    };
    auto next = [&]() {
        ++lineNumber;
        // A last line without its line break: the write stopped mid-line.
        if (!std::getline(in, line) || in.eof()) {
            throw damaged("it ends early (cut short?)");
        }
    };
    // Puts back the line break that getline strips, so the block parses as the original text did.
    auto lines = [&](long long count) {
        std::string block;
        for (long long i = 0; i < count; ++i) {
            next();
            block += line + "\n";
        }
        return block;
    };

    next();
    // Only the magic line tells the two versions apart. A version 1 file has no base count on its
    // track lines.
    const bool version1 = line == magicVersion1;
    if (!version1 && line != magicVersion2) {
        throw damaged("not a recovery file of this studio");
    }
    std::vector<RecoveredTrack> recovered;
    for (;;) {
        next();
        std::istringstream fields(line);
        std::string word;
        std::string name;
        long long count = -1;
        long long baseCount = -1;
        fields >> word;
        if (word == "end") {
            // The end line must give the number of tracks read. Anything after it is never read,
            // because the function returns here.
            if (!(fields >> count) || count != static_cast<long long>(recovered.size())) {
                throw damaged("the end line does not match the " + std::to_string(recovered.size()) + " tracks read");
            }
            return recovered;
        }
        // A missing or negative line count is rejected before any lines are read for the track.
        if (word != "track" || !(fields >> name >> count) || count < 0
            || (!version1 && (!(fields >> baseCount) || baseCount < 0))) {
            throw damaged(version1 ? "expected 'track <name> <lines>' or 'end <tracks>'"
                                   : "expected 'track <name> <lines> <base lines>' or 'end <tracks>'");
        }
        // The file line where the track text starts, used so a parse error can name its place in
        // the recovery file.
        const int firstLine = lineNumber + 1;
        std::istringstream source(lines(count));
        RecoveredTrack track;
        track.name = name;
        try {
            track.edited = Tarnvel::parseTrackText(source, fileName + " (track " + name + ")");
        } catch (const Tarnvel::TrackError& error) {
            throw StudioError("recovery file " + fileName + " is damaged in the track " + name + " from line "
                + std::to_string(firstLine) + ": " + error.what());
        }
        if (!version1) {
            const int baseLine = lineNumber + 1;
            // The base is parsed only to check it; it is kept as text because makeOffer compares
            // it to the current text formatted back to text.
            track.basedOn = lines(baseCount);
            std::istringstream base(*track.basedOn);
            try {
                Tarnvel::parseTrackText(base, fileName + " (base of track " + name + ")");
            } catch (const Tarnvel::TrackError& error) {
                throw StudioError("recovery file " + fileName + " is damaged in the base of the track " + name
                    + " from line " + std::to_string(baseLine) + ": " + error.what());
            }
        }
        recovered.push_back(std::move(track));
    }
}

Tarnvel::TrackText Recovery::merge(const std::optional<Tarnvel::TrackText>& base, const Tarnvel::TrackText& edited,
    const Tarnvel::TrackText& current)
{
    // Starts from the current text and visits only the rows keyed in the edits or in the base, so
    // keys only in the current text stay untouched.
    Tarnvel::TrackText merged = current;
    std::set<int32_t> rows;
    for (const Tarnvel::TrackKey& key : edited.keys) {
        rows.insert(key.row);
    }
    if (base) {
        for (const Tarnvel::TrackKey& key : base->keys) {
            rows.insert(key.row);
        }
    }
    for (int32_t row : rows) {
        const Tarnvel::TrackKey* mine = keyAtRow(edited, row);
        const Tarnvel::TrackKey* before = base ? keyAtRow(*base, row) : nullptr;
        // With a base, a row is left alone only when both the edits and the base have equal keys
        // there. For example, if the base had a key at row 8 and the edits deleted it, the row
        // counts as touched: row 8 is erased from merged and nothing is put in its place, so the
        // deletion carries over. Without a base every row of the edits is taken.
        const bool touched = base ? !(mine && before && *mine == *before) : true;
        if (!touched) {
            continue;
        }
        std::erase_if(merged.keys, [row](const Tarnvel::TrackKey& key) { return key.row == row; });
        if (mine) {
            auto at = std::lower_bound(merged.keys.begin(), merged.keys.end(), row,
                [](const Tarnvel::TrackKey& key, int32_t r) { return key.row < r; });
            // The key is inserted at its sorted place, which keeps keyAtRow's binary search valid
            // on merged text.
            merged.keys.insert(at, *mine);
        }
    }
    // The header and trailer come from the edits only when the edits changed them against the
    // base. Without a base the current ones stay.
    if (base && edited.header != base->header) {
        merged.header = edited.header;
    }
    if (base && edited.trailer != base->trailer) {
        merged.trailer = edited.trailer;
    }
    return merged;
}

RecoveryOffer Recovery::makeOffer(const fs::path& file, const std::vector<RecoveredTrack>& tracks,
    const Tarnvel::TrackEditor& editor) const
{
    RecoveryOffer offer;
    offer.file = file;
    for (const RecoveredTrack& recovered : tracks) {
        RecoveryOfferTrack track;
        track.name = recovered.name;
        track.edited = recovered.edited;
        // A track the editor cannot find gets no current or merged text and is marked Unknown.
        const std::optional<std::size_t> index = editor.findTrack(recovered.name);
        if (!index) {
            track.status = RecoveryOfferTrack::Status::Unknown;
            offer.tracks.push_back(std::move(track));
            continue;
        }
        track.current = editor.text(*index);
        std::optional<Tarnvel::TrackText> base;
        if (recovered.basedOn) {
            std::istringstream in(*recovered.basedOn);
            base = Tarnvel::parseTrackText(in, file.string());
        }
        // A version 2 track counts as changed when the current text, formatted, differs from the
        // base text. A version 1 track, having no base, counts as changed unless the current text
        // already equals the edits.
        const bool changed = recovered.basedOn ? Tarnvel::formatTrackText(track.current) != *recovered.basedOn
                                               : !(track.current == track.edited);
        track.status = changed ? RecoveryOfferTrack::Status::ChangedSince : RecoveryOfferTrack::Status::Applies;
        track.merged = merge(base, track.edited, track.current);
        offer.tracks.push_back(std::move(track));
    }
    return offer;
}

std::vector<std::pair<std::string, bool>> Recovery::start(const Tarnvel::TrackEditor& editor)
{
    std::vector<std::pair<std::string, bool>> notes;
    std::vector<fs::path> files;
    std::error_code error;
    if (fs::exists(path, error)) {
        files.push_back(path);
    }
    std::vector<fs::path> later;
    // Files put off earlier are found by name prefix beside the recovery file. If the folder can't
    // be read, the error code leaves the list empty.
    const std::string laterPrefix = path.filename().string() + ".later-";
    for (const auto& entry : fs::directory_iterator(path.parent_path(), error)) {
        if (entry.path().filename().string().rfind(laterPrefix, 0) == 0) {
            later.push_back(entry.path());
        }
    }
    // They are offered after the recovery file itself, sorted by name so that their stamps put
    // them in time order.
    std::sort(later.begin(), later.end());
    files.insert(files.end(), later.begin(), later.end());

    for (const fs::path& file : files) {
        try {
            std::vector<RecoveredTrack> tracks = parse(readOrThrow(file), file.string());
            // A valid file with no tracks holds nothing to lose.
            if (!tracks.empty()) {
                waiting.push_back({file, std::move(tracks)});
            }
        } catch (const StudioError& damaged) {
            // Kept for the author to read, under a name that says why; the
            // first edit then writes a new recovery file, not over it.
            const fs::path aside = asideName(path, "damaged");
            try {
                moveOrThrow(file, aside);
                notes.emplace_back(std::string(damaged.what()) + "; nothing was recovered from it; kept as "
                        + aside.string(),
                    true);
            } catch (const StudioError& unmoved) {
                notes.emplace_back(std::string(damaged.what()) + "; " + unmoved.what()
                        + "; it stays where it is, and the studio keeps no recovery file this session",
                    true);
                // Only a damaged recovery file that can't be moved stops writing for the session.
                // A later file stuck in place does not block the recovery path.
                if (file == path) {
                    blocked = true;
                }
            }
        }
    }
    offerNext(editor);
    return notes;
}

void Recovery::offerNext(const Tarnvel::TrackEditor& editor)
{
    // At most one offer is pending. It is rebuilt from the editor as it is now, so reopen() sees
    // the statuses afresh.
    pending.clear();
    if (waiting.empty()) {
        current = State::Keeping;
        return;
    }
    pending.push_back(makeOffer(waiting.front().file, waiting.front().tracks, editor));
    current = State::Offered;
}

std::string Recovery::apply(Tarnvel::TrackEditor& editor)
{
    if (current != State::Offered) {
        return "no recovered edits to apply";
    }
    const RecoveryOffer& offer = pending.front();
    // read[i] pairs with offer.tracks[i] because makeOffer pushes exactly one offer track per
    // recovered track, in order.
    const std::vector<RecoveredTrack>& read = waiting.front().tracks;

    std::vector<RecoveredTrack> unknown;
    std::vector<std::string> applied;
    std::vector<std::string> kept;
    std::vector<std::pair<std::size_t, Tarnvel::TrackText>> replacements;
    for (std::size_t i = 0; i < offer.tracks.size(); ++i) {
        const RecoveryOfferTrack& track = offer.tracks[i];
        if (track.status == RecoveryOfferTrack::Status::Unknown) {
            unknown.push_back(read[i]);
            continue;
        }
        // An Applies track always takes the recovered text. For a ChangedSince track, Current
        // skips it, Merge takes the merged text and Recovered keeps the edited text.
        const Tarnvel::TrackText* chosen = &track.edited;
        if (track.status == RecoveryOfferTrack::Status::ChangedSince) {
            if (track.choice == RecoveryChoice::Current) {
                kept.push_back(track.name);
                continue;
            }
            if (track.choice == RecoveryChoice::Merge) {
                chosen = &track.merged;
            }
        }
        applied.push_back(track.name);
        replacements.emplace_back(*editor.findTrack(track.name), *chosen);
    }
    fs::path unknownFile;
    // The unknown tracks are written before any state changes. If the write throws, nothing is
    // applied and the offer stays Offered.
    if (!unknown.empty()) {
        unknownFile = asideName(path, "unknown-tracks");
        writeOrThrow(unknownFile, formatTracks(unknown));
    }

    const fs::path file = offer.file;
    waiting.erase(waiting.begin());
    pending.clear();
    // The state is cleared before replaceTracks so the step listener's keepCurrent is no longer
    // held back by the Offered guard and can write the applied edits over the recovery file.
    current = State::Keeping;
    // Through the editor's step listener the applied edits (unsaved now)
    // replace the offered file's content when it was the recovery file.
    editor.replaceTracks(replacements);
    std::string message = applied.empty() ? "applied no recovered edits"
                                          : "applied the recovered edits of " + joined(applied)
            + " (unsaved: Ctrl+S saves them)";
    if (!kept.empty()) {
        message += "; kept the text on disk of " + joined(kept);
    }
    if (!unknown.empty()) {
        std::vector<std::string> names;
        for (const RecoveredTrack& track : unknown) {
            names.push_back(track.name);
        }
        message += "; the show has no track " + joined(names) + ": its edits are kept in " + unknownFile.string();
    }
    // Writes the recovery file now. A later file is removed only after that succeeds, because its
    // edits are then held in the editor and in the recovery file. If the write throws, the later
    // file is kept.
    try {
        keepCurrent(editor);
        if (file != path) {
            std::error_code error;
            fs::remove(file, error);
        }
    } catch (const StudioError& error) {
        message += "; " + std::string(error.what()) + " (" + file.string() + " is kept)";
    }
    offerNext(editor);
    return message;
}

std::string Recovery::discard(const Tarnvel::TrackEditor& editor)
{
    if (current != State::Offered) {
        return "no recovered edits to discard";
    }
    const fs::path file = pending.front().file;
    // A file discarded before is not replaced: the note names this one.
    std::error_code error;
    // The plain ".discarded" name is tried first; a stamped name is used only when that one is
    // taken.
    fs::path aside = path.string() + ".discarded";
    if (fs::exists(aside, error)) {
        aside = asideName(path, "discarded");
    }
    // The file is moved before the offer is dropped, so a failed move throws and leaves the offer
    // in place.
    moveOrThrow(file, aside);
    waiting.erase(waiting.begin());
    offerNext(editor);
    return "moved the recovered edits to " + aside.string() + " (to have them offered again, rename it to "
        + path.filename().string() + " before the studio starts)";
}

std::string Recovery::later()
{
    if (current != State::Offered) {
        return {};
    }
    Waiting& first = waiting.front();
    current = State::Later;
    pending.clear();
    // Only the recovery file itself is moved aside; a later file already waits under its own name.
    // Moving it frees the recovery path, so keepCurrent can write there again.
    if (first.file == path) {
        const fs::path aside = asideName(path, "later");
        try {
            moveOrThrow(path, aside);
            first.file = aside;
        } catch (const StudioError& error) {
            // The state is already Later here, so the offer stays put off while writing stays
            // stopped.
            blocked = true;
            return std::string(error.what()) + ": it stays there, and the studio keeps no recovery file this session";
        }
    }
    return "the recovered edits wait in " + first.file.string()
        + ": \"Recovered edits\" shows them again, and the next start offers them";
}

void Recovery::reopen(const Tarnvel::TrackEditor& editor)
{
    // Only an offer put off with later() is shown again. In any other state this does nothing.
    if (current == State::Later) {
        offerNext(editor);
    }
}

void Recovery::keepCurrent(const Tarnvel::TrackEditor& editor)
{
    if (blocked || (current == State::Offered && pending.front().file == path)) {
        return;
    }
    // With no unsaved tracks the file is removed. Removing a file that is not there is no error.
    if (editor.changedTracks().empty()) {
        std::error_code error;
        fs::remove(path, error);
        if (error) {
            throw StudioError("cannot remove the recovery file " + path.string() + ": " + error.message());
        }
        return;
    }
    writeOrThrow(path, text(editor));
}

void Recovery::keepAfterEveryStep(Tarnvel::TrackEditor& editor, std::function<void(const std::string&)> onError)
{
    // The listener keeps this and the editor by reference. Failures go to onError instead of
    // escaping from the editor's step.
    editor.setStepListener([this, &editor, onError = std::move(onError)] {
        try {
            keepCurrent(editor);
        } catch (const StudioError& error) {
            if (onError) {
                onError(error.what());
            }
        }
    });
}

} // namespace Studio
