// ShowCapture: runs the show frame by frame on a fixed clock, for recording.
// It brings the engine up through the show's own session, with a hidden
// window of the capture size and the tune on the placed clock (no sound
// device), and runs the show's frame loop fed with frame i at i / fps seconds
// and dt = 1 / fps. One per process: the engine's services are process-wide.
#pragma once

#include "ShowSession.hpp"

#include <cstdint>
#include <functional>
#include <vector>

class ShowCapture {
public:
    // Needs a display (Xvfb will do). Throws what the engine throws.
    ShowCapture(int width, int height, double fps);

    // Frames the show has before track "e" turns negative or the tune ends,
    // counting at most limit.
    long showFrames(long limit);

    // Renders frames 0 .. frames - 1; each is read back (top row first) and
    // handed to onFrame with its index before it is presented.
    void run(long frames, const std::function<void(long index, const uint8_t* rgb)>& onFrame);

private:
    void placeMusic(long frame);
    void readFrame();

    Demo::ShowSession session;
    int width;
    int height;
    double fps;
    std::vector<uint8_t> bottomUp;
    std::vector<uint8_t> topDown;
};
