/*
 * Wraps one GL vertex array in a process-wide singleton. The constructor generates its name when
 * instance() first runs. release() or the destructor deletes it, and bind() generates a new name
 * after a release. The attribute calls pass straight to GL and act on whatever vertex array is
 * bound.
 */
#include "core/VertexArray.hpp"

namespace Tarnvel {

VertexArray& VertexArray::instance()
{
    static VertexArray vertexArray;
    return vertexArray;
}

VertexArray::VertexArray()
{
    glGenVertexArrays(1, &id);
}

VertexArray::~VertexArray()
{
    release();
}

void VertexArray::release()
{
    if (released) {
        return;
    }
    glDeleteVertexArrays(1, &id);
    // Both the destructor and bind() check this flag: the destructor skips a second delete, and
    // bind() generates a fresh name.
    released = true;
}

void VertexArray::bind()
{
    // A session that follows a closed one has a new context, without it.
    if (released) {
        glGenVertexArrays(1, &id);
        released = false;
    }
    glBindVertexArray(id);
}

void VertexArray::enableAttribute(GLuint index)
{
    glEnableVertexAttribArray(index);
}

void VertexArray::disableAttribute(GLuint index)
{
    glDisableVertexAttribArray(index);
}

void VertexArray::attributePointer(GLuint index, GLint size, GLenum type, bool normalized,
                                   GLsizei stride, std::size_t offset)
{
    // The offset is a byte offset into the bound array buffer, passed in GL's pointer argument.
    glVertexAttribPointer(index, size, type, normalized ? GL_TRUE : GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
}

void VertexArray::attributeDivisor(GLuint index, GLuint divisor)
{
    glVertexAttribDivisor(index, divisor);
}

} // namespace Tarnvel
