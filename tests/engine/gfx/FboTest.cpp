/*
 * Tests the framebuffer stack and the framebuffer factory against live GL. Each test pushes and
 * pops targets through FboStack, then queries the bound framebuffer, viewport, pixels and
 * attachments directly. SetUp requires an empty stack and creates two targets: a at 64x32 and b at
 * 16x8, each with one colour texture and depth. TearDown checks the stack is empty again, so every
 * case must pop what it pushed. The table-driven tests loop over cases inside one test and rely on
 * each case restoring the stack, so the next case starts from the window.
 */
#include "core/Texception.hpp"
#include "core/Window.hpp"
#include "gfx/Fbo.hpp"
#include "gfx/FboStack.hpp"
#include "gfx/Renderbuffer.hpp"
#include "support/CapturedOutput.hpp"
#include "support/GlCallCounter.hpp"
#include "support/GlContext.hpp"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

using Tarnvel::Fbo;
using Tarnvel::FboStack;
using Tarnvel::Renderbuffer;
using Tarnvel::Texception;
using TestSupport::CapturedOutput;

namespace {

using Rgba = std::array<float, 4>;
using Box = std::array<GLint, 4>;

const Rgba kRed = {1, 0, 0, 1};
const Rgba kGreen = {0, 1, 0, 1};
const Rgba kBlue = {0, 0, 1, 1};
const Rgba kYellow = {1, 1, 0, 1};

// Returns 0 when the window's default framebuffer is bound.
GLuint boundFramebuffer()
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return static_cast<GLuint>(bound);
}

Box viewport()
{
    Box box = {};
    glGetIntegerv(GL_VIEWPORT, box.data());
    return box;
}

Box windowViewport()
{
    // The viewport that a pop back to the window is expected to restore: the full window size.
    return {0, 0, Tarnvel::Window::instance().getWidth(), Tarnvel::Window::instance().getHeight()};
}

Box viewportOf(const Fbo& fbo)
{
    return {0, 0, fbo.width(), fbo.height()};
}

void setClearColour(const Rgba& c)
{
    glClearColor(c[0], c[1], c[2], c[3]);
}

Rgba pixel(int x, int y)
{
    // Read as floats, so colours compare exactly with the Rgba constants, whose components are all
    // 0 or 1.
    Rgba rgba = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, rgba.data());
    return rgba;
}

float depthAt(int x, int y)
{
    // -1 lies outside the depth range [0, 1], so a read that writes nothing shows up.
    float depth = -1.0f;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

// Paints one pixel without touching the rest.
void paintCorner(const Rgba& c)
{
    // The scissor limits glClear to pixel (0, 0). Disabling it afterwards keeps later clears,
    // including the ones pushes perform, full-size.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    setClearColour(c);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

GLint attachment(GLenum point, GLenum what)
{
    GLint value = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, point, what, &value);
    return value;
}

class FboTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestSupport::ensureGlContext();
        // An assertion rather than an expectation: with an entry left over from another test,
        // every depth and top check here would be off.
        ASSERT_EQ(FboStack::depth(), 0u);
        a = &Tarnvel::createFbo(1, 64, 32, true);
        b = &Tarnvel::createFbo(1, 16, 8, true);
    }
    void TearDown() override { EXPECT_EQ(FboStack::depth(), 0u); }

    Fbo* a = nullptr;
    Fbo* b = nullptr;
};

} // namespace

