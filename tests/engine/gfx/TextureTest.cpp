/*
 * Runs Texture against a live GL context and checks the real GL state, read directly through the
 * helpers below, against Texture's own record of which texture is current for each unit and
 * target. Each test compares the two after bind, unbind, activate and bindTo, and also covers
 * parameter and pixel uploads, loading PNG files written by stb, and clean-up when loading fails.
 * CapturedOutput collects the DEBUG and WARNING lines Texture prints, so a skipped or redundant
 * bind can be seen in the log. SetUp must run first: it ensures a context and makes GL and the
 * record agree on unit 0.
 */
#include "core/TFileException.hpp"
#include "core/Texception.hpp"
#include "engine/gfx/GfxFixtures.hpp"
#include "gfx/GlState.hpp"
#include "gfx/Texture.hpp"
#include "support/CapturedOutput.hpp"
#include "support/GlCallCounter.hpp"
#include "support/GlContext.hpp"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <optional>
#include <string>
#include <vector>

using Tarnvel::Texception;
using Tarnvel::Texture;
using Tarnvel::TFileException;
using TestSupport::CapturedOutput;
using TestSupport::GlCallCounter;

namespace {

// Reads one integer of GL state. The value starts at 0, so it reads 0 if GL leaves it unwritten.
GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Gives the 2D binding of whichever unit is active now, taken from GL and not from Texture's
// record.
GLuint bound2D()
{
    return static_cast<GLuint>(integer(GL_TEXTURE_BINDING_2D));
}

// Asks GL behind the record's back and puts the active unit back.
GLuint bound2DOn(unsigned unit)
{
    // The active unit comes back as an enum, such as GL_TEXTURE3 for unit 3, so it can be restored
    // as it is after the read on unit `unit`.
    const GLint active = integer(GL_ACTIVE_TEXTURE);
    glActiveTexture(GL_TEXTURE0 + unit);
    const GLuint name = bound2D();
    glActiveTexture(static_cast<GLenum>(active));
    return name;
}

// Builds the exact line bind() prints when the record already names the texture. It is built at
// run time because the id differs between runs.
std::string warningFor(const Texture& texture)
{
    return "WARNING - Texture " + std::to_string(texture.id()) + " already binded";
}

class TextureTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The context must exist before any GL call, including the glActiveTexture just below.
        TestSupport::ensureGlContext();
        glActiveTexture(GL_TEXTURE0);
        // GL and the record agree on unit 0, whatever a test before left.
        Tarnvel::GlState::instance().activeTextureUnit = 0;
    }
};

} // namespace

// The second bind is caught by the record alone: GL's binding, changed behind
// the texture's back, stays as it is.
TEST_F(TextureTest, NewTextureIsBoundAndCurrentAndABindAgainOnlyWarns)
{
    CapturedOutput out;
    // Construction both binds and records the texture, and prints the two DEBUG lines expected
    // below.
    Texture texture(GL_TEXTURE_2D);
    EXPECT_EQ(bound2D(), texture.id());
    EXPECT_EQ(Texture::current(), &texture);

    // Unbinds in GL only. The record still names the texture, so bind() takes it as bound and only
    // warns; bound2D staying 0 shows bind() made no GL call.
    glBindTexture(GL_TEXTURE_2D, 0);
    texture.bind();
    EXPECT_EQ(bound2D(), 0u);
    EXPECT_EQ(out.lines(), (std::vector<std::string>{
                               "DEBUG -   Texture(target)",
                               "DEBUG -   textureID = " + std::to_string(texture.id()),
                               warningFor(texture),
                           }));
}

TEST_F(TextureTest, OnlyTheCurrentTextureMayBeUnbound)
{
    // b is built after a, so b is the current texture, as the check after the throw confirms.
    Texture a(GL_TEXTURE_2D);
    Texture b(GL_TEXTURE_2D);
    // Capturing starts after construction, so only the output of bind and unbind is seen; the test
    // ends by expecting none.
    CapturedOutput out;

    try {
        a.unbind();
        ADD_FAILURE() << "unbind of a texture that is not current did not throw";
    } catch (const Texception& e) {
        EXPECT_STREQ(e.what(), "Texture not binded");
    }
    EXPECT_EQ(Texture::current(), &b);
    EXPECT_EQ(bound2D(), b.id());

    // Binding a non-current texture switches both GL and the record to a.
    a.bind();
    EXPECT_EQ(bound2D(), a.id());
    EXPECT_EQ(Texture::current(), &a);

    // Unbinding the current texture clears both the GL binding and the record.
    a.unbind();
    EXPECT_EQ(bound2D(), 0u);
    EXPECT_EQ(Texture::current(), nullptr);

    // Binding again after an unbind is not redundant, so no warning is printed.
    a.bind();
    EXPECT_EQ(bound2D(), a.id());
    EXPECT_TRUE(out.lines().empty()) << out.text();
}

