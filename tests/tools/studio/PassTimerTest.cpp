// The pass timer's GL queries: each scene build makes a timer, so every query
// it made must go with it, also once it has fallen back to timing on the CPU
// (llvmpipe's timer reads next to nothing for passes that draw nothing).
#include "PassTimer.hpp"
#include "support/GlCallCounter.hpp"
#include "support/GlContext.hpp"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

PFNGLGENQUERIESPROC realGenQueries = nullptr;
std::vector<GLuint> madeQueries;

void GLAPIENTRY recordQueries(GLsizei n, GLuint* names)
{
    realGenQueries(n, names);
    madeQueries.insert(madeQueries.end(), names, names + n);
}

long liveQueries()
{
    return std::count_if(madeQueries.begin(), madeQueries.end(),
        [](GLuint name) { return glIsQuery(name) == GL_TRUE; });
}

void emptyFrame(Studio::PassTimer& timer, std::size_t passes)
{
    timer.beginFrame();
    for (std::size_t pass = 0; pass < passes; ++pass) {
        timer.begin(pass);
        timer.end(pass);
    }
    timer.endFrame();
    glFinish();
}

} // namespace

TEST(PassTimer, DeletesEveryQueryItMadeAlsoAfterFallingBackToTheCpu)
{
    TestSupport::ensureGlContext();
    constexpr std::size_t passes = 6;
    std::optional<Studio::PassTimer> timer;
    {
        TestSupport::ScopedGlEntry<__glewGenQueries> recorder(&recordQueries);
        realGenQueries = recorder.original();
        timer.emplace(passes);
    }
    ASSERT_TRUE(timer->onGpu()) << "this driver has no timer queries";
    ASSERT_FALSE(madeQueries.empty());

    // Every slot of the ring used, so each query exists, until the empty
    // readings turn the timer to the CPU.
    for (int frame = 0; frame < 8 || (timer->onGpu() && frame < 40); ++frame) {
        emptyFrame(*timer, passes);
    }
    ASSERT_FALSE(timer->onGpu()) << "empty passes kept reading as GPU time";
    EXPECT_GT(liveQueries(), 0);

    timer.reset();
    EXPECT_EQ(liveQueries(), 0) << "of " << madeQueries.size() << " queries made";
}