TEST_F(FboTest, PushBindsSizesAndClearsColourOnlyAndPopReturnsToTheWindow)
{
    // Push is expected to clear with whatever clear colour is current, so the red set here is what
    // a's far corner shows after the push.
    setClearColour(kRed);
    FboStack::push(*a);
    EXPECT_EQ(FboStack::top(), a);
    EXPECT_EQ(boundFramebuffer(), a->id());
    EXPECT_EQ(viewport(), viewportOf(*a));
    EXPECT_EQ(pixel(63, 31), kRed);
    // Depth is cleared to 0.25 inside a. The second push below happens with a clear depth of 1.0,
    // so reading 0.25 afterwards shows that push clears colour only.
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);

    FboStack::pop(*a);
    EXPECT_EQ(FboStack::top(), nullptr);
    EXPECT_EQ(boundFramebuffer(), 0u);
    EXPECT_EQ(viewport(), windowViewport());

    setClearColour(kBlue);
    glClearDepth(1.0);
    FboStack::push(*a);
    // Blue shows the colour was cleared again on the second push, using the clear colour current
    // at that moment.
    EXPECT_EQ(pixel(0, 0), kBlue);
    EXPECT_FLOAT_EQ(depthAt(0, 0), 0.25f);
    FboStack::pop(*a);
}

namespace {

struct NestingCase {
    const char* name;
    bool sameTwice;
    Rgba cornerAfterPop;
    Rgba restAfterPop;
};

} // namespace

// Popping goes back to the framebuffer below as it was left: bound, sized,
// never cleared.
TEST_F(FboTest, PopRebindsTheFramebufferBelowWithItsPixels)
{
    // In "A then B", b is a separate target, so a keeps its full red. In "A twice", the second
    // push clears a itself to blue and the green corner lands in a, so after the pop a shows green
    // at (0, 0) and blue elsewhere.
    const std::vector<NestingCase> cases = {
        {"A then B", false, kRed, kRed},
        {"A twice", true, kGreen, kBlue},
    };
    for (const NestingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fbo& second = c.sameTwice ? *a : *b;
        setClearColour(kRed);
        FboStack::push(*a);
        setClearColour(kBlue);
        FboStack::push(second);
        EXPECT_EQ(boundFramebuffer(), second.id());
        EXPECT_EQ(viewport(), viewportOf(second));
        paintCorner(kGreen);
        // Yellow is current during the pop; the expected colours show the pop does not clear the
        // framebuffer below with it.
        setClearColour(kYellow);

        FboStack::pop(second);
        EXPECT_EQ(FboStack::top(), a);
        EXPECT_EQ(boundFramebuffer(), a->id());
        EXPECT_EQ(viewport(), viewportOf(*a));
        EXPECT_EQ(pixel(0, 0), c.cornerAfterPop);
        // (40, 20) is away from the painted corner and still inside a's 64x32.
        EXPECT_EQ(pixel(40, 20), c.restAfterPop);

        FboStack::pop(*a);
        EXPECT_EQ(boundFramebuffer(), 0u);
        EXPECT_EQ(viewport(), windowViewport());
    }
}

namespace {

struct MisuseCase {
    const char* name;
    std::function<void(Fbo& a, Fbo& b)> misuse;
    std::string message;
    std::function<void(Fbo& a, Fbo& b)> check;
};

} // namespace

namespace {

// Holds GL's real entry point while the hook below stands in, so framebuffers are still created.
PFNGLGENFRAMEBUFFERSPROC realGenFramebuffers = nullptr;
GLuint lastFramebufferName = 0;
void GLAPIENTRY recordFramebufferName(GLsizei n, GLuint* names)
{
    realGenFramebuffers(n, names);
    // Keeps the last of the n names; with n = 1 that is the only one.
    lastFramebufferName = names[n - 1];
}

} // namespace

