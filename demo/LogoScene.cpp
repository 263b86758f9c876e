#include "LogoScene.hpp"

#include "PointCloudReader.hpp"
#include "core/Window.hpp"
#include "gfx/FboStack.hpp"
#include "sync/MusicPlayer.hpp"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/noise.hpp>

#include <cmath>

namespace Demo {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kAspect = 1.7777778f;

// Incremented at the start of every render; its parity picks which state
// framebuffer is written this frame.
long renderCounter = 0;

Tarnvel::Fbo& windowSizedFbo()
{
    Tarnvel::Window& window = Tarnvel::Window::instance();
    return Tarnvel::createFbo(1, window.getWidth(), window.getHeight(), true);
}

// Symmetric perspective, 16:9 whatever the window, near 0.1 and far 100.
glm::mat4 frameProjection(float fovDegrees)
{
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
    float h = std::tan(0.7853982f);
    glm::mat4 p(0.0f);
    p[0][0] = 1.0f / (h * kAspect);
    p[1][1] = 1.0f / h;
    p[2][2] = -1.0002f;
    p[2][3] = -1.0f;
    p[3][2] = -0.020002f;
    return p;
}

float asFloat(double value)
{
    return static_cast<float>(value);
}

// The spectrum bin "fftChannel" reads: fftCoef truncated towards zero, kept
// inside the 512 bins (NaN reads bin 0).
int spectrumBin(double coefficient)
{
    if (!(coefficient > 0.0)) {
        return 0;
    }
    if (coefficient >= 511.0) {
        return 511;
    }
    return static_cast<int>(coefficient);
}

void bindToUnit(Tarnvel::Texture& texture, unsigned unit)
{
    texture.activate(unit);
    texture.bind();
}

} // namespace

