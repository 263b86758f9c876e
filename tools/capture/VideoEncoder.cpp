/*
 * Starts ffmpeg with posix_spawnp, reading raw rgb24 frames from a pipe on its standard input and
 * the tune as its second input, with its standard error sent to an anonymous temp file. write()
 * pushes each frame's bytes through the pipe. finish() closes the pipe, waits for the exit status
 * and commits the OutputFile only on status 0. The destructor kills and reaps a child that was
 * never finished. stop() is the one place that closes the pipe, reaps the child and releases the
 * SignalCleanup slot, and it is written so that running it twice is harmless.
 */
#include "VideoEncoder.hpp"

#include "CaptureError.hpp"
#include "SignalCleanup.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::string decimal(double value)
{
    char text[64];
    // %.17g prints enough digits for ffmpeg to read back the same double, so a rate like 29.97 or
    // a start time is not rounded.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

} // namespace

bool VideoEncoder::available()
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH entry stands for the current directory, as the shell treats it.
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/ffmpeg";
        if (::access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) {
            return true;
        }
    }
    return false;
}

VideoEncoder::VideoEncoder(OutputFile& output, const std::string& tunePath, int width, int height,
                           double fps, long frames, double tuneStart)
    : output(output)
    , frameBytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
{
    // A failing ffmpeg must not take the capture down with SIGPIPE; the
    // write error is reported instead.
    std::signal(SIGPIPE, SIG_IGN);

    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
        "-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size", size,
        "-framerate", decimal(fps), "-i", "pipe:0",
        // An input seek: the tune is decoded from tuneStart, sample-exact.
        "-ss", decimal(tuneStart), "-i", tunePath,
        "-map", "0:v:0", "-map", "1:a:0",
        "-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p",
        "-c:a", "aac", "-b:a", "192k",
        // The show's length, whatever the tune's: the last frame ends here.
        "-t", decimal(static_cast<double>(frames) / fps),
        "-movflags", "+faststart", "-f", "mp4", output.tempPath(),
    };
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw CaptureError(std::string("cannot start ffmpeg: ") + std::strerror(errno));
    }
    // ffmpeg's messages go to an anonymous file, read back only on failure;
    // a pipe could fill up while we block writing frames.
    FILE* log = std::tmpfile();
    // tmpfile's file is deleted once closed; the dup keeps it open under logFd after fclose, for
    // ffmpeg to write into and lastErrorLine to read.
    logFd = log != nullptr ? ::dup(::fileno(log)) : -1;
    if (log != nullptr) {
        std::fclose(log);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end becomes ffmpeg's standard input; the original pipe descriptors carry O_CLOEXEC,
    // so the child does not keep the write end open and sees end of input when stop() closes it.
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    if (logFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, logFd, 2);
    }
    // posix_spawnp returns its error number instead of setting errno, hence strerror(error) below.
    int error = ::posix_spawnp(&child, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (error != 0) {
        ::close(fds[1]);
        child = -1;
        throw CaptureError(std::string("cannot start ffmpeg: ") + std::strerror(error));
    }
    pipeFd = fds[1];
    // Its output is thrown away then; SIGTERM would have it finish encoding
    // first.
    slot = SignalCleanup::addChild(child, SIGKILL);
}

VideoEncoder::~VideoEncoder()
{
    // Without finish() the encoding is abandoned: SIGKILL stops ffmpeg at once, and the
    // OutputFile's destructor then removes its temp file.
    if (child > 0) {
        ::kill(child, SIGKILL);
        stop();
    }
    if (logFd >= 0) {
        ::close(logFd);
    }
}

void VideoEncoder::write(const uint8_t* rgb)
{
    size_t written = 0;
    while (written < frameBytes) {
        // A short write resumes from where it got to; with SIGPIPE ignored, a reader that has gone
        // shows up here as n < 0 with EPIPE.
        ssize_t n = ::write(pipeFd, rgb + written, frameBytes - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            stop();
            throw CaptureError("ffmpeg stopped reading frames: " + lastErrorLine());
        }
        written += static_cast<size_t>(n);
    }
}

void VideoEncoder::finish()
{
    int status = stop();
    if (status != 0) {
        throw CaptureError("ffmpeg failed (exit " + std::to_string(status) + "): " + lastErrorLine());
    }
    output.commit();
}

int VideoEncoder::stop()
{
    if (pipeFd >= 0) {
        ::close(pipeFd);
        pipeFd = -1;
    }
    if (child <= 0) {
        // No child left to wait for gives -1, which finish() reports as a failure.
        return -1;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    child = -1;
    SignalCleanup::release(slot);
    slot = -1;
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // Killed by a signal gives 128 plus the signal number, as shells report it, e.g. 137 for
    // SIGKILL.
    return 128 + WTERMSIG(status);
}

std::string VideoEncoder::lastErrorLine() const
{
    if (logFd < 0) {
        return "no message";
    }
    std::string text;
    char buffer[4096];
    ssize_t n;
    off_t offset = 0;
    while ((n = ::pread(logFd, buffer, sizeof buffer, offset)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    // Trailing newlines and spaces are trimmed first, so this finds the start of the last line
    // that has text.
    size_t start = text.find_last_of('\n');
    text = start == std::string::npos ? text : text.substr(start + 1);
    return text.empty() ? "no message" : text;
}
