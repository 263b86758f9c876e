// ProgressLine: the capture's progress on standard error: frames done of the
// total, frames per second so far (from the first finished frame, so
// loading does not count) and the time left at that pace. On a
// terminal one line is rewritten in place; into a file or pipe a line is
// added every few seconds. Lives for one capture.
#pragma once

#include <chrono>
#include <cstdio>

class ProgressLine {
public:
    // interval: seconds between lines; 0 takes a quarter of a second on a
    // terminal and five seconds elsewhere.
    ProgressLine(long total, std::FILE* stream, double interval = 0.0);

    void frameDone(long done);
    // The closing line, with the total time taken.
    void finish(long done);

private:
    void print(long done, bool last);

    long total;
    std::FILE* stream;
    bool terminal;
    std::chrono::steady_clock::duration interval;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastPrint;
    std::chrono::steady_clock::time_point firstFrameDone {};
    long firstDone = 0;
};