LogoScene::LogoScene()
    : time(0.0f)
    , spectrum(new float[512])
    , particleTexture("./data/img/foo.png", GL_TEXTURE_2D, true)
    , splashA("./data/img/splasha.png", GL_TEXTURE_2D, true)
    , splashB("./data/img/splashb.png", GL_TEXTURE_2D, true)
    , splashC("./data/img/splashc.png", GL_TEXTURE_2D, true)
    , logoTexture("./data/img/zo-logo.png", GL_TEXTURE_2D, true)
    , titleTexture("./data/img/zo-title.png", GL_TEXTURE_2D, true)
    , credTexture("./data/img/zo-cred.png", GL_TEXTURE_2D, true)
    , spectrumTexture(GL_TEXTURE_2D)
    , joohParticles(&particleTexture)
    , miesParticles(&particleTexture)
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
    , sigma("sigma")
    , addconst("addconst")
    , fftCoef("fftCoef")
    , fftScale("fftScale")
    , fftMin("fftMin")
    , showUkko("showUkko")
    , brightness("brightness")
    , distR("distR")
    , distSeed("distSeed")
    , distN("distN")
    , vhsConst("vhsConst")
    , feye("feye")
    , logoConst("logoConst")
    , logoSpecialFade("logoSpecialFade")
    , titleConst("titleConst")
    , credConst("credConst")
    , textOffx("textOffx")
    , textOffy("textOffy")
    , wmax("wmax")
    , GA("GA")
    , rotc("rotc")
    , scalc("scalc")
    , VARIT("VARIT")
    , particleFbo(windowSizedFbo())
    , blurFbo(windowSizedFbo())
    , dirBlurFbo(windowSizedFbo())
    , stateFbo{&windowSizedFbo(), &windowSizedFbo()}
    , blendFbo(windowSizedFbo())
    , blenderPass("./data/shaders/blender.fs")
    , dynamicsPass("./data/shaders/dynamics.fs")
    , blehPass("./data/shaders/bleh.fs")
    , dirBlurPass("./data/shaders/dirblur.fs")
    , postProcPass("./data/shaders/postproc.fs")
{
    std::vector<Point> joohPoints = loadPoints("./data/raw/jooh.txt");
    std::vector<Point> miesPoints = loadPoints("./data/raw/mies5k.txt");

    for (const Point& p : joohPoints) {
        joohParticles.addParticle(Particle{p.x * 25.0f, p.y * 25.0f, p.z * 25.0f});
    }
    for (const Point& p : miesPoints) {
        miesParticles.addParticle(Particle{p.x * 65.0f, p.y * 65.0f, p.z * 65.0f});
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);

    const glm::mat4 identity(1.0f);
    const glm::mat4 view = glm::lookAtRH(glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 projection = startProjection();
    for (ParticleContainer* container : {&joohParticles, &miesParticles}) {
        container->stream();
        container->setModel(identity);
        container->setView(view);
        container->setProjection(projection);
    }
}

LogoScene::~LogoScene() = default;

std::vector<Point> LogoScene::loadPoints(const char* path)
{
    return readPointCloud(path);
}

long LogoScene::renderCount()
{
    return renderCounter;
}

Tarnvel::Fbo& LogoScene::currentStateFbo() const
{
    return *stateFbo[renderCounter % 2 == 1 ? 0 : 1];
}

Tarnvel::Fbo& LogoScene::previousStateFbo() const
{
    return *stateFbo[renderCounter % 2 == 1 ? 1 : 0];
}

void LogoScene::update(double dt)
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    time = static_cast<float>(static_cast<double>(time) + dt);

    joohParticles.update(dt);
    miesParticles.update(dt);

    // A slow wobble on top of the rotation tracks.
    const float t = time;
    const float nx = asFloat(noisex.value() * glm::simplex(glm::vec2(0.5f * t + 243.4f, 0.2f * t + 4234.5f)));
    const float ny = asFloat(noisey.value() * glm::simplex(glm::vec2(0.5f * t + 3.4f, 0.14f * t + 42234.5f)));
    const float nz = asFloat(noisez.value() * glm::simplex(glm::vec2(0.2f * t + 43.4f, 0.1f * t + 424.5f)));

    const glm::mat4 identity(1.0f);
    const glm::mat4 rx = glm::rotate(identity, (asFloat(xrot.value()) + nx) * kDegreesToRadians, glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::mat4 ry = glm::rotate(identity, (asFloat(yrot.value()) + ny) * kDegreesToRadians, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 rz = glm::rotate(identity, (asFloat(zrot.value()) + nz) * kDegreesToRadians, glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::mat4 rotation = rz * ry * rx;

    const glm::vec3 forward = glm::vec3(rotation * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f));
    const glm::vec3 up = glm::vec3(rotation * glm::vec4(0.0f, 1.0f, 0.0f, 0.0f));

    const glm::vec3 eye(asFloat(camx.value()), asFloat(camy.value()), asFloat(camz.value()));
    const glm::vec3 centre(asFloat(camx.value() - forward.x),
                           asFloat(camy.value() - forward.y),
                           asFloat(camz.value() - forward.z));
    const glm::mat4 view = glm::lookAtRH(eye, centre, up);
    const glm::mat4 projection = frameProjection(asFloat(fov.value()));

    joohParticles.setView(view);
    joohParticles.setProjection(projection);
    miesParticles.setView(view);
    miesParticles.setProjection(projection);

    Tarnvel::MusicPlayer::instance().fft(spectrum.get());

    spectrumTexture.bind();
    spectrumTexture.image2D(GL_TEXTURE_2D, 0, GL_R32F, 510, 1, 0, GL_RED, GL_FLOAT, spectrum.get());
    spectrumTexture.setParameter(GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    spectrumTexture.setParameter(GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    spectrumTexture.setParameter(GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    spectrumTexture.setParameter(GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glGenerateMipmap(GL_TEXTURE_2D);
}

void LogoScene::render()
{
    ++renderCounter;
    Tarnvel::Fbo& current = currentStateFbo();
    Tarnvel::Fbo& previous = previousStateFbo();
    const float width = static_cast<float>(Tarnvel::Window::instance().getWidth());
    const float height = static_cast<float>(Tarnvel::Window::instance().getHeight());
    const glm::mat4 identity(1.0f);

    const double s = bgParticleScale.value();

    // Pushing clears every target of the frame; the previous state keeps its
    // image.
    Tarnvel::FboStack::push(current);
    Tarnvel::FboStack::push(blendFbo);
    Tarnvel::FboStack::push(dirBlurFbo);
    Tarnvel::FboStack::push(blurFbo);
    Tarnvel::FboStack::push(particleFbo);

    // Particles, splatted additively: an enlarged tinted copy of the main
    // cloud as background, the cloud itself, and the figure while shown.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    bindToUnit(particleTexture, 1);

    Tarnvel::ShaderProgram& joohShader = joohParticles.shader();
    joohShader.use();
    joohShader.setUniform1f("fisheye", asFloat(feye.value()));
    joohShader.setUniform4f("colormask", asFloat(0.9 * s), asFloat(0.9 * s), asFloat(0.95 * s), 1.0f);
    joohParticles.setModel(glm::scale(identity, glm::vec3(5.0f)));
    joohParticles.draw();

    joohShader.setUniform4f("colormask", 1.0f, 1.0f, 1.0f, 1.0f);
    joohShader.setUniform1f("fisheye", asFloat(feye.value()));
    joohParticles.setModel(identity);
    joohParticles.draw();

    if (showUkko.value() > 0.0) {
        Tarnvel::ShaderProgram& miesShader = miesParticles.shader();
        miesShader.use();
        const double u = showUkko.value();
        miesShader.setUniform4f("colormask", asFloat(0.5 * u), asFloat(0.95 * u), asFloat(0.75 * u), 1.0f);
        miesParticles.setModel(identity);
        miesParticles.draw();
    }

    particleTexture.unbind();
    Tarnvel::FboStack::pop(particleFbo);

    // Blur.
    glDisable(GL_BLEND);
    Tarnvel::ShaderProgram& bleh = blehPass.program();
    bleh.use();
    bindToUnit(particleFbo.texture(0), 1);
    bleh.setUniform1i("tex", 1);
    bleh.setUniform1f("sigma", asFloat(sigma.value() / static_cast<double>(width)));
    bleh.setUniform1f("addconst", asFloat(addconst.value()));
    bleh.setUniform1f("iGlobalTime", time);
    blehPass.draw();
    particleFbo.texture(0).unbind();
    Tarnvel::FboStack::pop(blurFbo);

    // Directional blur with the splash, logo, title and credit images.
    Tarnvel::ShaderProgram& dirBlur = dirBlurPass.program();
    dirBlur.use();
    bindToUnit(blurFbo.texture(0), 0);
    dirBlur.setUniform1i("inputtex", 0);
    bindToUnit(splashA, 1);
    dirBlur.setUniform1i("dirtexA", 1);
    bindToUnit(splashB, 2);
    dirBlur.setUniform1i("dirtexB", 2);
    bindToUnit(splashC, 3);
    dirBlur.setUniform1i("dirtexC", 3);
    dirBlur.setUniform1f("invx", asFloat(4.0 / static_cast<double>(width)));
    dirBlur.setUniform1f("invy", asFloat(4.0 / static_cast<double>(height)));
    dirBlur.setUniform1f("wa", 0.25f);
    dirBlur.setUniform1f("wb", 1.25f);
    dirBlur.setUniform1f("wc", 0.5f);
    dirBlur.setUniform1f("logoConst", asFloat(logoConst.value()));
    dirBlur.setUniform1f("titleConst", asFloat(titleConst.value()));
    dirBlur.setUniform1f("credConst", asFloat(credConst.value()));
    dirBlur.setUniform1f("logoSpecialFade", asFloat(logoSpecialFade.value()));
    dirBlur.setUniform1f("textOffx", asFloat(textOffx.value()));
    dirBlur.setUniform1f("textOffy", asFloat(textOffy.value()));
    bindToUnit(logoTexture, 21);
    dirBlur.setUniform1i("zoLogo", 21);
    bindToUnit(titleTexture, 22);
    dirBlur.setUniform1i("zoTitle", 22);
    bindToUnit(credTexture, 23);
    dirBlur.setUniform1i("zoCred", 23);
    dirBlurPass.draw();
    Tarnvel::FboStack::pop(dirBlurFbo);

    // Blend with the previous state.
    glDisable(GL_BLEND);
    Tarnvel::ShaderProgram& blender = blenderPass.program();
    blender.use();
    bindToUnit(dirBlurFbo.texture(0), 1);
    bindToUnit(previous.texture(0), 2);
    blender.setUniform1i("iChannel0", 1);
    blender.setUniform1i("iChannel1", 2);
    blender.setUniform1f("wmax", asFloat(wmax.value()));
    blender.setUniform1f("iGlobalTime", time);
    blenderPass.draw();
    Tarnvel::FboStack::pop(blendFbo);

    // Feedback into this frame's state.
    Tarnvel::ShaderProgram& dynamics = dynamicsPass.program();
    dynamics.use();
    bindToUnit(blendFbo.texture(0), 1);
    dynamics.setUniform1i("iChannel0", 1);
    bindToUnit(previous.texture(0), 2);
    dynamics.setUniform1i("iChannel1", 2);
    dynamics.setUniform1f("iGlobalTime", time);
    dynamics.setUniform2f("iResolution", width, height);
    dynamics.setUniform1f("rotHiha", asFloat(rotc.value()));
    dynamics.setUniform1f("scalHiha", asFloat(scalc.value()));
    dynamicsPass.draw();
    Tarnvel::FboStack::pop(current);

    // Post-processing into the window.
    glDisable(GL_BLEND);
    Tarnvel::ShaderProgram& postProc = postProcPass.program();
    postProc.use();
    bindToUnit(blendFbo.texture(0), 1);
    postProc.setUniform1i("inputtex", 1);
    bindToUnit(current.texture(0), 2);
    postProc.setUniform1i("statetex", 2);
    postProc.setUniform1i("foobar", VARIT.value() > 0.5 ? 1 : 0);
    postProc.setUniform1f("fftChannel", spectrum[spectrumBin(fftCoef.value())]);
    postProc.setUniform1f("fftCoef", asFloat(fftCoef.value()));
    postProc.setUniform1f("fftScale", asFloat(fftScale.value()));
    postProc.setUniform1f("fftMin", asFloat(fftMin.value()));
    postProc.setUniform1f("brightness", asFloat(brightness.value()));
    postProc.setUniform1f("silenzer", asFloat(GA.value()));
    postProc.setUniform1f("distN", asFloat(distN.value()));
    postProc.setUniform1f("distR", asFloat(distR.value()));
    postProc.setUniform1f("distSeed", asFloat(distSeed.value()));
    postProc.setUniform1f("vhsConst", asFloat(vhsConst.value()));
    postProc.setUniform2f("iResolution", width, height);
    postProc.setUniform1f("iGlobalTime", time);
    postProcPass.draw();
}

} // namespace Demo
