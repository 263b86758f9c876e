/*
 * Builds and recycles off-screen render targets. createFbo first reuses a released framebuffer of
 * the same size, texture count and depth. Otherwise it builds a new Fbo, its textures and its
 * depth renderbuffer while it is on top of FboStack, checks completeness and hands it to GlState.
 * releaseFbo only queues a framebuffer, and deleteReleasedFbos destroys whatever createFbo did not
 * take back.
 */
#include "gfx/Fbo.hpp"

#include "core/Texception.hpp"
#include "gfx/FboStack.hpp"
#include "gfx/GlState.hpp"

#include <string>
#include <vector>

namespace Tarnvel {

Fbo::Fbo(int width, int height)
    : pixelWidth(width)
    , pixelHeight(height)
{
    glGenFramebuffers(1, &framebufferName);
}

void Fbo::addTexture(Texture& texture)
{
    if (FboStack::top() != this) {
        throw Texception("Fbo not bounded. Something HAS went wrong.");
    }
    // The attachment index follows the count already added, so the third texture goes to
    // GL_COLOR_ATTACHMENT0 + 2.
    GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(textures.size());
    glFramebufferTexture(GL_FRAMEBUFFER, attachment, texture.id(), 0);
    textures.push_back(&texture);
}

void Fbo::addRenderbuffer(Renderbuffer& renderbuffer, GLenum attachment)
{
    // Each attachment point holds one renderbuffer, because the map is keyed by attachment.
    if (renderbuffers.count(attachment) != 0) {
        throw Texception("Failed to add a new rbo to an fbo");
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, renderbuffer.id());
    renderbuffers.emplace(attachment, &renderbuffer);
}

void Fbo::setDrawBuffers()
{
    std::vector<GLenum> drawBuffers(textures.size());
    for (size_t i = 0; i < textures.size(); ++i) {
        GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        // Every colour texture is attached again at its index before the list is set; with two
        // textures the list is {ATTACHMENT0, ATTACHMENT1}.
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, textures[i]->id(), 0);
        drawBuffers[i] = attachment;
    }
    glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
}

Texture& Fbo::texture(unsigned index)
{
    // The index is unsigned, so only the upper bound is checked; index 2 on an Fbo with two
    // textures throws and names 2 and 2.
    if (index >= textures.size()) {
        throw Texception("Fbo has no colour texture " + std::to_string(index) + " (it has "
                         + std::to_string(textures.size()) + ")");
    }
    return *textures[index];
}

void Fbo::rebind()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebufferName);
    // The viewport uses the size given at construction, not the window's size.
    glViewport(0, 0, pixelWidth, pixelHeight);
}

Fbo& createFbo(unsigned count, int width, int height, bool withDepth)
{
    // Released framebuffers are scanned in release order, and the first one of matching shape is
    // taken.
    std::vector<Fbo*>& released = GlState::instance().releasedFramebuffers;
    for (auto it = released.begin(); it != released.end(); ++it) {
        Fbo& again = **it;
        // Shape means width, height, colour texture count and whether a depth renderbuffer is
        // attached; a 1280x720 two-texture target without depth never matches one with depth.
        if (again.width() == width && again.height() == height && again.textureCount() == count
            && again.hasRenderbuffer(GL_DEPTH_ATTACHMENT) == withDepth) {
            // Erasing invalidates the iterator, which is harmless because the function returns
            // before the loop advances.
            released.erase(it);
            // As a new one: cleared, and the stack left as it was.
            FboStack::push(again);
            FboStack::pop(again);
            return again;
        }
    }
    // The new framebuffer is pushed so that addTexture's top-of-stack check passes and the attach
    // calls act on it.
    Fbo& fbo = *new Fbo(width, height);
    FboStack::push(fbo);
    try {
        for (unsigned i = 0; i < count; ++i) {
            Texture& texture = *new Texture(GL_TEXTURE_2D);
            texture.bind();
            // Null data only allocates storage of width by height RGBA texels.
            texture.image2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
            texture.setParameter(GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            texture.setParameter(GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            fbo.addTexture(texture);
        }
        if (withDepth) {
            Renderbuffer& depth = *new Renderbuffer(GL_DEPTH_COMPONENT, width, height);
            fbo.addRenderbuffer(depth, GL_DEPTH_ATTACHMENT);
        }
        fbo.setDrawBuffers();
        // The completeness check runs while this framebuffer is still bound on top of the stack.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            throw Texception("Not Framebuffer complete.");
        }
    } catch (...) {
        // The caller goes on (the studio keeps its last good scene): the
        // target below is bound again and the half-made one is gone.
        FboStack::pop(fbo);
        // Deletes the textures and renderbuffers attached so far, then the GL framebuffer, before
        // the object itself.
        fbo.deleteWithParts();
        delete &fbo;
        throw;
    }
    // Popping binds again the target that was bound before the call.
    FboStack::pop(fbo);
    GlState::instance().keepFramebuffer(&fbo);
    return fbo;
}

} // namespace Tarnvel

namespace Tarnvel {

void Fbo::deleteWithParts()
{
    // Each texture and renderbuffer was allocated with new in createFbo, so they are deleted here
    // with the framebuffer.
    for (Texture* texture : textures) {
        delete texture;
    }
    textures.clear();
    for (auto& [attachment, renderbuffer] : renderbuffers) {
        const GLuint name = renderbuffer->id();
        glDeleteRenderbuffers(1, &name);
        delete renderbuffer;
    }
    renderbuffers.clear();
    glDeleteFramebuffers(1, &framebufferName);
    // Zeroed so that id() no longer reports the deleted name.
    framebufferName = 0;
}

void releaseFbo(Fbo& fbo)
{
    // Only queued: the framebuffer stays intact until createFbo takes it again or
    // deleteReleasedFbos deletes it.
    GlState::instance().releasedFramebuffers.push_back(&fbo);
}

void deleteReleasedFbos()
{
    GlState& state = GlState::instance();
    for (Fbo* fbo : state.releasedFramebuffers) {
        fbo->deleteWithParts();
        // When GlState holds a kept list, the pointer is removed from it so the list does not keep
        // a deleted framebuffer.
        if (state.keptFramebuffers) {
            std::erase(*state.keptFramebuffers, fbo);
        }
        delete fbo;
    }
    state.releasedFramebuffers.clear();
}

} // namespace Tarnvel
