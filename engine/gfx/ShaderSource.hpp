// Tarnvel::ShaderSource says how a shader source argument is read (a file path
// or the GLSL text itself); Tarnvel::readTextFile reads a whole text file.
// Plain values and a free function, no lifetime of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Tarnvel {

enum class ShaderSource : int32_t {
    File = 0,
    String = 1,
};

// The file's whole text, or nothing when it cannot be opened or read (a
// missing file, a folder, a read error). An empty file reads as "".
std::optional<std::string> readTextFile(const std::string& path);

} // namespace Tarnvel
