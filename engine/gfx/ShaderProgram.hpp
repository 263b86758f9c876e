// Tarnvel::ShaderProgram: a linked GL program from a fragment and a vertex
// source (fragment first), with setters by uniform name. Owned by value by the
// drawable that uses it, never copied; built in the owner's constructor and
// deleted in its destructor. Build problems are logged, never thrown; a
// program that did not link is never made current, and its owner skips its
// draws.
#pragma once

#include "gfx/ShaderSource.hpp"

#include <GL/glew.h>

#include <map>
#include <string>

namespace Tarnvel {

class ShaderProgram {
public:
    ShaderProgram(const std::string& fragmentSource, const std::string& vertexSource,
                  ShaderSource kind = ShaderSource::File);
    ~ShaderProgram();

    // Skips glUseProgram when this program is already the current one, or
    // did not link.
    void use();

    // Both stages built and GL linked them.
    bool linked() const { return linkedOk; }

    // Looked up in GL once per name and program, logged as "name -> location";
    // -1 (no such active uniform) is remembered like any other location.
    GLint uniformLocation(const std::string& name);

    // None of these makes the program current: call use() first, or the value
    // lands in whichever program is current, as GL does.
    void setUniform1f(const std::string& name, float x);
    void setUniform1i(const std::string& name, int i);
    void setUniform2f(const std::string& name, float x, float y);
    void setUniform4f(const std::string& name, float x, float y, float z, float w);
    void setUniformMatrix4fv(const std::string& name, int count, bool transpose,
                             const float* values);

    GLuint id() const { return programId; }

    // The process-wide record use() consults; back to 0 when the current
    // program is destroyed.
    static GLuint current();

    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

private:
    std::map<std::string, GLint> uniformLocations;
    GLuint programId = 0;
    bool linkedOk = false;
};

} // namespace Tarnvel
