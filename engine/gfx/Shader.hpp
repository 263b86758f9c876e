// Tarnvel::Shader: one compiled shader stage. It exists only while a
// ShaderProgram is being built; its destructor deletes the GL shader (GL keeps
// it alive while attached). A shader file that cannot be read and a failed
// compile are logged at ERROR, never thrown, and leave the id at 0.
#pragma once

#include "gfx/ShaderSource.hpp"

#include <GL/glew.h>

#include <string>

namespace Tarnvel {

class Shader {
public:
    // type is GL_FRAGMENT_SHADER or GL_VERTEX_SHADER; source is a path or the
    // GLSL text, as kind says.
    Shader(GLenum type, const std::string& source, ShaderSource kind);
    ~Shader();

    void setSource(const std::string& text);
    void compile();

    GLuint id() const { return shaderId; }

    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

private:
    GLuint shaderId = 0;
    ShaderSource kind;
    std::string path;
};

} // namespace Tarnvel
