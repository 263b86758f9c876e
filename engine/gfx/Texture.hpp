// Tarnvel::Texture: one GL texture object, bound only through bind()/unbind(),
// which keep the one process-wide record of the current texture (one record
// for all units and targets) to skip redundant binds. Owned by whoever builds
// it (by value in the scene, on the heap for framebuffers); the GL texture is
// created in the constructor and deleted in the destructor.
#pragma once

#include <GL/glew.h>

namespace Tarnvel {

class Texture {
public:
    // Generates the texture and binds it: a new texture is the current one.
    explicit Texture(GLenum target);
    // Also loads an image file into it: RGBA when withAlpha, else RGB; linear
    // filters and mipmaps. Throws TFileException when the file does not
    // decode and Texception for a target other than GL_TEXTURE_2D.
    Texture(const char* path, GLenum target, bool withAlpha);
    ~Texture();

    // Binding the current texture again only warns "Texture %d already binded"
    // and makes no GL call, whichever unit is active.
    void bind();
    // Throws Texception "Texture not binded" unless this is the current texture.
    void unbind();
    // Selects GL_TEXTURE0 + unit; binds nothing.
    void activate(unsigned unit);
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

    // The texture last bound through bind() and not unbound or destroyed since.
    static const Texture* current();

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

private:
    GLenum textureTarget;
    GLuint textureName = 0;
    unsigned textureUnit = 0;
};

} // namespace Tarnvel
