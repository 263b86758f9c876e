// The logo scene on a real 1280x720 context, with the tune on the placed
// clock, over a data root this test makes: its own tracks, and the show's
// pictures, shaders, point clouds and tune linked in. Each case is a music
// row at which the tracks hold the case's values.
#include "LogoScene.hpp"
#include "ShowConstants.hpp"
#include "ShowSession.hpp"
#include "gfx/FboStack.hpp"
#include "support/CapturedOutput.hpp"
#include "support/GlCallCounter.hpp"
#include "sync/MusicPlayer.hpp"
#include "sync/SyncDevice.hpp"
#include "sync/SyncTrackRecord.hpp"
#include "sync/SyncKey.hpp"
#include "sync/SyncTrackFile.hpp"
#include "sync/TrackEditor.hpp"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Rows of the cases; every track holds one value per case from its row on.
constexpr std::array<int, 4> kCaseRows = {0, 48, 96, 144};

// Per track, its value in each case (missing tracks read 0.0).
const std::map<std::string, std::array<float, 4>> kTrackValues = {
    {"VARIT", {0.5f, 0.5001f, 0.0f, 1.0f}},
    {"fftCoef", {3.9f, -0.5f, 600.0f, -7.0f}},
    {"showUkko", {0.0f, 0.0001f, 0.0f, 1.0f}},
    {"bgParticleScale", {0.0f, 1.0f, 0.0f, 0.0f}},
    {"sigma", {2.0f, 2.0f, 2.0f, 2.0f}},
    {"fov", {90.0f, 90.0f, 90.0f, 90.0f}},
    {"xrot", {0.0f, 90.0f, 0.0f, 0.0f}},
};

class DataFolder {
public:
    DataFolder()
        : dir(fs::temp_directory_path() / ("scene-data-" + std::to_string(::getpid())))
    {
        fs::create_directories(dir / "science");
        const fs::path show = fs::absolute(Demo::Show::dataRoot);
        for (const char* shared : {"img", "shaders", "raw", Demo::Show::tuneFile}) {
            fs::create_symlink(show / shared, dir / shared);
        }
        for (const auto& [name, values] : kTrackValues) {
            std::vector<Tarnvel::SyncKey> keys;
            for (size_t i = 0; i < kCaseRows.size(); ++i) {
                keys.push_back({kCaseRows[i], values[i], Tarnvel::SyncKeyType::Hold});
            }
            std::ofstream(dir / "science" / ("sync_" + name + ".track"), std::ios::binary)
                << Tarnvel::encodeSyncTrackFile(keys.data(), static_cast<int32_t>(keys.size()));
        }
    }
    ~DataFolder() { fs::remove_all(dir); }
    Tarnvel::DataRoot root() const { return Tarnvel::DataRoot(dir.string()); }

private:
    fs::path dir;
};

// Records every glUniform4f call: bgParticleScale's colormask is overwritten
// before the frame ends, so it can only be seen as it is set.
struct Uniform4fCall {
    GLint location;
    std::array<float, 4> values;
};
std::vector<Uniform4fCall> uniform4fCalls;
PFNGLUNIFORM4FPROC realUniform4f = nullptr;
void GLAPIENTRY recordUniform4f(GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    uniform4fCalls.push_back({location, {x, y, z, w}});
    realUniform4f(location, x, y, z, w);
}

class LogoSceneTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new DataFolder;
        Demo::ShowOptions options;
        options.window = {kWidth, kHeight, "Tarnvel test", false, false, true};
        options.dataRoot = folder->root();
        options.tune = Tarnvel::MusicClock::Placed;
        session = new Demo::ShowSession(options);
        // The log of the build and of a first frame at every case's row
        // (between them they set every uniform the scene ever sets: a
        // program logs each name it looks up, once).
        TestSupport::CapturedOutput out;
        scene = new Demo::LogoScene(session->dataRoot());
        for (size_t i = 0; i < kCaseRows.size(); ++i) {
            frameAt(i);
        }
        firstLog = out.lines();
    }
    static void TearDownTestSuite()
    {
        delete scene;
        delete session;
        delete folder;
    }

    // One frame at the case's row.
    static void frameAt(size_t index)
    {
        session->music().seek((kCaseRows[index] + 0.5) / Demo::Show::rowsPerSecond);
        scene->update(1.0 / 60.0);
        scene->render();
    }

    static Tarnvel::ShaderProgram& passProgram(const char* name)
    {
        for (const Demo::LogoScene::Pass& pass : scene->passes()) {
            if (std::string(pass.name) == name && pass.program) {
                return *pass.program;
            }
        }
        throw std::runtime_error(std::string("no pass ") + name);
    }

    static float uniformFloat(Tarnvel::ShaderProgram& program, const char* name)
    {
        float value = NAN;
        glGetUniformfv(program.id(), program.uniformLocation(name), &value);
        return value;
    }
    static std::array<float, 16> uniformMatrix(Tarnvel::ShaderProgram& program, const char* name)
    {
        std::array<float, 16> m{};
        glGetUniformfv(program.id(), program.uniformLocation(name), m.data());
        return m;
    }

    static DataFolder* folder;
    static Demo::ShowSession* session;
    static Demo::LogoScene* scene;
    static std::vector<std::string> firstLog;
};

DataFolder* LogoSceneTest::folder = nullptr;
Demo::ShowSession* LogoSceneTest::session = nullptr;
Demo::LogoScene* LogoSceneTest::scene = nullptr;
std::vector<std::string> LogoSceneTest::firstLog;

// The show's shader files as the scene builds them: every program links,
// every file of the shaders folder is built into one, and every uniform the scene
// sets is declared by the program it sets it on (a uniform the GLSL compiler
// dropped because the effect ignores it, or a misspelt one, logs
// "name -> -1"). The names come from the scene itself, so nothing here can
// drift from it.
TEST_F(LogoSceneTest, EveryShaderFileLinksAndDeclaresEveryUniformTheSceneSets)
{
    const std::string compiling = "DEBUG - Compiling shader from file ";
    std::set<std::string> built;
    int lookups = 0;
    for (const std::string& line : firstLog) {
        EXPECT_NE(line.rfind("ERROR", 0), 0u) << line;
        if (line.rfind(compiling, 0) == 0) {
            built.insert(line.substr(compiling.size()));
        }
        if (line.find(" -> ") != std::string::npos) {
            ++lookups;
            EXPECT_EQ(line.find(" -> -1"), std::string::npos) << "a uniform the program lacks: " << line;
        }
    }
    EXPECT_GT(lookups, 0) << "no uniform was looked up: is the log captured?";
    const Tarnvel::DataRoot& data = session->dataRoot();
    for (const auto& entry : fs::directory_iterator(data.path("shaders"))) {
        const std::string path = data.path("shaders/" + entry.path().filename().string());
        EXPECT_TRUE(built.count(path)) << path << " is not built into any program of the scene";
    }

    int programs = 0;
    for (GLuint id = 1; id < 1024; ++id) {
        if (glIsProgram(id)) {
            ++programs;
            GLint linked = GL_FALSE;
            glGetProgramiv(id, GL_LINK_STATUS, &linked);
            EXPECT_EQ(linked, GL_TRUE) << "program " << id;
        }
    }
    EXPECT_EQ(programs, 7) << "five passes and two particle containers";
}

// The scene's own tables are what the studio lists, loads and reloads: they
// must name exactly the tracks the scene reads and the files its programs
// are built from, or a track or shader would be beyond the studio's reach.
TEST_F(LogoSceneTest, ItsTablesNameEveryTrackItReadsAndEveryShaderItBuilds)
{
    std::multiset<std::string> listed;
    for (const auto& group : Demo::LogoScene::trackGroups()) {
        listed.insert(group.tracks.begin(), group.tracks.end());
    }
    std::multiset<std::string> read;
    for (const auto& track : Tarnvel::SyncDevice::instance().record().tracks) {
        if (track->name != Demo::Show::endTrack) {
            read.insert(track->name);
        }
    }
    EXPECT_EQ(listed, read);

    const std::string compiling = "DEBUG - Compiling shader from file ";
    std::set<std::string> built;
    for (const std::string& line : firstLog) {
        if (line.rfind(compiling, 0) == 0) {
            built.insert(line.substr(compiling.size()));
        }
    }
    const Tarnvel::DataRoot& data = session->dataRoot();
    std::set<std::string> named;
    std::set<std::string> passes;
    for (const auto& files : Demo::LogoScene::shaderFiles()) {
        named.insert(data.path(files.fragment));
        named.insert(data.path(files.vertex));
        passes.insert(files.pass);
    }
    EXPECT_EQ(named, built);
    for (const Demo::LogoScene::Pass& pass : scene->passes()) {
        EXPECT_TRUE(passes.count(pass.name)) << pass.name << " has no shader files listed";
    }
}

