// Tarnvel::TrackError: bad track text, or a track source or compiled file
// that can't be read or written. Unlike Texception it is meant to be
// caught: the track tool prints it as one line, the studio shows it and keeps
// every edit. The message names the file (and line) and says what is wrong.
#pragma once

#include <stdexcept>
#include <string>

namespace Tarnvel {

class TrackError : public std::runtime_error {
public:
    explicit TrackError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

} // namespace Tarnvel
