#include "gfx/GlState.hpp"

namespace Tarnvel {

namespace {

// constinit: initialised before any dynamic initialisation, hence destroyed
// after every function-local singleton, whatever uses it first.
constinit GlState state;

} // namespace

Texture* GlState::boundTexture(unsigned unit, GLenum target) const
{
    for (const TextureBinding& binding : boundTextures) {
        if (binding.unit == unit && binding.target == target) {
            return binding.texture;
        }
    }
    return nullptr;
}

void GlState::setBoundTexture(unsigned unit, GLenum target, Texture* texture)
{
    for (auto it = boundTextures.begin(); it != boundTextures.end(); ++it) {
        if (it->unit == unit && it->target == target) {
            if (texture) {
                it->texture = texture;
            } else {
                boundTextures.erase(it);
            }
            return;
        }
    }
    if (texture) {
        boundTextures.push_back({unit, target, texture});
    }
}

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
    boundTextures.clear();
    activeTextureUnit = 0;
    framebufferStack.clear();
    // They belong to the context that is gone.
    releasedFramebuffers.clear();
}

GlState& GlState::instance()
{
    return state;
}

} // namespace Tarnvel
