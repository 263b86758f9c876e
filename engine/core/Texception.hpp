// Tarnvel::Texception: the engine's exception for failures it cannot go on
// from. It carries one fixed English message; nothing in the program catches
// it, so throwing one ends the show.
#pragma once

#include <exception>
#include <string>

namespace Tarnvel {

class Texception : public std::exception {
public:
    explicit Texception(std::string message);
    Texception(const Texception&) = default;
    Texception& operator=(const Texception&) = default;
    ~Texception() override;

    const char* what() const noexcept override;

private:
    std::string message;
};

} // namespace Tarnvel
