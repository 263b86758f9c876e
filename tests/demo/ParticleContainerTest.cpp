/*
 * Exercises ParticleContainer inside a live GL context: each test builds a container, which
 * compiles and links its shaders from ./data/shaders relative to the working directory, then
 * checks its logging, uniforms, buffer uploads and draw calls. DrawRecorder hooks
 * glDrawArraysInstanced for its lifetime and snapshots vertex attributes 0 and 1 at each call, so
 * it must be created after setup and before the draw under test. OffscreenTarget redirects
 * rendering into a 96×96 texture so one test can check where a particle's pixels land. The uniform
 * helpers read values back from the container's program.
 */
#include "ParticleContainer.hpp"
#include "support/CapturedOutput.hpp"
#include "support/GlCallCounter.hpp"
#include "support/GlContext.hpp"

#include <GL/glew.h>
#include <unistd.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Demo::Particle;
using Demo::ParticleContainer;

// Every glDrawArraysInstanced while it lives, with the vertex state GL had
// at that moment; the call still reaches GL.
struct InstancedDraw {
    GLenum mode;
    GLint first;
    GLsizei vertices;
    GLsizei instances;
    GLint enabled[2];
    GLint divisor[2];
    GLint components[2];
    GLint buffer[2];
};

class DrawRecorder {
public:
    // The body runs after the entry member is built, so original() is available; clearing the
    // shared list makes each recorder see only draws made during its own life, which the stream
    // test relies on when its second recorder expects exactly one draw.
    DrawRecorder() { real = entry.original(); draws().clear(); }

    static std::vector<InstancedDraw>& draws()
    {
        // Function-local static because record is a plain GL callback with no object to hold the
        // list; all recorders share it.
        static std::vector<InstancedDraw> recorded;
        return recorded;
    }

private:
    static void GLAPIENTRY record(GLenum mode, GLint first, GLsizei vertices, GLsizei instances)
    {
        // The snapshot is taken before forwarding, so the attribute state is what GL uses for this
        // very call, not what draw() leaves behind.
        InstancedDraw draw{mode, first, vertices, instances, {}, {}, {}, {}};
        for (GLuint i = 0; i < 2; ++i) {
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &draw.enabled[i]);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &draw.divisor[i]);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &draw.components[i]);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &draw.buffer[i]);
        }
        draws().push_back(draw);
        real(mode, first, vertices, instances);
    }

    static inline PFNGLDRAWARRAYSINSTANCEDPROC real = nullptr;
    TestSupport::ScopedGlEntry<__glewDrawArraysInstanced> entry{&record};
};

glm::mat4 uniformMatrix(ParticleContainer& container, const char* name)
{
    // Starts at zero so a query that writes nothing can never pass for the identity or any matrix
    // a test sets.
    glm::mat4 value(0.0f);
    const GLuint program = container.shader().id();
    glGetUniformfv(program, glGetUniformLocation(program, name), glm::value_ptr(value));
    return value;
}

float uniformFloat(ParticleContainer& container, const char* name)
{
    // Starts at -1 so an unwritten result cannot match the expected clock.
    float value = -1.0f;
    const GLuint program = container.shader().id();
    glGetUniformfv(program, glGetUniformLocation(program, name), &value);
    return value;
}

// draw() must leave attributes 0 and 1 disabled with divisor 0, or later draws by other code would
// inherit per-instance stepping or stale arrays.
void expectAttributesOffAfterDraw()
{
    for (GLuint i = 0; i < 2; ++i) {
        GLint enabled = -1;
        GLint divisor = -1;
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &divisor);
        EXPECT_EQ(enabled, GL_FALSE) << "attribute " << i;
        EXPECT_EQ(divisor, 0) << "attribute " << i;
    }
}

class ParticleContainerTest : public testing::Test {
protected:
    // The container compiles shaders in its constructor, so a current context must exist before
    // each test body.
    void SetUp() override { TestSupport::ensureGlContext(); }
};

