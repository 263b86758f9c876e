// A few pictures drawn with the show's pass shaders themselves, checking what
// the show relies on: finite, opaque output and the neutral settings. (That
// every shader file links and declares what the scene sets is
// LogoSceneTest's, from the scene's own log.)
#include "gfx/Fbo.hpp"
#include "gfx/FboStack.hpp"
#include "gfx/ScreenPass.hpp"
#include "gfx/ShaderProgram.hpp"
#include "support/GlContext.hpp"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using Tarnvel::ScreenPass;
using Tarnvel::ShaderProgram;

namespace {

class ShadersTest : public testing::Test {
protected:
    void SetUp() override { TestSupport::ensureGlContext(); }
};

std::string path(const std::string& file) { return "./data/shaders/" + file; }

} // namespace

namespace {

// A small target, a pass drawn into it with inputs the test sets, and the
// pixels read back as floats.
class PassPictureTest : public ShadersTest {
protected:
    static constexpr int kW = 64;
    static constexpr int kH = 36;

    // Made before any input is bound: creating it binds a new texture on the
    // active unit.
    void SetUp() override
    {
        ShadersTest::SetUp();
        glActiveTexture(GL_TEXTURE0);
        target = &Tarnvel::createFbo(1, kW, kH, false);
    }

    // An input texture of kW x kH filled with one colour (RGBA8, like the
    // show's framebuffers), bound to unit `unit`. The feedback passes read a
    // time stamp from a state's alpha: 0 and a clock of STEP mean "the last
    // frame was 1/30 s ago".
    GLuint solid(int unit, float r, float g, float b, float a = 1.0f)
    {
        std::vector<float> pixels(kW * kH * 4);
        for (int i = 0; i < kW * kH; ++i) {
            pixels[i * 4 + 0] = r;
            pixels[i * 4 + 1] = g;
            pixels[i * 4 + 2] = b;
            pixels[i * 4 + 3] = a;
        }
        GLuint id = 0;
        glGenTextures(1, &id);
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kW, kH, 0, GL_RGBA, GL_FLOAT, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        textures.push_back(id);
        return id;
    }

    void TearDown() override
    {
        glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
        glActiveTexture(GL_TEXTURE0);
    }

    std::vector<float> draw(ScreenPass& pass)
    {
        Tarnvel::FboStack::push(*target);
        glDisable(GL_BLEND);
        pass.draw();
        std::vector<float> pixels(kW * kH * 4);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_FLOAT, pixels.data());
        Tarnvel::FboStack::pop(*target);
        return pixels;
    }

    std::vector<GLuint> textures;
    Tarnvel::Fbo* target = nullptr;
};

struct PostCase {
    const char* what;
    float fftChannel;
    float fftScale;
    float brightness;
    float distN;
    float distR;
    float vhsConst;
    int foobar;
};

} // namespace

