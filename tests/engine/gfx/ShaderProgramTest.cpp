/*
 * Tests ShaderProgram against a live context. It covers building from strings or files, the cache
 * of the current program that keeps glUseProgram to real switches, the uniform location cache, and
 * the log lines each build writes. Some tests swap GL entry points through ScopedGlEntry, either
 * to count calls or to stand in for driver behaviour such as an empty compile log or a recycled
 * program name. Log checks go through CapturedOutput, and logShape reduces driver-worded text to
 * markers so the expected logs do not depend on the driver's wording.
 */
#include "engine/gfx/GfxFixtures.hpp"
#include "gfx/ShaderProgram.hpp"
#include "support/CapturedOutput.hpp"
#include "support/GlCallCounter.hpp"
#include "support/GlContext.hpp"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tarnvel::ShaderProgram;
using Tarnvel::ShaderSource;
using TestSupport::CapturedOutput;
using TestSupport::GlCallCounter;
using TestSupport::ScopedGlEntry;

namespace {

// The vertex stage paired with most fragment sources; it reads position from location 0.
const char* const kVertex = R"(#version 330
layout(location = 0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
)";

// main uses both gain and tint, so both stay active uniforms with valid locations.
const char* const kFragment = R"(#version 330
uniform float gain;
uniform vec4 tint;
out vec4 color;
void main() { color = tint * gain; }
)";

// The missing semicolon after the assignment makes this stage fail to compile.
const char* const kBrokenFragment = R"(#version 330
out vec4 color;
void main() { color = vec4(1.0) }
)";

// The dangling "+" makes this stage fail to compile.
const char* const kBrokenVertex = R"(#version 330
void main() { gl_Position = vec4(1.0) +; }
)";

// Each stage compiles; only the link can tell they do not fit together.
const char* const kVertexWritingUv = R"(#version 330
layout(location = 0) in vec3 position;
out vec2 uv;
void main() { uv = position.xy; gl_Position = vec4(position, 1.0); }
)";

const char* const kFragmentReadingUvAsVec3 = R"(#version 330
in vec3 uv;
out vec4 color;
void main() { color = vec4(uv, 1.0); }
)";

// Compiles, since a declaration is enough for the compiler; only the link finds that shade has no
// body.
const char* const kFragmentCallingUndefined = R"(#version 330
vec4 shade();
out vec4 color;
void main() { color = shade(); }
)";

float uniformValue(const ShaderProgram& program, const char* name)
{
    float value = -1.0f;
    // Reads the stored value straight from the given program by location, whichever program is
    // current.
    glGetUniformfv(program.id(), glGetUniformLocation(program.id(), name), &value);
    return value;
}

GLuint boundProgram()
{
    GLint bound = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    return static_cast<GLuint>(bound);
}

// The log with GL's own words folded into markers, so cases can list what
// they expect: a compile ERROR line (GL's compiler log, which may run over
// several lines) becomes "<compiler log>", the link log that ends a
// program's ERROR line "<link log>". The engine's own words stay.
std::vector<std::string> logShape(CapturedOutput& out)
{
    std::vector<std::string> shape;
    // Lines matching no prefix, such as the continuation lines of a multi-line compiler log, are
    // dropped.
    for (const std::string& line : out.lines()) {
        if (line.rfind("ERROR - Program of ", 0) == 0) {
            // When a stage failed, the whole line is the engine's own words and is kept; otherwise
            // everything after " not linked: " is GL's link log.
            bool stageFailed = line.ends_with("did not build") || line.ends_with("neither stage built");
            size_t reason = line.find(" not linked: ");
            shape.push_back(stageFailed || reason == std::string::npos
                                ? line
                                : line.substr(0, reason + 13) + "<link log>");
        } else if (line.rfind("ERROR - Failed to read shader file ", 0) == 0) {
            shape.push_back(line);
        } else if (line.rfind("ERROR - ", 0) == 0) {
            // 8 is the length of "ERROR - "; a line with nothing after that prefix becomes
            // "<empty>".
            shape.push_back(line.size() > 8 ? "ERROR - <compiler log>" : "ERROR - <empty>");
        } else if (line.rfind("DEBUG - ", 0) == 0 || line.rfind("WARNING - ", 0) == 0) {
            shape.push_back(line);
        }
    }
    return shape;
}

