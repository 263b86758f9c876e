#include "FrameLoop.hpp"

#include "core/Window.hpp"
#include "sync/SyncDevice.hpp"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

namespace Demo {

void runFrameLoop(Tarnvel::Demo& demo, const std::function<double()>& endValue)
{
    Tarnvel::Window& window = Tarnvel::Window::instance();
    double previousTime = glfwGetTime();

    if (window.shouldClose()) {
        return;
    }
    for (;;) {
        // Written so that NaN ends the show as a negative value does.
        if (!(endValue() >= 0.0)) {
            break;
        }
        double currentTime = glfwGetTime();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        demo.update(currentTime - previousTime);
        previousTime = currentTime;
        demo.render();
        Tarnvel::SyncDevice::instance().currentRow();
        window.swapBuffers();
        window.pollEvents();
        if (window.shouldClose()) {
            break;
        }
    }
}

} // namespace Demo
