#include "gfx/ShaderSource.hpp"

#include <cstdio>
#include <memory>

namespace Tarnvel {

std::optional<std::string> readTextFile(const std::string& path)
{
    // stdio rather than a stream: a folder opens fine and only the read
    // fails, which ferror tells apart from an empty file.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "r"), &std::fclose);
    if (!file) {
        return std::nullopt;
    }
    std::string text;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        text.append(chunk, got);
    }
    if (std::ferror(file.get())) {
        return std::nullopt;
    }
    return text;
}

} // namespace Tarnvel
