// Writing a tool's output file all at once: the bytes go to a temp file
// beside it, which is renamed over the target only when complete, so a
// failure never leaves a half-written file (or touches an existing one).
#pragma once

#include <string>

// Throws ToolError when the file can't be written.
void writeFileAtomically(const std::string& path, const std::string& bytes);
