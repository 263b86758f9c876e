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

void Window::create(int width, int height, const char* title, bool fullscreen, bool vsync)
{
    this->width = width;
    this->height = height;

    if (!glfwInit()) {
        throw Texception("Failed to initialize GLFW.");
    }

    GLFWmonitor* monitor = fullscreen ? glfwGetPrimaryMonitor() : nullptr;
    // No hints: Mesa and the desktop drivers give a compatibility context of
    // their newest version, which has everything the show uses.
    window = glfwCreateWindow(width, height, title, monitor, nullptr);
    if (!window) {
        glfwTerminate();
        throw "Failed to open a GLFW window";
    }

    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
    glfwMakeContextCurrent(window);
    if (!vsync) {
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
