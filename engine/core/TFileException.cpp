/*
 * Defines TFileException's constructor and destructor; the message is passed straight to
 * Texception.
 */
#include "core/TFileException.hpp"

namespace Tarnvel {

TFileException::TFileException(std::string message)
    : Texception(message)
{
}

TFileException::~TFileException() = default;

} // namespace Tarnvel
