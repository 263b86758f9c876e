/*
 * Converts between a track's source text and its keys. parseTrackText reads lines of "row value
 * type" with optional '#' comments and sorts the comment lines into a header, a note above each
 * key and a trailer. formatTrackText writes these back in the same order, so comments survive a
 * load and save. Values are printed in their shortest round-trip form and types by name. The other
 * functions turn keys into SyncKey values, pull readable text out of a note, and compile a source
 * file straight into a track file written atomically.
 */
#include "sync/TrackText.hpp"

#include "core/AtomicFile.hpp"
#include "sync/SyncTrackFile.hpp"
#include "sync/TrackError.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace Tarnvel {

namespace {

// Indexed by the SyncKeyType number 0 to 3; parseType and typeText both depend on this order.
const char* const typeNames[] = {"hold", "linear", "smoothstep", "quadratic"};

bool parseRow(const std::string& token, int32_t& row)
{
    // strtoll reports overflow only through errno, so errno must be cleared first.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(token.c_str(), &end, 10);
    // Rejects an empty token, trailing characters such as "12x" or "1.5", and values outside the
    // range of long long.
    if (end == token.c_str() || *end != '\0' || errno == ERANGE) {
        return false;
    }
    // long long is wider than int32_t, so 3000000000 parses above but is refused as a row here.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    row = static_cast<int32_t>(value);
    return true;
}

bool parseValue(const std::string& token, float& value)
{
    char* end = nullptr;
    value = std::strtof(token.c_str(), &end);
    // The whole token must be consumed, so "0.5f" is refused.
    if (end == token.c_str() || *end != '\0') {
        return false;
    }
    // Overflow gives infinity; only a written "inf" may mean it. Underflow
    // keeps its denormal, which dump prints for tiny values.
    if (std::isinf(value) && token.find("inf") == std::string::npos && token.find("INF") == std::string::npos) {
        return false;
    }
    return true;
}

SyncKeyType parseType(const std::string& token, const std::string& where)
{
    int32_t number = 0;
    // Numbers are tried first, so "2" and "smoothstep" give the same type; a number outside 0 to 3
    // throws instead of falling through to the names.
    if (parseRow(token, number)) {
        if (number < 0 || number > 3) {
            throw TrackError(where + "type " + token + " is outside 0 to 3");
        }
        return static_cast<SyncKeyType>(number);
    }
    for (int i = 0; i < 4; ++i) {
        // Names must match exactly, including case: "Linear" is an unknown type.
        if (token == typeNames[i]) {
            return static_cast<SyncKeyType>(i);
        }
    }
    throw TrackError(where + "unknown type '" + token + "' (use 0-3 or hold, linear, smoothstep, quadratic)");
}

// Shortest text that reads back to the same float (to_chars guarantees it),
// so a saved track keeps "0.3" rather than "0.300000012".
std::string valueText(float value)
{
    char text[32];
    // to_chars writes no terminating null, so result.ptr marks where the text ends.
    std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string typeText(SyncKeyType type)
{
    int number = static_cast<int>(type);
    if (number >= 0 && number <= 3) {
        return typeNames[number];
    }
    // A number outside the table is printed as that number, so the table is never indexed out of
    // range.
    return std::to_string(number);
}

} // namespace

bool TrackKey::operator==(const TrackKey& other) const
{
    // Values compare by their bits: 0.0 and -0.0 differ, and NaNs with the same bits are equal, so
    // a reload that only flips the sign of a zero counts as a change.
    return row == other.row && std::memcmp(&value, &other.value, sizeof value) == 0 && type == other.type
        && note == other.note;
}

TrackText parseTrackText(std::istream& in, const std::string& sourceName)
{
    TrackText text;
    // Comment and blank lines since the last key, whole.
    std::string pending;
    std::string line;
    for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
        std::string content = line;
        std::string inlineComment;
        // Everything from the first '#' onward is an inline comment; only the part before it is
        // split into fields.
        std::string::size_type comment = content.find('#');
        if (comment != std::string::npos) {
            inlineComment = content.substr(comment);
            content.erase(comment);
        }
        std::istringstream fields(content);
        std::vector<std::string> tokens;
        for (std::string token; fields >> token;) {
            tokens.push_back(token);
        }
        if (tokens.empty()) {
            // A blank or comment-only line is kept whole, newline included, for the next key's
            // note or for the header or trailer.
            pending += line + "\n";
            continue;
        }
        std::string where = sourceName + ":" + std::to_string(lineNumber) + ": ";
        if (tokens.size() != 3) {
            throw TrackError(where + "expected 'row value type', got " + std::to_string(tokens.size()) + " fields");
        }
        TrackKey key;
        if (!parseRow(tokens[0], key.row)) {
            throw TrackError(where + "row '" + tokens[0] + "' is not a 32-bit integer");
        }
        if (!parseValue(tokens[1], key.value)) {
            throw TrackError(where + "value '" + tokens[1] + "' is not a number in float range");
        }
        key.type = parseType(tokens[2], where);
        // Rows must rise strictly: a repeated row is refused just like a lower one.
        if (!text.keys.empty() && key.row <= text.keys.back().row) {
            throw TrackError(where + "row " + std::to_string(key.row) + " is not above the previous row "
                + std::to_string(text.keys.back().row));
        }
        if (text.keys.empty()) {
            // The header ends at the last blank line before the first key;
            // the comments right above the key are its note.
            std::string::size_type blank = pending.rfind("\n\n");
            std::string::size_type split = std::string::npos;
            // A single leading newline still splits after itself: pending "\n# a\n" gives header
            // "\n" and note "# a\n".
            if (pending.rfind("\n", 0) == 0) {
                split = 1;
            }
            if (blank != std::string::npos) {
                // The last blank line decides: for "# h\n\n# n\n", blank is 3 and split is 5, so
                // the header is "# h\n\n" and the note "# n\n".
                split = blank + 2;
            }
            if (split == std::string::npos) {
                // With no blank line at all, every comment line above the first key becomes its
                // note and the header is empty.
                split = pending.size();
            }
            text.header = pending.substr(0, split);
            pending.erase(0, split);
        }
        if (!inlineComment.empty()) {
            // The key line's own comment goes after the lines above it, so when formatTrackText
            // writes the note, that comment moves onto a line of its own above the key.
            pending += inlineComment + "\n";
        }
        key.note = pending;
        pending.clear();
        text.keys.push_back(key);
    }
    // getline also fails at the end of input; only bad() means a real read error.
    if (in.bad()) {
        throw TrackError("cannot read " + sourceName);
    }
    // With no keys, every comment line belongs to the header; otherwise whatever follows the last
    // key is the trailer.
    if (text.keys.empty()) {
        text.header = pending;
    } else {
        text.trailer = pending;
    }
    return text;
}

