#include "core/Window.hpp"

#include "core/Logger.hpp"
#include "core/Texception.hpp"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

namespace Tarnvel {

PixelRect fitPicture(int32_t frameWidth, int32_t frameHeight, int32_t pictureWidth,
    int32_t pictureHeight)
{
    if (frameWidth <= 0 || frameHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) {
        return {};
    }
    // 64-bit products: a size times a size passes 2^31 from 46341 pixels on.
    const int64_t wideAcross = int64_t{frameWidth} * pictureHeight;
    const int64_t wideDown = int64_t{frameHeight} * pictureWidth;
    PixelRect rect;
    if (wideAcross > wideDown) {
        rect.height = frameHeight;
        rect.width = static_cast<int32_t>((wideDown + pictureHeight / 2) / pictureHeight);
        rect.x = (frameWidth - rect.width) / 2;
    } else {
        rect.width = frameWidth;
        rect.height = static_cast<int32_t>((wideAcross + pictureWidth / 2) / pictureWidth);
        rect.y = (frameHeight - rect.height) / 2;
    }
    return rect;
}

Window& Window::instance()
{
    static Window window;
    return window;
}

Window::~Window()
{
    close();
}

void Window::close()
{
    // The context is still current here: the window outlives every other
    // user of GL.
    dropStandIn();
    glfwTerminate();
    window = nullptr;
}

void Window::dropStandIn()
{
    if (standInFramebuffer != 0) {
        glDeleteFramebuffers(1, &standInFramebuffer);
        glDeleteRenderbuffers(1, &standInColour);
        standInFramebuffer = 0;
        standInColour = 0;
        drawingToStandIn = false;
    }
}

void Window::create(int width, int height, const char* title, bool fullscreen, bool vsync)
{
    create(WindowOptions{width, height, title, fullscreen, vsync, true});
}

void Window::create(const WindowOptions& options)
{
    this->width = options.width;
    this->height = options.height;
    scalesPicture = options.scalesPicture;

    if (!glfwInit()) {
        throw Texception("Failed to initialize GLFW.");
    }
    // A hidden window is asked for only off screen (the capture, the tests).
    if (!options.visible) {
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    }

    GLFWmonitor* monitor = options.fullscreen ? glfwGetPrimaryMonitor() : nullptr;
    // The show is made for one size; a window the viewer drags bigger would
    // only scale it. No context hints: Mesa and the desktop drivers give a
    // compatibility context of their newest version, which has everything
    // the show uses.
    glfwWindowHint(GLFW_RESIZABLE, options.resizable ? GLFW_TRUE : GLFW_FALSE);
    window = glfwCreateWindow(width, height, options.title.c_str(), monitor, nullptr);
    if (!window) {
        glfwTerminate();
        // Thrown as a plain string, which the run-time cannot print: the log
        // line is what tells the viewer why the show did not start.
        const char* message = "Failed to open a GLFW window";
        Logger::instance().error("%s", message);
        throw message;
    }

    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
    glfwMakeContextCurrent(window);
    if (!options.vsync) {
        glfwSwapInterval(0);
    }
    glfwSetKeyCallback(window, keyCallback);

    // A fullscreen window takes the closest mode the monitor has, which need
    // not be the asked-for size (a desktop that does not switch modes gives
    // the whole screen); a window manager may also size a window its way.
    int frameW = 0;
    int frameH = 0;
    glfwGetFramebufferSize(window, &frameW, &frameH);
    frameWidth = frameW;
    frameHeight = frameH;
    glfwSetFramebufferSizeCallback(window, framebufferSizeCallback);
}

void Window::setPictureSize(int32_t width, int32_t height)
{
    if (width == this->width && height == this->height) {
        return;
    }
    this->width = width;
    this->height = height;
    // The stand-in target has the old size: made again on its next use.
    dropStandIn();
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

void Window::bindFramebuffer()
{
    const bool straightToWindow = !window || !scalesPicture || (frameWidth == width && frameHeight == height);
    if (straightToWindow) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        drawingToStandIn = false;
    } else {
        if (standInFramebuffer == 0) {
            glGenRenderbuffers(1, &standInColour);
            glBindRenderbuffer(GL_RENDERBUFFER, standInColour);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
            glGenFramebuffers(1, &standInFramebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, standInFramebuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                standInColour);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, standInFramebuffer);
        drawingToStandIn = true;
    }
    glViewport(0, 0, width, height);
}

void Window::swapBuffers()
{
    if (drawingToStandIn) {
        const PixelRect picture = fitPicture(frameWidth, frameHeight, width, height);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, standInFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The bars are black whatever clear colour the scene left set.
        GLfloat clearColour[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
        if (picture.width > 0 && picture.height > 0) {
            glBlitFramebuffer(0, 0, width, height, picture.x, picture.y,
                picture.x + picture.width, picture.y + picture.height, GL_COLOR_BUFFER_BIT,
                GL_LINEAR);
        }
    }
    glfwSwapBuffers(window);
    if (drawingToStandIn) {
        // Between frames the window's target stays bound, as with framebuffer 0.
        glBindFramebuffer(GL_FRAMEBUFFER, standInFramebuffer);
    }
}

void Window::keyCallback(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/)
{
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) {
        glfwSetWindowShouldClose(window, GL_TRUE);
    }
}

void Window::framebufferSizeCallback(GLFWwindow* /*window*/, int width, int height)
{
    instance().frameWidth = width;
    instance().frameHeight = height;
}

} // namespace Tarnvel