// A pass may read one texture on two units at once: each unit gets its own
// bind, each unit's record skips only its own redundant binds, another target
// on the same unit is a record of its own, and unbinding on one unit leaves
// the others as they are.
TEST_F(TextureTest, EachUnitAndTargetKeepsItsOwnRecord)
{
    // Held in an optional so it can be destroyed part-way through, while `line` is still alive.
    std::optional<Texture> texture;
    texture.emplace(GL_TEXTURE_2D);
    // Counts calls made through GLEW's glActiveTexture pointer. activate(1) must make exactly one.
    GlCallCounter<__glewActiveTexture> activeTexture;
    std::optional<CapturedOutput> out;
    out.emplace();

    // activate switches the active unit and sets unit() to 1, but binds nothing on that unit.
    texture->activate(1);
    EXPECT_EQ(activeTexture.count(), 1);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(texture->unit(), 1u);
    EXPECT_EQ(bound2D(), 0u) << "activate binds nothing";
    texture->bind();
    // The unit-0 binding made by the constructor stays as it is next to the new unit-1 binding.
    EXPECT_EQ(bound2DOn(0), texture->id());
    EXPECT_EQ(bound2DOn(1), texture->id());
    EXPECT_TRUE(out->lines().empty()) << "bound on unit 1 though current on unit 0";

    // Fresh capture, so only the output of the second bind on unit 1 is compared.
    out.emplace();
    texture->bind();
    EXPECT_EQ(out->lines(), std::vector<std::string>{warningFor(*texture)});

    // Built while unit 1 is active, so it becomes current for (1, GL_TEXTURE_1D) and leaves (1,
    // GL_TEXTURE_2D) alone.
    Texture line(GL_TEXTURE_1D);
    EXPECT_EQ(Texture::current(1, GL_TEXTURE_1D), &line);
    EXPECT_EQ(Texture::current(1, GL_TEXTURE_2D), &*texture);
    EXPECT_EQ(bound2DOn(1), texture->id());

    // Acts only on the active unit 1; unit 0 keeps the texture.
    texture->unbind();
    EXPECT_EQ(bound2DOn(1), 0u);
    EXPECT_EQ(bound2DOn(0), texture->id());
    EXPECT_THROW(texture->unbind(), Texception) << "no longer bound on unit 1";
    // After switching back to unit 0, current() without arguments names the texture again.
    texture->activate(0);
    EXPECT_EQ(Texture::current(), &*texture);

    // Bound on units 0 and 2, then destroyed: neither record keeps it.
    texture->activate(2);
    texture->bind();
    // Destroying the texture must remove it from the records of units 0 and 2 alike.
    texture.reset();
    EXPECT_EQ(Texture::current(0, GL_TEXTURE_2D), nullptr);
    EXPECT_EQ(Texture::current(2, GL_TEXTURE_2D), nullptr);
    // Leaves unit 0 active, as the test found it.
    line.activate(0);
}

// A pass binds its inputs every frame: where the texture is bound already
// (the frame before left it there) nothing is said; elsewhere it is bound.
TEST_F(TextureTest, BindToBindsOnItsUnitAndIsQuietWhereItIsBoundAlready)
{
    Texture texture(GL_TEXTURE_2D);
    CapturedOutput out;
    // Unit 0 already holds the texture from construction, so this call is quiet. The first
    // bindTo(4) binds the texture and the second is quiet.
    texture.bindTo(0);
    texture.bindTo(4);
    texture.bindTo(4);
    // bindTo leaves its unit active, here unit 4.
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE4);
    EXPECT_EQ(bound2DOn(4), texture.id());
    EXPECT_EQ(bound2DOn(0), texture.id());
    EXPECT_TRUE(out.lines().empty()) << out.text();
    // Sets unit 0 active again in both GL and the record.
    texture.activate(0);
}

