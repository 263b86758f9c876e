/*
 * Turns a program's build log into compiler-style lines, each GL message prefixed with the file
 * named by the last bare "path:" line.
 */
#include "ShaderErrors.hpp"

#include <regex>
#include <sstream>

namespace Studio {

std::string readableShaderLog(const std::string& log, const std::string& runtimeRoot,
    const std::string& projectName)
{
    static const std::regex mesa(R"(^\s*\d+:(\d+)\((\d+)\):\s*(.*)$)");
    static const std::regex other(R"(^\s*\d+\((\d+)\)\s*:\s*(.*)$)");
    std::istringstream in(log);
    std::string out;
    std::string file;
    std::string line;
    while (std::getline(in, line)) {
        // A colon-ended line with no space is a stage's path header, not a message: it sets file
        // for the lines after it.
        if (!line.empty() && line.back() == ':' && line.find(' ') == std::string::npos) {
            file = line.substr(0, line.size() - 1);
            if (file.rfind(runtimeRoot, 0) == 0) {
                file = projectName + file.substr(runtimeRoot.size());
            }
            continue;
        }
        std::smatch match;
        // Under the header "a.fs:", the line "0:12(5): error: x" becomes "a.fs:12:5: error: x".
        if (!file.empty() && std::regex_match(line, match, mesa)) {
            out += file + ":" + match[1].str() + ":" + match[2].str() + ": " + match[3].str() + "\n";
        } else if (!file.empty() && std::regex_match(line, match, other)) {
            out += file + ":" + match[1].str() + ": " + match[2].str() + "\n";
        } else if (!line.empty()) {
            // Unmatched lines are kept, prefixed by the file if one is known; blank lines are
            // dropped.
            out += (file.empty() ? "" : file + ": ") + line + "\n";
        }
    }
    return out;
}

} // namespace Studio
