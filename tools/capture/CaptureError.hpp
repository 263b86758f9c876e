// CaptureError: a condition that ends a capture (bad option, unwritable
// output, ffmpeg failing). main() prints its message as one line on standard
// error and exits non-zero, after every temp file has been removed.
#pragma once

#include <stdexcept>
#include <string>

class CaptureError : public std::runtime_error {
public:
    explicit CaptureError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};
