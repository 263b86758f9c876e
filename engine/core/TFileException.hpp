// Tarnvel::TFileException: a Texception for a file that cannot be read or
// decoded (image files). Same message handling as its base.
#pragma once

#include "core/Texception.hpp"

namespace Tarnvel {

class TFileException : public Texception {
public:
    explicit TFileException(std::string message);
    TFileException(const TFileException&) = default;
    TFileException& operator=(const TFileException&) = default;
    ~TFileException() override;
};

} // namespace Tarnvel
