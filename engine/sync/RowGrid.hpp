// Tarnvel's sync grid: how many keyframe rows a beat of the music has. The
// music player's row clock, the track editor's beat snap, the show's tempo
// constants and the studio's ruler all count in these rows; a header of
// constants, nothing to make or free.
#pragma once

namespace Tarnvel {

constexpr int rowsPerBeat = 8;

// Rows a second at a tempo in beats a minute.
constexpr double rowsPerSecondAt(double bpm)
{
    return bpm / 60.0 * rowsPerBeat;
}

} // namespace Tarnvel
