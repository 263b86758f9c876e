#include "LogoScene.hpp"

#include "PointCloudReader.hpp"
#include "core/Texception.hpp"
#include "core/Window.hpp"
#include "gfx/FboStack.hpp"
#include "gfx/Image.hpp"
#include "sync/MusicPlayer.hpp"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/noise.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace Demo {

namespace {

// Pi over 180.
constexpr float kDegreesToRadians = 0.017453292f;
// 16:9, used whatever the window's own shape.
constexpr float kAspect = 1.7777778f;

// Incremented at the start of every render; its parity picks which state
// framebuffer is written this frame.
long renderCounter = 0;

// The window's size is read once, when the scene is built.
Tarnvel::Fbo& windowSizedFbo()
{
    Tarnvel::Window& window = Tarnvel::Window::instance();
    return Tarnvel::createFbo(1, window.getWidth(), window.getHeight(), true);
}

// Symmetric perspective, 16:9 whatever the window, near 0.1 and far 100.
glm::mat4 frameProjection(float fovDegrees)
{
    // h is the tangent of half the field of view. For 90 degrees, h is 1, so p[1][1] is 1 and
    // p[0][0] is 1/1.7777778 = 0.5625. -1.002002 is -(100+0.1)/(100-0.1) and -0.2002002 is
    // -2·100·0.1/99.9.
    float h = std::tan(fovDegrees * kDegreesToRadians * 0.5f);
    glm::mat4 p(0.0f);
    p[0][0] = 1.0f / (h * kAspect);
    p[1][1] = 1.0f / h;
    p[2][2] = -1.002002f;
    p[2][3] = -1.0f;
    p[3][2] = -0.2002002f;
    return p;
}

// The projection the containers start with (near 0.01): replaced by the first
// update before anything is drawn.
glm::mat4 startProjection()
{
    // tan of pi/4 is 1, which is a 90-degree view; -1.0002 and -0.020002 follow from near 0.01 and
    // far 100 as in frameProjection.
    float h = std::tan(0.7853982f);
    glm::mat4 p(0.0f);
    p[0][0] = 1.0f / (h * kAspect);
    p[1][1] = 1.0f / h;
    p[2][2] = -1.0002f;
    p[2][3] = -1.0f;
    p[3][2] = -0.020002f;
    return p;
}

// Narrows the tracks' double values to the float that GL uniforms and glm take.
float asFloat(double value)
{
    return static_cast<float>(value);
}

// The spectrum bin "fftChannel" reads: fftCoef truncated towards zero, kept
// inside the 512 bins (NaN reads bin 0).
int spectrumBin(double coefficient)
{
    // The negated comparison also sends NaN, zero and negatives to bin 0. For example, 37.9 reads
    // bin 37 and 600 reads bin 511.
    if (!(coefficient > 0.0)) {
        return 0;
    }
    if (coefficient >= 511.0) {
        return 511;
    }
    return static_cast<int>(coefficient);
}

// Point-cloud files below the data root; jooh is the main cloud and mies the figure drawn while
// showUkko is above 0.
constexpr const char* joohFile = "raw/jooh.txt";
constexpr const char* miesFile = "raw/mies5k.txt";
// The pictures the passes draw with, by their path below the data root.
constexpr const char* particlePicture = "img/foo.png";
constexpr const char* splashAPicture = "img/splasha.png";
constexpr const char* splashBPicture = "img/splashb.png";
constexpr const char* splashCPicture = "img/splashc.png";
constexpr const char* logoPicture = "img/zo-logo.png";
constexpr const char* titlePicture = "img/zo-title.png";
constexpr const char* credPicture = "img/zo-cred.png";
// Each cloud's points are multiplied by its scale as they are added.
constexpr float joohScale = 25.0f;
constexpr float miesScale = 65.0f;

// A picture texture: loaded here for the show (a bad file throws, as the
// show always has); for stand-ins an empty texture the constructor fills.
Tarnvel::Texture pictureTexture(const Tarnvel::DataRoot& root, const char* file, LoadFaults faults)
{
    // In Throw mode the picture is loaded here and any error leaves the constructor; otherwise the
    // texture starts empty and loadWithStandIns fills it.
    if (faults == LoadFaults::Throw) {
        return Tarnvel::Texture(root.path(file).c_str(), GL_TEXTURE_2D, true);
    }
    return Tarnvel::Texture(GL_TEXTURE_2D);
}

// A magenta and black checker: nothing a show would draw, so a missing
// picture is seen at once and where it would be.
void uploadStandIn(Tarnvel::Texture& texture)
{
    // 64x64 RGBA pixels in 8-pixel squares. For example, the pixel at x=9, y=0 gives (1+0)%2 = 1,
    // so it is black, while x=0..7 on that row is magenta.
    constexpr int size = 64;
    constexpr int square = 8;
    std::vector<unsigned char> pixels(size * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool lit = ((x / square) + (y / square)) % 2 == 0;
            unsigned char* pixel = &pixels[static_cast<std::size_t>((y * size + x) * 4)];
            pixel[0] = lit ? 255 : 0;
            pixel[1] = 0;
            pixel[2] = lit ? 255 : 0;
            pixel[3] = 255;
        }
    }
    texture.replacePixels(size, size, pixels.data());
}

