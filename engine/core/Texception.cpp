/*
 * Stores the message given at construction and returns it from what() as a C string.
 */
#include "core/Texception.hpp"

#include <utility>

namespace Tarnvel {

Texception::Texception(std::string message)
    : std::exception()
    , message(std::move(message))
{
}

Texception::~Texception() = default;

const char* Texception::what() const noexcept
{
    // The pointer stays valid only as long as this exception object lives.
    return message.c_str();
}

} // namespace Tarnvel
