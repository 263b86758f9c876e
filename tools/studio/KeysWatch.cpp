/*
 * Keeps one fingerprint of keys per track of the editor, taken when the watch is made and again at
 * each call to changed(), which reports the tracks whose fingerprint moved or that are new and
 * then keeps the new set. keysTouch sorts such a list of tracks by which of the scene's passes
 * read them, and showEndRow searches the end track for the first row where it stops reading zero
 * or more.
 */
#include "KeysWatch.hpp"

#include "LogoScene.hpp"
#include "ShowConstants.hpp"

#include <algorithm>
#include <cstring>

namespace Studio {

KeysWatch::KeysWatch(const Tarnvel::TrackEditor& watched)
    : editor(watched)
    , seen(fingerprints())
{
}

// Each track's fingerprint mixes its keys in order, each as its row and value bits in one word,
// then its type. A track without keys keeps the starting value. Equal fingerprints on different
// tracks do no harm: each is only compared with its own earlier one.
std::vector<uint64_t> KeysWatch::fingerprints() const
{
    std::vector<uint64_t> made;
    for (std::size_t track = 0; track < editor.trackCount(); ++track) {
        uint64_t hash = 1469598103934665603ull;
        auto mix = [&hash](uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
        for (const Tarnvel::TrackKey& key : editor.keys(track)) {
            uint32_t bits = 0;
            std::memcpy(&bits, &key.value, sizeof bits);
            // The row goes through uint32_t so a negative row fills only the high half and does
            // not spill its sign into the value's bits.
            mix(static_cast<uint64_t>(static_cast<uint32_t>(key.row)) << 32 | bits);
            mix(static_cast<uint64_t>(key.type));
        }
        made.push_back(hash);
    }
    return made;
}

std::vector<std::size_t> KeysWatch::changed()
{
    std::vector<uint64_t> now = fingerprints();
    std::vector<std::size_t> tracks;
    for (std::size_t track = 0; track < now.size(); ++track) {
        // A track past the end of the old list was added since and counts as changed; tracks gone
        // since are not reported, as the loop runs over the new list only.
        if (track >= seen.size() || now[track] != seen[track]) {
            tracks.push_back(track);
        }
    }
    seen = std::move(now);
    return tracks;
}

KeysTouch keysTouch(const Tarnvel::TrackEditor& editor, const std::vector<std::size_t>& tracks)
{
    const auto among = [](const std::string& name, const std::vector<const char*>& names) {
        return std::any_of(names.begin(), names.end(), [&name](const char* listed) { return name == listed; });
    };
    // Starts at Shown and only widens: the first track outside both lists returns Everything at
    // once, a state blend track lowers to StateBlend, and an empty list stays Shown.
    KeysTouch touch = KeysTouch::Shown;
    for (const std::size_t track : tracks) {
        const std::string& name = editor.trackName(track);
        if (name == Demo::Show::endTrack || among(name, Demo::LogoScene::windowPassTracks())) {
            continue;
        }
        if (!among(name, Demo::LogoScene::stateBlendTracks())) {
            return KeysTouch::Everything;
        }
        touch = KeysTouch::StateBlend;
    }
    return touch;
}

std::optional<double> showEndRow(const Tarnvel::TrackEditor& editor)
{
    const std::optional<std::size_t> track = editor.findTrack(Demo::Show::endTrack);
    if (!track || editor.keys(*track).empty()) {
        return std::nullopt;
    }
    // Written as not (>= 0) so that NaN counts as ended, as a negative value does.
    auto ended = [&](double row) { return !(editor.valueAt(*track, row) >= 0.0); };
    const int32_t last = editor.keys(*track).back().row;
    for (int32_t row = 0; row <= last + 1; ++row) {
        if (!ended(row)) {
            continue;
        }
        // Already ended at row 0: there is no earlier row to search from.
        if (row == 0) {
            return 0.0;
        }
        // Between two rows a ramp can cross zero: halve the gap.
        double before = row - 1.0;
        double after = row;
        // Bisection keeps `before` not ended and `after` ended; a ramp from 1 at row 3 to -1 at
        // row 4 settles near 3.5 after about ten halvings, and the ended side is returned.
        while (after - before > 1e-3) {
            const double middle = (before + after) / 2.0;
            (ended(middle) ? after : before) = middle;
        }
        return after;
    }
    return std::nullopt;
}

} // namespace Studio
