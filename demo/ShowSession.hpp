// Demo::ShowSession: the show's services, owned in one place. The
// constructor brings them up in the show's order (window and context, GLEW,
// the one vertex array, the sync device over the data root, the tune on a
// live or placed clock, started); the destructor takes them down in the
// reverse order: the demo, the tune, the tracks, then the vertex array and
// the window while the context is still current, and forgets the GL records
// of that context. One session at a time: the services are process-wide.
//
// The demo (and so the scene with its resources) can be dropped and built
// again without touching the window. A front that wants its own frame loop
// drives demo() itself; runShow() is the show's loop.
#pragma once

#include "Demo.hpp"
#include "FrameLoop.hpp"
#include "ShowConstants.hpp"
#include "core/DataRoot.hpp"
#include "core/Window.hpp"
#include "sync/MusicPlayer.hpp"

#include <optional>

namespace Demo {

struct ShowOptions {
    Tarnvel::WindowOptions window;
    // Where every file of the show is read from.
    Tarnvel::DataRoot dataRoot;
    // The clock the tune opens on; none leaves the tune closed (GL tests
    // that need only a context).
    std::optional<Tarnvel::MusicClock> tune = Tarnvel::MusicClock::Live;
    // The studio builds its scene with stand-ins for files an author is
    // still writing; the show fails on them.
    LoadFaults loadFaults = LoadFaults::Throw;
};

class ShowSession {
public:
    // Throws what the window, GLEW, the sync device and the music player
    // throw, with their own messages, after closing all it opened (the tune,
    // the tracks, the window), so that a later session can open them.
    explicit ShowSession(const ShowOptions& options);
    ~ShowSession();

    ShowSession(const ShowSession&) = delete;
    ShowSession& operator=(const ShowSession&) = delete;

    // Builds Demo::Demo, which builds the logo scene over the data root,
    // dropping the demo there was first; a rebuild reads every file again,
    // the tracks included (track handles made before it are left dangling).
    // Throws what the scene throws.
    Demo& buildDemo();
    // Releases the scene's GL objects; the framebuffers stay for the run.
    void dropDemo();
    bool hasDemo() const { return show.has_value(); }
    // Throws Texception when no demo is built.
    Demo& demo();

    // The show's frame loop over the demo (built first if there is none)
    // until track "e" turns negative or the window is asked to close.
    void runShow(const FrameHooks& hooks = {});

    // Placed clock only: renders the frames at from, from + 1/fps, ... before
    // to (seconds of music) as the frame loop does, each with dt = 1/fps,
    // without presenting them, so that the scene's feedback state is what
    // the show has there. The music is left at to. Throws Texception on the
    // live clock or without a demo.
    void preroll(double from, double to, double fps);

    Tarnvel::Window& window();
    // Throws Texception when the session opened no tune.
    Tarnvel::MusicPlayer& music();
    const Tarnvel::DataRoot& dataRoot() const { return options.dataRoot; }
    int width() const { return options.window.width; }
    int height() const { return options.window.height; }

private:
    ShowOptions options;
    std::optional<Demo> show;
    long builds = 0;
};

} // namespace Demo
