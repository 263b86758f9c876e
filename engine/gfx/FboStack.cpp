/*
 * Mirrors GL's framebuffer binding in a stack held by GlState: push binds, sizes and clears the
 * new top, and pop accepts only the current top, then rebinds the one below or the window when
 * none remain.
 */
#include "gfx/FboStack.hpp"

#include "core/Texception.hpp"
#include "core/Window.hpp"
#include "gfx/GlState.hpp"

#include <vector>

namespace Tarnvel {

namespace {

std::vector<Fbo*>& stack()
{
    return GlState::instance().framebufferStack;
}

} // namespace

void FboStack::push(Fbo& fbo)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo.id());
    glViewport(0, 0, fbo.width(), fbo.height());
    glClear(GL_COLOR_BUFFER_BIT);
    stack().push_back(&fbo);
}

Fbo* FboStack::top()
{
    return stack().empty() ? nullptr : stack().back();
}

void FboStack::pop(Fbo& fbo)
{
    if (stack().empty()) {
        throw Texception("FBO stack is already empty!");
    }
    // Checked before popping, so a mismatched pop leaves both the stack and the GL binding
    // untouched.
    if (stack().back() != &fbo) {
        throw Texception("Failed to unbind an FBO.");
    }
    stack().pop_back();
    if (stack().empty()) {
        Window::instance().bindFramebuffer();
    } else {
        stack().back()->rebind();
    }
}

std::size_t FboStack::depth()
{
    return stack().size();
}

} // namespace Tarnvel
