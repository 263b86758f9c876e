/*
 * Registers `tarnvel track` with three subcommands, of which CLI11 runs exactly one. eval and dump
 * both go through loadTrack, which reads the binary file with the show's loader, turns an
 * unopenable file into a ToolError and reports any truncation on standard error without failing.
 * eval then asks the loaded record for values, and dump prints its keys in the text form that
 * compile reads back.
 */
#include "TrackCommand.hpp"

#include "ToolError.hpp"
#include "sync/SyncTrackFile.hpp"
#include "sync/TrackText.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Loads as the show would, but a file that can't be opened is an error here:
// the show reads it as an empty track, a user naming it wants to know.
// Anything the show would quietly cut short is reported on standard error.
Tarnvel::SyncTrackRecord loadTrack(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        throw ToolError("cannot read " + path + ": is a directory");
    }
    Tarnvel::SyncTrackRecord record;
    record.name = path;
    // Cleared first so that strerror below reports this open's failure rather than a stale errno
    // from earlier code.
    errno = 0;
    Tarnvel::SyncTrackLoad load = Tarnvel::loadSyncTrackFile(Tarnvel::SyncFileHooks(), path.c_str(), record);
    if (!load.opened) {
        throw ToolError("cannot open " + path + ": " + std::strerror(errno));
    }
    // Only the first matching case is reported; a file too short for its count never gets the
    // later checks.
    if (!load.countRead) {
        std::fprintf(stderr, "tarnvel: warning: %s is shorter than 8 bytes; read as an empty track\n", path.c_str());
    } else if (load.declaredCount < 0) {
        std::fprintf(stderr, "tarnvel: warning: %s states a negative key count (%d); read as an empty track\n",
            path.c_str(), load.declaredCount);
    } else if (load.outOfOrder) {
        // The middle number is the row of the last key kept, the one the rejected key failed to
        // rise above.
        std::fprintf(stderr,
            "tarnvel: warning: %s: a key at row %d follows row %d; it and the keys after it are "
            "ignored (%d of %d kept)\n",
            path.c_str(), load.outOfOrderRow, record.keys[load.keysRead - 1].row, load.keysRead,
            load.declaredCount);
    } else if (load.keysRead < load.declaredCount) {
        std::fprintf(stderr, "tarnvel: warning: %s states %d keys but holds %d whole; the rest are ignored\n",
            path.c_str(), load.declaredCount, load.keysRead);
    }
    return record;
}

double parseRow(const std::string& text)
{
    char* end = nullptr;
    double row = std::strtod(text.c_str(), &end);
    // strtod skips leading spaces but anything after the number is refused, so "2.5" passes while
    // "2.5x" and "" throw.
    if (text.empty() || end == text.c_str() || *end != '\0') {
        throw ToolError("not a row: '" + text + "'");
    }
    return row;
}

void evalTrack(const std::string& file, const std::vector<std::string>& rowTexts)
{
    // Every row is parsed before the file is loaded, so a bad ROW argument fails before any
    // warning or output appears.
    std::vector<double> rows;
    for (const std::string& text : rowTexts) {
        rows.push_back(parseRow(text));
    }
    Tarnvel::SyncTrackRecord track = loadTrack(file);
    for (double row : rows) {
        // %.17g prints enough digits to round-trip a double exactly.
        std::printf("%.17g\n", track.valueAt(row));
    }
}

void dumpTrack(const std::string& file)
{
    Tarnvel::SyncTrackRecord track = loadTrack(file);
    // Bounded by keyCount, the number of keys the loader kept, not by the count stated in the
    // file.
    for (int32_t i = 0; i < track.keyCount; ++i) {
        std::printf("%s\n", Tarnvel::formatTrackKey(track.keys[i]).c_str());
    }
}

void compileTrack(const std::string& source, const std::string& out)
{
    // Shared with the studio, so what it saves compiles to what it wrote.
    Tarnvel::compileTrackSource(source, out);
}

} // namespace

void registerTrackCommand(CLI::App& app)
{
    CLI::App* track = app.add_subcommand("track", "Inspect, evaluate and compile keyframe track files");
    track->require_subcommand(1);

    // Shared by the callbacks below; CLI11 fills them before calling back.
    auto file = std::make_shared<std::string>();
    auto out = std::make_shared<std::string>();
    auto rows = std::make_shared<std::vector<std::string>>();

    CLI::App* eval = track->add_subcommand("eval", "Print the track's value at each ROW, one %.17g line per row");
    eval->add_option("FILE", *file, "Binary track file (.track)")->required();
    eval->add_option("ROW", *rows, "Sync rows; fractional and negative rows are fine")
        ->required();
    eval->callback([file, rows] { evalTrack(*file, *rows); });

    CLI::App* dump = track->add_subcommand("dump", "Print the keys, one 'row value type' line each (value as %.9g)");
    dump->add_option("FILE", *file, "Binary track file (.track)")->required();
    dump->callback([file] { dumpTrack(*file); });

    CLI::App* compile = track->add_subcommand("compile",
        "Write a binary track from text lines 'row value type' (type 0-3 or hold, linear, smoothstep, "
        "quadratic; '#' comments; blank lines skipped; rows strictly ascending)");
    compile->add_option("SOURCE", *file, "Text track source")->required();
    compile->add_option("OUT", *out, "Binary track file to write; replaced only when the source is valid")->required();
    compile->callback([file, out] { compileTrack(*file, *out); });
}
