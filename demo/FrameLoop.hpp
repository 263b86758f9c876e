// The show's frame loop: runs frames while the window has not been asked to
// close and the end track reads 0.0 or more (a NaN ends it too). The close
// test comes first, once before the first frame and then after every frame's
// event poll; the end track is tested at the top of every frame.
#pragma once

#include "core/Demo.hpp"

#include <functional>

namespace Demo {

// endValue is the current value of the show's end track ("e" in the show).
void runFrameLoop(Tarnvel::Demo& demo, const std::function<double()>& endValue);

} // namespace Demo