// The table of where each track goes is what the studio shows beside every
// lane: each use must be true. Every track of the groups has a use, and
// setting a track to two values moves the uniform (or the camera) the table
// names, in the program of the pass it names.
TEST_F(LogoSceneTest, EveryTrackMovesWhatItsUseNames)
{
    std::set<std::string> grouped;
    for (const auto& group : Demo::LogoScene::trackGroups()) {
        grouped.insert(group.tracks.begin(), group.tracks.end());
    }
    std::set<std::string> used;
    for (const auto& use : Demo::LogoScene::trackUses()) {
        used.insert(use.track);
    }
    EXPECT_EQ(used, grouped);

    // What the use names, read back after a frame.
    auto observe = [](const Demo::LogoScene::TrackUse& use) {
        std::vector<float> seen(32, 0.0f);
        const std::string pass = use.pass;
        if (pass == "camera") {
            Tarnvel::ShaderProgram& jooh = scene->jooh().shader();
            glGetUniformfv(jooh.id(), jooh.uniformLocation("V"), seen.data());
            glGetUniformfv(jooh.id(), jooh.uniformLocation("P"), seen.data() + 16);
        } else if (pass == "particles") {
            // The background's colour mask is set over before the frame
            // ends: it is seen as it is set, as the first of the frame.
            if (std::string(use.track) == "bgParticleScale") {
                EXPECT_FALSE(uniform4fCalls.empty());
                if (!uniform4fCalls.empty()) {
                    std::copy(uniform4fCalls[0].values.begin(), uniform4fCalls[0].values.end(), seen.begin());
                }
            } else {
                Tarnvel::ShaderProgram& program =
                    std::string(use.target) == "fisheye" ? scene->jooh().shader() : scene->mies().shader();
                glGetUniformfv(program.id(), program.uniformLocation(use.target), seen.data());
            }
        } else {
            Tarnvel::ShaderProgram& program = passProgram(use.pass);
            glGetUniformfv(program.id(), program.uniformLocation(use.target), seen.data());
        }
        return seen;
    };
    TestSupport::ScopedGlEntry<__glewUniform4f> recorder(&recordUniform4f);
    realUniform4f = recorder.original();
    for (const auto& use : Demo::LogoScene::trackUses()) {
        SCOPED_TRACE(std::string(use.track) + " -> " + use.pass + "." + use.target);
        Tarnvel::SyncTrackRecord& record = *Tarnvel::SyncDevice::instance().getTrack(use.track);
        std::vector<Tarnvel::TrackKey> kept;
        for (int32_t i = 0; i < record.keyCount; ++i) {
            kept.push_back({record.keys[i].row, record.keys[i].value, record.keys[i].type, ""});
        }
        std::vector<std::vector<float>> seen;
        // 0 and 40: apart on every scale the uses apply (a threshold of 0.5,
        // a spectrum bin, degrees).
        for (float value : {0.0f, 40.0f}) {
            Tarnvel::setTrackRecordKeys(record, {{0, value, Tarnvel::SyncKeyType::Hold, ""}});
            uniform4fCalls.clear();
            frameAt(1);
            seen.push_back(observe(use));
        }
        Tarnvel::setTrackRecordKeys(record, kept);
        EXPECT_NE(seen[0], seen[1]);
    }
}

