// The show's frame loop as the capture tool drives it: its own clock instead
// of the GLFW timer, a hook at the top of every frame that runs before the
// end test (the capture places the music there, so "e" is read at the new
// position), and one after render, while the frame is still in the back
// buffer.
#include "Demo.hpp"
#include "FrameLoop.hpp"
#include "support/GlContext.hpp"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Rgb = std::array<unsigned char, 3>;
const Rgb green = {0, 255, 0};
const Rgb red = {255, 0, 0};

Rgb backPixel()
{
    Rgb pixel {};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(4, 4, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

// Fills the window in render(), as the show's last pass does: green on even
// frames, red on odd ones. Logs the calls it gets.
class RecordingScene : public Tarnvel::Scene {
public:
    explicit RecordingScene(std::vector<std::string>& events)
        : events(events)
    {
    }
    void update(double dt) override { events.push_back("update " + std::to_string(dt)); }
    void render() override
    {
        events.push_back("render");
        const bool even = renders++ % 2 == 0;
        glClearColor(even ? 0.0f : 1.0f, even ? 1.0f : 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }

private:
    std::vector<std::string>& events;
    int renders = 0;
};

} // namespace

TEST(CaptureFrameHooks, RunInFrameOrderOnTheCallersClockAndSeeTheFinishedFrame)
{
    TestSupport::ensureGlContext();
    std::vector<std::string> events;
    Demo::Demo demo([&events] { return std::make_unique<RecordingScene>(events); });

    long frame = -1;
    std::vector<Rgb> backPixels;
    Demo::FrameHooks hooks;
    hooks.beforeFrame = [&] {
        ++frame;
        events.push_back("before " + std::to_string(frame));
    };
    // A clock a quarter second further each frame, whatever the wall clock does.
    hooks.now = [&] { return static_cast<double>(frame + 1) * 0.25; };
    hooks.afterRender = [&] {
        events.push_back("after");
        backPixels.push_back(backPixel());
    };
    Demo::runFrameLoop(
        demo,
        [&] {
            events.push_back("end test");
            return frame < 2 ? 0.0 : -1.0;
        },
        hooks);

    const std::vector<std::string> expected = {
        "before 0", "end test", "update 0.250000", "render", "after",
        "before 1", "end test", "update 0.250000", "render", "after",
        "before 2", "end test",
    };
    EXPECT_EQ(events, expected);
    // Each read sees the frame just rendered.
    ASSERT_EQ(backPixels.size(), 2u);
    EXPECT_EQ(backPixels[0], green);
    EXPECT_EQ(backPixels[1], red);
}
