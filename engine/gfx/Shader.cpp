/*
 * Builds one shader stage in the constructor from a file or a string, giving GL the source before
 * compiling it. Any failure logs an error, deletes the GL shader and sets the id to 0, which
 * callers test to see whether the stage built.
 */
#include "gfx/Shader.hpp"

#include "core/Logger.hpp"

#include <vector>

namespace Tarnvel {

Shader::Shader(GLenum type, const std::string& source, ShaderSource kind)
    : shaderId(glCreateShader(type))
    , kind(kind)
{
    if (kind == ShaderSource::File) {
        Logger::instance().debug("Compiling shader from file %s", source.c_str());
        path = source;
        std::optional<std::string> text = readTextFile(source);
        if (!text) {
            // Compiling nothing would only add the compiler's complaint about
            // an empty source, which names no file.
            Logger::instance().error("Failed to read shader file \"%s\"", source.c_str());
            glDeleteShader(shaderId);
            shaderId = 0;
            return;
        }
        setSource(*text);
    } else if (kind == ShaderSource::String) {
        Logger::instance().debug("Compiling shader from an internal string");
        setSource(source);
    }
    compile();
}

Shader::~Shader()
{
    // Also runs with an id of 0 after a failed build, which GL ignores.
    glDeleteShader(shaderId);
    shaderId = 0;
    path.clear();
}

void Shader::setSource(const std::string& text)
{
    const GLchar* strings[] = {text.c_str()};
    glShaderSource(shaderId, 1, strings, nullptr);
}

void Shader::compile()
{
    glCompileShader(shaderId);
    GLint status = GL_FALSE;
    glGetShaderiv(shaderId, GL_COMPILE_STATUS, &status);
    if (status != GL_FALSE) {
        return;
    }

    GLint length = 0;
    glGetShaderiv(shaderId, GL_INFO_LOG_LENGTH, &length);
    // One spare byte so the buffer is terminated even if the driver reports 0.
    std::vector<GLchar> log(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    GLsizei written = 0;
    glGetShaderInfoLog(shaderId, static_cast<GLsizei>(log.size()), &written, log.data());
    // Forced to zero in case the driver fills every byte.
    log.back() = '\0';
    // Either check catches an empty log, so the error line never comes out blank.
    if (written <= 0 || log[0] == '\0') {
        Logger::instance().error("%s", "Shader compile failed and the compiler gave no log");
    } else {
        Logger::instance().error("%s", log.data());
    }
    glDeleteShader(shaderId);
    shaderId = 0;
}

} // namespace Tarnvel
