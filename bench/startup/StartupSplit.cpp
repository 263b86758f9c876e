// startup_split: where the show's start-up time goes. Opens a hidden window of
// the show's size and builds the show's resources phase by phase with the
// show's own classes, timing each: tune, images, shaders, point clouds,
// framebuffers, tracks; then the whole scene as Demo::LogoScene builds it.
// Run from build/bin (beside data/); figures go to standard error, the log
// to standard output. Used by bench/report.
#include "LogoScene.hpp"
#include "ParticleContainer.hpp"
#include "PointCloudReader.hpp"
#include "core/VertexArray.hpp"
#include "core/Window.hpp"
#include "gfx/Fbo.hpp"
#include "gfx/ScreenPass.hpp"
#include "gfx/Texture.hpp"
#include "sync/MusicPlayer.hpp"
#include "sync/SyncDevice.hpp"
#include "sync/SyncTrack.hpp"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <list>
#include <memory>

namespace {

double seconds(std::chrono::steady_clock::time_point since)
{
    // glFinish so that work queued in the driver is counted where it belongs.
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

int main()
{
    using Clock = std::chrono::steady_clock;
    glfwInit();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    Tarnvel::Window& window = Tarnvel::Window::instance();
    window.create(1280, 720, "startup split", false, false);
    window.initGlew();
    Tarnvel::VertexArray::instance().bind();

    auto start = Clock::now();
    Tarnvel::MusicPlayer& player = Tarnvel::MusicPlayer::instance();
    player.open("./data/selvo_02.mp3", 180.0, Tarnvel::MusicClock::Placed);
    double tune = seconds(start);

    start = Clock::now();
    std::list<Tarnvel::Texture> images;
    for (const char* name : {"foo", "splasha", "splashb", "splashc", "zo-logo", "zo-title", "zo-cred"}) {
        std::string path = std::string("./data/img/") + name + ".png";
        images.emplace_back(path.c_str(), GL_TEXTURE_2D, true);
    }
    double imageTime = seconds(start);

    start = Clock::now();
    std::list<Tarnvel::ScreenPass> passes;
    for (const char* name : {"blender", "dynamics", "bleh", "dirblur", "postproc"}) {
        passes.emplace_back(std::string("./data/shaders/") + name + ".fs");
    }
    std::list<Demo::ParticleContainer> containers;
    containers.emplace_back(&images.front());
    containers.emplace_back(&images.front());
    double shaderTime = seconds(start);

    start = Clock::now();
    size_t points = 0;
    for (const char* path : {"./data/raw/jooh.txt", "./data/raw/mies5k.txt"}) {
        Demo::ParticleContainer& container = path[11] == 'j' ? containers.front() : containers.back();
        for (const Demo::Point& p : Demo::readPointCloud(path)) {
            container.addParticle(Demo::Particle{p.x * 25.0f, p.y * 25.0f, p.z * 25.0f});
            ++points;
        }
        container.stream();
    }
    double pointTime = seconds(start);

    start = Clock::now();
    for (int i = 0; i < 6; ++i) {
        Tarnvel::createFbo(1, 1280, 720, true);
    }
    double fboTime = seconds(start);

    start = Clock::now();
    for (const char* name : {"camx", "camy", "camz", "fov", "xrot", "yrot", "zrot", "noisex", "noisey",
                             "noisez", "bgParticleScale", "sigma", "addconst", "fftCoef", "fftScale",
                             "fftMin", "showUkko", "brightness", "distR", "distSeed", "distN", "vhsConst",
                             "feye", "logoConst", "logoSpecialFade", "titleConst", "credConst", "textOffx",
                             "textOffy", "wmax", "GA", "rotc", "scalc", "VARIT", "e"}) {
        Tarnvel::SyncTrack track(name);
        track.value();
    }
    double trackTime = seconds(start);

    start = Clock::now();
    auto scene = std::make_unique<Demo::LogoScene>();
    double sceneTime = seconds(start);

    std::fprintf(stderr,
                 "tune_open_s %.4f\nimages_s %.4f\nshaders_s %.4f\npoint_clouds_s %.4f\npoints %zu\n"
                 "framebuffers_s %.4f\ntracks_s %.4f\nwhole_scene_s %.4f\n",
                 tune, imageTime, shaderTime, pointTime, points, fboTime, trackTime, sceneTime);
    return 0;
}
