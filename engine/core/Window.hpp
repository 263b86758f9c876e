// Tarnvel::Window: the program's one window and its OpenGL context, on GLFW.
// A singleton created empty on first use, filled by create() at start-up and
// torn down at process exit, when its destructor terminates GLFW (which also
// destroys the window and the context). getWidth()/getHeight() report the
// size that was asked for: every render target is made at that size. The
// window itself may be larger (a fullscreen window on a screen without the
// asked-for mode); the picture is then scaled into it, aspect kept.
#pragma once

#include <cstdint>
#include <string>

struct GLFWwindow;

namespace Tarnvel {

// How the window opens. visible false keeps it off the screen (a capture or
// a test needs only the context).
struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Tarnvel";
    bool fullscreen = false;
    bool vsync = true;
    bool visible = true;
    // The show's window keeps its size; a tool's (the studio) may be resized,
    // and then shows the picture in part of it.
    bool resizable = false;
    // Who puts the picture on the screen when the window's framebuffer is not
    // the picture's size. true: the window, through a stand-in target that
    // swapBuffers() scales in (the show). false: the front, which renders into
    // a target of its own and shows it where its layout says (the studio);
    // the window then binds its own framebuffer and makes no stand-in.
    bool scalesPicture = true;
};

// A rectangle of window pixels, origin at the lower left as GL counts.
struct PixelRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The largest rectangle of the picture's shape that fits the frame, centred:
// bars left and right when the frame is wider, above and below when it is
// taller. Empty when either size is empty.
PixelRect fitPicture(int32_t frameWidth, int32_t frameHeight, int32_t pictureWidth,
    int32_t pictureHeight);

class Window {
public:
    static Window& instance();

    // The window is not resizable. Throws Texception "Failed to initialize
    // GLFW." or, when the window cannot be opened, logs the ERROR line
    // "Failed to open a GLFW window" and throws that plain string.
    void create(int width, int height, const char* title, bool fullscreen, bool vsync);
    void create(const WindowOptions& options);
    // Terminates GLFW now (the window and its context go with it) instead of
    // at process exit; the destructor then has nothing left to do.
    void close();
    // Throws Texception "Failed to initialize GLEW.".
    void initGlew();

    void pollEvents();
    bool shouldClose();
    // When the picture went to the stand-in target (see bindFramebuffer), it
    // is scaled into the window first, with black bars around it.
    void swapBuffers();

    // Makes the window the draw target, with a viewport of the asked-for
    // size. While the window's framebuffer has that size, or the front shows
    // the picture itself (scalesPicture false), this is the window itself
    // (framebuffer 0); otherwise it is a stand-in target of the asked-for
    // size that swapBuffers() scales into the window, so passes that work in
    // pixel coordinates see the size they were made for.
    void bindFramebuffer();

    // The size render targets and viewports are made at from now on (the
    // studio's preview sizes); the window itself keeps its size. Only
    // between frames, with no framebuffer pushed.
    void setPictureSize(int32_t width, int32_t height);

    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }

    // The window's framebuffer size as GLFW last reported it.
    int32_t framebufferWidth() const { return frameWidth; }
    int32_t framebufferHeight() const { return frameHeight; }

    GLFWwindow* handle() const { return window; }

    static void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

private:
    Window() = default;
    ~Window();

    static void framebufferSizeCallback(GLFWwindow* window, int width, int height);
    void dropStandIn();

    GLFWwindow* window = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    bool scalesPicture = true;
    // Stand-in target, made on first need and deleted with the window.
    uint32_t standInFramebuffer = 0;
    uint32_t standInColour = 0;
    bool drawingToStandIn = false;
};

} // namespace Tarnvel
