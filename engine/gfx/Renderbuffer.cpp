/*
 * Creates a renderbuffer and allocates its storage, leaving it bound to GL_RENDERBUFFER.
 */
#include "gfx/Renderbuffer.hpp"

namespace Tarnvel {

Renderbuffer::Renderbuffer(GLenum internalFormat, GLsizei width, GLsizei height)
{
    glGenRenderbuffers(1, &renderbufferName);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbufferName);
    glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
}

} // namespace Tarnvel
