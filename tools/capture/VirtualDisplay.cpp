/*
 * Starts a private Xvfb when there is no display. It forks a child that execs Xvfb with -displayfd
 * pointing at a pipe, reads back the display number the server writes, and sets DISPLAY so the
 * engine's window opens on it. The server is registered with SignalCleanup for SIGTERM, and the
 * destructor terminates and reaps it.
 */
#include "VirtualDisplay.hpp"

#include "CaptureError.hpp"
#include "SignalCleanup.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

VirtualDisplay::VirtualDisplay(int width, int height)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        throw CaptureError(std::string("cannot start Xvfb: ") + std::strerror(errno));
    }
    // Each side is at least 640 by 480, so a smaller capture still gets a screen of that size and
    // its window fits either way.
    const std::string screen = std::to_string(std::max(width, 640)) + "x"
                               + std::to_string(std::max(height, 480)) + "x24";
    const std::string displayFd = std::to_string(fds[1]);
    const pid_t parent = ::getpid();

    server = ::fork();
    if (server < 0) {
        throw CaptureError(std::string("cannot start Xvfb: ") + std::strerror(errno));
    }
    if (server == 0) {
        // The server goes when the capture goes, however it ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would ever come, so the
        // child quits instead of starting an orphaned server.
        if (::getppid() != parent) {
            ::_exit(1);
        }
        ::close(fds[0]);
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // -displayfd: Xvfb takes the first free display and writes its
        // number to the pipe once it accepts connections.
        ::execlp("Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", screen.c_str(),
                 "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // SIGTERM lets Xvfb remove its lock file and socket.
    slot = SignalCleanup::addChild(server, SIGTERM);
    ::close(fds[1]);

    std::string number;
    char c;
    ssize_t n;
    // Reads one byte at a time up to the newline; end of file with no digits means Xvfb exited or
    // could not be executed.
    while ((n = ::read(fds[0], &c, 1)) != 0) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (c == '\n') {
            break;
        }
        number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
        int status = 0;
        ::waitpid(server, &status, 0);
        server = -1;
        SignalCleanup::release(slot);
        throw CaptureError(WIFEXITED(status) && WEXITSTATUS(status) == 127
                               ? "no display and no Xvfb to start one (install xvfb, or set DISPLAY)"
                               : "no display, and Xvfb did not start");
    }
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
}

VirtualDisplay::~VirtualDisplay()
{
    if (server > 0) {
        ::kill(server, SIGTERM);
        int status = 0;
        while (::waitpid(server, &status, 0) < 0 && errno == EINTR) {
        }
        SignalCleanup::release(slot);
    }
}
