// Studio::CaptureOutput: what the render dialog makes of the capture tool's
// output. Of its lines only two kinds are the author's business: progress
// ("capture: 120/480 frames, ...") and the tool's one result line, which
// starts with its own name ("kelmiraput-capture: 480 frames ... written to
// FILE", or why it failed). Its log lines (DEBUG, WARNING ...), which go on
// after the result while the tool shuts down, are left out. One per render.
#pragma once

#include <string>

namespace Studio {

class CaptureOutput {
public:
    // toolName: the file name the tool was started as.
    explicit CaptureOutput(std::string toolName);

    void take(const std::string& line);
    // The tool ended well: every frame is done whatever the last progress
    // line said.
    void finished() { framesDone = framesTotal; }

    long done() const { return framesDone; }
    long total() const { return framesTotal; }
    // The result line, or empty while the tool has not said it.
    const std::string& result() const { return resultLine; }
    // The last progress line, or empty.
    const std::string& progress() const { return progressLine; }

private:
    std::string prefix;
    std::string resultLine;
    std::string progressLine;
    long framesDone = 0;
    long framesTotal = 0;
};

} // namespace Studio