TEST_F(ParticleContainerTest, BuildsItsProgramFromTheParticleShadersWithoutErrors)
{
    // Output is captured before the constructor runs; the log lists the fragment shader before the
    // vertex shader and exactly one link message.
    TestSupport::CapturedOutput out;
    ParticleContainer container(nullptr);
    const std::vector<std::string> lines = out.lines();
    const std::vector<std::string> expected = {
        "DEBUG - Compiling shader from file ./data/shaders/particle.fs",
        "DEBUG - Compiling shader from file ./data/shaders/particle.vs",
        "DEBUG - Linked.",
    };
    EXPECT_EQ(lines, expected);

    GLint linked = GL_FALSE;
    glGetProgramiv(container.shader().id(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
}

// Where ./data/shaders has no particle shaders the program does not link; a
// draw would splat with whichever program is current, so there is none.
TEST_F(ParticleContainerTest, WithoutItsShadersTheContainerDrawsNothing)
{
    // The working directory is switched to a fresh empty directory only around the constructor, so
    // ./data/shaders resolves to nothing; the pid keeps concurrent runs apart, and restoring the
    // directory straight away lets later tests find the real shaders.
    const std::filesystem::path showDir = std::filesystem::current_path();
    const std::filesystem::path empty = std::filesystem::temp_directory_path()
        / ("particles-without-shaders-" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    std::filesystem::current_path(empty);
    TestSupport::CapturedOutput out;
    ParticleContainer container(nullptr);
    std::filesystem::current_path(showDir);
    std::filesystem::remove_all(empty);
    EXPECT_NE(out.text().find("ERROR - Failed to read shader file \"./data/shaders/particle.fs\""),
              std::string::npos) << out.text();
    container.addParticle(Particle{0.0f, 0.0f, 0.0f});
    container.stream();

    // Created after stream() so the only call observed is one draw() itself might make.
    DrawRecorder recorder;
    container.draw();
    EXPECT_TRUE(DrawRecorder::draws().empty());
}

TEST_F(ParticleContainerTest, EmptyContainerSetsIdentityMatricesAndDrawsNoInstances)
{
    ParticleContainer container(nullptr);
    DrawRecorder recorder;
    container.draw();

    // With nothing added or streamed, draw() still issues one call with zero instances, and M, V
    // and P keep the identity the container starts with.
    ASSERT_EQ(DrawRecorder::draws().size(), 1u);
    const InstancedDraw& draw = DrawRecorder::draws()[0];
    EXPECT_EQ(draw.mode, static_cast<GLenum>(GL_TRIANGLE_STRIP));
    EXPECT_EQ(draw.first, 0);
    EXPECT_EQ(draw.vertices, 4);
    EXPECT_EQ(draw.instances, 0);
    for (const char* name : {"M", "V", "P"}) {
        EXPECT_EQ(uniformMatrix(container, name), glm::mat4(1.0f)) << name;
    }
    expectAttributesOffAfterDraw();
}

TEST_F(ParticleContainerTest, FiveThousandStreamedParticlesTakeOneInstancedCall)
{
    ParticleContainer container(nullptr);
    // i % 50 picks the column and i / 50 the row, a 50 by 100 grid; i = 4999 lands at (49, 99, 0).
    for (int i = 0; i < 5000; ++i) {
        container.addParticle({static_cast<float>(i % 50), static_cast<float>(i / 50), 0.0f});
    }
    container.stream();
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3));
    const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0), glm::vec3(0, 1, 0));
    const glm::mat4 projection = glm::perspective(0.8f, 16.0f / 9.0f, 0.1f, 100.0f);
    container.setModel(model);
    container.setView(view);
    container.setProjection(projection);

    DrawRecorder recorder;
    container.draw();

    ASSERT_EQ(DrawRecorder::draws().size(), 1u);
    const InstancedDraw& draw = DrawRecorder::draws()[0];
    EXPECT_EQ(draw.mode, static_cast<GLenum>(GL_TRIANGLE_STRIP));
    EXPECT_EQ(draw.first, 0);
    EXPECT_EQ(draw.vertices, 4);
    EXPECT_EQ(draw.instances, 5000);
    // During the call: corners per vertex, positions per instance, from two
    // different buffers, three components each.
    EXPECT_EQ(draw.enabled[0], GL_TRUE);
    EXPECT_EQ(draw.enabled[1], GL_TRUE);
    EXPECT_EQ(draw.divisor[0], 0);
    EXPECT_EQ(draw.divisor[1], 1);
    EXPECT_EQ(draw.components[0], 3);
    EXPECT_EQ(draw.components[1], 3);
    EXPECT_NE(draw.buffer[0], 0);
    EXPECT_NE(draw.buffer[1], 0);
    EXPECT_NE(draw.buffer[0], draw.buffer[1]);

    EXPECT_EQ(uniformMatrix(container, "M"), model);
    EXPECT_EQ(uniformMatrix(container, "V"), view);
    EXPECT_EQ(uniformMatrix(container, "P"), projection);
    expectAttributesOffAfterDraw();
}

