// Demo::LogoScene: the show's only scene. Built once by Demo::Demo before the
// frame loop starts, it loads every resource of the show (seven images, two
// particle clouds, the keyframe tracks, six window-sized framebuffers and five
// fullscreen passes) and lives until the end of the run. Each frame update()
// moves the camera and refreshes the spectrum; render() runs the pass chain:
// particles, blur, images, blend with the previous state, feedback, and
// post-processing into the window.
#pragma once

#include "ParticleContainer.hpp"
#include "Point.hpp"
#include "core/Scene.hpp"
#include "gfx/Fbo.hpp"
#include "gfx/ScreenPass.hpp"
#include "gfx/Texture.hpp"
#include "sync/SyncTrack.hpp"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace Demo {

class LogoScene : public Tarnvel::Scene {
public:
    LogoScene();
    ~LogoScene() override;

    LogoScene(const LogoScene&) = delete;
    LogoScene& operator=(const LogoScene&) = delete;

    void update(double dt) override;
    void render() override;

    static std::vector<Point> loadPoints(const char* path);

    // For inspection by tests: the state framebuffer render() writes this
    // frame and the one it reads as the previous state.
    Tarnvel::Fbo& currentStateFbo() const;
    Tarnvel::Fbo& previousStateFbo() const;
    Tarnvel::ScreenPass& postProcessPass() { return postProcPass; }
    Tarnvel::ScreenPass& blurPass() { return blehPass; }
    Tarnvel::ScreenPass& directionalBlurPass() { return dirBlurPass; }
    ParticleContainer& jooh() { return joohParticles; }
    ParticleContainer& mies() { return miesParticles; }
    float sceneTime() const { return time; }
    // How many times render() has run in this process.
    static long renderCount();

private:
    float time;
    std::unique_ptr<float[]> spectrum;

    Tarnvel::Texture particleTexture;
    Tarnvel::Texture splashA;
    Tarnvel::Texture splashB;
    Tarnvel::Texture splashC;
    Tarnvel::Texture logoTexture;
    Tarnvel::Texture titleTexture;
    Tarnvel::Texture credTexture;
    Tarnvel::Texture spectrumTexture;

    ParticleContainer joohParticles;
    ParticleContainer miesParticles;

    Tarnvel::SyncTrack camx;
    Tarnvel::SyncTrack camy;
    Tarnvel::SyncTrack camz;
    Tarnvel::SyncTrack fov;
    Tarnvel::SyncTrack xrot;
    Tarnvel::SyncTrack yrot;
    Tarnvel::SyncTrack zrot;
    Tarnvel::SyncTrack noisex;
    Tarnvel::SyncTrack noisey;
    Tarnvel::SyncTrack noisez;
    Tarnvel::SyncTrack bgParticleScale;
    Tarnvel::SyncTrack sigma;
    Tarnvel::SyncTrack addconst;
    Tarnvel::SyncTrack fftCoef;
    Tarnvel::SyncTrack fftScale;
    Tarnvel::SyncTrack fftMin;
    Tarnvel::SyncTrack showUkko;
    Tarnvel::SyncTrack brightness;
    Tarnvel::SyncTrack distR;
    Tarnvel::SyncTrack distSeed;
    Tarnvel::SyncTrack distN;
    Tarnvel::SyncTrack vhsConst;
    Tarnvel::SyncTrack feye;
    Tarnvel::SyncTrack logoConst;
    Tarnvel::SyncTrack logoSpecialFade;
    Tarnvel::SyncTrack titleConst;
    Tarnvel::SyncTrack credConst;
    Tarnvel::SyncTrack textOffx;
    Tarnvel::SyncTrack textOffy;
    Tarnvel::SyncTrack wmax;
    Tarnvel::SyncTrack GA;
    Tarnvel::SyncTrack rotc;
    Tarnvel::SyncTrack scalc;
    Tarnvel::SyncTrack VARIT;

    Tarnvel::Fbo& particleFbo;
    Tarnvel::Fbo& blurFbo;
    Tarnvel::Fbo& dirBlurFbo;
    Tarnvel::Fbo* stateFbo[2];
    Tarnvel::Fbo& blendFbo;

    Tarnvel::ScreenPass blenderPass;
    Tarnvel::ScreenPass dynamicsPass;
    Tarnvel::ScreenPass blehPass;
    Tarnvel::ScreenPass dirBlurPass;
    Tarnvel::ScreenPass postProcPass;
};

} // namespace Demo
