// Where the picture goes when it is smaller than the window (the studio's
// preview sizes): the show's window scales it in through a stand-in target;
// a front that shows the picture itself gets the window's own framebuffer at
// the end of a frame and no stand-in is made for it.
#include "ShowSession.hpp"
#include "gfx/Fbo.hpp"
#include "gfx/FboStack.hpp"
#include "support/GlCallCounter.hpp"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

struct PictureCase {
    const char* name;
    bool scalesPicture;
    int standInsMade;
};

} // namespace

TEST(WindowPicture, TheFinalPopMakesAStandInOnlyWhenTheWindowScalesThePicture)
{
    const std::vector<PictureCase> cases = {
        {"the show's window", true, 1},
        {"a front that shows the picture itself", false, 0},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Demo::ShowOptions options;
        options.window = {320, 180, "Tarnvel test", false, false, false};
        options.window.scalesPicture = c.scalesPicture;
        options.tune.reset();
        Demo::ShowSession session(options);
        session.window().setPictureSize(160, 90);

        // The studio's own target (no depth), then a frame that ends as the
        // studio's does: that target popped last.
        TestSupport::GlCallCounter<__glewGenFramebuffers> framebuffers;
        TestSupport::GlCallCounter<__glewGenRenderbuffers> renderbuffers;
        Tarnvel::Fbo& picture = Tarnvel::createFbo(1, 160, 90, false);
        Tarnvel::FboStack::push(picture);
        Tarnvel::FboStack::pop(picture);

        EXPECT_EQ(framebuffers.count(), 1 + c.standInsMade);
        EXPECT_EQ(renderbuffers.count(), c.standInsMade);
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(bound == 0, !c.scalesPicture);
        std::array<GLint, 4> viewport = {};
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, 160, 90}));
        Tarnvel::releaseFbo(picture);
        Tarnvel::deleteReleasedFbos();
    }
}