TEST_F(ParticleContainerTest, StreamSpecifiesFreshStorageEveryCallAndDrawNeverOutrunsIt)
{
    ParticleContainer container(nullptr);
    // The counters start after the constructor, so only buffer uploads made by stream() are
    // counted.
    TestSupport::GlCallCounter<__glewBufferData> bufferData;
    TestSupport::GlCallCounter<__glewBufferSubData> bufferSubData;
    GLint size = -1;
    GLint usage = 0;

    TestSupport::CapturedOutput out;
    container.stream();
    // Reads whatever stream() left bound to GL_ARRAY_BUFFER; an empty container still specifies
    // storage, of zero bytes.
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 0);

    for (int i = 0; i < 3; ++i) {
        container.addParticle({1.0f, 2.0f, static_cast<float>(i)});
    }
    container.stream();
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
    // Three particles of three floats each: 3 × 3 × 4 = 36 bytes.
    EXPECT_EQ(size, 36);
    EXPECT_EQ(usage, GL_STREAM_DRAW);
    EXPECT_EQ(out.text(), "DEBUG - Streaming..\nDEBUG - Streaming..\n");
    // Two streams, two glBufferData calls and no glBufferSubData: every stream specifies new
    // storage instead of writing into the old.
    EXPECT_EQ(bufferData.count(), 2);
    EXPECT_EQ(bufferSubData.count(), 0);

    // Two more particles, not streamed yet: the buffer still holds three.
    container.addParticle({4, 4, 4});
    container.addParticle({5, 5, 5});
    {
        DrawRecorder recorder;
        container.draw();
        ASSERT_EQ(DrawRecorder::draws().size(), 1u);
        // The instance count comes from the last stream(), 3, not from the 5 particles held.
        EXPECT_EQ(DrawRecorder::draws()[0].instances, 3);
    }
    container.stream();
    DrawRecorder recorder;
    container.draw();
    ASSERT_EQ(DrawRecorder::draws().size(), 1u);
    EXPECT_EQ(DrawRecorder::draws()[0].instances, 5);
}

TEST_F(ParticleContainerTest, UpdateAdvancesTheClockAndSetsTheFrameUniforms)
{
    ParticleContainer container(nullptr);
    const glm::mat4 view = glm::lookAt(glm::vec3(3, 4, 5), glm::vec3(0), glm::vec3(0, 1, 0));
    container.setView(view);
    // Two steps of 0.5 add to exactly 1.0, which a float holds exactly, so EXPECT_EQ on the clock
    // is exact.
    container.update(0.5);
    container.update(0.5);

    // update() leaves the container's program current and points the particleTex sampler at
    // texture unit 1.
    EXPECT_EQ(Tarnvel::ShaderProgram::current(), container.shader().id());
    EXPECT_EQ(uniformFloat(container, "iGlobalTime"), 1.0f);
    GLint unit = -1;
    glGetUniformiv(container.shader().id(), glGetUniformLocation(container.shader().id(), "particleTex"), &unit);
    EXPECT_EQ(unit, 1);
    EXPECT_EQ(uniformMatrix(container, "V"), view);
}

// Renders into an RGBA8 framebuffer of its own; restores the window's.
class OffscreenTarget {
public:
    // At 4 bytes per pixel a row is 384 bytes, a multiple of 4, so rows read back without padding
    // under the default pack alignment.
    static constexpr int kSize = 96;

