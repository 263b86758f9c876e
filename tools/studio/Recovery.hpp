// Studio::Recovery: the studio's safety net for unsaved track edits. After
// every step of the editor (and every save) the unsaved tracks are written to
// the recovery file, so a crash or a kill loses none; the next start offers
// them back. Made once by the studio at start-up, it lives with the editor.
//
// The file is never deleted or overwritten before its edits were applied or
// discarded on purpose: while it is offered nothing is written over it;
// "later" moves it to "<file>.later-<time>" (offered again at the next start),
// discarding to "<file>.discarded" (asked once more), a damaged one to "<file>.damaged-<time>",
// and tracks the show no longer has to "<file>.unknown-tracks-<time>".
//
// Format, plain text: "kelmiraput studio recovery 2", then per track
// "track <name> <lines> <base lines>", the edited source text's lines and the
// lines of the text those edits started from (what the file held then), then
// "end <tracks>". Version 1 (no base: "track <name> <lines>") is still read.
#pragma once

#include "sync/TrackEditor.hpp"
#include "sync/TrackText.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Studio {

// One track as a recovery file holds it.
struct RecoveredTrack {
    std::string name;
    Tarnvel::TrackText edited;
    // The source text the edits started from; none in a version 1 file.
    std::optional<std::string> basedOn;
};

// What to keep of a track whose text changed since the recovered edits began.
enum class RecoveryChoice {
    Merge,     // the text now, with the rows the recovered edits touched
    Recovered, // the recovered text whole
    Current,   // the text now: the recovered edits of the track are dropped
};

struct RecoveryOfferTrack {
    enum class Status {
        Applies,      // the track is as the edits found it
        ChangedSince, // it changed since (or a version 1 file cannot tell)
        Unknown,      // the show has no such track
    };
    std::string name;
    Status status = Status::Applies;
    Tarnvel::TrackText edited;
    Tarnvel::TrackText current; // the editor's text now (the file's, unless edited)
    Tarnvel::TrackText merged;
    RecoveryChoice choice = RecoveryChoice::Merge;
};

struct RecoveryOffer {
    std::filesystem::path file;
    std::vector<RecoveryOfferTrack> tracks;
};

class Recovery {
public:
    enum class State {
        Keeping, // the file follows the editor's unsaved tracks
        Offered, // an offer waits for the author's answer
        Later,   // the author put the offer off; it waits in its file
    };

    explicit Recovery(std::filesystem::path file);

    const std::filesystem::path& file() const { return path; }
    State state() const { return current; }

    // At start-up, with the tracks loaded: reads the recovery file and any
    // put off for later. Damaged ones are moved aside. Returns what to tell
    // the author (errors first flagged by the bool).
    std::vector<std::pair<std::string, bool>> start(const Tarnvel::TrackEditor& editor);

    // The offer while Offered (the author may change its choices), else null.
    RecoveryOffer* offer() { return current == State::Offered ? &pending.front() : nullptr; }

    // Puts the offered edits into the editor as one undoable step (unsaved),
    // following each track's choice; tracks the show lacks are kept aside.
    // Returns the note for the author. Throws StudioError, applying nothing
    // and keeping the file, when what it must keep can't be written.
    std::string apply(Tarnvel::TrackEditor& editor);
    // Moves the offered file to "<file>.discarded" (or, with one there,
    // "<file>.discarded-<time>"); returns the note that says where and how
    // to get it back. Throws StudioError when it can't be moved.
    std::string discard(const Tarnvel::TrackEditor& editor);
    // Closes the offer and keeps its file for the next start or reopen().
    std::string later();
    // The offers put off for later, again (against the editor as it is now).
    void reopen(const Tarnvel::TrackEditor& editor);

    // Brings the recovery file up to date with the editor's unsaved tracks
    // (removed when there are none), unless it holds an offer not yet
    // answered. Throws StudioError when it can't be written.
    void keepCurrent(const Tarnvel::TrackEditor& editor);
    // keepCurrent after every step of the editor; failures go to onError
    // (the edit stays, in memory). Both must outlive the editor's use.
    void keepAfterEveryStep(Tarnvel::TrackEditor& editor, std::function<void(const std::string&)> onError);

    static std::string text(const Tarnvel::TrackEditor& editor);
    // Throws StudioError naming the file and line for a damaged text.
    static std::vector<RecoveredTrack> parse(const std::string& text, const std::string& fileName);
    // Merge: the current text, with every row where the recovered edits
    // differ from their base taken from them (without a base: every row of
    // the edits). The current text's other keys all stay.
    static Tarnvel::TrackText merge(const std::optional<Tarnvel::TrackText>& base, const Tarnvel::TrackText& edited,
        const Tarnvel::TrackText& current);

private:
    void offerNext(const Tarnvel::TrackEditor& editor);
    RecoveryOffer makeOffer(const std::filesystem::path& file, const std::vector<RecoveredTrack>& tracks,
        const Tarnvel::TrackEditor& editor) const;

    std::filesystem::path path;
    State current = State::Keeping;
    // Files waiting to be offered, with what they hold; the first is offered.
    struct Waiting {
        std::filesystem::path file;
        std::vector<RecoveredTrack> tracks;
    };
    std::vector<Waiting> waiting;
    std::vector<RecoveryOffer> pending;
    // A damaged file that could not be moved aside: never written over.
    bool blocked = false;
};

} // namespace Studio
