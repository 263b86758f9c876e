// The render job as a process: the tool runs in its folder while the
// studio's own working directory is never changed (other threads and every
// relative path depend on it), and a tool that does not stop on SIGTERM is
// killed after the grace time, with what it started, on quit as on Cancel.
// A stand-in shell script plays the capture tool. Runs alone (RUN_SERIAL):
// its verdicts wait for processes to end.
#include "RenderJob.hpp"

#include <gtest/gtest.h>

#include <memory>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

int chdirCalls = 0;

} // namespace

// Every change of this process's working directory passes here, the standard
// library's included.
extern "C" int chdir(const char* path)
{
    ++chdirCalls;
    return static_cast<int>(::syscall(SYS_chdir, path));
}

namespace {

class Scratch {
public:
    Scratch()
        : root(fs::temp_directory_path() / ("studio-render-job-test-" + std::to_string(::getpid())))
    {
        fs::remove_all(root);
        fs::create_directories(root / "work");
    }
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // A capture tool that says where it runs, writes its pid, reports one
    // progress line and then runs until killed, ignoring SIGTERM when told.
    fs::path tool(bool ignoresTerm) const
    {
        const fs::path path = root / (ignoresTerm ? "stubborn-capture" : "capture");
        std::ofstream(path) << "#!/bin/sh\n"
                            << "pwd > '" << (root / "ran-in").string() << "'\n"
                            << "echo $$ > '" << (root / "pid").string() << "'\n"
                            << (ignoresTerm ? "trap '' TERM\n" : "")
                            << "echo 'capture: 1/10 frames'\n"
                            << "while :; do sleep 0.05; done\n";
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    // The tool's pid once it has written it.
    pid_t toolPid() const
    {
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(root / "pid");
            pid_t pid = 0;
            if (in >> pid && pid > 0) {
                return pid;
            }
            ::usleep(10000);
        }
        return 0;
    }

    std::string ranIn() const
    {
        std::string line;
        std::getline(std::ifstream(root / "ran-in"), line);
        return line;
    }

    fs::path root;
};

bool alive(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

Studio::RenderRequest request(const Scratch& scratch, bool ignoresTerm)
{
    Studio::RenderRequest r;
    r.captureTool = scratch.tool(ignoresTerm);
    r.workDir = scratch.root / "work";
    r.out = scratch.root / "project" / "build" / "studio-render.mp4";
    r.stopGraceSeconds = 0.2;
    return r;
}

} // namespace

TEST(RenderJob, TheToolRunsInItsFolderAndTheStudiosDirectoryIsNeverChanged)
{
    Scratch scratch;
    const fs::path before = fs::current_path();
    chdirCalls = 0;
    {
        Studio::RenderJob job(request(scratch, false));
        ASSERT_NE(scratch.toolPid(), 0);
        EXPECT_EQ(chdirCalls, 0);
        EXPECT_EQ(fs::current_path(), before);
        EXPECT_EQ(fs::path(scratch.ranIn()), fs::canonical(scratch.root / "work"));
        EXPECT_TRUE(fs::is_directory(scratch.root / "project" / "build")) << "the output's folder is made";
    }
    EXPECT_EQ(chdirCalls, 0);
}

namespace {

struct StopCase {
    const char* name;
    // Ends the job; returns when the job says it is over.
    std::function<void(std::unique_ptr<Studio::RenderJob>&)> stop;
};

} // namespace

TEST(RenderJob, AToolThatIgnoresSigtermIsKilledAfterTheGraceTime)
{
    const std::vector<StopCase> cases = {
        {"the studio quits", [](std::unique_ptr<Studio::RenderJob>& job) { job.reset(); }},
        {"Cancel, then the frames poll",
         [](std::unique_ptr<Studio::RenderJob>& job) {
             job->cancel();
             while (job->state() == Studio::RenderJob::State::Running) {
                 job->poll();
                 ::usleep(10000);
             }
             EXPECT_EQ(job->state(), Studio::RenderJob::State::Cancelled);
         }},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        auto job = std::make_unique<Studio::RenderJob>(request(scratch, true));
        const pid_t tool = scratch.toolPid();
        ASSERT_NE(tool, 0);

        auto stopped = std::async(std::launch::async, [&] { c.stop(job); });
        if (stopped.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Let the test end: the job would have waited forever.
            ::kill(tool, SIGKILL);
            stopped.wait();
            ADD_FAILURE() << "the job waited for the tool past the grace time";
        }
        EXPECT_FALSE(alive(tool));
    }
}