// The studio settles an edit of a window-pass track without a pre-roll, and
// one of a state-blend track by replaying its last pre-roll from the pictures
// the frames brought (Frame::DirBlur), kept: the scene must leave the same
// feedback state whatever the window-pass tracks hold, and bring the same
// pictures whatever the state-blend tracks hold. Two frames from a fresh
// scene with every one of them changed leave what a fresh scene with them as
// they were leaves; changing a track a pass before reads (the control) does
// not. And the blend run alone on a kept picture leaves the state the whole
// frame leaves.
TEST_F(LogoSceneTest, TracksOfTheLaterPassesLeaveWhatTheEarlierOnesMadeAsItWas)
{
    using Frame = Demo::LogoScene::Frame;
    // kept: a picture put into Frame::DirBlur for the second frame, which
    // then runs from the blend on.
    auto afterTwoFrames = [](const std::vector<const char*>& changed, Frame read,
                              Tarnvel::Fbo* keep = nullptr, Tarnvel::Fbo* kept = nullptr) {
        struct Kept {
            Tarnvel::SyncTrackRecord* record;
            std::unique_ptr<Tarnvel::SyncKey[]> keys;
            int32_t count;
        };
        std::vector<Kept> saved;
        for (const char* name : changed) {
            Tarnvel::SyncTrackRecord* record = Tarnvel::SyncDevice::instance().getTrack(name);
            saved.push_back({record, std::move(record->keys), record->keyCount});
            record->keys = std::make_unique<Tarnvel::SyncKey[]>(1);
            record->keys[0] = {0, 0.37f, Tarnvel::SyncKeyType::Hold};
            record->keyCount = 1;
        }
        std::vector<float> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
        {
            Demo::LogoScene fresh(session->dataRoot());
            const auto blit = [](const Tarnvel::Fbo& from, const Tarnvel::Fbo& to) {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, from.id());
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.id());
                glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
            };
            for (int frame = 0; frame < 2; ++frame) {
                session->music().seek((kCaseRows[1] + 0.5 + frame) / Demo::Show::rowsPerSecond);
                fresh.update(1.0 / 24.0);
                if (frame == 1 && kept) {
                    blit(*kept, fresh.framebuffer(Frame::DirBlur));
                    fresh.renderFromBlend(false);
                } else {
                    fresh.render();
                }
            }
            if (keep) {
                blit(fresh.framebuffer(Frame::DirBlur), *keep);
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fresh.framebuffer(read).id());
            glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_FLOAT, pixels.data());
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        }
        for (Kept& track : saved) {
            track.record->keys = std::move(track.keys);
            track.record->keyCount = track.count;
        }
        return pixels;
    };
    Tarnvel::Fbo& kept = Tarnvel::createFbo(1, kWidth, kHeight, false);
    const std::vector<float> state = afterTwoFrames({}, Frame::CurrentState, &kept);
    EXPECT_EQ(afterTwoFrames(Demo::LogoScene::windowPassTracks(), Frame::CurrentState), state);
    EXPECT_NE(afterTwoFrames({"wmax"}, Frame::CurrentState), state) << "the control: a state pass's track";

    const std::vector<float> brought = afterTwoFrames({}, Frame::DirBlur);
    EXPECT_EQ(afterTwoFrames(Demo::LogoScene::stateBlendTracks(), Frame::DirBlur), brought);
    EXPECT_NE(afterTwoFrames({"titleConst"}, Frame::DirBlur), brought) << "the control: the pictures' track";

    EXPECT_EQ(afterTwoFrames({}, Frame::CurrentState, nullptr, &kept), state) << "the blend alone on the kept picture";
    Tarnvel::releaseFbo(kept);
}

TEST_F(LogoSceneTest, PostProcessUniformsFollowTheirTracks)
{
    struct Case {
        size_t index;
        int foobar;
        int bin;
        float fftCoef;
    };
    const Case cases[] = {
        {0, 0, 3, 3.9f},     // VARIT 0.5 is not above 0.5
        {1, 1, 0, -0.5f},    // VARIT 0.5001; -0.5 truncates to bin 0
        {2, 0, 511, 600.0f}, // bins past the end clamp to the last
        {3, 1, 0, -7.0f},    // negative bins clamp to the first
    };
    Tarnvel::ShaderProgram& post = passProgram("postproc");
    for (const Case& c : cases) {
        SCOPED_TRACE("case row " + std::to_string(kCaseRows[c.index]));
        frameAt(c.index);
        std::array<float, 512> spectrum{};
        session->music().fft(spectrum.data());

        GLint foobar = -1;
        glGetUniformiv(post.id(), post.uniformLocation("foobar"), &foobar);
        EXPECT_EQ(foobar, c.foobar);
        EXPECT_FLOAT_EQ(uniformFloat(post, "fftChannel"), spectrum[c.bin]);
        EXPECT_FLOAT_EQ(uniformFloat(post, "fftCoef"), c.fftCoef);
    }
}

