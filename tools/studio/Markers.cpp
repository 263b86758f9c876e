/*
 * Parses and formats the markers text, keeps the markers in memory sorted by row with at most one
 * per row, and reads and writes the file. parseMarkers turns text into markers plus one message
 * per bad line. The Markers constructor then passes each marker through add, which trims,
 * validates and inserts it in row order. MarkersFile::read sets damaged when the file exists but
 * cannot be opened or any line failed. The next write then copies that file aside before replacing
 * it atomically with formatMarkers' text, so the copy happens only when read ran first.
 */
#include "Markers.hpp"

#include "StudioError.hpp"

#include "core/AtomicFile.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <system_error>

namespace Studio {

namespace {

// Positions read from the music land a hair off a row.
constexpr double hair = 1e-6;

// Any kind other than Section is written as "bookmark"; freshName builds its names from these
// words too.
const char* kindWord(MarkerKind kind)
{
    return kind == MarkerKind::Section ? "section" : "bookmark";
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    // The first non-blank was found, so the last one exists: "  ab \r" gives first 2 and last 3,
    // length 2, "ab".
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

MarkersRead parseMarkers(const std::string& text, const std::string& name)
{
    MarkersRead read;
    std::set<int32_t> rows;
    std::istringstream lines(text);
    std::string line;
    // Blank and comment lines are counted too, so messages give the file's own line numbers.
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string content = trimmed(line);
        if (content.empty() || content[0] == '#') {
            continue;
        }
        auto fail = [&](const std::string& why) {
            read.errors.push_back(name + ":" + std::to_string(number) + ": " + why);
        };
        std::istringstream fields(content);
        std::string rowText;
        std::string kindText;
        // A missing field leaves its string empty, which is refused below; the name is the rest of
        // the line, so "32 section verse two" gives the name "verse two".
        fields >> rowText >> kindText;
        std::string rest;
        std::getline(fields, rest);
        const std::string markerName = trimmed(rest);
        // The checks run in order and stop early: digits only refuses signs, and at most 10 digits
        // keeps stoll within range so it never throws; "2147483648" passes the length check but is
        // above the int32 limit and refused.
        if (rowText.empty() || !std::all_of(rowText.begin(), rowText.end(), [](char c) { return c >= '0' && c <= '9'; })
            || rowText.size() > 10 || std::stoll(rowText) > std::numeric_limits<int32_t>::max()) {
            fail("'" + rowText + "' is not a row (a whole number of 0 or more): expected \"row section|bookmark name\"");
            continue;
        }
        if (kindText != "section" && kindText != "bookmark") {
            fail("'" + kindText + "' is neither section nor bookmark: expected \"row section|bookmark name\"");
            continue;
        }
        if (markerName.empty()) {
            fail("the marker has no name: expected \"row section|bookmark name\"");
            continue;
        }
        const auto row = static_cast<int32_t>(std::stoll(rowText));
        // Rows are tracked across the whole file, so a duplicate is reported and skipped even when
        // it is far from the first.
        if (!rows.insert(row).second) {
            fail("row " + rowText + " is marked twice; the first one is kept");
            continue;
        }
        read.markers.push_back({row, kindText == "section" ? MarkerKind::Section : MarkerKind::Bookmark, markerName});
    }
    // Rows are unique here, so sorting by row alone fixes the order.
    std::sort(read.markers.begin(), read.markers.end(), [](const Marker& a, const Marker& b) { return a.row < b.row; });
    return read;
}

std::string formatMarkers(const std::vector<Marker>& markers)
{
    std::string text = "# Named rows of the show, shown on the studio's ruler: \"row kind name\",\n"
                       "# kind section (a part of the show) or bookmark (the author's own).\n";
    for (const Marker& marker : markers) {
        text += std::to_string(marker.row) + " " + kindWord(marker.kind) + " " + marker.name + "\n";
    }
    return text;
}

// Each marker goes through add, so refused ones are dropped and a later one at the same row
// replaces an earlier one.
Markers::Markers(std::vector<Marker> markers)
{
    for (Marker& marker : markers) {
        add(std::move(marker));
    }
}

bool Markers::add(Marker marker)
{
    // Trimming before the empty check refuses a name of only blanks, which the parser could not
    // read back.
    marker.name = trimmed(marker.name);
    // A name is one line of the file.
    if (marker.row < 0 || marker.name.empty() || marker.name.find('\n') != std::string::npos) {
        return false;
    }
    // lower_bound finds the first marker at or after the row: with rows 0, 16 and 32, adding 20
    // inserts before 32, and adding 16 replaces its kind and name.
    auto at = std::lower_bound(list.begin(), list.end(), marker.row,
        [](const Marker& m, int32_t row) { return m.row < row; });
    if (at != list.end() && at->row == marker.row) {
        *at = std::move(marker);
    } else {
        list.insert(at, std::move(marker));
    }
    return true;
}

bool Markers::rename(int32_t row, const std::string& name)
{
    const Marker* marker = at(row);
    // The kind is kept and the new name passes add's checks; false when no marker is at the row or
    // the name is refused.
    return marker && add({row, marker->kind, name});
}

bool Markers::remove(int32_t row)
{
    auto it = std::find_if(list.begin(), list.end(), [row](const Marker& m) { return m.row == row; });
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

const Marker* Markers::at(int32_t row) const
{
    auto it = std::find_if(list.begin(), list.end(), [row](const Marker& m) { return m.row == row; });
    return it == list.end() ? nullptr : &*it;
}

// Keeps the last match in row order; a row within a hair below a marker counts as on it, so
// 31.9999995 finds the marker at 32.
const Marker* Markers::current(double row) const
{
    const Marker* found = nullptr;
    for (const Marker& marker : list) {
        if (marker.row <= row + hair) {
            found = &marker;
        }
    }
    return found;
}

const Marker* Markers::next(double row) const
{
    for (const Marker& marker : list) {
        // Strictly beyond the hair: standing on 32, next skips 32 and gives the marker after it.
        if (marker.row > row + hair) {
            return &marker;
        }
    }
    return nullptr;
}

const Marker* Markers::previous(double row) const
{
    const Marker* found = nullptr;
    for (const Marker& marker : list) {
        // Likewise strictly below, so standing on 32 gives the marker before 32.
        if (marker.row < row - hair) {
            found = &marker;
        }
    }
    return found;
}

std::string Markers::freshName(MarkerKind kind) const
{
    for (int number = 1;; ++number) {
        const std::string name = std::string(kindWord(kind)) + " " + std::to_string(number);
        // All kinds are checked: with "bookmark 1" and "bookmark 3" in use, this gives "bookmark
        // 2".
        if (std::none_of(list.begin(), list.end(), [&name](const Marker& m) { return m.name == name; })) {
            return name;
        }
    }
}

MarkersFile::MarkersFile(std::string filePath, std::string shown)
    : path(std::move(filePath))
    , shownAs(std::move(shown))
{
}

Markers MarkersFile::read()
{
    // Each read reports only the file as it is now.
    problems.clear();
    damaged = false;
    std::ifstream in(path, std::ios::binary);
    // A missing file gives no markers and no damage; one that exists but cannot be opened is
    // marked damaged, so the first write copies it aside.
    if (!in) {
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            problems.push_back(shownAs + ": cannot be read; the studio starts without markers and leaves it as it is");
            damaged = true;
        }
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    MarkersRead parsed = parseMarkers(text.str(), shownAs);
    problems = std::move(parsed.errors);
    // One bad line marks the whole file damaged, though its good lines are still kept.
    damaged = !problems.empty();
    return Markers(std::move(parsed.markers));
}

std::string MarkersFile::write(const Markers& markers)
{
    std::string said;
    if (damaged) {
        // Never over an earlier damaged copy.
        std::string suffix = ".damaged";
        std::error_code error;
        // Takes the first free name: with ".damaged" and ".damaged-2" present, the copy goes to
        // ".damaged-3".
        for (int number = 2; std::filesystem::exists(path + suffix, error); ++number) {
            suffix = ".damaged-" + std::to_string(number);
        }
        std::filesystem::copy_file(path, path + suffix, error);
        // Throwing here leaves damaged set and the file unwritten, so the next write tries the
        // copy again.
        if (error) {
            throw StudioError("cannot keep the damaged " + shownAs + " aside as " + path + suffix + ": "
                + error.message() + "; the markers were not written");
        }
        said = "the damaged " + shownAs + " is kept as " + shownAs + suffix;
        // Cleared only after a successful copy; later writes replace the file without copying.
        damaged = false;
    }
    try {
        Tarnvel::writeFileAtomically(path, formatMarkers(markers.all()));
    } catch (const std::exception& error) {
        // Failures of the atomic write reach callers as StudioError with the same message.
        throw StudioError(error.what());
    }
    return said;
}

} // namespace Studio
