// The show's session: what it brings up from its options, that it takes the
// GL side down while the context is still current, that the scene can be
// dropped and built again under the same window, and that every file comes
// from its data root.
#include "LogoScene.hpp"
#include "ShowConstants.hpp"
#include "ShowSession.hpp"
#include "core/TFileException.hpp"
#include "core/Texception.hpp"
#include "core/VertexArray.hpp"
#include "gfx/FboStack.hpp"
#include "gfx/ShaderProgram.hpp"
#include "support/CapturedOutput.hpp"
#include "support/GlCallCounter.hpp"
#include "sync/SyncDevice.hpp"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>
#include <vector>
#include <memory>
#include <string>

namespace {

Demo::ShowOptions hiddenShow(int width, int height)
{
    Demo::ShowOptions options;
    options.window = {width, height, "Tarnvel test", false, false, false};
    options.tune = Tarnvel::MusicClock::Placed;
    return options;
}

bool contextWasCurrent = false;
PFNGLDELETEVERTEXARRAYSPROC realDeleteVertexArrays = nullptr;
void GLAPIENTRY deleteVertexArrays(GLsizei n, const GLuint* arrays)
{
    contextWasCurrent = glfwGetCurrentContext() != nullptr;
    realDeleteVertexArrays(n, arrays);
}

} // namespace

TEST(ShowSession, OpensWhatItsOptionsSayAndClosesTheGlSideWhileTheContextIsCurrent)
{
    // Put in once GLEW has loaded the entry point, kept past the session.
    std::unique_ptr<TestSupport::ScopedGlEntry<__glewDeleteVertexArrays>> recorder;
    {
        Demo::ShowSession session(hiddenShow(400, 240));
        GLFWwindow* handle = session.window().handle();
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(glfwGetCurrentContext(), handle);
        EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_VISIBLE), GLFW_FALSE);
        EXPECT_EQ(session.window().getWidth(), 400);
        EXPECT_EQ(session.window().getHeight(), 240);

        GLint bound = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), Tarnvel::VertexArray::instance().name());
        EXPECT_NE(bound, 0);

        EXPECT_EQ(Tarnvel::SyncDevice::instance().record().basePath, "./data/science/sync");
        session.music().seek(2.25);
        EXPECT_DOUBLE_EQ(session.music().row(), 54.0) << "the tune at the show's tempo";

        Demo::Demo& demo = session.buildDemo();
        demo.update(1.0 / 60.0);
        demo.render();
        ASSERT_NE(Tarnvel::ShaderProgram::current(), 0u);

        recorder = std::make_unique<TestSupport::ScopedGlEntry<__glewDeleteVertexArrays>>(&deleteVertexArrays);
        realDeleteVertexArrays = recorder->original();
    }
    EXPECT_TRUE(contextWasCurrent) << "the vertex array goes before the context";
    EXPECT_EQ(glfwGetCurrentContext(), nullptr) << "and then the window";
    EXPECT_EQ(Tarnvel::ShaderProgram::current(), 0u) << "no program is current in a next context";
}

TEST(ShowSession, DropsAndBuildsTheSceneAgainUnderTheSameWindow)
{
    Demo::ShowSession session(hiddenShow(320, 180));
    GLFWwindow* handle = session.window().handle();
    EXPECT_THROW(session.demo(), Tarnvel::Texception);

    TestSupport::CapturedOutput log;
    Tarnvel::SyncDeviceRecord& tracks = Tarnvel::SyncDevice::instance().record();
    for (int build = 0; build < 2; ++build) {
        Demo::Demo& demo = session.buildDemo();
        demo.update(1.0 / 60.0);
        demo.render();
        EXPECT_EQ(Tarnvel::FboStack::depth(), 0u);
        // The tracks are read again with the rest of the scene: one asked
        // for in between is forgotten.
        EXPECT_EQ(tracks.trackCount(), 34u);
        tracks.getTrack("not-of-the-scene");
    }

    // A pre-roll renders the frames before the position, then places the music there.
    const long renders = Demo::LogoScene::renderCount();
    session.preroll(1.0, 1.5, 10.0);
    EXPECT_EQ(Demo::LogoScene::renderCount(), renders + 5);
    EXPECT_DOUBLE_EQ(session.music().row(), 1.5 * Demo::Show::rowsPerSecond);
    session.dropDemo();
    EXPECT_FALSE(session.hasDemo());
    EXPECT_EQ(session.window().handle(), handle);
    EXPECT_EQ(glfwGetCurrentContext(), handle);

    // Each build loads the scene; each drop releases its eight textures.
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "DEBUG - Hello Demo::Demo!"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "DEBUG - ~Texture()"), 16);
    EXPECT_EQ(lines.back(), "DEBUG - ~Texture()");
}