class ShaderProgramTest : public testing::Test {
protected:
    void SetUp() override { TestSupport::ensureGlContext(); }
};

} // namespace

TEST_F(ShaderProgramTest, UseCallsGlOnlyWhenAnotherProgramIsCurrent)
{
    ShaderProgram a(kFragment, kVertex, ShaderSource::String);
    // Built from the same sources as a, but still a separate GL object with its own id.
    ShaderProgram b(kFragment, kVertex, ShaderSource::String);
    b.use();

    // Counting starts with b current, so a's first use must reach GL and its second must not.
    GlCallCounter<__glewUseProgram> useProgram;
    a.use();
    a.use();
    EXPECT_EQ(useProgram.count(), 1);
    EXPECT_EQ(boundProgram(), a.id());
    EXPECT_EQ(ShaderProgram::current(), a.id());

    useProgram.reset();
    b.use();
    a.use();
    b.use();
    // Each of the three uses switches programs, so each reaches GL.
    EXPECT_EQ(useProgram.count(), 3);
    EXPECT_EQ(boundProgram(), b.id());
}

// Setters never switch programs: the value lands in whichever program is
// current, exactly as a bare glUniform would.
TEST_F(ShaderProgramTest, SetterOnAProgramThatIsNotCurrentChangesTheCurrentOne)
{
    ShaderProgram current(kFragment, kVertex, ShaderSource::String);
    ShaderProgram other(kFragment, kVertex, ShaderSource::String);
    current.use();
    current.setUniform1f("gain", 0.25f);

    // other is not current, so this overwrites current's gain of 0.25, and other keeps its default
    // of 0.
    other.setUniform1f("gain", 0.75f);

    EXPECT_EQ(boundProgram(), current.id());
    EXPECT_FLOAT_EQ(uniformValue(current, "gain"), 0.75f);
    EXPECT_FLOAT_EQ(uniformValue(other, "gain"), 0.0f);
}

TEST_F(ShaderProgramTest, LocationsAreQueriedAndLoggedOncePerNameAndProgram)
{
    ShaderProgram a(kFragment, kVertex, ShaderSource::String);
    ShaderProgram b(kFragment, kVertex, ShaderSource::String);
    // Read with raw GL before counting starts, so the count below covers only the wrapper's
    // lookups and the expected log can name the real values.
    GLint gainInA = glGetUniformLocation(a.id(), "gain");
    GLint tintInA = glGetUniformLocation(a.id(), "tint");
    GLint gainInB = glGetUniformLocation(b.id(), "gain");

    GlCallCounter<__glewGetUniformLocation> getUniformLocation;
    CapturedOutput out;
    for (int frame = 0; frame < 100; ++frame) {
        a.use();
        a.setUniform1f("gain", static_cast<float>(frame));
        a.setUniform4f("tint", 0.5f, 0.25f, 0.125f, 1.0f);
        // A name the shader lacks gives -1; that result is cached too, so it is queried and logged
        // only once.
        a.setUniform1f("notDeclared", 42.0f);
        b.use();
        b.setUniform1f("gain", 2.0f * static_cast<float>(frame));
    }

    // 100 frames of five setter calls each, but only four distinct program-and-name pairs (gain,
    // tint and notDeclared in a; gain in b), hence four lookups.
    EXPECT_EQ(getUniformLocation.count(), 4);
    EXPECT_EQ(out.lines(), (std::vector<std::string>{
                               "DEBUG - gain -> " + std::to_string(gainInA),
                               "DEBUG - tint -> " + std::to_string(tintInA),
                               "DEBUG - notDeclared -> -1",
                               "DEBUG - gain -> " + std::to_string(gainInB),
                           }));
    EXPECT_EQ(a.uniformLocation("notDeclared"), -1);
    // The last frame is 99, so a's gain is 99 and b's is 2 * 99 = 198.
    EXPECT_FLOAT_EQ(uniformValue(a, "gain"), 99.0f);
    EXPECT_FLOAT_EQ(uniformValue(b, "gain"), 198.0f);
    float tint[4] = {};
    glGetUniformfv(a.id(), tintInA, tint);
    EXPECT_FLOAT_EQ(tint[0], 0.5f);
    EXPECT_FLOAT_EQ(tint[3], 1.0f);
}

