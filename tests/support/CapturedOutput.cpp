/*
 * Starts gtest's stdout capture on construction and ends it on the first `text()`. The result is
 * cached, so later calls reuse it.
 */
#include "support/CapturedOutput.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace TestSupport {

CapturedOutput::CapturedOutput()
{
    testing::internal::CaptureStdout();
}

CapturedOutput::~CapturedOutput()
{
    // Ends the capture if `text()` was never called.
    text();
}

const std::string& CapturedOutput::text()
{
    if (capturing) {
        captured = testing::internal::GetCapturedStdout();
        capturing = false;
    }
    return captured;
}

std::vector<std::string> CapturedOutput::lines()
{
    std::vector<std::string> result;
    std::istringstream in(text());
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

} // namespace TestSupport
