#include "ProgressLine.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unistd.h>

namespace {

std::string minutesSeconds(double seconds)
{
    long whole = std::lround(std::max(seconds, 0.0));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

} // namespace

ProgressLine::ProgressLine(long total, std::FILE* stream, double seconds)
    : total(total)
    , stream(stream)
    , terminal(::isatty(::fileno(stream)) != 0)
    , interval(std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(
          seconds > 0.0 ? seconds : (terminal ? 0.25 : 5.0))))
    , start(std::chrono::steady_clock::now())
    , lastPrint(start)
{
}

void ProgressLine::frameDone(long done)
{
    auto now = std::chrono::steady_clock::now();
    if (firstFrameDone == std::chrono::steady_clock::time_point {}) {
        firstFrameDone = now;
        firstDone = done;
    }
    if (now - lastPrint >= interval) {
        lastPrint = now;
        print(done, false);
    }
}

void ProgressLine::finish(long done)
{
    print(done, true);
}

void ProgressLine::print(long done, bool last)
{
    auto now = std::chrono::steady_clock::now();
    double elapsed = std::chrono::duration<double>(now - start).count();
    // The pace is taken from the first finished frame on, so the show's
    // loading does not count against it.
    double rendering = std::chrono::duration<double>(now - firstFrameDone).count();
    long counted = done - firstDone;
    double fps = counted > 0 && rendering > 0.0 ? static_cast<double>(counted) / rendering : 0.0;
    std::string tail = last ? "took " + minutesSeconds(elapsed)
                            : (fps > 0.0 ? minutesSeconds(static_cast<double>(total - done) / fps)
                                         : std::string("?:??"))
                                  + " left";
    // On a terminal the line overwrites the previous one and clears what is
    // left of it; it ends with a line break only when done.
    std::fprintf(stream, "%scapture: %ld/%ld frames, %.1f fps, %s%s%s", terminal ? "\r" : "", done,
                 total, fps, tail.c_str(), terminal ? "\x1b[K" : "", terminal && !last ? "" : "\n");
    std::fflush(stream);
}