// A small cube of points in the cloud's own units: a cloud that did not load
// still shows where it would be.
std::vector<Point> markerCloud()
{
    // 5x5x5 = 125 points 0.05 apart, spanning -0.1 to 0.1; after the jooh scale of 25 the cube
    // spans -2.5 to 2.5.
    std::vector<Point> points;
    for (int x = -2; x <= 2; ++x) {
        for (int y = -2; y <= 2; ++y) {
            for (int z = -2; z <= 2; ++z) {
                points.push_back({x * 0.05f, y * 0.05f, z * 0.05f});
            }
        }
    }
    return points;
}

// Adds without streaming: the constructor streams both containers after filling them, and
// replacePointCloud streams its own.
void fillCloud(ParticleContainer& container, const std::vector<Point>& points, float scale)
{
    for (const Point& p : points) {
        container.addParticle(Particle{p.x * scale, p.y * scale, p.z * scale});
    }
}

// Read at call time, so the uniforms built on it follow the window's current size, unlike the
// framebuffers.
float windowWidth()
{
    return static_cast<float>(Tarnvel::Window::instance().getWidth());
}

float windowHeight()
{
    return static_cast<float>(Tarnvel::Window::instance().getHeight());
}

// Finds the fragment shader by pass name in shaderFiles; an unknown name throws, which during
// construction stops the scene from being built.
const char* fragmentOf(const char* pass)
{
    for (const LogoScene::ShaderFiles& files : LogoScene::shaderFiles()) {
        if (std::strcmp(files.pass, pass) == 0) {
            return files.fragment;
        }
    }
    throw Tarnvel::Texception(std::string("The scene has no pass ") + pass);
}

// The track that sets a pass's uniform, from the scene's table of uses.
Tarnvel::SyncTrack trackFeeding(const char* pass, const char* uniform)
{
    // Matches on both pass and uniform, because one track ("fftCoef") feeds two postproc uniforms;
    // the first match wins.
    for (const LogoScene::TrackUse& use : LogoScene::trackUses()) {
        if (std::strcmp(use.pass, pass) == 0 && std::strcmp(use.target, uniform) == 0) {
            return Tarnvel::SyncTrack(use.track);
        }
    }
    throw Tarnvel::Texception(std::string("No track feeds ") + pass + "." + uniform);
}

} // namespace

const std::vector<LogoScene::TrackGroup>& LogoScene::trackGroups()
{
    // Groups every track for listing; built once on first call and kept for the program's life.
    static const std::vector<TrackGroup> groups = {
        {"camera", {"camx", "camy", "camz", "fov", "xrot", "yrot", "zrot", "noisex", "noisey", "noisez"}},
        {"texts and pictures", {"logoConst", "logoSpecialFade", "titleConst", "credConst", "textOffx", "textOffy"}},
        {"particles", {"bgParticleScale", "showUkko", "feye"}},
        {"passes", {"sigma", "addconst", "fftCoef", "fftScale", "fftMin", "brightness", "distR", "distSeed", "distN",
                       "vhsConst", "wmax", "GA", "rotc", "scalc", "VARIT"}},
    };
    return groups;
}

const std::array<const char*, 6>& LogoScene::cameraPoseTracks()
{
    // The six tracks of the camera's position and turn, leaving out fov and the noise tracks.
    static const std::array<const char*, 6> tracks = {"camx", "camy", "camz", "xrot", "yrot", "zrot"};
    return tracks;
}

const std::vector<const char*>& LogoScene::windowPassTracks()
{
    // From the table of uses: the tracks whose every use is in the pass
    // into the window.
    static const std::vector<const char*> tracks = [] {
        std::vector<const char*> found;
        for (const TrackGroup& group : trackGroups()) {
            for (const char* track : group.tracks) {
                bool used = false;
                bool elsewhere = false;
                for (const TrackUse& use : trackUses()) {
                    if (std::strcmp(use.track, track) == 0) {
                        used = true;
                        elsewhere = elsewhere || std::strcmp(use.pass, "postproc") != 0;
                    }
                }
                if (used && !elsewhere) {
                    found.push_back(track);
                }
            }
        }
        return found;
    }();
    return tracks;
}

