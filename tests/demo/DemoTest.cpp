#include "Demo.hpp"
#include "FrameLoop.hpp"
#include "core/Logger.hpp"
#include "support/CapturedOutput.hpp"
#include "support/GlContext.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Probe {
    std::vector<double> updates;
    int renders = 0;
    bool destroyed = false;
};

// A scene that takes its time to build, as the real one does while loading:
// with a GL context, it moves the GLFW timer (the frame loop's clock) on by
// a thousand seconds instead of sleeping, so that a loop that counted the
// build into the first frame is caught whatever the machine's load.
constexpr double kBuildSeconds = 1000.0;

class SlowScene : public Tarnvel::Scene {
public:
    explicit SlowScene(Probe& probe, bool moveTimer = true)
        : probe(probe)
    {
        Tarnvel::Logger::instance().debug("building the scene");
        if (moveTimer) {
            glfwSetTime(glfwGetTime() + kBuildSeconds);
        }
    }
    ~SlowScene() override { probe.destroyed = true; }
    void update(double dt) override { probe.updates.push_back(dt); }
    void render() override { ++probe.renders; }

private:
    Probe& probe;
};

} // namespace

TEST(Demo, GreetsBeforeTheSceneIsBuiltAndDestroysTheWholeScene)
{
    Probe probe;
    TestSupport::CapturedOutput out;
    {
        Demo::Demo demo([&probe] { return std::make_unique<SlowScene>(probe, false); });
        auto lines = out.lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "DEBUG - Hello Demo::Demo!");
        EXPECT_EQ(lines[1], "DEBUG - building the scene");
    }
    EXPECT_TRUE(probe.destroyed);
}

TEST(FrameLoop, FirstUpdateExcludesSceneBuildingAndLoopStopsWhenEndTrackTurnsNegative)
{
    TestSupport::ensureGlContext();
    Probe probe;
    Demo::Demo demo([&probe] { return std::make_unique<SlowScene>(probe); });

    int tests = 0;
    Demo::runFrameLoop(demo, [&tests] { return ++tests <= 3 ? 0.0 : -0.001; });

    EXPECT_EQ(tests, 4);
    ASSERT_EQ(probe.updates.size(), 3u);
    EXPECT_EQ(probe.renders, 3);
    EXPECT_LT(probe.updates[0], kBuildSeconds / 10) << "the first frame's dt counted the scene's build time";
    for (double dt : probe.updates) {
        EXPECT_GE(dt, 0.0);
    }
}

TEST(FrameLoop, NegativeOrNanEndTrackDrawsNoFrame)
{
    TestSupport::ensureGlContext();
    for (double end : {-1.0, std::nan("")}) {
        Probe probe;
        Demo::Demo demo([&probe] { return std::make_unique<SlowScene>(probe); });
        Demo::runFrameLoop(demo, [end] { return end; });
        EXPECT_TRUE(probe.updates.empty());
        EXPECT_EQ(probe.renders, 0);
    }
}

TEST(FrameLoop, SceneWithoutOverridesCanBeDriven)
{
    TestSupport::ensureGlContext();
    Demo::Demo demo([] { return std::make_unique<Tarnvel::Scene>(); });
    int tests = 0;
    Demo::runFrameLoop(demo, [&tests] { return ++tests <= 2 ? 0.0 : -1.0; });
    EXPECT_EQ(tests, 3);
}
