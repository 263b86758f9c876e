#include "FramePlan.hpp"

#include <cmath>

namespace FramePlan {

namespace {

// Rows and rates given as whole numbers land on exact frame boundaries; the
// slack keeps 0.1 + 0.2 style rounding from moving them by a frame.
constexpr double slack = 1e-9;

} // namespace

long framesBeforeRow(double untilRow, double fps)
{
    return static_cast<long>(std::ceil(untilRow * fps / rowsPerSecond - slack));
}

long lastFrameAtRow(double row, double fps)
{
    return static_cast<long>(std::floor(row * fps / rowsPerSecond + slack));
}

double rowOfFrame(long frame, double fps)
{
    return static_cast<double>(frame) * rowsPerSecond / fps;
}

} // namespace FramePlan