TEST_F(TextureTest, ParametersAndUploadsGoToTheBoundTexture)
{
    Texture texture(GL_TEXTURE_2D);
    // setParameter and image2D act on the texture bound by construction, so the glGet calls below
    // on GL_TEXTURE_2D of the active unit read them back.
    texture.setParameter(GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    const float pixels[2] = {0.25f, -3.5f};
    // GL_R32F keeps floats as they are, so -3.5 comes back unclamped and compares exactly.
    texture.image2D(GL_TEXTURE_2D, 0, GL_R32F, 2, 1, 0, GL_RED, GL_FLOAT, pixels);

    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_MIRRORED_REPEAT);
    float read[2] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, read);
    EXPECT_EQ(read[0], 0.25f);
    EXPECT_EQ(read[1], -3.5f);
}

// A texture that dies while current must not leave the record naming it:
// a new texture built in the same storage would otherwise take itself for
// bound already and never reach GL.
TEST_F(TextureTest, DestroyingTheCurrentTextureClearsTheRecord)
{
    // The optional reuses the same storage, so the second Texture has the address of the first. A
    // stale record pointer would then equal &*slot.
    std::optional<Texture> slot;
    slot.emplace(GL_TEXTURE_2D);
    slot.reset();
    EXPECT_EQ(Texture::current(), nullptr);
    // GL's binding is cleared as well, since the texture's name was deleted while bound.
    EXPECT_EQ(bound2D(), 0u);

    CapturedOutput out;
    slot.emplace(GL_TEXTURE_2D);
    EXPECT_EQ(bound2D(), slot->id());
    EXPECT_EQ(Texture::current(), &*slot);
    // Any WARNING here would mean the new texture took itself for bound already.
    for (const std::string& line : out.lines()) {
        EXPECT_EQ(line.find("WARNING"), std::string::npos) << line;
    }
}

namespace {

// fileChannels is the channel count written to the PNG; withAlpha is what the Texture is asked to
// load as (RGBA when true, RGB when false).
struct ImageCase {
    const char* name;
    int fileChannels;
    bool withAlpha;
    int width;
    int height;
};

// Every pixel distinct, so a flipped, shifted or misaligned row shows.
std::vector<unsigned char> patternPixels(int width, int height, int channels)
{
    // Values are 10 + 7i truncated to a byte: 10, 17, 24, …, then i = 36 gives 262, which wraps to
    // 6. Because 7 and 256 share no factor, the first 256 values are distinct, and the widest case
    // uses 13·3·3 = 117 of them.
    std::vector<unsigned char> pixels;
    for (int i = 0; i < width * height * channels; ++i) {
        pixels.push_back(static_cast<unsigned char>(10 + 7 * i));
    }
    return pixels;
}

std::vector<unsigned char> expectedUpload(const ImageCase& c)
{
    // Pads each pixel from the file's channels with 255 for any channel the file lacks. For
    // example, an RGB 3×2 file loaded with alpha gives 24 bytes, starting 10, 17, 24, 255.
    std::vector<unsigned char> file = patternPixels(c.width, c.height, c.fileChannels);
    int channels = c.withAlpha ? 4 : 3;
    std::vector<unsigned char> result;
    for (int pixel = 0; pixel < c.width * c.height; ++pixel) {
        for (int channel = 0; channel < channels; ++channel) {
            bool fromFile = channel < c.fileChannels;
            result.push_back(fromFile ? file[pixel * c.fileChannels + channel] : 255);
        }
    }
    return result;
}

} // namespace