TEST_F(LogoSceneTest, BlurUniformsScaleWithTheWindowWidth)
{
    frameAt(0);
    EXPECT_FLOAT_EQ(uniformFloat(passProgram("bleh"), "sigma"), 2.0f / 1280.0f);
    EXPECT_FLOAT_EQ(uniformFloat(passProgram("dirblur"), "invx"), 0.003125f);
    EXPECT_FLOAT_EQ(uniformFloat(passProgram("dirblur"), "invy"), 4.0f / 720.0f);
}

TEST_F(LogoSceneTest, ParticleDrawsAndColourMasksFollowShowUkkoAndBackgroundScale)
{
    struct Case {
        size_t index;
        int instancedDraws;
        std::array<float, 4> background;
        std::array<float, 4> figure; // only when drawn
    };
    const Case cases[] = {
        {0, 2, {0, 0, 0, 1}, {}},
        {1, 3, {0.9f, 0.9f, 0.95f, 1}, {0.00005f, 0.000095f, 0.000075f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case row " + std::to_string(kCaseRows[c.index]));
        TestSupport::GlCallCounter<__glewDrawArraysInstanced> draws;
        uniform4fCalls.clear();
        TestSupport::ScopedGlEntry<__glewUniform4f> recorder(&recordUniform4f);
        realUniform4f = recorder.original();
        frameAt(c.index);

        EXPECT_EQ(draws.count(), c.instancedDraws);
        ASSERT_EQ(uniform4fCalls.size(), static_cast<size_t>(c.instancedDraws));
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(uniform4fCalls[0].values[i], c.background[i]);
            EXPECT_FLOAT_EQ(uniform4fCalls[1].values[i], 1.0f);
            if (c.instancedDraws == 3) {
                EXPECT_NEAR(uniform4fCalls[2].values[i], c.figure[i], 1e-9);
            }
        }
    }
}

TEST_F(LogoSceneTest, CameraFollowsItsTracks)
{
    auto near = [](const std::array<float, 16>& got, const std::array<float, 16>& want) {
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(got[i], want[i], 1e-6) << "entry " << i;
        }
    };
    Tarnvel::ShaderProgram& jooh = scene->jooh().shader();

    // Every camera track 0 and fov 90: the identity view and a 16:9 projection.
    frameAt(0);
    near(uniformMatrix(jooh, "V"), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    auto p = uniformMatrix(jooh, "P");
    EXPECT_FLOAT_EQ(p[0], 0.5625f);
    EXPECT_FLOAT_EQ(p[5], 1.0f);
    EXPECT_FLOAT_EQ(p[10], -1.002002f);
    EXPECT_FLOAT_EQ(p[11], -1.0f);
    EXPECT_FLOAT_EQ(p[14], -0.2002002f);

    // xrot 90: forward (0, -1, 0) and up (0, 0, 1), so the view's rows are
    // right (1, 0, 0), up (0, 0, 1) and forward (0, -1, 0).
    frameAt(1);
    near(uniformMatrix(jooh, "V"), {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1});
}

// The studio's free camera: a pose set over the tracks places the camera as
// tracks holding those values would, and once it is reset the tracks drive
// the camera again.
TEST_F(LogoSceneTest, AnOverriddenCameraStandsWhereTracksWithItsValuesWouldPutIt)
{
    Tarnvel::ShaderProgram& jooh = scene->jooh().shader();
    frameAt(1); // xrot 90 from the tracks
    const std::array<float, 16> turned = uniformMatrix(jooh, "V");

    Demo::LogoScene::CameraPose pose;
    pose.xrot = 90.0;
    scene->overrideCamera(pose);
    frameAt(0); // every camera track 0 here
    const std::array<float, 16> overridden = uniformMatrix(jooh, "V");
    pose.x = 2.0;
    pose.z = -3.0;
    scene->overrideCamera(pose);
    frameAt(0);
    const std::array<float, 16> moved = uniformMatrix(jooh, "V");
    scene->overrideCamera(std::nullopt);
    frameAt(0);
    const std::array<float, 16> reset = uniformMatrix(jooh, "V");

    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(overridden[i], turned[i], 1e-6) << "entry " << i;
        EXPECT_NEAR(reset[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-6) << "entry " << i;
    }
    // Looking along +y with up +z, the eye at (2, 0, -3): the view takes the
    // eye to the origin.
    EXPECT_NEAR(moved[12], -2.0f, 1e-5);
    EXPECT_NEAR(moved[13], 3.0f, 1e-5);
    EXPECT_NEAR(moved[14], 0.0f, 1e-5);
}

// Every input is bound on its unit each frame, most of them where the frame
// before left them: that is no misuse and fills no log.
TEST_F(LogoSceneTest, FramesAfterTheFirstLogNothing)
{
    frameAt(0);
    TestSupport::CapturedOutput out;
    for (size_t i = 0; i < kCaseRows.size(); ++i) {
        frameAt(i);
    }
    EXPECT_TRUE(out.lines().empty()) << out.text();
}

TEST_F(LogoSceneTest, StateFramebuffersAlternateAndTheWindowIsBoundAfterRender)
{
    frameAt(0);
    long count = Demo::LogoScene::renderCount();
    Tarnvel::Fbo* written = &scene->framebuffer(Demo::LogoScene::Frame::CurrentState);
    for (int frame = 0; frame < 3; ++frame) {
        frameAt(0);
        EXPECT_EQ(Demo::LogoScene::renderCount(), count + frame + 1);
        EXPECT_EQ(&scene->framebuffer(Demo::LogoScene::Frame::PreviousState), written) << "last frame's state is read";
        EXPECT_NE(&scene->framebuffer(Demo::LogoScene::Frame::CurrentState), written);
        written = &scene->framebuffer(Demo::LogoScene::Frame::CurrentState);

        // The post-process pass reads the state just written on unit 2.
        GLint bound = 0;
        glActiveTexture(GL_TEXTURE2);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), written->texture(0).id());

        EXPECT_EQ(Tarnvel::FboStack::depth(), 0u);
        GLint framebuffer = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        EXPECT_EQ(framebuffer, 0);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], kWidth);
        EXPECT_EQ(viewport[3], kHeight);
    }
    // Odd frames (the first is 1) write the state framebuffer created first.
    bool odd = Demo::LogoScene::renderCount() % 2 == 1;
    EXPECT_EQ(scene->framebuffer(Demo::LogoScene::Frame::CurrentState).id() < scene->framebuffer(Demo::LogoScene::Frame::PreviousState).id(), odd);
}