TEST_F(FboTest, MisuseThrowsAndChangesNothing)
{
    GLint firstDepth = 0;
    // Each case performs a misuse that must throw a Texception with exactly the given message. Its
    // check then inspects the state left behind and pops whatever the case pushed, since the loop
    // requires depth 0 after every case.
    const std::vector<MisuseCase> cases = {
        {"pop on an empty stack", [](Fbo& a, Fbo&) { FboStack::pop(a); },
         "FBO stack is already empty!", [](Fbo&, Fbo&) { EXPECT_EQ(FboStack::depth(), 0u); }},
        {"pop of a framebuffer not on top",
         [](Fbo& a, Fbo& b) {
             FboStack::push(a);
             FboStack::pop(b);
         },
         "Failed to unbind an FBO.",
         [](Fbo& a, Fbo&) {
             EXPECT_EQ(FboStack::depth(), 1u);
             EXPECT_EQ(FboStack::top(), &a);
             EXPECT_EQ(boundFramebuffer(), a.id());
             FboStack::pop(a);
         }},
        {"texture added to a framebuffer never pushed",
         [](Fbo& a, Fbo&) { a.addTexture(a.texture(0)); },
         "Fbo not bounded. Something HAS went wrong.",
         [](Fbo& a, Fbo&) { EXPECT_EQ(a.textureCount(), 1u); }},
        {"texture added to a framebuffer pushed below the top",
         [](Fbo& a, Fbo& b) {
             FboStack::push(a);
             FboStack::push(b);
             // a sits below b, so a is not the bound framebuffer when the texture is added to it.
             a.addTexture(b.texture(0));
         },
         "Fbo not bounded. Something HAS went wrong.",
         [](Fbo& a, Fbo& b) {
             EXPECT_EQ(a.textureCount(), 1u);
             FboStack::pop(b);
             FboStack::pop(a);
         }},
        {"second renderbuffer at the same attachment",
         [&firstDepth](Fbo& a, Fbo&) {
             FboStack::push(a);
             firstDepth = attachment(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME);
             // Refused, so nothing keeps it: it can live on the stack.
             Renderbuffer second(GL_DEPTH_COMPONENT, 64, 32);
             a.addRenderbuffer(second, GL_DEPTH_ATTACHMENT);
         },
         "Failed to add a new rbo to an fbo",
         [&firstDepth](Fbo& a, Fbo&) {
             // A nonzero name confirms a had a depth attachment to begin with, so the equality
             // below means that attachment was kept, rather than both values being zero.
             EXPECT_NE(firstDepth, 0);
             EXPECT_EQ(attachment(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
                       firstDepth);
             FboStack::pop(a);
         }},
        {"texture index past the last one", [](Fbo& a, Fbo&) { a.texture(1); },
         "Fbo has no colour texture 1 (it has 1)", [](Fbo&, Fbo&) {}},
        // No attachment at all: GL refuses it. The caller may go on, so the
        // target below is bound again and nothing of the new one is left.
        {"framebuffer GL refuses, made over another target",
         [](Fbo& a, Fbo&) {
             FboStack::push(a);
             // Hooks glGenFramebuffers only while this lambda runs, so the refused framebuffer's
             // name is recorded while generation still goes through GL.
             TestSupport::ScopedGlEntry<__glewGenFramebuffers> recorder(&recordFramebufferName);
             realGenFramebuffers = recorder.original();
             // Zero colour textures and no depth give a framebuffer with no attachment at all,
             // which fails the completeness check.
             Tarnvel::createFbo(0, 16, 8, false);
         },
         "Not Framebuffer complete.",
         [](Fbo& a, Fbo&) {
             EXPECT_EQ(FboStack::depth(), 1u);
             EXPECT_EQ(FboStack::top(), &a);
             EXPECT_EQ(boundFramebuffer(), a.id());
             EXPECT_EQ(viewport(), viewportOf(a));
             ASSERT_NE(lastFramebufferName, 0u);
             // The refused framebuffer's name is expected to be deleted, not just unbound.
             EXPECT_EQ(glIsFramebuffer(lastFramebufferName), GL_FALSE);
             FboStack::pop(a);
         }},
    };
    for (const MisuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // ADD_FAILURE runs only if misuse returns normally; an exception of any other type
            // leaves the loop and fails the test.
            c.misuse(*a, *b);
            ADD_FAILURE() << "no exception";
        } catch (const Texception& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        // check runs whether or not an exception was thrown, so its pops clean up the stack on
        // both paths.
        c.check(*a, *b);
        EXPECT_EQ(FboStack::depth(), 0u);
    }
}

namespace {

struct FactoryCase {
    const char* name;
    unsigned count;
    bool withDepth;
    unsigned pushedBefore;
};

} // namespace

TEST_F(FboTest, CreateFboBuildsACompleteTargetAndLeavesTheStackAsItWas)
{
    // pushedBefore values of 0, 1 and 2 create the target over the window, over a, and over b
    // stacked on a.
    const std::vector<FactoryCase> cases = {
        {"two colour textures, no depth, from the window", 2, false, 0},
        {"one colour texture with depth, over another target", 1, true, 1},
        {"three colour textures with depth, two targets deep", 3, true, 2},
    };
    for (const FactoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Pushed in the order a then b and popped in reverse below, since a pop must name the top.
        Fbo* below[] = {a, b};
        for (unsigned i = 0; i < c.pushedBefore; ++i) {
            FboStack::push(*below[i]);
        }
        // Captured after the pushes, so the comparison after creation shows the factory restores
        // whatever was bound, not just the window.
        GLuint boundBefore = boundFramebuffer();
        Box viewportBefore = viewport();

        // Created just before the factory call, so only the factory's log lines are captured.
        CapturedOutput out;
        Fbo& fbo = Tarnvel::createFbo(c.count, 40, 24, c.withDepth);
        std::vector<std::string> warnings;
        for (const std::string& line : out.lines()) {
            // rfind from position 0 only matches at index 0, which makes this a starts-with test.
            if (line.rfind("WARNING", 0) == 0) {
                warnings.push_back(line);
            }
        }

        EXPECT_EQ(FboStack::depth(), c.pushedBefore);
        EXPECT_EQ(boundFramebuffer(), boundBefore);
        EXPECT_EQ(viewport(), viewportBefore);
        ASSERT_EQ(fbo.textureCount(), c.count);
        // One warning per colour texture is expected; the loop below checks them in order against
        // the texture ids.
        ASSERT_EQ(warnings.size(), c.count);

        // Pushed so that the attachment and draw-buffer queries, which read the bound framebuffer,
        // see fbo.
        FboStack::push(fbo);
        for (unsigned i = 0; i < c.count; ++i) {
            GLuint texture = fbo.texture(i).id();
            EXPECT_EQ(warnings[i], "WARNING - Texture " + std::to_string(texture) + " already binded");
            EXPECT_EQ(attachment(GL_COLOR_ATTACHMENT0 + i, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
                      static_cast<GLint>(texture));
            GLint drawBuffer = 0;
            glGetIntegerv(GL_DRAW_BUFFER0 + i, &drawBuffer);
            EXPECT_EQ(drawBuffer, static_cast<GLint>(GL_COLOR_ATTACHMENT0 + i));
            GLint width = 0;
            GLint filter = 0;
            glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
            glGetTextureParameteriv(texture, GL_TEXTURE_MIN_FILTER, &filter);
            EXPECT_EQ(width, 40);
            EXPECT_EQ(filter, GL_NEAREST);
        }
        GLint nextDrawBuffer = 0;
        // The draw buffer just past the last texture must be GL_NONE, so exactly count colour
        // outputs are routed; for count 3 that is GL_DRAW_BUFFER3.
        glGetIntegerv(GL_DRAW_BUFFER0 + c.count, &nextDrawBuffer);
        EXPECT_EQ(nextDrawBuffer, GL_NONE);
        // GL_NONE here means there is no depth attachment at all.
        EXPECT_EQ(attachment(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE),
                  c.withDepth ? GL_RENDERBUFFER : GL_NONE);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        FboStack::pop(fbo);

        for (unsigned i = c.pushedBefore; i > 0; --i) {
            FboStack::pop(*below[i - 1]);
        }
    }
}