const std::vector<const char*>& LogoScene::stateBlendTracks()
{
    // The tracks of the blender and dynamics passes, the two that shape the feedback state.
    static const std::vector<const char*> tracks = {"wmax", "rotc", "scalc"};
    return tracks;
}

const std::vector<LogoScene::ShaderFiles>& LogoScene::shaderFiles()
{
    using Tarnvel::ScreenPass;
    // Pass names here must equal the names used by buildPasses, fragmentOf and trackUses. The
    // particles entry takes the container's own shaders; every other pass shares the screen-pass
    // vertex shader, with fragment paths below the data root.
    static const std::vector<ShaderFiles> files = {
        {"particles", ParticleContainer::fragmentShader, ParticleContainer::vertexShader},
        {"bleh", "shaders/bleh.fs", ScreenPass::vertexShader},
        {"dirblur", "shaders/dirblur.fs", ScreenPass::vertexShader},
        {"blender", "shaders/blender.fs", ScreenPass::vertexShader},
        {"dynamics", "shaders/dynamics.fs", ScreenPass::vertexShader},
        {"postproc", "shaders/postproc.fs", ScreenPass::vertexShader},
    };
    return files;
}

const std::vector<LogoScene::TrackUse>& LogoScene::trackUses()
{
    // Each use is a track, the pass or part it drives, the target uniform or role, and an optional
    // note on units. Every fed() call in buildPasses must find its pass and uniform here or
    // construction throws Texception.
    static const std::vector<TrackUse> uses = {
        {"camx", "camera", "eye x"},
        {"camy", "camera", "eye y"},
        {"camz", "camera", "eye z"},
        {"fov", "camera", "field of view", "degrees"},
        {"xrot", "camera", "turn about x", "degrees"},
        {"yrot", "camera", "turn about y", "degrees"},
        {"zrot", "camera", "turn about z", "degrees"},
        {"noisex", "camera", "wobble about x", "degrees of noise"},
        {"noisey", "camera", "wobble about y", "degrees of noise"},
        {"noisez", "camera", "wobble about z", "degrees of noise"},
        {"bgParticleScale", "particles", "colormask", "of the background cloud"},
        {"showUkko", "particles", "colormask", "of the figure, drawn while above 0"},
        {"feye", "particles", "fisheye"},
        {"sigma", "bleh", "sigma", "divided by the picture's width"},
        {"addconst", "bleh", "addconst"},
        {"logoConst", "dirblur", "logoConst"},
        {"titleConst", "dirblur", "titleConst"},
        {"credConst", "dirblur", "credConst"},
        {"logoSpecialFade", "dirblur", "logoSpecialFade"},
        {"textOffx", "dirblur", "textOffx"},
        {"textOffy", "dirblur", "textOffy"},
        {"wmax", "blender", "wmax"},
        {"rotc", "dynamics", "rotHiha"},
        {"scalc", "dynamics", "scalHiha"},
        {"VARIT", "postproc", "foobar", "1 above 0.5, else 0"},
        {"fftCoef", "postproc", "fftCoef"},
        {"fftCoef", "postproc", "fftChannel", "the spectrum's bin at this index"},
        {"fftScale", "postproc", "fftScale"},
        {"fftMin", "postproc", "fftMin"},
        {"brightness", "postproc", "brightness"},
        {"GA", "postproc", "silenzer"},
        {"distN", "postproc", "distN"},
        {"distR", "postproc", "distR"},
        {"distSeed", "postproc", "distSeed"},
        {"vhsConst", "postproc", "vhsConst"},
    };
    return uses;
}