TEST(ShowSession, ReadsTheTuneAndTheSceneFromItsDataRoot)
{
    const std::string root = "./no-such-data-root";
    Demo::ShowOptions options = hiddenShow(320, 180);
    options.dataRoot = Tarnvel::DataRoot(root);
    try {
        Demo::ShowSession session(options);
        FAIL() << "the tune was found outside the data root";
    } catch (const Tarnvel::Texception& error) {
        EXPECT_STREQ(error.what(), "Failed to open tune.");
    }

    options.tune.reset();
    Demo::ShowSession session(options);
    EXPECT_EQ(Tarnvel::SyncDevice::instance().record().basePath, root + "/science/sync");
    try {
        session.buildDemo();
        FAIL() << "the scene found its pictures outside the data root";
    } catch (const Tarnvel::TFileException& error) {
        EXPECT_EQ(std::string(error.what()), "Failed to open file \"" + root + "/img/foo.png\"");
    }
    EXPECT_FALSE(session.hasDemo());
}

namespace {

struct HalfWayCase {
    const char* name;
    // Below the data root, removed from its copy.
    std::string missing;
    std::string message;
};

} // namespace

// A session that fails half-way, at the tune or at the scene's pictures,
// releases what it opened: the next session in the process opens the sound
// device and the tune again, and plays.
TEST(ShowSession, AFailedSessionLeavesTheNextOneFreeToPlay)
{
    const std::filesystem::path copy =
        std::filesystem::temp_directory_path() / ("kelmiraput-session-data-" + std::to_string(::getpid()));
    // Gone however the test ends.
    const std::unique_ptr<const std::filesystem::path, void (*)(const std::filesystem::path*)> removeCopy(
        &copy, [](const std::filesystem::path* path) {
            std::error_code ignored;
            std::filesystem::remove_all(*path, ignored);
        });
    const std::vector<HalfWayCase> cases = {
        {"the tune missing", "selvo_02.mp3", "Failed to open tune."},
        {"a picture missing", "img/foo.png", "Failed to open file \"" + (copy / "img/foo.png").string() + "\""},
    };
    for (const HalfWayCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(copy);
        std::filesystem::copy("./data", copy, std::filesystem::copy_options::recursive);
        std::filesystem::remove(copy / c.missing);
        Demo::ShowOptions broken = hiddenShow(320, 180);
        broken.dataRoot = Tarnvel::DataRoot(copy.string());
        // The live clock: the sound device itself is what must come free.
        broken.tune = Tarnvel::MusicClock::Live;
        try {
            Demo::ShowSession session(broken);
            session.buildDemo();
            ADD_FAILURE() << "the broken data was not noticed";
        } catch (const Tarnvel::Texception& error) {
            EXPECT_EQ(error.what(), c.message);
        }

        Demo::ShowSession good(hiddenShow(320, 180));
        good.music().play();
        good.music().seek(2.25);
        EXPECT_DOUBLE_EQ(good.music().row(), 54.0);
        Demo::Demo& demo = good.buildDemo();
        demo.update(1.0 / 60.0);
        demo.render();
    }
}
