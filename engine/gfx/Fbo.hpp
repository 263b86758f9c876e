// Tarnvel::Fbo: one off-screen render target, a GL framebuffer with colour
// textures (index i at GL_COLOR_ATTACHMENT0 + i) and renderbuffers it refers
// to but does not own. Bound only through FboStack. The show makes them once,
// with createFbo, for the rest of the run; a front that rebuilds its scene
// (the studio) hands them back with releaseFbo and deletes the unused ones.
#pragma once

#include "gfx/Renderbuffer.hpp"
#include "gfx/Texture.hpp"

#include <GL/glew.h>

#include <map>
#include <vector>

namespace Tarnvel {

class Fbo {
public:
    // Generates the framebuffer; binds nothing.
    Fbo(int width, int height);

    // Throws Texception "Fbo not bounded. Something HAS went wrong." unless
    // this framebuffer is on top of FboStack.
    void addTexture(Texture& texture);
    // Throws Texception "Failed to add a new rbo to an fbo" when attachment is
    // taken. Acts on the bound framebuffer.
    void addRenderbuffer(Renderbuffer& renderbuffer, GLenum attachment);
    // Draws into every colour texture, in attachment order. Acts on the bound
    // framebuffer.
    void setDrawBuffers();
    // Throws Texception past the last colour texture.
    Texture& texture(unsigned index);
    // Binds again with this framebuffer's viewport, without clearing.
    void rebind();

    GLuint id() const { return framebufferName; }
    int width() const { return pixelWidth; }
    int height() const { return pixelHeight; }
    unsigned textureCount() const { return static_cast<unsigned>(textures.size()); }
    bool hasRenderbuffer(GLenum attachment) const { return renderbuffers.count(attachment) != 0; }

    Fbo(const Fbo&) = delete;
    Fbo& operator=(const Fbo&) = delete;

private:
    friend Fbo& createFbo(unsigned count, int width, int height, bool withDepth);
    friend void deleteReleasedFbos();

    // Deletes the GL framebuffer with the textures and renderbuffers made for
    // it (createFbo's); for the framebuffers that factory made and no one uses.
    void deleteWithParts();

    int pixelWidth;
    int pixelHeight;
    std::map<GLenum, Renderbuffer*> renderbuffers;
    std::vector<Texture*> textures;
    GLuint framebufferName = 0;
};

// A complete framebuffer of count RGBA colour textures (nearest filtering) and,
// with withDepth, a depth renderbuffer. Leaves the stack and the bound target
// as it found them, also when it throws: Texception "Not Framebuffer
// complete." when GL refuses the result, and then nothing of it is left.
// The framebuffer and its parts live until the process ends, unless released
// (below) and then deleted by deleteReleasedFbos.
Fbo& createFbo(unsigned count, int width, int height, bool withDepth);

// For a front that builds its scene again (the studio, at another preview
// size or after a reload): the scene is done with the framebuffer, and the
// next createFbo of the same shape hands it out again (cleared) instead of
// making a new one. The show never calls these.
void releaseFbo(Fbo& fbo);
// Deletes the released framebuffers no one took again, with their textures
// and renderbuffers, so sizes no longer used do not pile up.
void deleteReleasedFbos();

} // namespace Tarnvel
