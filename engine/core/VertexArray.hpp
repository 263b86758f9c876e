// Tarnvel::VertexArray: the context's single vertex array object. Generated
// on first use (with the context current and GLEW ready), bound once at
// start-up for the whole run, deleted at process exit before GLFW goes down.
// Every drawable sets its attributes on it, draws and disables them again.
#pragma once

#include <GL/glew.h>

#include <cstddef>

namespace Tarnvel {

class VertexArray {
public:
    static VertexArray& instance();

    void bind();
    // Deletes the vertex array now, while the context is current, instead of
    // at process exit; the destructor then deletes nothing, and the next
    // bind() (in a new context) generates a new one.
    void release();

    void enableAttribute(GLuint index);
    void disableAttribute(GLuint index);
    void attributePointer(GLuint index, GLint size, GLenum type, bool normalized,
                          GLsizei stride, std::size_t offset);
    void attributeDivisor(GLuint index, GLuint divisor);

    GLuint name() const { return id; }

    VertexArray(const VertexArray&) = delete;
    VertexArray& operator=(const VertexArray&) = delete;

private:
    VertexArray();
    ~VertexArray();

    GLuint id = 0;
    bool released = false;
};

} // namespace Tarnvel
