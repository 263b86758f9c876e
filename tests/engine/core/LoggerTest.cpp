/*
 * Checks the singleton logger on captured standard output: each call writes LEVEL - message and a
 * line break, its format string is always expanded printf-style, and each line leaves the process
 * before the call returns.
 */
#include "core/Logger.hpp"
#include "support/CapturedOutput.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using Tarnvel::Logger;
using TestSupport::CapturedOutput;

TEST(Logger, WritesLevelSeparatorMessageAndLineBreak)
{
    CapturedOutput out;
    Logger::instance().warning("Texture %d already binded", 3);
    Logger::instance().debug("Hello Demo::Demo!");
    Logger::instance().error("%s", "0:1(1): error: syntax error");
    Logger::instance().debug("  textureID = %i", 7);
    EXPECT_EQ(out.text(),
              "WARNING - Texture 3 already binded\n"
              "DEBUG - Hello Demo::Demo!\n"
              "ERROR - 0:1(1): error: syntax error\n"
              "DEBUG -   textureID = 7\n");
}

TEST(Logger, FormatIsAlwaysInterpretedAndNeverTrimmed)
{
    CapturedOutput out;
    // There are no arguments, yet %% still becomes %, and the message's own trailing break is
    // kept, which gives an empty line.
    Logger::instance().debug("100%% done");
    Logger::instance().debug("ends in a break\n");
    EXPECT_EQ(out.text(), "DEBUG - 100% done\nDEBUG - ends in a break\n\n");
}

// A line must reach a pipe before the call returns, even if the process dies
// right after without flushing (as an uncaught exception ends it).
TEST(Logger, LineSurvivesAnAbortRightAfterIntoAPipe)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        Logger::instance().error("%s", "last words");
        // The default action makes abort kill the child without reaching any installed handler, so
        // nothing flushes buffers afterwards.
        std::signal(SIGABRT, SIG_DFL);
        abort();
    }
    // The parent closes its write end, or read would never see end of file once the child dies.
    close(fds[1]);
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        got.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(got, "ERROR - last words\n");
}
