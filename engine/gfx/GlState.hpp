// Tarnvel::GlState: the engine's process-wide records of what GL has bound,
// kept in one place: the current program (ShaderProgram::use), the current
// texture (Texture::bind/unbind), the framebuffer stack (FboStack) and the
// framebuffers made for the whole run (createFbo). Plain variables, main
// thread only. Constant-initialised, so it exists before any code runs and
// is released after every singleton; releasing it makes no GL call.
#pragma once

#include <GL/glew.h>

#include <vector>

namespace Tarnvel {

class Fbo;
class Texture;

struct GlState {
    // The program GL has current; only ShaderProgram writes it.
    GLuint currentProgram = 0;
    // The texture last bound through Texture::bind() and not unbound since;
    // one record for every unit and target.
    Texture* currentTexture = nullptr;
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

    void keepFramebuffer(Fbo* fbo);
    // The context the records describe is gone: nothing is current or bound
    // in the next one. The framebuffers made for the run stay listed.
    void forgetContext();

    static GlState& instance();
};

} // namespace Tarnvel
