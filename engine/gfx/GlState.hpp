// Tarnvel::GlState: the engine's process-wide records of what GL has bound,
// kept in one place: the current program (ShaderProgram::use), the texture
// bound on each unit and target with the active unit (Texture), the
// framebuffer stack (FboStack) and the framebuffers createFbo made. Plain
// variables, main thread only. Constant-initialised, so it exists before any
// code runs and is released after every singleton; releasing it makes no GL
// call.
#pragma once

#include <GL/glew.h>

#include <vector>

namespace Tarnvel {

class Fbo;
class Texture;

struct GlState {
    // The program GL has current; only ShaderProgram writes it.
    GLuint currentProgram = 0;
    // What Texture::bind() put on a unit and target and nothing unbound or
    // replaced since. A pass may read one texture on several units at once,
    // so each unit and target has its own entry; a handful are ever in use.
    struct TextureBinding {
        unsigned unit;
        GLenum target;
        Texture* texture;
    };
    std::vector<TextureBinding> boundTextures;
    // The unit Texture::activate() selected last; GL starts on unit 0.
    unsigned activeTextureUnit = 0;
    // Bottom first; the top is the framebuffer GL has bound.
    std::vector<Fbo*> framebufferStack;
    // Every framebuffer createFbo made and deleteReleasedFbos has not
    // deleted: the show's live to the very end, listed here so that they are
    // still held when a leak checker looks (hence a list that is itself
    // never freed); a front that rebuilds its scene frees released ones.
    std::vector<Fbo*>* keptFramebuffers = nullptr;
    // Kept framebuffers a rebuilt scene gave back (releaseFbo), free to be
    // handed out again by createFbo.
    std::vector<Fbo*> releasedFramebuffers;

    // The texture bound on unit and target, or null.
    Texture* boundTexture(unsigned unit, GLenum target) const;
    void setBoundTexture(unsigned unit, GLenum target, Texture* texture);

    void keepFramebuffer(Fbo* fbo);
    // The context the records describe is gone: nothing is current or bound
    // in the next one. The framebuffers made for the run stay listed.
    void forgetContext();

    static GlState& instance();
};

} // namespace Tarnvel
