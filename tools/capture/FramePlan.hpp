// FramePlan: which frames a capture renders. Frame i shows the music at
// i / fps seconds, that is row i * rowsPerSecond / fps; a capture always starts
// at frame 0, because the show's feedback state needs every frame before the
// one that is kept. Pure arithmetic, made once from the options.
#pragma once

#include "ShowConstants.hpp"

namespace FramePlan {

// Sync rows per second of the show's tune.
constexpr double rowsPerSecond = Demo::Show::rowsPerSecond;

// Number of frames whose row is below untilRow.
long framesBeforeRow(double untilRow, double fps);
// Index of the last frame whose row is at most row.
long lastFrameAtRow(double row, double fps);
double rowOfFrame(long frame, double fps);

} // namespace FramePlan
