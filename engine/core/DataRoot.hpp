// Tarnvel::DataRoot: the folder the show's files are read from, "./data"
// (beside where the show runs) unless told otherwise. A plain value that the
// show session carries and hands to everything that loads files. Paths are
// joined as text, so the default root gives exactly "./data/img/foo.png" and
// the log lines that name it.
#pragma once

#include <string>
#include <utility>

namespace Tarnvel {

class DataRoot {
public:
    static constexpr const char* defaultFolder = "./data";

    DataRoot() = default;
    explicit DataRoot(std::string folder)
        : root(std::move(folder))
    {
    }

    const std::string& folder() const { return root; }
    // relative is a path below the root, e.g. "shaders/bleh.fs".
    std::string path(const std::string& relative) const { return root + "/" + relative; }

private:
    std::string root = defaultFolder;
};

} // namespace Tarnvel
