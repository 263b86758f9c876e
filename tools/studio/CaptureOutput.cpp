/*
 * Keeps the last progress counts and line, and the line that starts with the tool's name, out of
 * each line the tool prints.
 */
#include "CaptureOutput.hpp"

#include <cstdio>

namespace Studio {

CaptureOutput::CaptureOutput(std::string toolName)
    : prefix(std::move(toolName) + ": ")
{
}

void CaptureOutput::take(const std::string& line)
{
    long done = 0;
    long total = 0;
    if (std::sscanf(line.c_str(), "capture: %ld/%ld frames", &done, &total) == 2) {
        framesDone = done;
        framesTotal = total;
        progressLine = line;
    } else if (line.rfind(prefix, 0) == 0) {
        resultLine = line;
    }
}

} // namespace Studio
