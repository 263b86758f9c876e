/*
 * Owns one GL buffer name from construction to destruction and records the target of the latest
 * bind so uploads go there.
 */
#include "gfx/BufferObject.hpp"

namespace Tarnvel {

BufferObject::BufferObject(GLenum target)
{
    glGenBuffers(1, &bufferName);
    if (target != 0) {
        glBindBuffer(target, bufferName);
        lastTarget = target;
    }
}

BufferObject::~BufferObject()
{
    glDeleteBuffers(1, &bufferName);
}

void BufferObject::bind(GLenum target)
{
    glBindBuffer(target, bufferName);
    lastTarget = target;
}

void BufferObject::setData(GLsizeiptr size, const void* data, GLenum usage)
{
    // lastTarget comes from the constructor's target or the latest bind(), whichever was last.
    glBufferData(lastTarget, size, data, usage);
}

void BufferObject::setSubData(GLintptr offset, GLsizeiptr size, const void* data)
{
    glBufferSubData(lastTarget, offset, size, data);
}

} // namespace Tarnvel
