// Studio::PassTimer: how long each pass of the frame takes, for the status
// line. With GL timer queries (GL_TIME_ELAPSED; Mesa's llvmpipe has them)
// it measures the GPU's time, reading each result a few frames later so the
// frame never waits for it; without them, or when they read next to nothing
// (a driver that draws only at the flush, as llvmpipe does), the wall time
// of each pass with the GL work waited for (glFinish) before and after. Made
// with each scene (one per pass) under a current GL context and deleted while
// it is still current, with every query it made.
#pragma once

#include <GL/glew.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace Studio {

class PassTimer {
public:
    explicit PassTimer(std::size_t passCount);
    ~PassTimer();

    PassTimer(const PassTimer&) = delete;
    PassTimer& operator=(const PassTimer&) = delete;

    void beginFrame();
    void begin(std::size_t pass);
    void end(std::size_t pass);
    void endFrame();
    // Reads results that are ready without a new frame (paused).
    void poll();

    // Milliseconds per pass, smoothed over recent frames.
    const std::vector<double>& milliseconds() const { return smoothed; }
    bool onGpu() const { return gpu; }

private:
    static constexpr std::size_t ring = 4;
    bool readSlot(std::size_t s);

    bool gpu = false;
    std::size_t passes;
    std::array<std::vector<GLuint>, ring> queries;
    std::array<bool, ring> issued {};
    std::size_t slot = 0;
    std::vector<std::chrono::steady_clock::time_point> started;
    std::vector<double> smoothed;
    int emptyReadings = 0;
    bool inFrame = false;
    bool running = false;
};

} // namespace Studio