// Members are initialised in their declared order, not the order listed here; spectrum holds 512
// floats for the player's FFT.
LogoScene::LogoScene(const Tarnvel::DataRoot& dataRoot, LoadFaults loadFaults)
    : time(0.0f)
    , spectrum(new float[512])
    , particleTexture(pictureTexture(dataRoot, particlePicture, loadFaults))
    , splashA(pictureTexture(dataRoot, splashAPicture, loadFaults))
    , splashB(pictureTexture(dataRoot, splashBPicture, loadFaults))
    , splashC(pictureTexture(dataRoot, splashCPicture, loadFaults))
    , logoTexture(pictureTexture(dataRoot, logoPicture, loadFaults))
    , titleTexture(pictureTexture(dataRoot, titlePicture, loadFaults))
    , credTexture(pictureTexture(dataRoot, credPicture, loadFaults))
    , spectrumTexture(GL_TEXTURE_2D)
    , joohParticles(&particleTexture, dataRoot)
    , miesParticles(&particleTexture, dataRoot)
    , camx("camx")
    , camy("camy")
    , camz("camz")
    , fov("fov")
    , xrot("xrot")
    , yrot("yrot")
    , zrot("zrot")
    , noisex("noisex")
    , noisey("noisey")
    , noisez("noisez")
    , bgParticleScale("bgParticleScale")
    , showUkko("showUkko")
    , feye("feye")
    , particleFbo(windowSizedFbo())
    , blurFbo(windowSizedFbo())
    , dirBlurFbo(windowSizedFbo())
    , stateFbo{&windowSizedFbo(), &windowSizedFbo()}
    , blendFbo(windowSizedFbo())
    , blenderPass(dataRoot.path(fragmentOf("blender")), dataRoot)
    , dynamicsPass(dataRoot.path(fragmentOf("dynamics")), dataRoot)
    , blehPass(dataRoot.path(fragmentOf("bleh")), dataRoot)
    , dirBlurPass(dataRoot.path(fragmentOf("dirblur")), dataRoot)
    , postProcPass(dataRoot.path(fragmentOf("postproc")), dataRoot)
    , passTable(buildPasses())
{
    // In Throw mode nothing is caught here, so an exception from reading either cloud leaves the
    // constructor.
    if (loadFaults == LoadFaults::Throw) {
        fillCloud(joohParticles, loadPoints(dataRoot.path(joohFile).c_str()), joohScale);
        fillCloud(miesParticles, loadPoints(dataRoot.path(miesFile).c_str()), miesScale);
    } else {
        loadWithStandIns(dataRoot);
    }

    // Additive blending is set for whatever draws before the first pass sets its own blend state.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);

    const glm::mat4 identity(1.0f);
    // A starting view from (0,0,-1) towards the origin; the first update replaces it along with
    // the projection.
    const glm::mat4 view = glm::lookAtRH(glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 projection = startProjection();
    // Streams after both clouds are filled, whichever branch ran above.
    for (ParticleContainer* container : {&joohParticles, &miesParticles}) {
        container->stream();
        container->setModel(identity);
        container->setView(view);
        container->setProjection(projection);
    }
}

LogoScene::~LogoScene()
{
    // A scene built after this one (the studio rebuilds it) takes these
    // framebuffers again instead of making more.
    for (Tarnvel::Fbo* fbo : {&particleFbo, &blurFbo, &dirBlurFbo, stateFbo[0], stateFbo[1], &blendFbo}) {
        Tarnvel::releaseFbo(*fbo);
    }
}

std::vector<Point> LogoScene::loadPoints(const char* path)
{
    return readPointCloud(path);
}

// renderCounter is file-static, so a rebuilt scene continues the count and the state parity
// instead of restarting it.
long LogoScene::renderCount()
{
    return renderCounter;
}

// The order must match the array in imageTexture, which pairs them by index.
const std::vector<std::string>& LogoScene::imageFiles()
{
    // In the order of imageTexture's textures.
    static const std::vector<std::string> files = {
        particlePicture, splashAPicture, splashBPicture, splashCPicture, logoPicture, titlePicture, credPicture};
    return files;
}

const std::vector<std::string>& LogoScene::pointCloudFiles()
{
    static const std::vector<std::string> files = {joohFile, miesFile};
    return files;
}

// Linear search by path below the data root; an unknown name returns nullptr.
Tarnvel::Texture* LogoScene::imageTexture(const std::string& file)
{
    Tarnvel::Texture* const textures[] = {
        &particleTexture, &splashA, &splashB, &splashC, &logoTexture, &titleTexture, &credTexture};
    const std::vector<std::string>& files = imageFiles();
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (files[index] == file) {
            return textures[index];
        }
    }
    return nullptr;
}

void LogoScene::loadWithStandIns(const Tarnvel::DataRoot& dataRoot)
{
    // Every name from imageFiles has a texture in imageTexture, so the dereference finds one.
    for (const std::string& file : imageFiles()) {
        Tarnvel::Texture& texture = *imageTexture(file);
        const std::string path = dataRoot.path(file);
        try {
            // Decodes to 4 channels. On failure, exists() with an error_code does not throw and
            // returns false on error, which tells a missing file from one that will not decode;
            // either way the checker is uploaded.
            const Tarnvel::Image image(path, 4);
            texture.replacePixels(image.width(), image.height(), image.pixels());
        } catch (const Tarnvel::Texception&) {
            std::error_code error;
            faults.push_back({file, std::filesystem::exists(path, error) ? "does not decode as a picture" : "is missing"});
            uploadStandIn(texture);
        }
    }
    for (const std::string& file : pointCloudFiles()) {
        std::vector<Point> points;
        try {
            // The checked reader's runtime_error message becomes the recorded reason, and the
            // marker cube is drawn in place of the cloud.
            points = readPointCloudChecked(dataRoot.path(file).c_str());
        } catch (const std::runtime_error& error) {
            faults.push_back({file, error.what()});
            points = markerCloud();
        }
        fillCloud(file == joohFile ? joohParticles : miesParticles, points, file == joohFile ? joohScale : miesScale);
    }
}

