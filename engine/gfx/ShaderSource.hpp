// Tarnvel::ShaderSource says how a shader source argument is read (a file path
// or the GLSL text itself); Tarnvel::readTextFile reads a whole text file.
// Plain values and a free function, no lifetime of their own.
#pragma once

#include <cstdint>
#include <string>

namespace Tarnvel {

enum class ShaderSource : int32_t {
    File = 0,
    String = 1,
};

// A file that cannot be opened reads as an empty string, silently: a missing
// shader shows up only as the compiler's complaint about empty source.
std::string readTextFile(const std::string& path);

} // namespace Tarnvel