TEST_F(PassPictureTest, PostProcessIsOpaqueAndFiniteForAnySettingAndBlackAtBrightnessZero)
{
    const PostCase cases[] = {
        {"calm defaults", 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0},
        {"huge flash", 1e30f, 1e30f, 1.0f, 16.0f, 0.5f, 2.0f, 1},
        {"not-a-number spectrum", NAN, 5.0f, 1.0f, 40.0f, -3.0f, 9.0f, 0},
        {"brightness zero", 0.9f, 4.0f, 0.0f, 8.0f, 0.1f, 1.0f, 1},
    };
    ScreenPass pass(path("postproc.fs"));
    solid(1, 0.4f, 0.6f, 0.8f);
    solid(2, 0.2f, 0.2f, 0.2f);
    for (const PostCase& c : cases) {
        SCOPED_TRACE(c.what);
        ShaderProgram& p = pass.program();
        p.use();
        p.setUniform1i("inputtex", 1);
        p.setUniform1i("statetex", 2);
        p.setUniform1i("foobar", c.foobar);
        p.setUniform1f("fftChannel", c.fftChannel);
        p.setUniform1f("fftCoef", 3.0f);
        p.setUniform1f("fftScale", c.fftScale);
        p.setUniform1f("fftMin", 0.1f);
        p.setUniform1f("brightness", c.brightness);
        p.setUniform1f("silenzer", 0.0f);
        p.setUniform1f("distN", c.distN);
        p.setUniform1f("distR", c.distR);
        p.setUniform1f("distSeed", 7.0f);
        p.setUniform1f("vhsConst", c.vhsConst);
        p.setUniform2f("iResolution", kW, kH);
        p.setUniform1f("iGlobalTime", 12.5f);
        std::vector<float> px = draw(pass);
        float brightest = 0.0f;
        for (size_t i = 0; i < px.size(); i += 4) {
            ASSERT_TRUE(std::isfinite(px[i]) && std::isfinite(px[i + 1]) && std::isfinite(px[i + 2]));
            ASSERT_EQ(px[i + 3], 1.0f);
            brightest = std::max({brightest, px[i], px[i + 1], px[i + 2]});
        }
        if (c.brightness == 0.0f) {
            EXPECT_EQ(brightest, 0.0f);
        } else {
            EXPECT_GT(brightest, 0.1f);
        }
    }
}

TEST_F(PassPictureTest, BlenderAtWmaxZeroShowsTheNewPictureAndNearOneTheOldState)
{
    ScreenPass pass(path("blender.fs"));
    // The old state is the brighter one, so nothing breaks through early.
    solid(1, 0.5f, 0.1f, 0.0f);
    solid(2, 0.0f, 0.3f, 0.9f, 0.0f);
    const struct {
        float wmax;
        float red;
        float blue;
    } cases[] = {{0.0f, 0.5f, 0.0f}, {1.0f, 0.0075f, 0.8865f}, {-5.0f, 0.5f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wmax);
        pass.program().use();
        pass.program().setUniform1i("iChannel0", 1);
        pass.program().setUniform1i("iChannel1", 2);
        pass.program().setUniform1f("wmax", c.wmax);
        pass.program().setUniform1f("iGlobalTime", 1.0f / 30.0f);
        std::vector<float> px = draw(pass);
        const int centre = (kH / 2 * kW + kW / 2) * 4;
        EXPECT_NEAR(px[centre + 0], c.red, 2.5 / 255);
        EXPECT_NEAR(px[centre + 2], c.blue, 2.5 / 255);
    }
}

TEST_F(PassPictureTest, DynamicsTrailsFadeByTheTimeSinceTheLastFrameAndDieOut)
{
    ScreenPass pass(path("dynamics.fs"));
    solid(1, 0.0f, 0.0f, 0.0f);
    const int centre = (kH / 2 * kW + kW / 2) * 4;
    // (state level, seconds since the frame that stamped it, level left):
    // 0.88 a 1/30 s with 1.5/255 taken off, so slow frames fade trails as
    // much as many fast ones do, and a faint remainder dies.
    const struct {
        float level;
        float seconds;
        float left;
    } cases[] = {
        {0.5f, 1.0f / 30, 0.5f * 0.88f - 1.5f / 255},
        {0.5f, 3.0f / 30, 0.5f * 0.88f * 0.88f * 0.88f - 4.5f / 255},
        {1.0f / 255, 1.0f / 30, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        solid(2, c.level, c.level, c.level, 0.0f);
        pass.program().use();
        pass.program().setUniform1i("iChannel0", 1);
        pass.program().setUniform1i("iChannel1", 2);
        pass.program().setUniform1f("iGlobalTime", c.seconds);
        pass.program().setUniform2f("iResolution", kW, kH);
        pass.program().setUniform1f("rotHiha", 0.0f);
        pass.program().setUniform1f("scalHiha", 0.0f);
        std::vector<float> px = draw(pass);
        EXPECT_NEAR(px[centre], c.left, 1.5 / 255);
        // The stamp for the next frame.
        EXPECT_NEAR(px[centre + 3], c.seconds, 1.0 / 255);
    }
}
