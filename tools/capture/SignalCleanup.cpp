/*
 * Keeps a fixed table of entries, each either a temp path or a child pid with the signal to send
 * it. Registration fills an entry and sets used last. The handler walks every used entry, then
 * restores the default action and re-raises, so the process still ends by the original signal.
 */
#include "SignalCleanup.hpp"

#include <array>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace SignalCleanup {

namespace {

constexpr size_t maxEntries = 8;
constexpr size_t maxPath = 4096;

struct Entry {
    volatile sig_atomic_t used = 0;
    // A child of 0 marks a temp-file entry; the handler unlinks the path only in that case.
    volatile pid_t child = 0;
    volatile int signal = 0;
    std::array<char, maxPath> path {};
};
std::array<Entry, maxEntries> entries;

int reserve()
{
    for (size_t i = 0; i < maxEntries; ++i) {
        if (!entries[i].used) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

extern "C" void cleanUpAndDie(int sig)
{
    for (Entry& entry : entries) {
        if (!entry.used) {
            continue;
        }
        if (entry.child > 0) {
            ::kill(entry.child, entry.signal);
        } else {
            ::unlink(entry.path.data());
        }
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

} // namespace

void install()
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(sig, cleanUpAndDie);
    }
}

int addTempFile(const std::string& path)
{
    int slot = reserve();
    // path.size() + 1 bytes are copied below, so the longest path that fits with its terminator is
    // maxPath - 1 characters.
    if (slot < 0 || path.size() >= maxPath) {
        return -1;
    }
    Entry& entry = entries[static_cast<size_t>(slot)];
    entry.child = 0;
    std::memcpy(entry.path.data(), path.c_str(), path.size() + 1);
    // Set after the path is copied, so a handler running in between skips the entry rather than
    // unlinking a half-copied path.
    entry.used = 1;
    return slot;
}

int addChild(pid_t pid, int signal)
{
    int slot = reserve();
    if (slot < 0) {
        return -1;
    }
    Entry& entry = entries[static_cast<size_t>(slot)];
    entry.child = pid;
    entry.signal = signal;
    entry.used = 1;
    return slot;
}

void release(int slot)
{
    if (slot >= 0) {
        entries[static_cast<size_t>(slot)].used = 0;
    }
}

} // namespace SignalCleanup