// A pre-roll frame: every pass but the post-process one, so the window keeps
// what it had, while the feedback pair turns over as in render() and the
// dynamics pass stamps the placed clock's fraction of a second into the state.
TEST_F(LogoSceneTest, RenderStateRunsTheFeedbackPassesAndLeavesTheWindowAlone)
{
    frameAt(0);
    const long count = Demo::LogoScene::renderCount();
    Tarnvel::Fbo* written = &scene->framebuffer(Demo::LogoScene::Frame::CurrentState);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    scene->placeClock(12.25);
    session->music().seek((kCaseRows[0] + 0.5) / Demo::Show::rowsPerSecond);
    scene->update(0.25);
    scene->renderState();

    EXPECT_EQ(Demo::LogoScene::renderCount(), count + 1);
    EXPECT_EQ(&scene->framebuffer(Demo::LogoScene::Frame::PreviousState), written);
    EXPECT_EQ(Tarnvel::FboStack::depth(), 0u);
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
    std::array<unsigned char, 4> window{};
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, window.data());
    EXPECT_EQ(window, (std::array<unsigned char, 4>{64, 128, 191, 255})) << "the window was drawn into";

    // The clock placed at 12.25 s and advanced by 0.25 s: 12.5, stamped as 0.5.
    std::array<unsigned char, 4> state{};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene->framebuffer(Demo::LogoScene::Frame::CurrentState).id());
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, state.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    EXPECT_NEAR(state[3], 128, 1) << "the dynamics pass did not write the state at the placed clock";

    // A full frame after it draws into the window again.
    frameAt(0);
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, window.data());
    EXPECT_NE(window, (std::array<unsigned char, 4>{64, 128, 191, 255}));
}

} // namespace
