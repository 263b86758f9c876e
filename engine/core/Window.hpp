// Tarnvel::Window: the program's one window and its OpenGL context, on GLFW.
// A singleton created empty on first use, filled by create() at start-up and
// torn down at process exit, when its destructor terminates GLFW (which also
// destroys the window and the context). getWidth()/getHeight() report the
// size that was asked for, never what GLFW actually gave.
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
};

class Window {
public:
    static Window& instance();

    // Throws Texception "Failed to initialize GLFW." or, when the window
    // cannot be opened, the plain string "Failed to open a GLFW window".
    void create(int width, int height, const char* title, bool fullscreen, bool vsync);
    void create(const WindowOptions& options);
    // Terminates GLFW now (the window and its context go with it) instead of
    // at process exit; the destructor then has nothing left to do.
    void close();
    // Throws Texception "Failed to initialize GLEW.".
    void initGlew();

    void pollEvents();
    bool shouldClose();
    void swapBuffers();

    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }

    GLFWwindow* handle() const { return window; }

    static void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

private:
    Window() = default;
    ~Window();

    GLFWwindow* window = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

} // namespace Tarnvel
