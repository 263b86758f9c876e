#include "PassTimer.hpp"

#include <algorithm>

namespace Studio {

namespace {

void smooth(double& kept, double sample)
{
    kept = kept == 0.0 ? sample : kept * 0.9 + sample * 0.1;
}

} // namespace

PassTimer::PassTimer(std::size_t passCount)
    : gpu(GLEW_VERSION_3_3 || GLEW_ARB_timer_query)
    , passes(passCount)
    , started(passCount)
    , smoothed(passCount, 0.0)
{
    if (gpu) {
        for (auto& set : queries) {
            set.resize(passes);
            glGenQueries(static_cast<GLsizei>(passes), set.data());
        }
    }
}

PassTimer::~PassTimer()
{
    // Also when the timer fell back to the CPU: the queries were made anyway.
    for (auto& set : queries) {
        if (!set.empty()) {
            glDeleteQueries(static_cast<GLsizei>(set.size()), set.data());
        }
    }
}

void PassTimer::beginFrame()
{
    inFrame = true;
    if (!gpu || !issued[slot]) {
        return;
    }
    // The results of this slot's frame, a few frames back: ready by now,
    // unless the driver is far behind (then this frame skips the reading).
    readSlot(slot);
    issued[slot] = false;
}

void PassTimer::poll()
{
    // Paused, no frame comes to read the last frames' results: read those
    // that are ready, oldest first.
    for (std::size_t k = 0; k < ring && gpu && !inFrame; ++k) {
        const std::size_t s = (slot + k) % ring;
        if (issued[s] && readSlot(s)) {
            issued[s] = false;
        }
    }
}

bool PassTimer::readSlot(std::size_t s)
{
    GLint ready = 0;
    glGetQueryObjectiv(queries[s][passes - 1], GL_QUERY_RESULT_AVAILABLE, &ready);
    if (!ready) {
        return false;
    }
    GLuint64 total = 0;
    for (std::size_t pass = 0; pass < passes; ++pass) {
        GLuint64 nanoseconds = 0;
        glGetQueryObjectui64v(queries[s][pass], GL_QUERY_RESULT, &nanoseconds);
        smooth(smoothed[pass], static_cast<double>(nanoseconds) / 1e6);
        total += nanoseconds;
    }
    // A driver that draws only when the frame is flushed (llvmpipe)
    // reports next to nothing between a pass's begin and end: time the
    // passes on the CPU instead, each waited for.
    if (total < 1000 && ++emptyReadings >= 3) {
        gpu = false;
        std::fill(smoothed.begin(), smoothed.end(), 0.0);
    }
    return true;
}

void PassTimer::begin(std::size_t pass)
{
    if (!inFrame || pass >= passes) {
        return;
    }
    if (gpu) {
        glBeginQuery(GL_TIME_ELAPSED, queries[slot][pass]);
        running = true;
    } else {
        glFinish();
        started[pass] = std::chrono::steady_clock::now();
    }
}

void PassTimer::end(std::size_t pass)
{
    if (!inFrame || pass >= passes) {
        return;
    }
    if (gpu) {
        if (running) {
            glEndQuery(GL_TIME_ELAPSED);
            running = false;
        }
    } else {
        glFinish();
        const auto took = std::chrono::steady_clock::now() - started[pass];
        smooth(smoothed[pass], std::chrono::duration<double, std::milli>(took).count());
    }
}

void PassTimer::endFrame()
{
    if (!inFrame) {
        return;
    }
    inFrame = false;
    if (gpu) {
        issued[slot] = true;
        slot = (slot + 1) % ring;
    }
}

} // namespace Studio