TEST_F(ShaderProgramTest, MatrixAndIntegerSettersReachTheProgram)
{
    const char* fragment = R"(#version 330
uniform mat4 model;
uniform int flag;
uniform vec2 offset;
out vec4 color;
void main() { color = model * vec4(offset, float(flag), 1.0); }
)";
    ShaderProgram program(fragment, kVertex, ShaderSource::String);
    program.use();
    float model[16];
    // Element i holds i, so a transposed or misplaced element shows in the element-wise check.
    for (int i = 0; i < 16; ++i) {
        model[i] = static_cast<float>(i);
    }
    program.setUniformMatrix4fv("model", 1, false, model);
    program.setUniform1i("flag", 7);
    program.setUniform2f("offset", 1.5f, -2.5f);

    float gotModel[16] = {};
    glGetUniformfv(program.id(), program.uniformLocation("model"), gotModel);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(gotModel[i], model[i]) << "element " << i;
    }
    GLint flag = 0;
    glGetUniformiv(program.id(), program.uniformLocation("flag"), &flag);
    EXPECT_EQ(flag, 7);
    float offset[2] = {};
    glGetUniformfv(program.id(), program.uniformLocation("offset"), offset);
    EXPECT_FLOAT_EQ(offset[0], 1.5f);
    EXPECT_FLOAT_EQ(offset[1], -2.5f);
}

namespace {

struct BuildCase {
    const char* name;
    std::string fragment;
    std::string vertex;
    ShaderSource kind;
    // Compared after logShape, so it holds markers in place of GL's words.
    std::vector<std::string> expectedLog;
    bool linked;
};

} // namespace

// Building never throws; whatever goes wrong shows in the log only, in a fixed
// order: fragment stage, vertex stage, then "Linked." or one ERROR line for
// the program naming both sources. A program that did not link is never made
// current: GL would refuse it and keep drawing with the previous one.
TEST_F(ShaderProgramTest, BuildLogsEachStageThenTheLinkResult)
{
    GfxFixtures::TempDir dir;
    std::string vertexFile = dir.write("pass.vs", kVertex);
    std::string fragmentFile = dir.write("tint.fs", kFragment);
    std::string brokenFile = dir.write("broken.fs", kBrokenFragment);
    std::string emptyFile = dir.write("empty.fs", "");
    std::string uvVertexFile = dir.write("uv.vs", kVertexWritingUv);
    std::string uvFragmentFile = dir.write("uv.fs", kFragmentReadingUvAsVec3);
    std::string missingFile = dir.path("missing.fs");
    // An empty name gives the temporary folder itself.
    std::string folder = dir.path("");
    const std::string internal = "DEBUG - Compiling shader from an internal string";
    auto fromFile = [](const std::string& path) { return "DEBUG - Compiling shader from file " + path; };
    auto unreadable = [](const std::string& path) { return "ERROR - Failed to read shader file \"" + path + "\""; };
    auto notLinked = [](const std::string& fragment, const std::string& vertex, const std::string& reason) {
        return "ERROR - Program of " + fragment + " and " + vertex + " not linked: " + reason;
    };
    // How the program's ERROR line names a source given as a string rather than a file.
    const std::string strings = "an internal string";
    const std::string error = "ERROR - <compiler log>";
    const std::string linked = "DEBUG - Linked.";
    const std::string fragmentFailed = "the fragment stage did not build";
    const std::string linkLog = "<link log>";

    const std::vector<BuildCase> cases = {
        {"strings", kFragment, kVertex, ShaderSource::String, {internal, internal, linked}, true},
        {"broken fragment string", kBrokenFragment, kVertex, ShaderSource::String,
         {internal, error, internal, notLinked(strings, strings, fragmentFailed)}, false},
        {"broken vertex string", kFragment, kBrokenVertex, ShaderSource::String,
         {internal, internal, error, notLinked(strings, strings, "the vertex stage did not build")}, false},
        {"files", fragmentFile, vertexFile, ShaderSource::File,
         {fromFile(fragmentFile), fromFile(vertexFile), linked}, true},
        {"broken fragment file", brokenFile, vertexFile, ShaderSource::File,
         {fromFile(brokenFile), error, fromFile(vertexFile), notLinked(brokenFile, vertexFile, fragmentFailed)},
         false},
        {"missing fragment file", missingFile, vertexFile, ShaderSource::File,
         {fromFile(missingFile), unreadable(missingFile), fromFile(vertexFile),
          notLinked(missingFile, vertexFile, fragmentFailed)},
         false},
        // A folder opens; only reading it fails.
        {"missing fragment file, a folder for the vertex file", missingFile, folder, ShaderSource::File,
         {fromFile(missingFile), unreadable(missingFile), fromFile(folder), unreadable(folder),
          notLinked(missingFile, folder, "neither stage built")},
         false},
        // Read fine, so it is the compiler that complains.
        {"empty fragment file", emptyFile, vertexFile, ShaderSource::File,
         {fromFile(emptyFile), error, fromFile(vertexFile), notLinked(emptyFile, vertexFile, fragmentFailed)},
         false},
        {"stages that compile but do not fit", uvFragmentFile, uvVertexFile, ShaderSource::File,
         {fromFile(uvFragmentFile), fromFile(uvVertexFile), notLinked(uvFragmentFile, uvVertexFile, linkLog)},
         false},
        {"a function declared but never defined", kFragmentCallingUndefined, kVertex, ShaderSource::String,
         {internal, internal, notLinked(strings, strings, linkLog)}, false},
        // A string is never taken for a path, even when it names a file.
        {"path given as a string", vertexFile, vertexFile, ShaderSource::String,
         {internal, error, internal, error, notLinked(strings, strings, "neither stage built")}, false},
    };
    // Made current before each case, so a failed program's use() can be seen to leave it current.
    ShaderProgram previous(kFragment, kVertex, ShaderSource::String);
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        previous.use();
        CapturedOutput out;
        GLuint id = 0;
        // The program lives only inside this block, so glIsProgram is checked while it exists, and
        // its id is kept for the checks after the block.
        EXPECT_NO_THROW({
            ShaderProgram program(c.fragment, c.vertex, c.kind);
            id = program.id();
            EXPECT_EQ(glIsProgram(id), GL_TRUE);
            EXPECT_EQ(program.linked(), c.linked);
            program.use();
            GLuint expectedCurrent = c.linked ? id : previous.id();
            EXPECT_EQ(boundProgram(), expectedCurrent);
            EXPECT_EQ(ShaderProgram::current(), expectedCurrent);
        });
        EXPECT_NE(id, 0u);
        EXPECT_EQ(logShape(out), c.expectedLog);
    }
}

