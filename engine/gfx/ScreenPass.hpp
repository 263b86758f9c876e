// Tarnvel::ScreenPass: one image-space pass, a fullscreen quad drawn with a
// program of "<data root>/shaders/trivial.vs" ("./data/shaders/trivial.vs" by
// default) and the caller's fragment shader.
// Owned by value by the scene, never copied. draw() fills whatever
// framebuffer and viewport are current; the caller sets textures, uniforms
// and blending first.
#pragma once

#include "core/DataRoot.hpp"
#include "gfx/BufferObject.hpp"
#include "gfx/ShaderProgram.hpp"

#include <string>

namespace Tarnvel {

class ScreenPass {
public:
    // Below the data root: every pass's vertex shader.
    static constexpr const char* vertexShader = "shaders/trivial.vs";

    explicit ScreenPass(const std::string& fragmentPath, const DataRoot& dataRoot = DataRoot());

    ShaderProgram& program() { return passProgram; }
    // Uses the program, draws the two triangles from attribute 0 and disables
    // the attribute again; does nothing when the program did not link.
    void draw();

    ScreenPass(const ScreenPass&) = delete;
    ScreenPass& operator=(const ScreenPass&) = delete;

private:
    // Declared in this order so the quad buffer is deleted before the program.
    ShaderProgram passProgram;
    BufferObject quadBuffer;
};

} // namespace Tarnvel
