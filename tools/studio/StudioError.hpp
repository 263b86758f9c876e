// Studio::StudioError: a condition the studio reports to the author as one
// line (a bad option, a project it cannot find, a render it cannot start).
// At start-up main() prints it and exits non-zero; later it is shown in the UI.
#pragma once

#include <stdexcept>
#include <string>

namespace Studio {

class StudioError : public std::runtime_error {
public:
    explicit StudioError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

} // namespace Studio