// The one line carries GL's reason, so the log alone says what to mend.
TEST_F(ShaderProgramTest, LinkErrorIsOneLineWithGlsLinkLog)
{
    GfxFixtures::TempDir dir;
    std::string vertexFile = dir.write("uv.vs", kVertexWritingUv);
    std::string fragmentFile = dir.write("uv.fs", kFragmentReadingUvAsVec3);
    CapturedOutput out;
    // Built with the default source kind from two file paths. Three lines are expected: two
    // compile lines, then the link error.
    ShaderProgram program(fragmentFile, vertexFile);

    std::vector<std::string> lines = out.lines();
    // Printing the whole text on failure shows what appeared instead.
    ASSERT_EQ(lines.size(), 3u) << out.text();
    const std::string& error = lines[2];
    EXPECT_EQ(error.rfind("ERROR - Program of " + fragmentFile + " and " + vertexFile + " not linked: ", 0), 0u)
        << error;
    // Mesa's words: the output `uv' declared as vec2, the input as vec3.
    EXPECT_NE(error.find("uv"), std::string::npos) << error;
    EXPECT_NE(error.find("vec3"), std::string::npos) << error;
}

TEST_F(ShaderProgramTest, CompileErrorLineHoldsTheCompilerLog)
{
    CapturedOutput out;
    ShaderProgram program(kBrokenFragment, kVertex, ShaderSource::String);
    std::string text = out.text();
    size_t start = text.find("ERROR - ");
    ASSERT_NE(start, std::string::npos);
    // Mesa names the line and the problem; the engine passes that on unchanged.
    EXPECT_NE(text.find("error", start + 8), std::string::npos) << text;
    EXPECT_NE(text.find("0:3", start), std::string::npos) << text;
}

