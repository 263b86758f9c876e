// The studio's reloads on a real GL context, over a project and a runtime
// copy this test makes: what an author's save does to the scene that is
// drawing (it changes only once the file has been read whole), what a bad
// file at start does (a stand-in and an error by the author's file name), and
// which kind of file each path is.
#include "ReloadService.hpp"

#include "LogoScene.hpp"
#include "ShowConstants.hpp"
#include "core/TFileException.hpp"
#include "support/GlContext.hpp"
#include "sync/TrackEditor.hpp"
#include "sync/TrackFiles.hpp"
#include "sync/TrackText.hpp"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using Rgb = std::array<int, 3>;

// A 64x64 picture of one colour, its alpha noisy so that the file is well
// over the 100 bytes a first write step leaves.
std::string pngBytes(Rgb colour)
{
    constexpr int size = 64;
    std::vector<unsigned char> pixels;
    unsigned noise = 12345;
    for (int i = 0; i < size * size; ++i) {
        noise = noise * 1103515245u + 12345u;
        // Each texel is R, G, B and then the top byte of the running noise as alpha, so alpha
        // varies from texel to texel.
        pixels.insert(pixels.end(), {static_cast<unsigned char>(colour[0]), static_cast<unsigned char>(colour[1]),
                                        static_cast<unsigned char>(colour[2]), static_cast<unsigned char>(noise >> 24)});
    }
    std::string bytes;
    // The encoder may hand its output over in several chunks, and the lambda appends each one to
    // the string passed as the context. The row stride is 64 * 4 = 256 bytes.
    stbi_write_png_to_func(
        [](void* out, void* data, int size) { static_cast<std::string*>(out)->append(static_cast<char*>(data), size); },
        &bytes, size, size, 4, pixels.data(), size * 4);
    return bytes;
}

void write(const fs::path& file, const std::string& bytes)
{
    // Truncation lets a shorter save replace a longer one. The temporary stream is flushed and
    // closed at the end of the statement, so the bytes are on disk before the next line reads them
    // or hands the path to the service.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

// The first texel of the texture the pass reads through this sampler.
Rgb texel(Demo::LogoScene& scene, const std::string& pass, const std::string& sampler, GLuint* name = nullptr)
{
    // Only steps that are Input variants with an engaged sampler equal to the requested name
    // match. The first match answers.
    for (const auto& entry : scene.passes()) {
        if (entry.name != pass) {
            continue;
        }
        for (const auto& step : entry.steps) {
            const auto* input = std::get_if<Demo::LogoScene::Input>(&step);
            if (!input || !input->sampler || input->sampler != sampler) {
                continue;
            }
            // std::get throws bad_variant_access if this input holds some other kind of texture.
            const GLuint id = std::get<Tarnvel::Texture*>(input->texture)->id();
            if (name) {
                *name = id;
            }
            GLint bound = 0;
            glActiveTexture(GL_TEXTURE0);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            glBindTexture(GL_TEXTURE_2D, id);
            GLint width = 0;
            GLint height = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
            // A texture with no level-0 image reports 0x0, which leaves this buffer empty; that is
            // the failure reported below.
            std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 4));
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
            if (pixels.empty()) {
                ADD_FAILURE() << sampler << " has no picture";
                return {};
            }
            // The pictures are a single colour, so the first texel stands for all of them. Alpha
            // is left out because pngBytes fills it with noise.
            return {pixels[0], pixels[1], pixels[2]};
        }
    }
    // ADD_FAILURE does not abort the test. The {0, 0, 0} returned here equals neither red nor
    // green, so the caller's check fails as well.
    ADD_FAILURE() << "no sampler " << sampler << " in " << pass;
    return {};
}

class ReloadServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestSupport::ensureGlContext();
        // The project's data and track sources and the runtime copy are separate trees under the
        // same scratch directory.
        paths.root = dir / "project";
        paths.data = paths.root / "data";
        paths.trackSources = paths.root / "content" / "tracks";
        paths.runtimeData = dir / "runtime";
        for (const fs::path& folder : {paths.data / "img", paths.data / "raw", paths.trackSources,
                 paths.runtimeData / "img", paths.runtimeData / "raw", paths.runtimeData / "science"}) {
            fs::create_directories(folder);
        }
        // Only shaders come from the real data root, through an absolute link. Pictures and point
        // clouds are written by the test.
        fs::create_directory_symlink(fs::absolute(Demo::Show::dataRoot) / "shaders", paths.runtimeData / "shaders");
        // Every picture the scene loads starts red in both trees.
        for (const std::string& file : Demo::LogoScene::imageFiles()) {
            author(file, pngBytes(red));
        }
        author("raw/jooh.txt", "0 0 0\n0.1 0 0\n");
        author("raw/mies5k.txt", "0 0 0\n");
    }
    // remove_all deletes the shaders link itself and does not descend into the real shader folder.
    void TearDown() override { fs::remove_all(dir); }

    // A file of the project and its runtime copy, as they are at start.
    void author(const std::string& relative, const std::string& bytes)
    {
        // Writing both trees makes the runtime copy match the project at start. The tests then
        // change only the project file, as an author's save would, and leave the runtime copy to
        // the service.
        write(paths.data / relative, bytes);
        write(paths.runtimeData / relative, bytes);
    }

    Demo::LogoScene& build()
    {
        scene = std::make_unique<Demo::LogoScene>(Tarnvel::DataRoot(paths.runtimeData.string()),
            Demo::LoadFaults::StandIn);
        service.attachScene(*scene);
        return *scene;
    }

    bool said(const std::string& text) const
    {
        // Any note containing the text counts; the tone passed to the callback is ignored.
        for (const std::string& note : notes) {
            if (note.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    static constexpr Rgb red {255, 0, 0};
    static constexpr Rgb green {0, 255, 0};
    // The pid keeps parallel test processes apart. Tests within one process reuse the name, and
    // TearDown empties it each time.
    const fs::path dir = fs::temp_directory_path() / ("reload-service-" + std::to_string(::getpid()));
    Studio::ProjectPaths paths;
    // This member is declared after paths, so paths is constructed first; runtime and service
    // receive it before SetUp fills in its folders.
    Studio::RuntimeCopy runtime {paths};
    std::vector<std::string> notes;
    Studio::ReloadService service {paths, runtime, [this](const std::string& text, Studio::ReloadService::Tone) { notes.push_back(text); }};
    // The scene is declared last, so it is destroyed before the service it was attached to.
    std::unique_ptr<Demo::LogoScene> scene;
};

TEST_F(ReloadServiceTest, PictureSavedInTwoStepsKeepsTheLastGoodOneUntilItIsWhole)
{
    Demo::LogoScene& built = build();
    GLuint before = 0;
    ASSERT_EQ(texel(built, "dirblur", "dirtexA", &before), red);
    const fs::path file = paths.data / "img/splasha.png";
    const std::string whole = pngBytes(green);

    // Only the first 100 bytes of a valid PNG reach the project file, as after the first write
    // step of a save; handle() reports false for it.
    write(file, whole.substr(0, 100));
    EXPECT_FALSE(service.handle({file}));
    // The error is keyed by the path relative to the project root, not by the absolute path the
    // service was handed.
    ASSERT_EQ(service.fileErrors().count("data/img/splasha.png"), 1u);
    const std::string& error = service.fileErrors().at("data/img/splasha.png");
    EXPECT_NE(error.find("data/img/splasha.png"), std::string::npos) << error;
    EXPECT_EQ(error.find(paths.runtimeData.string()), std::string::npos) << "names the runtime copy: " << error;
    EXPECT_EQ(texel(built, "dirblur", "dirtexA"), red) << "the half-written picture reached the scene";
    // The runtime copy still holds the red bytes, so a file that cannot be loaded is never copied
    // over. The comparison works because pngBytes is deterministic.
    EXPECT_TRUE(read(paths.runtimeData / "img/splasha.png") == pngBytes(red)) << "the runtime copy took half a file";

    // The rest arrives without an event of its own: the retry brings it in.
    write(file, whole);
    // Both retries use the same base time: at `now` the retry is not yet due, while `now + 2 *
    // retryInterval` is past the interval.
    const auto now = Studio::ReloadService::Clock::now();
    EXPECT_FALSE(service.retry(now)) << "retried before its time";
    // What the scene last bound stays bound where it was: the records of
    // bound textures go on telling the truth.
    GLint unitBefore = 0;
    GLint boundBefore = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unitBefore);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundBefore);
    // The unit and binding are read on both sides of the reload, so any GL binding the reload
    // leaves changed shows up here.
    EXPECT_TRUE(service.retry(now + 2 * Studio::ReloadService::retryInterval));
    GLint unitAfter = 0;
    GLint boundAfter = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unitAfter);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundAfter);
    EXPECT_EQ(unitAfter, unitBefore);
    EXPECT_EQ(boundAfter, boundBefore) << "the reload left its texture bound";
    EXPECT_TRUE(service.fileErrors().empty());
    GLuint after = 0;
    EXPECT_EQ(texel(built, "dirblur", "dirtexA", &after), green);
    EXPECT_EQ(after, before) << "the scene's texture was replaced rather than filled";
    EXPECT_EQ(texel(built, "dirblur", "dirtexB"), red) << "a picture that did not change was touched";
    EXPECT_TRUE(read(paths.runtimeData / "img/splasha.png") == whole) << "the runtime copy is not the new file";
    EXPECT_TRUE(said("reloaded data/img/splasha.png"));
}

