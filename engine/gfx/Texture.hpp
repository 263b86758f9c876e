// Tarnvel::Texture: one GL texture object, bound only through bind()/unbind()
// on the unit activate() selected, which keep the process-wide record of the
// texture on each unit and target to skip redundant binds. Owned by whoever
// builds it (by value in the scene, on the heap for framebuffers); the GL
// texture is created in the constructor and deleted in the destructor.
#pragma once

#include <GL/glew.h>

namespace Tarnvel {

class Texture {
public:
    // Generates the texture and binds it on the active unit.
    explicit Texture(GLenum target);
    // Also loads an image file into it: RGBA when withAlpha, else RGB; linear
    // filters and mipmaps. Throws TFileException when the file does not
    // decode and Texception for a target other than GL_TEXTURE_2D.
    Texture(const char* path, GLenum target, bool withAlpha);
    ~Texture();

    // On the active unit. Binding it where it is bound already only warns
    // "Texture %d already binded" and makes no GL call; the same texture on
    // another unit is bound there too.
    void bind();
    // Throws Texception "Texture not binded" unless this texture is bound on
    // the active unit; other units keep what they have.
    void unbind();
    // Selects GL_TEXTURE0 + unit for this and every later bind; binds nothing.
    void activate(unsigned unit);
    // activate(unit), then binds there unless the record says it is bound
    // there already: the way a pass binds its inputs every frame, quietly,
    // where bind() would warn about the texture the last frame left bound.
    void bindTo(unsigned unit);
    // Both act on whatever is bound on the active unit: bind first.
    void setParameter(GLenum name, GLint value);
    void image2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                 GLint border, GLenum format, GLenum type, const void* data);

    // Replaces the picture of a GL_TEXTURE_2D with 4-channel pixels, as the
    // file constructor fills it (linear filters, mipmaps), without changing
    // what is bound on any unit: the studio's reload of one picture.
    void replacePixels(GLsizei width, GLsizei height, const unsigned char* rgba);

    GLuint id() const { return textureName; }
    GLenum target() const { return textureTarget; }
    unsigned unit() const { return textureUnit; }

    // The texture bound through bind() on the active unit (or on unit) for
    // target and not unbound, replaced or destroyed since.
    static const Texture* current(GLenum target = GL_TEXTURE_2D);
    static const Texture* current(unsigned unit, GLenum target);

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

private:
    GLenum textureTarget;
    GLuint textureName = 0;
    unsigned textureUnit = 0;
};

} // namespace Tarnvel
