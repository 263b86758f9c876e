#include "gfx/Texture.hpp"

#include "core/Logger.hpp"
#include "core/Texception.hpp"
#include "gfx/GlState.hpp"
#include "gfx/Image.hpp"

#include <vector>

namespace Tarnvel {

namespace {

GlState& state()
{
    return GlState::instance();
}

} // namespace

const Texture* Texture::current(GLenum target)
{
    return state().boundTexture(state().activeTextureUnit, target);
}

const Texture* Texture::current(unsigned unit, GLenum target)
{
    return state().boundTexture(unit, target);
}

Texture::Texture(GLenum target)
    : textureTarget(target)
{
    Logger::instance().debug("  Texture(target)");
    glGenTextures(1, &textureName);
    Logger::instance().debug("  textureID = %i", textureName);
    bind();
}

// Delegating, so that a throw while loading runs the destructor and the
// half-built texture is deleted.
Texture::Texture(const char* path, GLenum target, bool withAlpha)
    : Texture(target)
{
    Logger::instance().debug("Texture(%s)", path);
    Image image(path, withAlpha ? 4 : 3);
    if (target != GL_TEXTURE_2D) {
        throw Texception("Tarnvel::Texture loader for the asked target has not been implemented.");
    }
    GLenum format = withAlpha ? GL_RGBA : GL_RGB;
    // Rows of 3-byte pixels are tightly packed and need not start on 4 bytes.
    GLint alignment = 4;
    if (!withAlpha) {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    glTexImage2D(target, 0, static_cast<GLint>(format), image.width(), image.height(), 0, format,
                 GL_UNSIGNED_BYTE, image.pixels());
    if (!withAlpha) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    }
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glGenerateMipmap(target);
}

void Texture::replacePixels(GLsizei width, GLsizei height, const unsigned char* rgba)
{
    // Bound around the upload on the active unit and the binding there put
    // back: the records of what is bound stay true whichever texture they
    // name and wherever this one is bound.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

Texture::~Texture()
{
    Logger::instance().debug("~Texture()");
    glDeleteTextures(1, &textureName);
    // GL falls back to texture 0 on every unit this one was bound on; the
    // record follows so that it never names a dead object.
    std::erase_if(state().boundTextures, [this](const GlState::TextureBinding& binding) {
        return binding.texture == this;
    });
}

void Texture::bind()
{
    const unsigned unit = state().activeTextureUnit;
    if (state().boundTexture(unit, textureTarget) == this) {
        Logger::instance().warning("Texture %d already binded", textureName);
        return;
    }
    glBindTexture(textureTarget, textureName);
    state().setBoundTexture(unit, textureTarget, this);
}

void Texture::unbind()
{
    const unsigned unit = state().activeTextureUnit;
    if (state().boundTexture(unit, textureTarget) != this) {
        throw Texception("Texture not binded");
    }
    state().setBoundTexture(unit, textureTarget, nullptr);
    glBindTexture(textureTarget, 0);
}

void Texture::activate(unsigned unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    textureUnit = unit;
    state().activeTextureUnit = unit;
}

void Texture::bindTo(unsigned unit)
{
    activate(unit);
    if (state().boundTexture(unit, textureTarget) != this) {
        bind();
    }
}

void Texture::setParameter(GLenum name, GLint value)
{
    glTexParameteri(textureTarget, name, value);
}

void Texture::image2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                      GLsizei height, GLint border, GLenum format, GLenum type, const void* data)
{
    glTexImage2D(target, level, internalFormat, width, height, border, format, type, data);
}

} // namespace Tarnvel
