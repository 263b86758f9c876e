#include "gfx/ShaderProgram.hpp"

#include "core/Logger.hpp"
#include "gfx/GlState.hpp"
#include "gfx/Shader.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace Tarnvel {

namespace {

// How the ERROR lines name a stage's source.
std::string sourceName(const std::string& source, ShaderSource kind)
{
    return kind == ShaderSource::File ? source : std::string("an internal string");
}

// GL's link log on one line: its line breaks become blanks, the trailing
// ones go.
std::string linkLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<GLchar> log(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    log.back() = '\0';
    std::string text(log.data());
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text.empty() ? std::string("GL gave no link log") : text;
}

} // namespace

ShaderProgram::ShaderProgram(const std::string& fragmentSource, const std::string& vertexSource,
                             ShaderSource kind)
    : programId(glCreateProgram())
{
    Shader fragment(GL_FRAGMENT_SHADER, fragmentSource, kind);
    Shader vertex(GL_VERTEX_SHADER, vertexSource, kind);
    const std::string fragmentName = sourceName(fragmentSource, kind);
    const std::string vertexName = sourceName(vertexSource, kind);

    std::string failure;
    if (fragment.id() == 0 || vertex.id() == 0) {
        // The stage's own ERROR line says why. Linking the other stage alone
        // would succeed in a compatibility context (fixed-function fills the
        // gap) and draw something that is not this program.
        failure = fragment.id() != 0 ? "the vertex stage did not build"
            : vertex.id() != 0       ? "the fragment stage did not build"
                                     : "neither stage built";
    } else {
        glAttachShader(programId, fragment.id());
        glAttachShader(programId, vertex.id());
        glLinkProgram(programId);
        GLint status = GL_FALSE;
        glGetProgramiv(programId, GL_LINK_STATUS, &status);
        if (status == GL_FALSE) {
            failure = linkLog(programId);
        }
    }
    if (!failure.empty()) {
        Logger::instance().error("Program of %s and %s not linked: %s", fragmentName.c_str(),
                                 vertexName.c_str(), failure.c_str());
        return;
    }
    linkedOk = true;
    Logger::instance().debug("Linked.");
    // vertex, then fragment, are deleted on the way out.
}

ShaderProgram::~ShaderProgram()
{
    // GL keeps a deleted program in use until another one is made current.
    // Leave nothing current instead, so that the record (0) says what GL has
    // and a later program given the same name still gets its glUseProgram.
    GLuint& current = GlState::instance().currentProgram;
    if (programId != 0 && current == programId) {
        glUseProgram(0);
        current = 0;
    }
    glDeleteProgram(programId);
    programId = 0;
}

void ShaderProgram::use()
{
    GLuint& current = GlState::instance().currentProgram;
    // GL refuses to make an unlinked program current and keeps the one it
    // has; the record stays with GL.
    if (!linkedOk || current == programId) {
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