TrackText readTrackTextFile(const std::string& path)
{
    errno = 0;
    std::ifstream in(path);
    // Unlike readSource, a missing file here is an error, not an empty track.
    if (!in) {
        throw TrackError("cannot open " + path + ": " + std::strerror(errno));
    }
    return parseTrackText(in, path);
}

std::string formatTrackText(const TrackText& text)
{
    std::string out = text.header;
    for (const TrackKey& key : text.keys) {
        out += key.note;
        char line[96];
        // Row and value are left-aligned in 5- and 9-character columns so that the lines line up;
        // a longer value just pushes the type to the right.
        std::snprintf(line, sizeof line, "%-5d %-9s %s\n", key.row, valueText(key.value).c_str(),
            typeText(key.type).c_str());
        out += line;
    }
    out += text.trailer;
    return out;
}

// Keeps the text after each line's first '#', dropping one space after it; lines without a '#' are
// skipped. For "# fade in\n#\n" it returns "fade in\n".
std::string noteText(const std::string& note)
{
    std::string out;
    std::istringstream in(note);
    for (std::string line; std::getline(in, line);) {
        const std::string::size_type hash = line.find('#');
        if (hash == std::string::npos) {
            continue;
        }
        std::string text = line.substr(hash + 1);
        if (!text.empty() && text[0] == ' ') {
            text.erase(0, 1);
        }
        out += (out.empty() ? "" : "\n") + text;
    }
    return out;
}

std::vector<SyncKey> syncKeysOf(const std::vector<TrackKey>& keys)
{
    std::vector<SyncKey> out;
    out.reserve(keys.size());
    for (const TrackKey& key : keys) {
        out.push_back(key.syncKey());
    }
    return out;
}

std::string formatTrackKey(const SyncKey& key)
{
    char line[80];
    // %.9g gives up to nine significant digits, which is always enough to read back the same
    // float, though it is not always the shortest form.
    std::snprintf(line, sizeof line, "%d %.9g %d", key.row, static_cast<double>(key.value),
        static_cast<int>(key.type));
    return line;
}

void compileTrackSource(const std::string& sourcePath, const std::string& trackPath)
{
    // Parse errors throw before anything is written, so a bad source leaves the old track file as
    // it was.
    std::vector<SyncKey> keys = syncKeysOf(readTrackTextFile(sourcePath).keys);
    try {
        writeFileAtomically(trackPath, encodeSyncTrackFile(keys.data(), static_cast<int32_t>(keys.size())));
    } catch (const std::system_error& error) {
        throw TrackError(error.what());
    }
}

} // namespace Tarnvel
