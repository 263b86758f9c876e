#include "core/VertexArray.hpp"
#include "core/Window.hpp"
#include "support/GlContext.hpp"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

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

    glfwSetWindowShouldClose(handle, GLFW_FALSE);
    Tarnvel::Window::keyCallback(handle, GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
    Tarnvel::Window::keyCallback(handle, GLFW_KEY_ESCAPE, 0, GLFW_REPEAT, 0);
    Tarnvel::Window::keyCallback(handle, GLFW_KEY_SPACE, 0, GLFW_PRESS, 0);
    EXPECT_FALSE(window.shouldClose());

    Tarnvel::Window::keyCallback(handle, GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    EXPECT_TRUE(window.shouldClose());
    glfwSetWindowShouldClose(handle, GLFW_FALSE);
}
