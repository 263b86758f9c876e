// Tarnvel::BufferObject: one GL buffer object that remembers the target it was
// last bound to, so uploads need no target argument. Owned by value by the
// drawable that fills it (fullscreen pass, particle container); the GL buffer
// is generated in the constructor and deleted in the destructor.
#pragma once

#include <GL/glew.h>

namespace Tarnvel {

class BufferObject {
public:
    // A target of 0 generates the buffer without binding it anywhere.
    explicit BufferObject(GLenum target);
    ~BufferObject();

    // Always reaches GL: there is no record of what is bound.
    virtual void bind(GLenum target);
    // Both act on whatever buffer is bound to the remembered target: bind first.
    virtual void setData(GLsizeiptr size, const void* data, GLenum usage);
    virtual void setSubData(GLintptr offset, GLsizeiptr size, const void* data);

    GLuint id() const { return bufferName; }
    GLenum target() const { return lastTarget; }

    BufferObject(const BufferObject&) = delete;
    BufferObject& operator=(const BufferObject&) = delete;

private:
    GLuint bufferName = 0;
    GLenum lastTarget = 0;
};

} // namespace Tarnvel
