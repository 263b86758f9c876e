// Studio::ShaderErrors: GL's compile logs made readable for the author: the
// driver's "0:12(5): error: ..." (Mesa) or "0(12) : error ..." (others)
// becomes "data/shaders/bleh.fs:12:5: error: ...", the file named as the
// project has it. Pure text work, tested without a window.
#pragma once

#include <string>

namespace Studio {

// log is a program's build log (ShaderProgram::buildLog): per failed stage a
// line with its source path and a colon, then GL's lines for it. runtimeRoot
// is the folder the paths start with; projectName replaces it in the text.
std::string readableShaderLog(const std::string& log, const std::string& runtimeRoot,
    const std::string& projectName);

} // namespace Studio
