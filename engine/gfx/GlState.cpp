#include "gfx/GlState.hpp"

namespace Tarnvel {

namespace {

// constinit: initialised before any dynamic initialisation, hence destroyed
// after every function-local singleton, whatever uses it first.
constinit GlState state;

} // namespace

void GlState::keepFramebuffer(Fbo* fbo)
{
    if (!keptFramebuffers) {
        keptFramebuffers = new std::vector<Fbo*>;
    }
    keptFramebuffers->push_back(fbo);
}

void GlState::forgetContext()
{
    currentProgram = 0;
    currentTexture = nullptr;
    framebufferStack.clear();
}

GlState& GlState::instance()
{
    return state;
}

} // namespace Tarnvel
