// The show's fixed numbers and names, in one place: the tune and its tempo
// (which fix where every keyframe row falls in time), the sync grid, and where
// the data lives. The show, the capture tool, the benchmarks and the tests
// take them from here, so a change of tempo reaches every clock at once.
#pragma once

#include "core/DataRoot.hpp"
#include "sync/RowGrid.hpp"

#include <string>

namespace Demo::Show {

// Folder of the show's files, relative to where it runs.
constexpr const char* dataRoot = Tarnvel::DataRoot::defaultFolder;
// The tune, below the data root.
constexpr const char* tuneFile = "selvo_02.mp3";
// "./data/selvo_02.mp3" with the default root.
inline std::string tunePath(const Tarnvel::DataRoot& root = Tarnvel::DataRoot())
{
    return root.path(tuneFile);
}

constexpr double tempoBpm = 180.0;
// 24 rows a second: the music player's rate for this tempo.
constexpr double rowsPerSecond = Tarnvel::rowsPerSecondAt(tempoBpm);

// The show window's title and the track whose turning negative ends the show.
constexpr const char* windowTitle = "Tarnvel";
constexpr const char* endTrack = "e";

} // namespace Demo::Show
