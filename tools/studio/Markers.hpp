// Studio::Markers: the named rows of a show, drawn on the studio's ruler:
// its sections (the parts of the tune) and the author's own bookmarks. They
// are the project's, kept in a plain text file beside the track sources
// (content/tracks/markers.list), one "row kind name" line each, and read once
// at start-up; the studio writes the file again after each change. A damaged
// line is reported with its line number and skipped; the file it came from
// is copied aside before the first write, so nothing of it is lost.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Studio {

enum class MarkerKind { Section, Bookmark };

struct Marker {
    int32_t row = 0;
    MarkerKind kind = MarkerKind::Bookmark;
    std::string name;

    bool operator==(const Marker&) const = default;
};

// What reading a markers file gave: the markers of every good line, and one
// message ("file:line: what is wrong") per bad one.
struct MarkersRead {
    std::vector<Marker> markers;
    std::vector<std::string> errors;
};

// The file's text (no file: no markers); `name` is how messages call it.
MarkersRead parseMarkers(const std::string& text, const std::string& name);
std::string formatMarkers(const std::vector<Marker>& markers);

// The markers in row order, at most one per row.
class Markers {
public:
    Markers() = default;
    explicit Markers(std::vector<Marker> markers);

    const std::vector<Marker>& all() const { return list; }
    // Adds a marker, or renames and re-kinds the one at that row. Refused
    // (false) for a negative row or an empty name.
    bool add(Marker marker);
    bool rename(int32_t row, const std::string& name);
    bool remove(int32_t row);
    const Marker* at(int32_t row) const;
    // The last marker at or before a (fractional) row: the section the row
    // is in, or the bookmark the author stands at.
    const Marker* current(double row) const;
    // The first marker after row, the last one before it (a row within a
    // hair of a marker counts as on it: pressing again moves on).
    const Marker* next(double row) const;
    const Marker* previous(double row) const;
    // A name for a new marker at row: "bookmark 3", "section 2" and so on,
    // one not in use.
    std::string freshName(MarkerKind kind) const;

private:
    std::vector<Marker> list;
};

// The markers file of a project, read at start-up and written after each
// change, atomically.
class MarkersFile {
public:
    // `shownAs` is how messages name the file ("content/tracks/markers.list").
    MarkersFile(std::string path, std::string shownAs);

    // The markers the file holds (none when there is no file); what was
    // wrong with it goes to errors().
    Markers read();
    const std::vector<std::string>& errors() const { return problems; }
    // Writes the markers. Throws StudioError when the file can't be written.
    // The first write over a damaged file keeps that file beside it first
    // ("<file>.damaged"), and returns a line saying so; otherwise empty.
    std::string write(const Markers& markers);

private:
    std::string path;
    std::string shownAs;
    std::vector<std::string> problems;
    bool damaged = false;
};

} // namespace Studio