bool LogoScene::replaceImage(const std::string& file, const Tarnvel::Image& image)
{
    // Returns false for a file the scene does not draw; the new picture may differ in size from
    // the old one.
    Tarnvel::Texture* texture = imageTexture(file);
    if (!texture) {
        return false;
    }
    texture->replacePixels(image.width(), image.height(), image.pixels());
    return true;
}

bool LogoScene::replacePointCloud(const std::string& file, const std::vector<Point>& points)
{
    // Only the two cloud files are accepted; the old particles are cleared, the new ones are
    // scaled like the originals, and the container is streamed again.
    if (file != joohFile && file != miesFile) {
        return false;
    }
    ParticleContainer& container = file == joohFile ? joohParticles : miesParticles;
    container.clearParticles();
    fillCloud(container, points, file == joohFile ? joohScale : miesScale);
    container.stream();
    return true;
}

Tarnvel::Fbo& LogoScene::framebuffer(Frame role) const
{
    // Odd frames (the first is 1) write the state framebuffer made first.
    const bool odd = renderCounter % 2 == 1;
    switch (role) {
    case Frame::Particles:
        return particleFbo;
    case Frame::Blur:
        return blurFbo;
    case Frame::DirBlur:
        return dirBlurFbo;
    case Frame::Blend:
        return blendFbo;
    case Frame::CurrentState:
        return *stateFbo[odd ? 0 : 1];
    case Frame::PreviousState:
        return *stateFbo[odd ? 1 : 0];
    case Frame::Window:
        break;
    }
    throw Tarnvel::Texception("The window has no framebuffer object of the scene");
}

