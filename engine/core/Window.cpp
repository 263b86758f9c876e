#include "core/Window.hpp"

#include "core/Texception.hpp"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

namespace Tarnvel {

Window& Window::instance()
{
    static Window window;
    return window;
}

Window::~Window()
{
    glfwTerminate();
}

void Window::close()
{
    glfwTerminate();
    window = nullptr;
}

void Window::create(int width, int height, const char* title, bool fullscreen, bool vsync)
{
    create(WindowOptions{width, height, title, fullscreen, vsync, true});
}

void Window::create(const WindowOptions& options)
{
    this->width = options.width;
    this->height = options.height;

    if (!glfwInit()) {
        throw Texception("Failed to initialize GLFW.");
    }
    // The show sets no hint; a hidden window is asked for only off screen.
    if (!options.visible) {
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    }

    GLFWmonitor* monitor = options.fullscreen ? glfwGetPrimaryMonitor() : nullptr;
    // No hints: Mesa and the desktop drivers give a compatibility context of
    // their newest version, which has everything the show uses.
    window = glfwCreateWindow(width, height, options.title.c_str(), monitor, nullptr);
    if (!window) {
        glfwTerminate();
        throw "Failed to open a GLFW window";
    }

    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
    glfwMakeContextCurrent(window);
    if (!options.vsync) {
        glfwSwapInterval(0);
    }
    glfwSetKeyCallback(window, keyCallback);
}

void Window::initGlew()
{
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        throw Texception("Failed to initialize GLEW.");
    }
}

void Window::pollEvents()
{
    glfwPollEvents();
}

bool Window::shouldClose()
{
    return glfwWindowShouldClose(window) != 0;
}

void Window::swapBuffers()
{
    glfwSwapBuffers(window);
}

void Window::keyCallback(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/)
{
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) {
        glfwSetWindowShouldClose(window, GL_TRUE);
    }
}

} // namespace Tarnvel
