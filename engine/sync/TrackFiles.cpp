#include "sync/TrackFiles.hpp"

#include "core/AtomicFile.hpp"
#include "sync/SyncTrackFile.hpp"
#include "sync/TrackError.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace Tarnvel {

namespace {

const char* const recoveryMagic = "kelmiraput studio recovery 1";

std::size_t lineCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

void writeOrThrow(const std::string& path, const std::string& bytes)
{
    try {
        writeFileAtomically(path, bytes);
    } catch (const std::system_error& error) {
        throw TrackError(error.what());
    }
}

} // namespace

TrackFiles::TrackFiles(std::string sourceDir, std::string trackBase, std::string recoveryPath)
    : sources(std::move(sourceDir))
    , base(std::move(trackBase))
    , recovery(std::move(recoveryPath))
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

TrackEditor TrackFiles::load(const std::vector<std::string>& names) const
{
    std::vector<std::pair<std::string, TrackText>> loaded;
    for (const std::string& name : names) {
        std::string path = sourcePath(name);
        if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) {
            loaded.emplace_back(name, TrackText());
        } else {
            loaded.emplace_back(name, readTrackTextFile(path));
        }
    }
    return TrackEditor(std::move(loaded));
}

std::vector<std::string> TrackFiles::save(TrackEditor& editor) const
{
    std::vector<std::string> errors;
    for (std::size_t track : editor.changedTracks()) {
        const std::string& name = editor.trackName(track);
        const TrackText& text = editor.text(track);
        std::vector<SyncKey> keys = syncKeysOf(text.keys);
        try {
            writeOrThrow(sourcePath(name), formatTrackText(text));
            writeOrThrow(trackPath(name), encodeSyncTrackFile(keys.data(), static_cast<int32_t>(keys.size())));
            editor.markSaved(track);
        } catch (const TrackError& error) {
            errors.push_back(name + ": " + error.what());
        }
    }
    try {
        writeRecovery(editor);
    } catch (const TrackError& error) {
        errors.push_back(error.what());
    }
    return errors;
}

std::string TrackFiles::recoveryText(const TrackEditor& editor)
{
    std::string out = std::string(recoveryMagic) + "\n";
    std::vector<std::size_t> changed = editor.changedTracks();
    for (std::size_t track : changed) {
        std::string text = formatTrackText(editor.text(track));
        out += "track " + editor.trackName(track) + " " + std::to_string(lineCount(text)) + "\n";
        out += text;
    }
    out += "end " + std::to_string(changed.size()) + "\n";
    return out;
}

void TrackFiles::keepRecovery(TrackEditor& editor, std::function<void(const std::string&)> onError) const
{
    editor.setStepListener([this, &editor, onError = std::move(onError)] {
        try {
            writeRecovery(editor);
        } catch (const TrackError& error) {
            if (onError) {
                onError(error.what());
            }
        }
    });
}

void TrackFiles::writeRecovery(const TrackEditor& editor) const
{
    if (editor.changedTracks().empty()) {
        discardRecovery();
        return;
    }
    writeOrThrow(recovery, recoveryText(editor));
}

TrackRecovery TrackFiles::parseRecovery(const std::string& text, const std::string& fileName)
{
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    auto damaged = [&](const std::string& why) {
        return TrackError("recovery file " + fileName + " is damaged at line " + std::to_string(lineNumber) + ": "
            + why + "; nothing was recovered from it");
    };
    auto next = [&]() {
        if (!std::getline(in, line)) {
            ++lineNumber;
            throw damaged("it ends early (cut short?)");
        }
        ++lineNumber;
        if (in.eof()) {
            // The last line has no line break: the write stopped mid-line.
            throw damaged("it ends early (cut short?)");
        }
    };

    next();
    if (line != recoveryMagic) {
        throw damaged("not a recovery file of this studio");
    }
    TrackRecovery recovered;
    for (;;) {
        next();
        std::istringstream fields(line);
        std::string word;
        std::string name;
        long long count = -1;
        fields >> word;
        if (word == "end") {
            if (!(fields >> count) || count != static_cast<long long>(recovered.size())) {
                throw damaged("the end line does not match the " + std::to_string(recovered.size()) + " tracks read");
            }
            return recovered;
        }
        if (word != "track" || !(fields >> name >> count) || count < 0) {
            throw damaged("expected 'track <name> <lines>' or 'end <tracks>'");
        }
        int firstLine = lineNumber + 1;
        std::string source;
        for (long long i = 0; i < count; ++i) {
            next();
            source += line + "\n";
        }
        std::istringstream sourceIn(source);
        try {
            recovered.emplace_back(name, parseTrackText(sourceIn, fileName + " (track " + name + ")"));
        } catch (const TrackError& error) {
            throw TrackError("recovery file " + fileName + " is damaged in the track " + name + " from line "
                + std::to_string(firstLine) + ": " + error.what() + "; nothing was recovered from it");
        }
    }
}

std::optional<TrackRecovery> TrackFiles::readRecovery() const
{
    errno = 0;
    std::ifstream in(recovery, std::ios::binary);
    if (!in) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw TrackError("cannot open the recovery file " + recovery + ": " + std::strerror(errno));
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        throw TrackError("cannot read the recovery file " + recovery);
    }
    return parseRecovery(bytes.str(), recovery);
}

void TrackFiles::applyRecovery(TrackEditor& editor, const TrackRecovery& recovered)
{
    std::vector<std::pair<std::size_t, TrackText>> replacements;
    for (const auto& [name, text] : recovered) {
        std::optional<std::size_t> track = editor.findTrack(name);
        if (!track) {
            throw TrackError("the recovery file holds the track " + name + ", which the show does not have");
        }
        replacements.emplace_back(*track, text);
    }
    editor.replaceTracks(replacements);
}

void TrackFiles::discardRecovery() const
{
    if (::unlink(recovery.c_str()) != 0 && errno != ENOENT) {
        throw TrackError("cannot remove the recovery file " + recovery + ": " + std::strerror(errno));
    }
}

} // namespace Tarnvel
