#include "ShowCapture.hpp"

#include "CaptureError.hpp"
#include "FrameLoop.hpp"
#include "ShowConstants.hpp"
#include "sync/SyncTrack.hpp"

#include <GL/glew.h>

#include <cstring>

namespace {

// The window is only a context here: off the screen, no vertical sync.
Demo::ShowOptions captureOptions(int width, int height)
{
    Demo::ShowOptions options;
    options.window = {width, height, "Kelmiraput capture", false, false, false};
    options.tune = Tarnvel::MusicClock::Placed;
    return options;
}

} // namespace

ShowCapture::ShowCapture(int width, int height, double fps)
    : session(captureOptions(width, height))
    , width(width)
    , height(height)
    , fps(fps)
    , bottomUp(static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
    , topDown(bottomUp.size())
{
}

void ShowCapture::placeMusic(long frame)
{
    session.music().seek(static_cast<double>(frame) / fps);
}

long ShowCapture::showFrames(long limit)
{
    Tarnvel::SyncTrack end(Demo::Show::endTrack);
    Tarnvel::MusicPlayer& player = session.music();
    for (long frame = 0; frame < limit; ++frame) {
        placeMusic(frame);
        if (!(end.value() >= 0.0)) {
            return frame;
        }
        // Past the tune's end the position stays at its last sample.
        double placed = player.row() / Demo::Show::rowsPerSecond;
        if (placed + 1e-3 < static_cast<double>(frame) / fps) {
            return frame;
        }
    }
    return limit;
}

void ShowCapture::run(long frames, const std::function<void(long index, const uint8_t* rgb)>& onFrame)
{
    Demo::Demo& demo = session.buildDemo();
    Tarnvel::SyncTrack end(Demo::Show::endTrack);

    // Frame i: music at i / fps, and the loop's clock a frame further, so
    // that every update() gets dt = 1 / fps, the first one included.
    long frame = -1;
    Demo::FrameHooks hooks;
    hooks.beforeFrame = [&] {
        ++frame;
        if (frame < frames) {
            placeMusic(frame);
        }
    };
    hooks.now = [&] { return static_cast<double>(frame + 1) / fps; };
    hooks.afterRender = [&] {
        readFrame();
        onFrame(frame, topDown.data());
    };
    Demo::runFrameLoop(demo, [&] { return frame < frames ? end.value() : -1.0; }, hooks);
}

void ShowCapture::readFrame()
{
    GLint readFramebuffer = -1;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    if (readFramebuffer != 0) {
        throw CaptureError("the frame did not end in the window (framebuffer "
                           + std::to_string(readFramebuffer) + " still bound)");
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL's rows run bottom-up; pictures and video top-down.
    const size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        std::memcpy(topDown.data() + static_cast<size_t>(y) * row,
                    bottomUp.data() + static_cast<size_t>(height - 1 - y) * row, row);
    }
}
