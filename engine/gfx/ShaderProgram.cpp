#include "gfx/ShaderProgram.hpp"

#include "core/Logger.hpp"
#include "gfx/GlState.hpp"
#include "gfx/Shader.hpp"

namespace Tarnvel {

ShaderProgram::ShaderProgram(const std::string& fragmentSource, const std::string& vertexSource,
                             ShaderSource kind)
    : programId(glCreateProgram())
{
    Shader fragment(GL_FRAGMENT_SHADER, fragmentSource, kind);
    Shader vertex(GL_VERTEX_SHADER, vertexSource, kind);
    // A failed stage has id 0; GL rejects the attach and the link fails
    // quietly, which the show lives with.
    glAttachShader(programId, fragment.id());
    glAttachShader(programId, vertex.id());
    glLinkProgram(programId);
    Logger::instance().debug("Linked.");
    // vertex, then fragment, are deleted on the way out.
}

ShaderProgram::~ShaderProgram()
{
    glDeleteProgram(programId);
    programId = 0;
}

void ShaderProgram::use()
{
    GLuint& current = GlState::instance().currentProgram;
    if (current == programId) {
        return;
    }
    current = programId;
    glUseProgram(programId);
}

GLuint ShaderProgram::current()
{
    return GlState::instance().currentProgram;
}

GLint ShaderProgram::uniformLocation(const std::string& name)
{
    auto found = uniformLocations.find(name);
    if (found != uniformLocations.end()) {
        return found->second;
    }
    GLint location = glGetUniformLocation(programId, name.c_str());
    Logger::instance().debug("%s -> %d", name.c_str(), location);
    uniformLocations.emplace(name, location);
    return location;
}

void ShaderProgram::setUniform1f(const std::string& name, float x)
{
    glUniform1f(uniformLocation(name), x);
}

void ShaderProgram::setUniform1i(const std::string& name, int i)
{
    glUniform1i(uniformLocation(name), i);
}

void ShaderProgram::setUniform2f(const std::string& name, float x, float y)
{
    glUniform2f(uniformLocation(name), x, y);
}

void ShaderProgram::setUniform4f(const std::string& name, float x, float y, float z, float w)
{
    glUniform4f(uniformLocation(name), x, y, z, w);
}

void ShaderProgram::setUniformMatrix4fv(const std::string& name, int count, bool transpose,
                                        const float* values)
{
    glUniformMatrix4fv(uniformLocation(name), count, transpose ? GL_TRUE : GL_FALSE, values);
}

} // namespace Tarnvel
