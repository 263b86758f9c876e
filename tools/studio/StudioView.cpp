/*
 * Keeps the studio's view between runs as a small text file: a header line, then one "name value"
 * line per setting. formatStudioView writes every setting and leaves out the optional ones that
 * are unset. parseStudioView reads the same lines back and stops at the first bad line, reporting
 * its number. studioViewPath names one such file per project folder, readStudioView loads it and
 * moves a damaged file aside, and writeStudioView replaces it through writeFileAtomically.
 */
#include "StudioView.hpp"

#include "ProjectPaths.hpp"
#include "StudioError.hpp"

#include "core/AtomicFile.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace Studio {

namespace {

constexpr const char* header = "# kelmiraput-studio view";

// %.17g gives enough digits for a double to read back as the same value, and 40 bytes hold its
// longest output.
std::string number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Any size other than Half or Quarter is written as "full", one of the three words the parser
// accepts.
const char* previewWord(PreviewSize size)
{
    return size == PreviewSize::Half ? "half" : size == PreviewSize::Quarter ? "quarter" : "full";
}

// Reads one finite number, and nothing after it.
bool readNumber(std::istringstream& fields, double& value)
{
    // isfinite rejects NaN and infinity even if the stream manages to read them.
    if (!(fields >> value) || !std::isfinite(value)) {
        return false;
    }
    // Any further field, as in "cursor 12 x", fails the line.
    std::string more;
    return !(fields >> more);
}

} // namespace

std::string formatStudioView(const StudioView& view)
{
    std::string text = std::string(header) + "\n";
    text += "cursor " + number(view.cursorRow) + "\n";
    // Optional settings are written only when set, so reading the file back leaves them unset too.
    if (view.loop) {
        text += "loop " + std::to_string(view.loop->first) + " " + std::to_string(view.loop->second) + "\n";
    }
    text += std::string("looping ") + (view.looping ? "1" : "0") + "\n";
    if (view.firstRow) {
        text += "first_row " + number(*view.firstRow) + "\n";
    }
    if (view.pixelsPerRow) {
        text += "pixels_per_row " + number(*view.pixelsPerRow) + "\n";
    }
    text += "lane_scroll " + number(view.laneScroll) + "\n";
    text += std::string("snap ") + (view.snapToBeats ? "beat" : "row") + "\n";
    // One line per group. The parser takes the rest of the line as the name, so names with spaces
    // survive.
    for (const std::string& group : view.foldedGroups) {
        text += "folded " + group + "\n";
    }
    text += std::string("preview ") + previewWord(view.preview) + "\n";
    if (view.timelineHeight) {
        text += "timeline_height " + number(*view.timelineHeight) + "\n";
    }
    if (view.inspectorWidth) {
        text += "inspector_width " + number(*view.inspectorWidth) + "\n";
    }
    if (view.gridWidth) {
        text += "grid_width " + number(*view.gridWidth) + "\n";
    }
    // With %.17g the speeds 1, 0.5 and 0.25 come out as exactly those digits, which the parser
    // compares exactly.
    text += "speed " + number(view.speed) + (view.pitched ? " pitched" : " muted") + "\n";
    return text;
}

