// The show's frame loop: runs frames while the window has not been asked to
// close and the end track reads 0.0 or more (a NaN ends it too). The close
// test comes first, once before the first frame and then after every frame's
// event poll; the end track is tested at the top of every frame. The show and
// the capture tool run this same loop: the capture swaps the wall clock for
// a fixed frame clock and reads every frame back before it is presented.
#pragma once

#include "core/Demo.hpp"

#include <functional>

namespace Demo {

// What a run of the loop needs besides the demo. Empty members take the
// show's behaviour.
struct FrameHooks {
    // Seconds on the loop's clock, read once before the first frame and once
    // per frame; update() gets the difference. Empty: the GLFW timer.
    std::function<double()> now;
    // Runs at the top of every frame, before the end test, so that a clock of
    // the caller's (the music position) can be placed before anything reads it.
    std::function<void()> beforeFrame;
    // Runs after render() and the row read, before the buffers are swapped:
    // the finished frame is still in the back buffer.
    std::function<void()> afterRender;
};

// endValue is the current value of the show's end track ("e" in the show).
void runFrameLoop(Tarnvel::Demo& demo, const std::function<double()>& endValue,
                  const FrameHooks& hooks = {});

} // namespace Demo
