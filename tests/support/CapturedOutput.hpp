// Test support: collects what the code under test writes to standard output
// (the log) while the object lives, split into lines.
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

class CapturedOutput {
public:
    CapturedOutput();
    ~CapturedOutput();

    // Stops capturing (once) and returns everything written since construction.
    const std::string& text();
    std::vector<std::string> lines();

private:
    bool capturing = true;
    std::string captured;
};

} // namespace TestSupport
