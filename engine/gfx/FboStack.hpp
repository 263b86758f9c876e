// Tarnvel::FboStack: the process-wide stack of framebuffers and the only way
// they get bound. push binds, sizes the viewport and clears colour; pop
// returns to the framebuffer below, uncleared, or to the window. The stack
// itself is kept in GlState, before main and after every singleton.
#pragma once

#include "gfx/Fbo.hpp"

#include <cstddef>

namespace Tarnvel {

class FboStack {
public:
    // Clears only colour, with whatever clear colour is set.
    static void push(Fbo& fbo);
    // The framebuffer on top, or null when the stack is empty.
    static Fbo* top();
    // Throws Texception "FBO stack is already empty!" or, when fbo is not on
    // top, "Failed to unbind an FBO." (the stack is then unchanged).
    static void pop(Fbo& fbo);

    static std::size_t depth();

    FboStack() = delete;
};

} // namespace Tarnvel