    OffscreenTarget()
    {
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colour, 0);
        glViewport(0, 0, kSize, kSize);
        // Cleared to transparent black so only pixels the draw writes have any red.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    ~OffscreenTarget()
    {
        // Restores the default framebuffer and the window's viewport so later tests render where
        // they expect.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &colour);
        glViewport(0, 0, TestSupport::kGlWidth, TestSupport::kGlHeight);
    }

    bool complete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }

    // Red channel, row 0 at the bottom as GL counts window coordinates.
    std::vector<unsigned char> red() const
    {
        std::vector<unsigned char> rgba(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<unsigned char> channel(kSize * kSize);
        for (int i = 0; i < kSize * kSize; ++i) {
            // Keeps every fourth byte, the red one, so channel[y * kSize + x] is pixel (x, y).
            channel[i] = rgba[i * 4];
        }
        return channel;
    }

private:
    GLuint framebuffer = 0;
    GLuint colour = 0;
};

TEST_F(ParticleContainerTest, ParticleLandsWhereItsMatricesProjectIt)
{
    // First, while unit 0 is active: the target binds a texture of its own.
    OffscreenTarget target;
    ASSERT_TRUE(target.complete());

    // A plain white sprite on unit 1, where the scene binds the real one.
    Tarnvel::Texture sprite(GL_TEXTURE_2D);
    const unsigned char white[2 * 2 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                            255, 255, 255, 255, 255, 255, 255, 255};
    sprite.image2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    sprite.setParameter(GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    sprite.setParameter(GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Unbound from the active unit, then bound on unit 1, the unit update() assigns to
    // particleTex.
    sprite.unbind();
    sprite.activate(1);
    sprite.bind();

    ParticleContainer container(&sprite);
    const glm::vec3 position(1.5f, -1.0f, 0.5f);
    container.addParticle({position.x, position.y, position.z});
    container.stream();
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, 0.25f, 0.0f));
    const glm::mat4 view = glm::lookAt(glm::vec3(1, 1, 8), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    const glm::mat4 projection = glm::perspective(glm::radians(45.0f), 1.0f, 0.1f, 100.0f);
    container.setModel(model);
    container.setView(view);
    container.setProjection(projection);
    // update(0.0) sets the frame uniforms with the clock at zero; fisheye 0 and an all-ones
    // colormask then let the white sprite write full red.
    container.update(0.0);
    container.shader().setUniform1f("fisheye", 0.0f);
    container.shader().setUniform4f("colormask", 1, 1, 1, 1);

    container.draw();
    const std::vector<unsigned char> red = target.red();

    // Clip to window coordinates: NDC in [-1, 1] maps to [0, 96], so an NDC x of 0 lands at pixel
    // 48.
    const glm::vec4 clip = projection * view * model * glm::vec4(position, 1.0f);
    const float expectedX = (clip.x / clip.w + 1.0f) * 0.5f * OffscreenTarget::kSize;
    const float expectedY = (clip.y / clip.w + 1.0f) * 0.5f * OffscreenTarget::kSize;

    // The centre of the lit pixels is the projected particle; a sprite, not
    // a point or the whole target.
    double sumX = 0.0;
    double sumY = 0.0;
    int lit = 0;
    for (int y = 0; y < OffscreenTarget::kSize; ++y) {
        for (int x = 0; x < OffscreenTarget::kSize; ++x) {
            // Above half intensity counts as lit; each lit pixel contributes its centre, x + 0.5
            // and y + 0.5.
            if (red[y * OffscreenTarget::kSize + x] > 128) {
                sumX += x + 0.5;
                sumY += y + 0.5;
                ++lit;
            }
        }
    }
    // More than 4 lit pixels rules out a single point and fewer than 9216 / 20 = 460 rules out
    // filling the target; the centroid must then lie within 0.75 pixel of the projection.
    ASSERT_GT(lit, 4);
    EXPECT_LT(lit, OffscreenTarget::kSize * OffscreenTarget::kSize / 20);
    EXPECT_NEAR(sumX / lit, expectedX, 0.75);
    EXPECT_NEAR(sumY / lit, expectedY, 0.75);

    // Returns the active unit to 0 after unbinding the sprite, so later tests bind their textures
    // on unit 0.
    sprite.unbind();
    sprite.activate(0);
}

} // namespace
