/*
 * Checks the shared window singleton and its GL context: its size, a context of at least 3.3 with
 * the engine's vertex array bound, and a hidden cursor. It also checks that only an Escape press
 * sets the close flag, how fitPicture places a picture in a frame of another size, and that
 * drawing goes straight into the default framebuffer.
 */
#include "core/VertexArray.hpp"
#include "core/Window.hpp"
#include "support/GlContext.hpp"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

TEST(Window, OpensAContextOfVersion33OrLaterWithTheVertexArrayBound)
{
    TestSupport::ensureGlContext(640, 360);
    Tarnvel::Window& window = Tarnvel::Window::instance();
    EXPECT_EQ(window.getWidth(), 640);
    EXPECT_EQ(window.getHeight(), 360);
    EXPECT_EQ(glfwGetCurrentContext(), window.handle());

    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Version 3.3 reads as 33 and 4.1 as 41, an ordering that holds while the minor number stays
    // below 10.
    EXPECT_GE(major * 10 + minor, 33);

    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_NE(bound, 0);
    EXPECT_EQ(static_cast<GLuint>(bound), Tarnvel::VertexArray::instance().name());

    EXPECT_EQ(glfwGetInputMode(window.handle(), GLFW_CURSOR), GLFW_CURSOR_HIDDEN);
}

TEST(Window, EscapePressSetsTheCloseFlagAndOtherKeysDoNot)
{
    TestSupport::ensureGlContext();
    Tarnvel::Window& window = Tarnvel::Window::instance();
    GLFWwindow* handle = window.handle();

    // Later tests share the window, so the flag is cleared both before and after.
    glfwSetWindowShouldClose(handle, GLFW_FALSE);
    // Release and repeat events of Escape, and a press of another key, must all leave the flag
    // unset.
    Tarnvel::Window::keyCallback(handle, GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
    Tarnvel::Window::keyCallback(handle, GLFW_KEY_ESCAPE, 0, GLFW_REPEAT, 0);
    Tarnvel::Window::keyCallback(handle, GLFW_KEY_SPACE, 0, GLFW_PRESS, 0);
    EXPECT_FALSE(window.shouldClose());

    Tarnvel::Window::keyCallback(handle, GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    EXPECT_TRUE(window.shouldClose());
    glfwSetWindowShouldClose(handle, GLFW_FALSE);
}

namespace Tarnvel {
// Google Test finds this by argument-dependent lookup in Tarnvel's namespace and prints a failing
// rectangle as widthxheight+x+y.
void PrintTo(const PixelRect& rect, std::ostream* out)
{
    *out << rect.width << "x" << rect.height << "+" << rect.x << "+" << rect.y;
}
} // namespace Tarnvel

// Where the picture goes in a window of another size: as large as fits,
// centred, the bars where the shapes differ.
TEST(Window, FitPictureKeepsTheShapeCentred)
{
    struct Case {
        const char* name;
        int32_t frameWidth, frameHeight, pictureWidth, pictureHeight;
        Tarnvel::PixelRect expected;
    };
    // The picture is scaled to the limiting side and centred. 1280 x 720 in 1024 x 768 gives width
    // 1024, height 1024 * 720 / 1280 = 576 and bars of (768 - 576) / 2 = 96. In the odd case,
    // 562.5 becomes 563 and (721 - 563) / 2 = 79. 60000 * 40000 lies past the int32_t range, which
    // is what the large case guards against.
    const std::vector<Case> cases = {
        {"same size", 1280, 720, 1280, 720, {0, 0, 1280, 720}},
        {"same shape, larger screen", 1920, 1080, 1280, 720, {0, 0, 1920, 1080}},
        {"same shape, smaller", 640, 360, 1280, 720, {0, 0, 640, 360}},
        {"4:3 screen: bars above and below", 1024, 768, 1280, 720, {0, 96, 1024, 576}},
        {"16:10 screen", 1920, 1200, 1280, 720, {0, 60, 1920, 1080}},
        {"ultra-wide: bars left and right", 2560, 1080, 1280, 720, {320, 0, 1920, 1080}},
        {"one spare column: offset rounds down", 1281, 720, 1280, 720, {0, 0, 1280, 720}},
        {"odd bars", 1000, 721, 1280, 720, {0, 79, 1000, 563}},
        {"4:3 picture on 16:9", 1920, 1080, 1024, 768, {240, 0, 1440, 1080}},
        {"no overflow at large sizes", 60000, 20000, 50000, 40000, {17500, 0, 25000, 20000}},
        {"minimised window", 0, 0, 1280, 720, {0, 0, 0, 0}},
        {"empty picture", 1920, 1080, 0, 720, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tarnvel::fitPicture(c.frameWidth, c.frameHeight, c.pictureWidth, c.pictureHeight),
            c.expected)
            << c.name;
    }
}

// The show's window cannot be resized by the viewer; tests and the show ask
// for windows that fit the screen, so the framebuffer is the asked-for size
// and the picture goes straight to the window.
TEST(Window, IsNotResizableAndDrawsStraightIntoAFramebufferOfItsSize)
{
    TestSupport::ensureGlContext();
    Tarnvel::Window& window = Tarnvel::Window::instance();
    EXPECT_EQ(glfwGetWindowAttrib(window.handle(), GLFW_RESIZABLE), GLFW_FALSE);
    EXPECT_EQ(window.framebufferWidth(), window.getWidth());
    EXPECT_EQ(window.framebufferHeight(), window.getHeight());

    // The binding stays at framebuffer 0, the window's own, so no offscreen target sits between
    // the picture and the window.
    window.bindFramebuffer();
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}