ParsedView parseStudioView(const std::string& text)
{
    ParsedView parsed;
    StudioView view;
    std::istringstream lines(text);
    std::string line;
    bool headed = false;
    // count is the 1-based line number used in the error messages.
    for (int count = 1; std::getline(lines, line); ++count) {
        // Strips a trailing carriage return so that files with CRLF line ends parse too.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (count == 1) {
            headed = line == header;
            if (!headed) {
                parsed.error = "line 1: not a view file of the studio";
                return parsed;
            }
            continue;
        }
        // Blank lines and lines starting with # are skipped. A line whose name matches none of the
        // branches below is also skipped, without error.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        // Stops the whole parse: the view stays empty, so nothing from the file is used.
        auto bad = [&](const char* what) {
            parsed.error = "line " + std::to_string(count) + ": " + what + " (\"" + line + "\")";
            return parsed;
        };
        double value = 0.0;
        if (name == "cursor") {
            if (!readNumber(fields, value) || value < 0.0) {
                return bad("the cursor is not a row");
            }
            view.cursorRow = value;
        } else if (name == "loop") {
            // Read as long long so that negative values, or values beyond int, are rejected before
            // the cast.
            long long from = -1;
            long long to = -1;
            std::string more;
            if (!(fields >> from >> to) || (fields >> more) || from < 0 || to <= from || to > INT32_MAX) {
                return bad("the loop is not FROM TO, FROM below TO");
            }
            view.loop = std::make_pair(static_cast<int>(from), static_cast<int>(to));
        } else if (name == "looping") {
            if (!readNumber(fields, value) || (value != 0.0 && value != 1.0)) {
                return bad("looping is not 0 or 1");
            }
            view.looping = value == 1.0;
        } else if (name == "first_row") {
            if (!readNumber(fields, value)) {
                return bad("the first row is not a number");
            }
            view.firstRow = value;
        } else if (name == "pixels_per_row") {
            if (!readNumber(fields, value) || value <= 0.0) {
                return bad("the zoom is not a positive number");
            }
            view.pixelsPerRow = value;
        } else if (name == "lane_scroll") {
            if (!readNumber(fields, value) || value < 0.0) {
                return bad("the lanes' scroll is not a number of 0 or more");
            }
            view.laneScroll = static_cast<float>(value);
        } else if (name == "snap") {
            std::string word;
            fields >> word;
            if (word != "beat" && word != "row") {
                return bad("snap is neither beat nor row");
            }
            view.snapToBeats = word == "beat";
        } else if (name == "folded") {
            std::string group;
            // Takes the rest of the line after any leading spaces.
            std::getline(fields >> std::ws, group);
            if (group.empty()) {
                return bad("a folded group without a name");
            }
            view.foldedGroups.insert(group);
        } else if (name == "preview") {
            std::string word;
            fields >> word;
            if (word == "full") {
                view.preview = PreviewSize::Full;
            } else if (word == "half") {
                view.preview = PreviewSize::Half;
            } else if (word == "quarter") {
                view.preview = PreviewSize::Quarter;
            } else {
                return bad("the preview is not full, half or quarter");
            }
        } else if (name == "timeline_height" || name == "inspector_width" || name == "grid_width") {
            if (!readNumber(fields, value) || value <= 0.0) {
                return bad("a panel size is not a positive number");
            }
            (name == "timeline_height"       ? view.timelineHeight
                    : name == "inspector_width" ? view.inspectorWidth
                                                : view.gridWidth)
                = static_cast<float>(value);
        } else if (name == "speed") {
            std::string word;
            if (!(fields >> value >> word) || (value != 1.0 && value != 0.5 && value != 0.25)
                || (word != "pitched" && word != "muted")) {
                return bad("the speed is not 1, 0.5 or 0.25 and pitched or muted");
            }
            view.speed = value;
            view.pitched = word == "pitched";
        }
    }
    // headed can be false here only when the text had no line at all, since any first line either
    // returns or sets it.
    if (!headed) {
        parsed.error = "the file is empty";
        return parsed;
    }
    parsed.view = view;
    return parsed;
}

std::filesystem::path studioViewPath(const ProjectPaths& paths)
{
    // FNV-1a of the project's folder: the same name in every build.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    // Hashes every character of the project root's path, so checkouts in different folders get
    // different file names.
    for (const char c : paths.root.string()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    char name[48];
    std::snprintf(name, sizeof name, "studio-view-%016llx.txt", static_cast<unsigned long long>(hash));
    // The file sits in the same folder as the recovery file.
    return paths.recovery.parent_path() / name;
}

StudioView readStudioView(const std::filesystem::path& file, std::string& message)
{
    message.clear();
    std::error_code error;
    // A missing file, or an error while checking for it, gives the default view with an empty
    // message.
    if (!std::filesystem::exists(file, error)) {
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) {
        text << in.rdbuf();
    }
    // A file that cannot be opened is treated as damaged, with "cannot be read" as its error.
    const ParsedView parsed = in ? parseStudioView(text.str()) : ParsedView {std::nullopt, "cannot be read"};
    if (!parsed.view) {
        // Aside for a look, so the view written at the end does not replace it.
        const std::filesystem::path aside = file.string() + ".damaged";
        // If the rename fails, error is set and the message leaves out where the file was kept.
        std::filesystem::rename(file, aside, error);
        message = "the studio's view file " + file.string() + " is damaged (" + parsed.error
            + "): starting with the default view" + (error ? "" : "; the file is kept as " + aside.string());
        return {};
    }
    return *parsed.view;
}

void writeStudioView(const std::filesystem::path& file, const StudioView& view)
{
    try {
        // Any std::exception from the write is rethrown as a StudioError carrying the same
        // message.
        Tarnvel::writeFileAtomically(file.string(), formatStudioView(view));
    } catch (const std::exception& error) {
        throw StudioError(error.what());
    }
}

} // namespace Studio