TEST_F(ReloadServiceTest, BadFilesAtStartStandInUntilTheyLoad)
{
    // Both trees get the truncated picture and an empty cloud, so the scene starts with two bad
    // files.
    author("img/zo-logo.png", pngBytes(green).substr(0, 100));
    author("raw/mies5k.txt", "");
    // The show itself still refuses a picture it cannot read.
    EXPECT_THROW({ Demo::LogoScene show {Tarnvel::DataRoot(paths.runtimeData.string())}; }, Tarnvel::TFileException);

    Demo::LogoScene& built = build();
    EXPECT_EQ(texel(built, "dirblur", "zoLogo"), (Rgb {255, 0, 255})) << "no checker stands in";
    EXPECT_EQ(texel(built, "dirblur", "zoTitle"), red);
    EXPECT_GT(built.mies().particleCount(), 0u) << "no marker stands in for the empty cloud";
    // The count is exactly two, one per bad file; the pictures that were good add no errors.
    ASSERT_EQ(service.fileErrors().size(), 2u);
    EXPECT_NE(service.fileErrors().at("data/img/zo-logo.png").find("data/img/zo-logo.png"), std::string::npos);
    EXPECT_NE(service.fileErrors().at("data/raw/mies5k.txt").find("holds no points"), std::string::npos);

    write(paths.data / "img/zo-logo.png", pngBytes(green));
    write(paths.data / "raw/mies5k.txt", "1 2 3\n4 5 6\n7 8 9\n");
    // One handle() call with both fixed paths clears both errors and reports true.
    EXPECT_TRUE(service.handle({paths.data / "img/zo-logo.png", paths.data / "raw/mies5k.txt"}));
    EXPECT_TRUE(service.fileErrors().empty());
    EXPECT_EQ(texel(built, "dirblur", "zoLogo"), green);
    EXPECT_EQ(built.mies().particleCount(), 3u);
}

TEST_F(ReloadServiceTest, PointCloudEmptiedMidSaveKeepsTheLastGoodCloud)
{
    Demo::LogoScene& built = build();
    const fs::path file = paths.data / "raw/jooh.txt";
    write(file, "");
    EXPECT_FALSE(service.handle({file}));
    // The cloud still holds the two points from SetUp after the empty save.
    EXPECT_EQ(built.jooh().particleCount(), 2u);
    EXPECT_EQ(service.fileErrors().count("data/raw/jooh.txt"), 1u);

    write(file, "0 0 0\n1 1 1\n2 2 2\n");
    EXPECT_TRUE(service.handle({file}));
    EXPECT_EQ(built.jooh().particleCount(), 3u);
    EXPECT_TRUE(service.fileErrors().empty());
}

TEST_F(ReloadServiceTest, FixedTrackSourceClearsItsErrorAndSaysItLoaded)
{
    const std::string good = "0 1 hold\n8 2 linear\n";
    const fs::path file = paths.trackSources / "camx.txt";
    write(file, good);
    // Track sources are read from the project and paired with the runtime copy's track base. The
    // editor holds only camx.
    Tarnvel::TrackFiles files(paths.trackSources.string(), runtime.trackBase());
    Tarnvel::TrackEditor editor = files.load({"camx"});
    service.attachEditor(editor, files);

    // "two" on the second line is not a number, so the error must carry ":2:".
    write(file, "0 1 hold\n8 two linear\n");
    EXPECT_FALSE(service.handle({file}));
    ASSERT_EQ(service.fileErrors().count("content/tracks/camx.txt"), 1u);
    EXPECT_NE(service.fileErrors().at("content/tracks/camx.txt").find(":2:"), std::string::npos)
        << "the error does not say which line";

    // Fixed back to the keys the studio holds: nothing changes, but the
    // author sees it was read.
    notes.clear();
    write(file, good);
    service.handle({file});
    EXPECT_TRUE(service.fileErrors().empty());
    EXPECT_TRUE(said("reloaded content/tracks/camx.txt"));
}

TEST(FileKind, ByPlaceInTheProject)
{
    Studio::ProjectPaths paths;
    paths.root = "/p";
    paths.data = "/p/data";
    paths.trackSources = "/p/content/tracks";
    // splasha.png and unused.png sit in the same folder yet differ in kind, so pictures are
    // recognised by name and not by folder alone. Files outside the root, an editor's swap file
    // and a README are all Other.
    const std::vector<std::pair<std::string, Studio::FileKind>> cases = {
        {"/p/data/shaders/bleh.fs", Studio::FileKind::Shader},
        {"/p/data/img/splasha.png", Studio::FileKind::Picture},
        {"/p/data/img/unused.png", Studio::FileKind::Other},
        {"/p/data/raw/mies5k.txt", Studio::FileKind::PointCloud},
        {"/p/data/selvo_02.mp3", Studio::FileKind::Tune},
        {"/p/content/tracks/camx.txt", Studio::FileKind::TrackSource},
        {"/p/content/tracks/.camx.txt.swp", Studio::FileKind::Other},
        {"/p/content/tracks/README.md", Studio::FileKind::Other},
        {"/elsewhere/img/splasha.png", Studio::FileKind::Other},
    };
    for (const auto& [file, kind] : cases) {
        EXPECT_EQ(Studio::fileKind(paths, file), kind) << file;
    }
}

} // namespace
