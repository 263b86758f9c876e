// Studio::RenderJob: one render of the show to an MP4 by the capture tool
// (kelmiraput-capture, the show's frame-exact path), run as a child process
// so the studio stays live. The caller prepares a folder holding data/ as the
// render must see it (RenderFolder: the studio's edits of the moment); the
// tool runs there, in a process group of its own, and the studio's own
// working directory is never touched. Its progress lines are read as they
// come; cancel() asks it to stop (the tool removes what it wrote on SIGTERM)
// and kills it, with all it started, when it has not stopped within the
// grace time. One job at a time, owned by the studio until the child ends.
#pragma once

#include "CaptureOutput.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace Studio {

struct RenderRequest {
    std::filesystem::path captureTool;
    // Holds data/ as the render must read it.
    std::filesystem::path workDir;
    std::filesystem::path out;
    int width = 1280;
    int height = 720;
    double fps = 30.0;
    std::optional<double> fromRow;
    std::optional<double> untilRow;
    // How long a cancelled tool has to clean up before it is killed.
    double stopGraceSeconds = 5.0;
};

class RenderJob {
public:
    enum class State { Running, Done, Failed, Cancelled };

    // Makes the output's folder when it is missing. Throws StudioError when
    // that folder can't be made or the tool can't be started.
    explicit RenderJob(const RenderRequest& request);
    // A job still running is cancelled and waited for, the grace time at most
    // before the kill.
    ~RenderJob();

    RenderJob(const RenderJob&) = delete;
    RenderJob& operator=(const RenderJob&) = delete;

    // Reads the tool's output so far and notices its end; never waits.
    void poll();
    void cancel();
    // Waits for the end (for scripts and tests).
    void wait();

    State state() const { return current; }
    // Frames done and in all, from the tool's last progress line.
    long done() const { return output.done(); }
    long total() const { return output.total(); }
    double fraction() const { return total() > 0 ? static_cast<double>(done()) / total() : 0.0; }
    // The tool's result (where the video went, or why it failed) once it
    // has said it, its progress before; ours when it said nothing.
    const std::string& message() const;
    const RenderRequest& request() const { return job; }
    // The argument list the tool was started with, for showing.
    const std::string& commandLine() const { return command; }

private:
    void readOutput();
    void takeLine(const std::string& line);
    void reap(bool block);
    // SIGKILL to the tool's whole group once the grace after cancel() is over.
    void killWhenGraceIsOver();

    RenderRequest job;
    std::string command;
    pid_t child = -1;
    int outputFd = -1;
    std::string partial;
    State current = State::Running;
    bool cancelling = false;
    std::chrono::steady_clock::time_point cancelledAt;
    CaptureOutput output;
    std::string ending;
};

} // namespace Studio
