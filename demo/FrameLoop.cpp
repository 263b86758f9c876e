/*
 * Runs frames until the window closes or the end track goes negative or NaN. Each frame runs the
 * caller's hook, clears the buffers, updates the demo by the time elapsed on the loop's clock,
 * renders, reads the sync row, runs the after-render hook, then presents and polls events.
 */
#include "FrameLoop.hpp"

#include "core/Window.hpp"
#include "sync/SyncDevice.hpp"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

namespace Demo {

void runFrameLoop(Tarnvel::Demo& demo, const std::function<double()>& endValue,
                  const FrameHooks& hooks)
{
    Tarnvel::Window& window = Tarnvel::Window::instance();
    const std::function<double()> now = hooks.now ? hooks.now : [] { return glfwGetTime(); };
    // The first frame's elapsed time is measured from this read, taken before the first close
    // test.
    double previousTime = now();

    if (window.shouldClose()) {
        return;
    }
    for (;;) {
        if (hooks.beforeFrame) {
            hooks.beforeFrame();
        }
        // Written so that NaN ends the show as a negative value does.
        if (!(endValue() >= 0.0)) {
            break;
        }
        double currentTime = now();
        // Clearing comes before update and render, so each frame starts from empty colour and
        // depth buffers.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        demo.update(currentTime - previousTime);
        previousTime = currentTime;
        demo.render();
        Tarnvel::SyncDevice::instance().currentRow();
        if (hooks.afterRender) {
            hooks.afterRender();
        }
        window.swapBuffers();
        window.pollEvents();
        if (window.shouldClose()) {
            break;
        }
    }
}

} // namespace Demo