namespace {

// The log length the hook reports in place of the driver's value; the test tries 0 and 1.
GLint fakeLogLength = 0;
// Records the buffer size handed to glGetShaderInfoLog; it stays -1 until that call is made.
GLsizei logBufferSize = -1;
PFNGLGETSHADERIVPROC realGetShaderiv = nullptr;

void GLAPIENTRY getShaderivWithFakeLogLength(GLuint shader, GLenum name, GLint* value)
{
    // The real call runs first, so every other query, such as the compile status, keeps its
    // genuine answer.
    realGetShaderiv(shader, name, value);
    if (name == GL_INFO_LOG_LENGTH) {
        *value = fakeLogLength;
    }
}

// A driver with nothing to say: writes only the terminator, if there is room.
void GLAPIENTRY getEmptyShaderInfoLog(GLuint, GLsizei bufSize, GLsizei* length, GLchar* log)
{
    logBufferSize = bufSize;
    if (length != nullptr) {
        *length = 0;
    }
    if (bufSize > 0) {
        log[0] = '\0';
    }
}

} // namespace

TEST_F(ShaderProgramTest, CompileFailureWithoutLogSaysSoInWords)
{
    // 0 reports no log at all and 1 reports a log holding only the terminator; both must produce
    // the same wording.
    for (GLint reported : {0, 1}) {
        SCOPED_TRACE("reported log length " + std::to_string(reported));
        fakeLogLength = reported;
        // Declared inside the loop body, so each iteration installs both hooks afresh.
        ScopedGlEntry<__glewGetShaderiv> lengths(&getShaderivWithFakeLogLength);
        realGetShaderiv = lengths.original();
        ScopedGlEntry<__glewGetShaderInfoLog> log(&getEmptyShaderInfoLog);
        CapturedOutput out;
        ShaderProgram program(kBrokenFragment, kVertex, ShaderSource::String);

        EXPECT_EQ(out.lines(), (std::vector<std::string>{
                                   "DEBUG - Compiling shader from an internal string",
                                   "ERROR - Shader compile failed and the compiler gave no log",
                                   "DEBUG - Compiling shader from an internal string",
                                   "ERROR - Program of an internal string and an internal string not "
                                   "linked: the fragment stage did not build",
                               }));
        // Even when the reported length is 0, the buffer passed to GL must have room for at least
        // the terminator.
        EXPECT_GE(logBufferSize, 1);
    }
}

namespace {

// The name the create hook returns, taken from the program destroyed earlier.
GLuint recycledName = 0;

// A driver handing a dead program's name to the next program: Mesa keeps
// counting upwards within one context, others (and a new context) need not.
GLuint GLAPIENTRY createProgramWithRecycledName()
{
    return recycledName;
}

// Instead of deleting: empties the program so that it can be built anew.
void GLAPIENTRY keepProgramAlive(GLuint program)
{
    // Detaches up to four attached shaders, so the next build links its own stages under this
    // name.
    GLuint shaders[4];
    GLsizei count = 0;
    glGetAttachedShaders(program, 4, &count, shaders);
    for (GLsizei i = 0; i < count; ++i) {
        glDetachShader(program, shaders[i]);
    }
}

} // namespace

TEST_F(ShaderProgramTest, ProgramGivenTheNameOfTheDestroyedCurrentOneStillGetsItsUse)
{
    {
        // The program stays real GL-side, so the next one can be linked
        // under its name.
        ScopedGlEntry<__glewDeleteProgram> keep(&keepProgramAlive);
        ShaderProgram dying(kFragment, kVertex, ShaderSource::String);
        // Made current before it dies, which is the case the test is named for: a new program
        // given that same name must still reach glUseProgram.
        dying.use();
        recycledName = dying.id();
    }
    ScopedGlEntry<__glewCreateProgram> recycle(&createProgramWithRecycledName);
    ShaderProgram reborn(kFragment, kVertex, ShaderSource::String);
    // An assertion, so the use checks below run only when the name really was recycled.
    ASSERT_EQ(reborn.id(), recycledName);
    ASSERT_TRUE(reborn.linked());

    GlCallCounter<__glewUseProgram> useProgram;
    reborn.use();
    // A single call shows use() did not treat the recycled name as already current.
    EXPECT_EQ(useProgram.count(), 1);
    EXPECT_EQ(boundProgram(), reborn.id());
    EXPECT_EQ(ShaderProgram::current(), reborn.id());
}
