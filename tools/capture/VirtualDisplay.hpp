// VirtualDisplay: a private Xvfb server for a capture on a machine without a
// display. Started before the window, it picks a free display number itself
// and sets DISPLAY for this process; it is stopped by the destructor, by
// SignalCleanup when the capture is interrupted, and by the kernel if the
// capture dies outright, so it never outlives the capture.
#pragma once

#include <sys/types.h>

class VirtualDisplay {
public:
    // Screen of at least width x height at 24 bits. Throws CaptureError when
    // Xvfb is missing or does not start.
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();

    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

private:
    pid_t server = -1;
    int slot = -1;
};