TEST_F(TextureTest, ImageFileLoadsInFileOrderWithLinearFiltersAndMipmaps)
{
    GfxFixtures::TempDir dir;
    const std::vector<ImageCase> cases = {
        {"RGBA file as RGBA", 4, true, 3, 2},
        {"RGB file expanded to opaque RGBA", 3, true, 3, 2},
        // 9-byte rows: only right if the upload does not assume 4-byte rows.
        {"RGB file as RGB, odd row length", 3, false, 3, 2},
        {"RGB file as RGB, wide", 3, false, 13, 3},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.path(std::string(c.name) + ".png");
        std::vector<unsigned char> file = patternPixels(c.width, c.height, c.fileChannels);
        // Rows are tightly packed (stride width·channels). stbi_write_png returns 0 when it fails.
        ASSERT_NE(stbi_write_png(path.c_str(), c.width, c.height, c.fileChannels, file.data(),
                                 c.width * c.fileChannels),
                  0);

        CapturedOutput out;
        Texture texture(path.c_str(), GL_TEXTURE_2D, c.withAlpha);
        // The target-construction lines come first, then the two lines naming the path.
        EXPECT_EQ(out.lines(), (std::vector<std::string>{
                                   "DEBUG -   Texture(target)",
                                   "DEBUG -   textureID = " + std::to_string(texture.id()),
                                   "DEBUG - Texture(" + path + ")",
                                   "DEBUG - Loading image \"" + path + "\"",
                               }));
        EXPECT_EQ(bound2D(), texture.id());
        // After loading, the unpack alignment must be back at its default of 4, so later uploads
        // that rely on it are unaffected.
        EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), 4);

        GLenum format = c.withAlpha ? GL_RGBA : GL_RGB;
        std::vector<unsigned char> uploaded(expectedUpload(c).size());
        // A pack alignment of 1 reads 9-byte rows back without padding into the tightly sized
        // buffer. It is set back to 4 afterwards.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, uploaded.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        EXPECT_EQ(uploaded, expectedUpload(c));

        GLint minFilter = 0;
        GLint magFilter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        EXPECT_EQ(minFilter, GL_LINEAR);
        EXPECT_EQ(magFilter, GL_LINEAR);
        GLint lastLevelWidth = 0;
        GLint lastLevel = 0;
        // Counts halvings of the larger side down to 1. For 13×3 this gives 13→6→3→1, level 3,
        // where the width is 13/8 = 1; for 3×2 it gives level 1.
        for (int size = std::max(c.width, c.height); size > 1; size /= 2) {
            ++lastLevel;
        }
        glGetTexLevelParameteriv(GL_TEXTURE_2D, lastLevel, GL_TEXTURE_WIDTH, &lastLevelWidth);
        EXPECT_EQ(lastLevelWidth, 1) << "mipmap level " << lastLevel;
    }
}

namespace {

// fileException says whether the thrown Texception must also be a TFileException.
struct LoadFailureCase {
    const char* name;
    std::string path;
    GLenum target;
    bool fileException;
    std::string message;
};

} // namespace

TEST_F(TextureTest, FileThatDoesNotLoadDestroysTheTextureAndThrows)
{
    GfxFixtures::TempDir dir;
    std::string missing = dir.path("missing.png");
    // Written with an image extension but holding text, so the file opens but does not decode.
    std::string junk = dir.write("junk.png", "this is not an image\n");
    std::string good = dir.path("good.png");
    std::vector<unsigned char> pixels = patternPixels(2, 2, 4);
    // A valid 2×2 PNG, so the third case fails on its target and not on its file.
    ASSERT_NE(stbi_write_png(good.c_str(), 2, 2, 4, pixels.data(), 8), 0);

    const std::vector<LoadFailureCase> cases = {
        {"missing file", missing, GL_TEXTURE_2D, true, "Failed to open file \"" + missing + "\""},
        {"not an image", junk, GL_TEXTURE_2D, true, "Failed to open file \"" + junk + "\""},
        {"target without a loader", good, GL_TEXTURE_1D, false,
         "Tarnvel::Texture loader for the asked target has not been implemented."},
    };
    for (const LoadFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedOutput out;
        bool caught = false;
        try {
            // The log must end with "~Texture()", which shows the texture built before the failure
            // was torn down before the exception reached here.
            Texture texture(c.path.c_str(), c.target, true);
        } catch (const Texception& e) {
            caught = true;
            EXPECT_EQ(e.what(), c.message);
            EXPECT_EQ(dynamic_cast<const TFileException*>(&e) != nullptr, c.fileException);
        }
        EXPECT_TRUE(caught);

        std::vector<std::string> lines = out.lines();
        // Asserted first, so indexing lines[1] cannot run past the end.
        ASSERT_EQ(lines.size(), 5u) << out.text();
        std::string idLine = lines[1];
        EXPECT_EQ(lines, (std::vector<std::string>{
                             "DEBUG -   Texture(target)",
                             idLine,
                             "DEBUG - Texture(" + c.path + ")",
                             "DEBUG - Loading image \"" + c.path + "\"",
                             "DEBUG - ~Texture()",
                         }));
        // Parses the id after '='. For example, "DEBUG -   textureID = 7" yields " 7", and stoul
        // skips the leading space to give 7.
        GLuint id = static_cast<GLuint>(std::stoul(idLine.substr(idLine.find('=') + 1)));
        // GL no longer knows the name, so the texture was deleted and not only unbound.
        EXPECT_EQ(glIsTexture(id), GL_FALSE);
        EXPECT_EQ(Texture::current(), nullptr);
    }
}
