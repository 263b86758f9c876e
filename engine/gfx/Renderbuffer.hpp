// Tarnvel::Renderbuffer: one GL renderbuffer with its storage, attached to a
// framebuffer (depth, in this show). It lives as long as its framebuffer: the
// whole run in the show; the framebuffer deletes it when it is deleted
// itself (deleteReleasedFbos, or a createFbo that fails).
#pragma once

#include <GL/glew.h>

namespace Tarnvel {

class Renderbuffer {
public:
    Renderbuffer(GLenum internalFormat, GLsizei width, GLsizei height);

    GLuint id() const { return renderbufferName; }

    Renderbuffer(const Renderbuffer&) = delete;
    Renderbuffer& operator=(const Renderbuffer&) = delete;

private:
    GLuint renderbufferName = 0;
};

} // namespace Tarnvel
