// SignalCleanup: what must not outlive the capture if it is stopped by
// SIGINT, SIGTERM or SIGHUP: temp files (removed) and child processes (sent
// the signal they were registered with). Kept in fixed process-wide tables that the signal handler
// can walk without allocating; after cleaning up, the signal takes its
// default course. Owners register in their constructors and unregister when
// done.
#pragma once

#include <string>
#include <sys/types.h>

namespace SignalCleanup {

void install();

// Each returns a slot for release(), or -1 when the table is full or the
// path too long (the thing is then just not cleaned up on a signal).
int addTempFile(const std::string& path);
int addChild(pid_t pid, int signal);
void release(int slot);

} // namespace SignalCleanup
