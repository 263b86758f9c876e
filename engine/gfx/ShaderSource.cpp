#include "gfx/ShaderSource.hpp"

#include <fstream>
#include <sstream>

namespace Tarnvel {

std::string readTextFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace Tarnvel