void LogoScene::update(double dt)
{
    // Transparent black is the colour the framebuffer pushes clear to.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // The clock is accumulated in double and then stored as float.
    time = static_cast<float>(static_cast<double>(time) + dt);

    joohParticles.update(dt);
    miesParticles.update(dt);

    // A slow wobble on top of the rotation tracks.
    const float t = time;
    // Each simplex value lies roughly in -1..1 and is scaled by its noise track into degrees added
    // to that axis's turn; the different offsets and rates keep the three axes out of step.
    const float nx = asFloat(noisex.value() * glm::simplex(glm::vec2(0.5f * t + 243.4f, 0.2f * t + 4234.5f)));
    const float ny = asFloat(noisey.value() * glm::simplex(glm::vec2(0.5f * t + 3.4f, 0.14f * t + 42234.5f)));
    const float nz = asFloat(noisez.value() * glm::simplex(glm::vec2(0.2f * t + 43.4f, 0.1f * t + 424.5f)));

    // Each read of a camera track is an evaluation at the music's position
    // of that moment, in the show's order: the rotations, then the eye, then
    // the eye again for the centre.
    const std::optional<CameraPose>& fixed = cameraOverride;
    // With an override set, the pose's field is used and the track is not read at all; fov has no
    // such field and is always read from its track.
    auto read = [&fixed](Tarnvel::SyncTrack& track, double CameraPose::*field) {
        return fixed ? (*fixed).*field : track.value();
    };
    const glm::mat4 identity(1.0f);
    const glm::mat4 rx = glm::rotate(identity, (asFloat(read(xrot, &CameraPose::xrot)) + nx) * kDegreesToRadians, glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::mat4 ry = glm::rotate(identity, (asFloat(read(yrot, &CameraPose::yrot)) + ny) * kDegreesToRadians, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 rz = glm::rotate(identity, (asFloat(read(zrot, &CameraPose::zrot)) + nz) * kDegreesToRadians, glm::vec3(0.0f, 0.0f, 1.0f));
    // With column vectors, the x turn applies first, then y, then z.
    const glm::mat4 rotation = rz * ry * rx;

    // centre is eye minus forward, so the camera looks along the rotated -Z. With no rotation and
    // eye (0,0,5), centre is (0,0,4), which looks towards the origin.
    const glm::vec3 forward = glm::vec3(rotation * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f));
    const glm::vec3 up = glm::vec3(rotation * glm::vec4(0.0f, 1.0f, 0.0f, 0.0f));

    const glm::vec3 eye(asFloat(read(camx, &CameraPose::x)), asFloat(read(camy, &CameraPose::y)),
        asFloat(read(camz, &CameraPose::z)));
    const glm::vec3 centre(asFloat(read(camx, &CameraPose::x) - forward.x),
                           asFloat(read(camy, &CameraPose::y) - forward.y),
                           asFloat(read(camz, &CameraPose::z) - forward.z));
    const glm::mat4 view = glm::lookAtRH(eye, centre, up);
    const glm::mat4 projection = frameProjection(asFloat(fov.value()));

    joohParticles.setView(view);
    joohParticles.setProjection(projection);
    miesParticles.setView(view);
    miesParticles.setProjection(projection);

    Tarnvel::MusicPlayer::instance().fft(spectrum.get());

    spectrumTexture.bind();
    // A single row 510 texels wide of float red values from the spectrum; mipmaps are rebuilt
    // every frame because the min filter samples them.
    spectrumTexture.image2D(GL_TEXTURE_2D, 0, GL_R32F, 510, 1, 0, GL_RED, GL_FLOAT, spectrum.get());
    spectrumTexture.setParameter(GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    spectrumTexture.setParameter(GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    spectrumTexture.setParameter(GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    spectrumTexture.setParameter(GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glGenerateMipmap(GL_TEXTURE_2D);
}

// Track lookups are resolved once, here; a missing use throws during construction. The uniform
// sources are called each time a pass runs.
std::vector<LogoScene::Pass> LogoScene::buildPasses()
{
    // Sources of the uniforms: the tracks, the scene clock, the spectrum and
    // the window's size, read anew every frame.
    auto fed = [](const char* pass, const char* uniform) {
        const Tarnvel::SyncTrack track = trackFeeding(pass, uniform);
        return std::function<float()>([track] { return asFloat(track.value()); });
    };
    auto constant = [](float x) { return std::function<float()>([x] { return x; }); };
    auto unit = [](int u) { return std::function<int()>([u] { return u; }); };
    // Captures this and reads time when the pass runs, not when the table is built.
    auto sceneTime = std::function<float()>([this] { return time; });
    auto resolution = std::function<glm::vec2()>([] { return glm::vec2(windowWidth(), windowHeight()); });
    using Steps = std::vector<std::variant<Input, Uniform>>;

    std::vector<Pass> table;
    // Particles, splatted additively: an enlarged tinted copy of the main
    // cloud as background, the cloud itself, and the figure while shown.
    table.push_back({"particles", Frame::Particles, nullptr, Blend::Additive,
                     Steps{Input{&particleTexture, 1, nullptr, true}},
                     [this] { drawParticles(); }});
    table.push_back({"bleh", Frame::Blur, &blehPass.program(), Blend::Off,
                     Steps{Input{Frame::Particles, 1, "tex", true},
                           Uniform{"sigma", std::function<float()>([sigma = trackFeeding("bleh", "sigma")] {
                               return asFloat(sigma.value() / static_cast<double>(windowWidth()));
                           })},
                           Uniform{"addconst", fed("bleh", "addconst")},
                           Uniform{"iGlobalTime", sceneTime}},
                     [this] { blehPass.draw(); }});
    // Directional blur with the splash, logo, title and credit images.
    table.push_back({"dirblur", Frame::DirBlur, &dirBlurPass.program(), Blend::Keep,
                     Steps{Input{Frame::Blur, 0, "inputtex"},
                           Input{&splashA, 1, "dirtexA"},
                           Input{&splashB, 2, "dirtexB"},
                           Input{&splashC, 3, "dirtexC"},
                           Uniform{"invx", std::function<float()>([] {
                               // 4 over the size; a window 1280 wide gives 0.003125.
                               return asFloat(4.0 / static_cast<double>(windowWidth()));
                           })},
                           Uniform{"invy", std::function<float()>([] {
                               return asFloat(4.0 / static_cast<double>(windowHeight()));
                           })},
                           Uniform{"wa", constant(0.25f)},
                           Uniform{"wb", constant(1.25f)},
                           Uniform{"wc", constant(0.5f)},
                           Uniform{"logoConst", fed("dirblur", "logoConst")},
                           Uniform{"titleConst", fed("dirblur", "titleConst")},
                           Uniform{"credConst", fed("dirblur", "credConst")},
                           Uniform{"logoSpecialFade", fed("dirblur", "logoSpecialFade")},
                           Uniform{"textOffx", fed("dirblur", "textOffx")},
                           Uniform{"textOffy", fed("dirblur", "textOffy")},
                           Input{&logoTexture, 21, "zoLogo"},
                           Input{&titleTexture, 22, "zoTitle"},
                           Input{&credTexture, 23, "zoCred"}},
                     [this] { dirBlurPass.draw(); }});
    // Blend with the previous state.
    table.push_back({"blender", Frame::Blend, &blenderPass.program(), Blend::Off,
                     Steps{Input{Frame::DirBlur, 1, nullptr},
                           Input{Frame::PreviousState, 2, nullptr},
                           Uniform{"iChannel0", unit(1)},
                           Uniform{"iChannel1", unit(2)},
                           Uniform{"wmax", fed("blender", "wmax")},
                           Uniform{"iGlobalTime", sceneTime}},
                     [this] { blenderPass.draw(); }});
    // Feedback into this frame's state.
    table.push_back({"dynamics", Frame::CurrentState, &dynamicsPass.program(), Blend::Keep,
                     Steps{Input{Frame::Blend, 1, "iChannel0"},
                           Input{Frame::PreviousState, 2, "iChannel1"},
                           Uniform{"iGlobalTime", sceneTime},
                           Uniform{"iResolution", resolution},
                           Uniform{"rotHiha", fed("dynamics", "rotHiha")},
                           Uniform{"scalHiha", fed("dynamics", "scalHiha")}},
                     [this] { dynamicsPass.draw(); }});
    // Post-processing into the window.
    table.push_back({"postproc", Frame::Window, &postProcPass.program(), Blend::Off,
                     Steps{Input{Frame::Blend, 1, "inputtex"},
                           Input{Frame::CurrentState, 2, "statetex"},
                           Uniform{"foobar", std::function<int()>([varit = trackFeeding("postproc", "foobar")] {
                               // Above 0.5 gives 1: a track value of 0.6 gives 1 and exactly 0.5
                               // gives 0.
                               return varit.value() > 0.5 ? 1 : 0;
                           })},
                           Uniform{"fftChannel", std::function<float()>([this, bin = trackFeeding("postproc", "fftChannel")] {
                               // The same fftCoef track picks a spectrum bin through spectrumBin,
                               // so 37.9 reads spectrum[37].
                               return spectrum[spectrumBin(bin.value())];
                           })},
                           Uniform{"fftCoef", fed("postproc", "fftCoef")},
                           Uniform{"fftScale", fed("postproc", "fftScale")},
                           Uniform{"fftMin", fed("postproc", "fftMin")},
                           Uniform{"brightness", fed("postproc", "brightness")},
                           Uniform{"silenzer", fed("postproc", "silenzer")},
                           Uniform{"distN", fed("postproc", "distN")},
                           Uniform{"distR", fed("postproc", "distR")},
                           Uniform{"distSeed", fed("postproc", "distSeed")},
                           Uniform{"vhsConst", fed("postproc", "vhsConst")},
                           Uniform{"iResolution", resolution},
                           Uniform{"iGlobalTime", sceneTime}},
                     [this] { postProcPass.draw(); }});
    return table;
}

Tarnvel::Texture& LogoScene::inputTexture(const Input& input) const
{
    // A framebuffer role samples that framebuffer's first colour texture; Window has none and
    // throws.
    if (const auto* role = std::get_if<Frame>(&input.texture)) {
        return framebuffer(*role).texture(0);
    }
    return *std::get<Tarnvel::Texture*>(input.texture);
}

// backgroundScale is latched once per render in renderPasses, so both tint values within a frame
// agree.
void LogoScene::drawParticles()
{
    const glm::mat4 identity(1.0f);
    const double s = backgroundScale;

    Tarnvel::ShaderProgram& joohShader = joohParticles.shader();
    joohShader.use();
    joohShader.setUniform1f("fisheye", asFloat(feye.value()));
    // Background: the main cloud drawn again at five times size, tinted by bgParticleScale.
    joohShader.setUniform4f("colormask", asFloat(0.9 * s), asFloat(0.9 * s), asFloat(0.95 * s), 1.0f);
    joohParticles.setModel(glm::scale(identity, glm::vec3(5.0f)));
    joohParticles.draw();

    joohShader.setUniform4f("colormask", 1.0f, 1.0f, 1.0f, 1.0f);
    joohShader.setUniform1f("fisheye", asFloat(feye.value()));
    joohParticles.setModel(identity);
    joohParticles.draw();

    // The figure is drawn only while showUkko is above 0; the tint reads the track a second time.
    if (showUkko.value() > 0.0) {
        Tarnvel::ShaderProgram& miesShader = miesParticles.shader();
        miesShader.use();
        const double u = showUkko.value();
        miesShader.setUniform4f("colormask", asFloat(0.5 * u), asFloat(0.95 * u), asFloat(0.75 * u), 1.0f);
        miesParticles.setModel(identity);
        miesParticles.draw();
    }
}

void LogoScene::runPass(const Pass& pass)
{
    // Keep leaves the previous pass's state: dirblur follows bleh and dynamics follows blender,
    // both Off, so both run with blending disabled.
    switch (pass.blend) {
    case Blend::Additive:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case Blend::Off:
        glDisable(GL_BLEND);
        break;
    case Blend::Keep:
        break;
    }
    // Only the particles pass has no program, and its steps set no sampler or uniform, so the
    // program is not dereferenced without one.
    if (pass.program) {
        pass.program->use();
    }
    for (const auto& step : pass.steps) {
        if (const auto* input = std::get_if<Input>(&step)) {
            // Steps run in the table's order, each input bound to its texture unit.
            inputTexture(*input).bindTo(input->unit);
            if (input->sampler) {
                pass.program->setUniform1i(input->sampler, static_cast<int>(input->unit));
            }
            continue;
        }
        const Uniform& uniform = std::get<Uniform>(step);
        if (const auto* f = std::get_if<std::function<float()>>(&uniform.value)) {
            pass.program->setUniform1f(uniform.name, (*f)());
        } else if (const auto* i = std::get_if<std::function<int()>>(&uniform.value)) {
            pass.program->setUniform1i(uniform.name, (*i)());
        } else {
            const glm::vec2 v = std::get<std::function<glm::vec2()>>(uniform.value)();
            pass.program->setUniform2f(uniform.name, v.x, v.y);
        }
    }
    pass.draw();
    // Only inputs flagged for it are unbound: the particle picture and bleh's particle input.
    for (const auto& step : pass.steps) {
        if (const auto* input = std::get_if<Input>(&step); input && input->unbindAfterDraw) {
            inputTexture(*input).unbind();
        }
    }
    // Pops the framebuffer pushed in renderPasses; the window pass pushed none.
    if (pass.target != Frame::Window) {
        Tarnvel::FboStack::pop(framebuffer(pass.target));
    }
}

void LogoScene::render()
{
    // The full frame, including the post-process into the window.
    renderPasses(0, true);
}

void LogoScene::renderState()
{
    // Runs every pass except the window pass; the counter still advances, so the state parity
    // flips.
    renderPasses(0, false);
}

void LogoScene::renderFromBlend(bool windowPass)
{
    // Starts at the blender, the first pass that reads the previous state; earlier targets are not
    // pushed and keep their images.
    renderPasses(firstStatePass(), windowPass);
}

std::size_t LogoScene::firstStatePass() const
{
    // Returns the index of the first pass with a PreviousState input (the blender, index 3); 0 if
    // no pass has one.
    for (std::size_t index = 0; index < passTable.size(); ++index) {
        for (const auto& step : passTable[index].steps) {
            const auto* input = std::get_if<Input>(&step);
            if (input && std::holds_alternative<Frame>(input->texture)
                && std::get<Frame>(input->texture) == Frame::PreviousState) {
                return index;
            }
        }
    }
    return 0;
}

void LogoScene::placeClock(double seconds)
{
    // Sets the clocks to an absolute time instead of advancing them as update does.
    time = static_cast<float>(seconds);
    joohParticles.placeClock(seconds);
    miesParticles.placeClock(seconds);
}

void LogoScene::clearState()
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // By the clearing that pushing does (see renderPasses), pushing and popping each state
    // framebuffer empties both states.
    for (Tarnvel::Fbo* fbo : stateFbo) {
        Tarnvel::FboStack::push(*fbo);
        Tarnvel::FboStack::pop(*fbo);
    }
}

void LogoScene::renderPasses(std::size_t first, bool windowPass)
{
    // Incremented before the pushes so that framebuffer() already picks this frame's current and
    // previous state.
    ++renderCounter;
    backgroundScale = bgParticleScale.value();

    // Pushing clears every target of the frame (the last pass's first, so
    // that the first pass's ends on top); the previous state keeps its image,
    // and the targets of passes not run theirs.
    for (std::size_t index = passTable.size(); index-- > first;) {
        if (passTable[index].target != Frame::Window) {
            Tarnvel::FboStack::push(framebuffer(passTable[index].target));
        }
    }
    for (std::size_t index = first; index < passTable.size(); ++index) {
        // Skipping the window pass needs no stack step, since it pushed no framebuffer.
        if (!windowPass && passTable[index].target == Frame::Window) {
            continue;
        }
        // The observer hears each pass index twice, before (false) and after (true) it runs.
        if (passObserver) {
            passObserver(index, false);
        }
        runPass(passTable[index]);
        if (passObserver) {
            passObserver(index, true);
        }
    }
}

} // namespace Demo
