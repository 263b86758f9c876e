// ToolError: bad input to the tarnvel tool. main() prints its message as one
// line on standard error and exits non-zero; nothing half-done is left behind.
#pragma once

#include <stdexcept>
#include <string>

class ToolError : public std::runtime_error {
public:
    explicit ToolError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};
