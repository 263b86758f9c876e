/*
 * Tests ScreenPass by drawing into framebuffers and reading pixels back; a pass is built from a
 * fragment shader file paired with a trivial vertex shader. The coverage test uses additive
 * blending with a shader that writes a quarter of red, so any pixel drawn twice or missed shows a
 * wrong value. The other tests count glUseProgram calls, and compare the log and the current
 * program when the fragment file is missing. Shader sources are written into the fixture's
 * TempDir, which is removed when each test's fixture dies.
 */
#include "engine/gfx/GfxFixtures.hpp"
#include "gfx/Fbo.hpp"
#include "gfx/FboStack.hpp"
#include "gfx/ScreenPass.hpp"
#include "support/CapturedOutput.hpp"
#include "support/GlCallCounter.hpp"
#include "support/GlContext.hpp"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Tarnvel::FboStack;
using Tarnvel::ScreenPass;
using TestSupport::CapturedOutput;
using TestSupport::GlCallCounter;

namespace {

// A quarter of red per fragment: with additive blending a pixel covered twice
// reads 0.5, a pixel missed reads 0.
const char* const kQuarterRed = R"(#version 330
out vec4 color;
void main() { color = vec4(0.25, 0.0, 0.0, 0.0); }
)";

GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

class ScreenPassTest : public testing::Test {
protected:
    void SetUp() override { TestSupport::ensureGlContext(); }

    GfxFixtures::TempDir dir;
};

struct Viewport {
    int width;
    int height;
};

} // namespace

TEST_F(ScreenPassTest, AdditiveDrawCoversEveryPixelOfTheViewportExactlyOnce)
{
    const int targetWidth = 97;
    const int targetHeight = 61;
    ScreenPass pass(dir.write("quarter.fs", kQuarterRed));
    Tarnvel::Fbo& target = Tarnvel::createFbo(1, targetWidth, targetHeight, false);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glClearColor(0, 0, 0, 0);

    // Covers the full target, one-pixel-wide and one-pixel-high strips, and sizes one short of the
    // target, where spilling past the viewport or dropping a row or column would show.
    const std::vector<Viewport> viewports = {{97, 61}, {1, 1}, {13, 1}, {1, 7}, {50, 33}, {96, 60}};
    for (const Viewport& v : viewports) {
        SCOPED_TRACE(std::to_string(v.width) + "x" + std::to_string(v.height));
        FboStack::push(target);
        glViewport(0, 0, v.width, v.height);
        pass.draw();

        // 97 * 61 floats holding the red channel of the whole target, indexed as y * targetWidth +
        // x.
        std::vector<float> red(targetWidth * targetHeight);
        glReadPixels(0, 0, targetWidth, targetHeight, GL_RED, GL_FLOAT, red.data());
        int wrong = 0;
        for (int y = 0; y < targetHeight; ++y) {
            for (int x = 0; x < targetWidth; ++x) {
                // Inside the viewport, one fragment adds 0.25 to the cleared 0; outside it, the
                // pixel stays 0.
                float expected = x < v.width && y < v.height ? 0.25f : 0.0f;
                // wrong counts every bad pixel, but the post-increment limits the reported
                // failures to the first five.
                if (std::abs(red[y * targetWidth + x] - expected) > 0.01f && wrong++ < 5) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << red[y * targetWidth + x];
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(pass.program().id()));
        GLint enabled = -1;
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        // draw() is expected to leave attribute 0 disabled.
        EXPECT_EQ(enabled, GL_FALSE);
        FboStack::pop(target);
    }
    glDisable(GL_BLEND);
}

TEST_F(ScreenPassTest, UsingTheProgramBeforeDrawingSwitchesProgramsOnce)
{
    ScreenPass first(dir.write("quarter.fs", kQuarterRed));
    ScreenPass second(dir.path("quarter.fs"));
    second.program().use();

    // Counting starts with second current, so the count covers only first's use, the setter and
    // draw: exactly one switch.
    GlCallCounter<__glewUseProgram> useProgram;
    first.program().use();
    // "unused" is not declared in the shader; the setter still must not switch programs.
    first.program().setUniform1f("unused", 1.0f);
    first.draw();
    EXPECT_EQ(useProgram.count(), 1);
}

// A pass whose fragment shader is missing is still built; the log says which
// file, and the pass is left out: draw() neither draws (with whichever
// program is current) nor changes the current program.
TEST_F(ScreenPassTest, BuildsFromTheGivenFragmentShaderAndTrivialVsOrIsLeftOut)
{
    struct Case {
        const char* name;
        std::string fragmentPath;
        bool fragmentReads;
    };
    const std::vector<Case> cases = {
        {"fragment shader present", dir.write("quarter.fs", kQuarterRed), true},
        {"fragment shader missing", dir.path("missing.fs"), false},
    };
    // Built from quarter.fs, which the cases vector has already written. It is made current before
    // each draw, so a pass left out by a failed build can be seen not to replace it.
    ScreenPass other(dir.path("quarter.fs"));
    Tarnvel::Fbo& target = Tarnvel::createFbo(1, 8, 8, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedOutput out;
        ScreenPass pass(c.fragmentPath);
        // The expected order: the fragment file, its read error if any, the vertex file, then the
        // link result.
        std::vector<std::string> expected = {"DEBUG - Compiling shader from file " + c.fragmentPath};
        if (!c.fragmentReads) {
            expected.push_back("ERROR - Failed to read shader file \"" + c.fragmentPath + "\"");
        }
        expected.push_back("DEBUG - Compiling shader from file ./data/shaders/trivial.vs");
        expected.push_back(c.fragmentReads ? "DEBUG - Linked."
                                           : "ERROR - Program of " + c.fragmentPath
                                   + " and ./data/shaders/trivial.vs not linked: the fragment stage did not build");
        EXPECT_EQ(out.lines(), expected);

        other.program().use();
        glClearColor(0, 0, 0, 0);
        FboStack::push(target);
        glViewport(0, 0, 8, 8);
        pass.draw();
        float red = -1.0f;
        glReadPixels(4, 4, 1, 1, GL_RED, GL_FLOAT, &red);
        FboStack::pop(target);
        EXPECT_NEAR(red, c.fragmentReads ? 0.25f : 0.0f, 0.01f);
        GLuint expectedCurrent = c.fragmentReads ? pass.program().id() : other.program().id();
        EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(expectedCurrent));
    }
}
