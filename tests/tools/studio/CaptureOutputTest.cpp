// The render dialog's reading of the capture tool's output: the tool logs
// (DEBUG and the like) on the same pipe, before its result line and after it
// while it shuts down; the dialog shows the result and the progress only.
#include "CaptureOutput.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string result;
    std::string progress;
    long done;
    long total;
};

TEST(CaptureOutput, ShowsTheResultLineNotTheLogAroundIt)
{
    const std::vector<Case> cases = {
        {"written, then the shutdown's log",
            {"DEBUG - Hello Demo::Demo!", "capture: 120/240 frames, 30.0 fps, 0:04 left",
                "capture: 240/240 frames, 30.0 fps, 0:00 left",
                "kelmiraput-capture: 240 frames of 1280x720 at 30 fps written to /p/build/studio-render.mp4",
                "DEBUG - ~Texture()", "DEBUG - Bye"},
            "kelmiraput-capture: 240 frames of 1280x720 at 30 fps written to /p/build/studio-render.mp4",
            "capture: 240/240 frames, 30.0 fps, 0:00 left", 240, 240},
        {"failed half-way",
            {"capture: 60/240 frames, 30.0 fps, 0:06 left", "WARNING - Texture 3 already binded",
                "kelmiraput-capture: cannot write /p/out.mp4: No space left on device", "DEBUG - ~Texture()"},
            "kelmiraput-capture: cannot write /p/out.mp4: No space left on device",
            "capture: 60/240 frames, 30.0 fps, 0:06 left", 60, 240},
        {"still running", {"DEBUG - Loading image \"./data/img/foo.png\"", "capture: 12/240 frames, 30.0 fps"}, "",
            "capture: 12/240 frames, 30.0 fps", 12, 240},
        {"another program's name is no result", {"ffmpeg: encoder error", "DEBUG - x"}, "", "", 0, 0},
    };
    for (const Case& c : cases) {
        Studio::CaptureOutput output("kelmiraput-capture");
        for (const std::string& line : c.lines) {
            output.take(line);
        }
        EXPECT_EQ(output.result(), c.result) << c.name;
        EXPECT_EQ(output.progress(), c.progress) << c.name;
        EXPECT_EQ(output.done(), c.done) << c.name;
        EXPECT_EQ(output.total(), c.total) << c.name;
    }
}

} // namespace
