/*
 * Runs the capture tool as a child process in a process group of its own, with stdin from
 * /dev/null and stdout and stderr on one non-blocking pipe, and then follows it without blocking
 * the studio. poll() and wait() drain the pipe into lines for CaptureOutput, reap the child with
 * waitpid, and fix the final state from the cancel flag and the exit status. cancel() sends
 * SIGTERM and notes the time. Each later poll or wait round then checks whether the grace time is
 * over, and if so sends SIGKILL to the whole group.
 */
#include "RenderJob.hpp"

#include "StudioError.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Studio {

namespace {

std::string decimal(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

} // namespace

RenderJob::RenderJob(const RenderRequest& request)
    : job(request)
    , output(request.captureTool.filename().string())
{
    std::vector<std::string> args = {job.captureTool.string(), "--out", job.out.string(), "--size",
        std::to_string(job.width) + "x" + std::to_string(job.height), "--fps", decimal(job.fps),
        "--progress", "0.2"};
    if (job.fromRow) {
        args.insert(args.end(), {"--from", decimal(*job.fromRow)});
    }
    if (job.untilRow) {
        args.insert(args.end(), {"--until", decimal(*job.untilRow)});
    }
    // Single spaces, no quoting: this string is only for showing, and the spawn uses argv.
    for (const std::string& arg : args) {
        command += (command.empty() ? "" : " ") + arg;
    }
    // argv points into the strings held by args, so args must not change until posix_spawn has
    // run; growing it could move them.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    std::error_code madeFolder;
    std::filesystem::create_directories(job.out.parent_path(), madeFolder);
    if (madeFolder) {
        throw StudioError("cannot make " + job.out.parent_path().string() + " for the render: " + madeFolder.message());
    }

    int pipeFds[2];
    // O_CLOEXEC keeps both ends out of other programs the studio starts. The child's dup2 copies
    // on 1 and 2 are new descriptors without the flag, so only those survive its exec.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw StudioError(std::string("cannot start the render: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Stdout and stderr share the one pipe, so error lines and progress lines arrive in the order
    // the tool wrote them.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    // The tool reads ./data: it runs in the prepared folder. Only the child
    // changes its directory; the studio's is process-wide.
    posix_spawn_file_actions_addchdir_np(&actions, job.workDir.c_str());
    // A group of its own, so that a kill reaches the encoder it starts too.
    posix_spawnattr_t attributes;
    // Process group 0 makes the child's group id its own pid, which is what kill(-child, ...)
    // addresses later.
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    // posix_spawn returns its error number rather than setting errno, hence strerror(spawned)
    // below. child is only meaningful when it returns 0.
    const int spawned = ::posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        throw StudioError("cannot start " + job.captureTool.string() + ": " + std::strerror(spawned));
    }
    // Non-blocking, so read() returns -1 with EAGAIN when nothing is waiting, and poll() never
    // stalls the studio.
    outputFd = pipeFds[0];
    ::fcntl(outputFd, F_SETFL, ::fcntl(outputFd, F_GETFL) | O_NONBLOCK);
}

RenderJob::~RenderJob()
{
    // A running job is stopped before the pipe is closed. wait() keeps draining output and killing
    // once the grace is over, so this returns soon after stopGraceSeconds at most.
    if (current == State::Running) {
        cancel();
        wait();
    }
    if (outputFd >= 0) {
        ::close(outputFd);
    }
}

void RenderJob::takeLine(const std::string& line)
{
    // Empty lines, such as the gap between the '\r' and '\n' of a CRLF pair, are not passed on.
    if (!line.empty()) {
        output.take(line);
    }
}

const std::string& RenderJob::message() const
{
    if (!ending.empty()) {
        return ending;
    }
    // Precedence: the job's own ending text, then the tool's result, then its latest progress
    // line.
    return output.result().empty() ? output.progress() : output.result();
}

void RenderJob::readOutput()
{
    char buffer[4096];
    for (;;) {
        // A return of 0 (end of file) or -1 (pipe empty) ends this drain. An unfinished line stays
        // in partial until a later call completes it.
        const ssize_t got = ::read(outputFd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        for (ssize_t i = 0; i < got; ++i) {
            // A terminal's carriage return ends a progress line too.
            if (buffer[i] == '\n' || buffer[i] == '\r') {
                takeLine(partial);
                partial.clear();
            } else {
                partial += buffer[i];
            }
        }
    }
}

void RenderJob::reap(bool block)
{
    if (child < 0) {
        return;
    }
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs. Only a return of the child's own pid
    // goes on to finish the job.
    const pid_t ended = ::waitpid(child, &status, block ? 0 : WNOHANG);
    if (ended != child) {
        return;
    }
    // Clearing child stops a second waitpid on a pid that is already reaped. The last unterminated
    // line is flushed after a final drain.
    child = -1;
    readOutput();
    takeLine(partial);
    partial.clear();
    // Cancelling wins even when the tool then exits with 0, so a cancelled render never reads as
    // Done.
    if (cancelling) {
        current = State::Cancelled;
        ending = "render cancelled";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        current = State::Done;
        output.finished();
    } else {
        current = State::Failed;
        if (output.result().empty()) {
            // status is the raw wait status, not the exit code: on Linux an exit code of 1 shows
            // as 256, and a SIGKILL shows as 9.
            ending = "the capture tool stopped (status " + std::to_string(status) + ")";
        }
    }
}

void RenderJob::poll()
{
    if (current != State::Running) {
        return;
    }
    readOutput();
    reap(false);
    killWhenGraceIsOver();
}

void RenderJob::cancel()
{
    // Only the first cancel() records the time, so the grace counts from the first request.
    if (current == State::Running && child > 0 && !cancelling) {
        cancelling = true;
        cancelledAt = std::chrono::steady_clock::now();
        // The tool removes its temp files and stops its ffmpeg on SIGTERM.
        ::kill(child, SIGTERM);
    }
}

void RenderJob::killWhenGraceIsOver()
{
    if (current != State::Running || !cancelling || child <= 0) {
        return;
    }
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - cancelledAt;
    // With stopGraceSeconds 5, the SIGKILL goes out on the first round 5 s or more after cancel().
    // It repeats on each later round until the child is reaped.
    if (since.count() >= job.stopGraceSeconds) {
        // The group is the child's pid: it and whatever it started.
        ::kill(-child, SIGKILL);
    }
}

void RenderJob::wait()
{
    // Reading as it goes: a child blocked on a full pipe would never end.
    while (current == State::Running) {
        // Each round sleeps 20 ms while the child still runs, so waiting does not spin.
        readOutput();
        reap(false);
        killWhenGraceIsOver();
        if (current == State::Running) {
            ::usleep(20000);
        }
    }
}

} // namespace Studio
