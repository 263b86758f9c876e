// startup_split: where the show's start-up time goes. Brings the show's
// session up with a hidden window of the show's size and the tune on the
// placed clock (timed as the session: window, context, sync device, tune),
// then builds the show's resources phase by phase with the show's own
// classes, timing each: images, shaders, point clouds, framebuffers, tracks;
// then the whole scene as Demo::LogoScene builds it.
// Run from build/bin (beside data/); figures go to standard error, the log
// to standard output. Used by bench/report.
#include "LogoScene.hpp"
#include "ParticleContainer.hpp"
#include "PointCloudReader.hpp"
#include "ShowSession.hpp"
#include "gfx/Fbo.hpp"
#include "gfx/ScreenPass.hpp"
#include "gfx/Texture.hpp"
#include "sync/SyncTrack.hpp"

#include <GL/glew.h>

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
    Demo::ShowOptions options;
    options.window = {1280, 720, "startup split", false, false, false};
    options.tune = Tarnvel::MusicClock::Placed;

    auto start = Clock::now();
    Demo::ShowSession session(options);
    double sessionTime = seconds(start);
    const Tarnvel::DataRoot& data = session.dataRoot();

    start = Clock::now();
    std::list<Tarnvel::Texture> images;
    for (const char* name : {"foo", "splasha", "splashb", "splashc", "zo-logo", "zo-title", "zo-cred"}) {
        std::string path = data.path(std::string("img/") + name + ".png");
        images.emplace_back(path.c_str(), GL_TEXTURE_2D, true);
    }
    double imageTime = seconds(start);

    start = Clock::now();
    std::list<Tarnvel::ScreenPass> passes;
    for (const char* name : {"blender", "dynamics", "bleh", "dirblur", "postproc"}) {
        passes.emplace_back(data.path(std::string("shaders/") + name + ".fs"), data);
    }
    std::list<Demo::ParticleContainer> containers;
    containers.emplace_back(&images.front(), data);
    containers.emplace_back(&images.front(), data);
    double shaderTime = seconds(start);

    start = Clock::now();
    size_t points = 0;
    for (const char* name : {"jooh", "mies5k"}) {
        Demo::ParticleContainer& container = name[0] == 'j' ? containers.front() : containers.back();
        const std::string path = data.path(std::string("raw/") + name + ".txt");
        for (const Demo::Point& p : Demo::readPointCloud(path.c_str())) {
            container.addParticle(Demo::Particle{p.x * 25.0f, p.y * 25.0f, p.z * 25.0f});
            ++points;
        }
        container.stream();
    }
    double pointTime = seconds(start);

    start = Clock::now();
    for (int i = 0; i < 6; ++i) {
        Tarnvel::createFbo(1, session.width(), session.height(), true);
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
    auto scene = std::make_unique<Demo::LogoScene>(data);
    double sceneTime = seconds(start);

    std::fprintf(stderr,
                 "session_s %.4f\nimages_s %.4f\nshaders_s %.4f\npoint_clouds_s %.4f\npoints %zu\n"
                 "framebuffers_s %.4f\ntracks_s %.4f\nwhole_scene_s %.4f\n",
                 sessionTime, imageTime, shaderTime, pointTime, points, fboTime, trackTime, sceneTime);
    return 0;
}
