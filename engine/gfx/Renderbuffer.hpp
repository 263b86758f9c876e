// Tarnvel::Renderbuffer: one GL renderbuffer with its storage, attached to a
// framebuffer (depth, in this show). Like framebuffers it lives for the whole
// run: the GL renderbuffer is never deleted.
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
