#include "ShowSession.hpp"

#include "core/Texception.hpp"
#include "core/VertexArray.hpp"
#include "gfx/GlState.hpp"
#include "sync/SyncDevice.hpp"
#include "sync/SyncTrack.hpp"

#include <GL/glew.h>

namespace Demo {

ShowSession::ShowSession(const ShowOptions& options)
    : options(options)
{
    Tarnvel::Window& window = Tarnvel::Window::instance();
    window.create(options.window);

    // If the rest fails, the destructor won't run: close what is open, in the
    // reverse order, so that the next session finds the sound device free
    // and nothing touches the display after its owner has let it go. A guard
    // rather than a catch and rethrow: unwinding runs it wherever a caller
    // catches, and an exception that nobody catches goes straight to the
    // run-time, which prints it (a MinGW program ends silently, exit 3, on a
    // rethrown one that nobody catches).
    struct CloseOnFailure {
        Tarnvel::Window& window;
        bool vertexArray = false;
        bool tracks = false;
        bool tune = false;
        bool done = false;
        ~CloseOnFailure()
        {
            if (done) {
                return;
            }
            if (tune) {
                Tarnvel::MusicPlayer::instance().close();
            }
            if (tracks) {
                Tarnvel::SyncDevice::instance().close();
            }
            if (vertexArray) {
                Tarnvel::VertexArray::instance().release();
            }
            window.close();
            Tarnvel::GlState::instance().forgetContext();
        }
    } guard { window };

    window.initGlew();
    // Bound for the whole run; no other vertex array is ever bound.
    Tarnvel::VertexArray::instance().bind();
    guard.vertexArray = true;
    // Before the tune opens, so that its failure surfaces first.
    Tarnvel::SyncDevice::instance().open(options.dataRoot);
    guard.tracks = true;
    if (options.tune) {
        Tarnvel::MusicPlayer& player = Tarnvel::MusicPlayer::instance();
        guard.tune = true;
        player.open(Show::tunePath(options.dataRoot).c_str(), Show::tempoBpm, *options.tune);
        // Playing before the scene is built: the loading time is music
        // that has already played when the first frame is drawn.
        player.play();
    }
    guard.done = true;
}

ShowSession::~ShowSession()
{
    // The reverse of the way up: the demo, the tune, the tracks, then the
    // GL side while the context is still current.
    dropDemo();
    if (options.tune) {
        Tarnvel::MusicPlayer::instance().close();
    }
    Tarnvel::SyncDevice::instance().close();
    Tarnvel::VertexArray::instance().release();
    Tarnvel::Window::instance().close();
    Tarnvel::GlState::instance().forgetContext();
}

Demo& ShowSession::buildDemo()
{
    dropDemo();
    // The device was opened with the session; later builds read the tracks
    // again with everything else.
    if (builds++ > 0) {
        Tarnvel::SyncDevice::instance().open(options.dataRoot);
    }
    show.emplace(options.dataRoot, options.loadFaults);
    return *show;
}

void ShowSession::dropDemo()
{
    show.reset();
}

Demo& ShowSession::demo()
{
    if (!show) {
        throw Tarnvel::Texception("The show session has no demo built.");
    }
    return *show;
}

void ShowSession::runShow(const FrameHooks& hooks)
{
    if (!show) {
        buildDemo();
    }
    Tarnvel::SyncTrack end(Show::endTrack);
    runFrameLoop(*show, [&end] { return end.value(); }, hooks);
}

void ShowSession::preroll(double from, double to, double fps)
{
    if (options.tune != Tarnvel::MusicClock::Placed) {
        throw Tarnvel::Texception("A pre-roll needs the tune on the placed clock.");
    }
    Demo& scene = demo();
    Tarnvel::MusicPlayer& player = music();
    for (long frame = 0;; ++frame) {
        const double at = from + static_cast<double>(frame) / fps;
        if (at >= to) {
            break;
        }
        player.seek(at);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.update(1.0 / fps);
        scene.render();
    }
    player.seek(to);
}

Tarnvel::Window& ShowSession::window()
{
    return Tarnvel::Window::instance();
}

Tarnvel::MusicPlayer& ShowSession::music()
{
    if (!options.tune) {
        throw Tarnvel::Texception("The show session opened no tune.");
    }
    return Tarnvel::MusicPlayer::instance();
}

} // namespace Demo
