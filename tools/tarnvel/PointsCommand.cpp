#include "PointsCommand.hpp"

#include "PointCloudReader.hpp"
#include "ToolError.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The show reads a file it can't open as an empty cloud, silently; a user who
// names the file wants to know, so that is an error here.
void requireReadable(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        throw ToolError("cannot read " + path + ": is a directory");
    }
    errno = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"), &std::fclose);
    if (!file) {
        throw ToolError("cannot open " + path + ": " + std::strerror(errno));
    }
}

void printPoints(const std::string& path)
{
    requireReadable(path);
    for (const Demo::Point& point : Demo::readPointCloud(path.c_str())) {
        std::printf("%.9g %.9g %.9g\n", point.x, point.y, point.z);
    }
    if (std::fflush(stdout) != 0) {
        throw ToolError(std::string("cannot write the points: ") + std::strerror(errno));
    }
}

} // namespace

void registerPointsCommand(CLI::App& app)
{
    CLI::App* points = app.add_subcommand("points",
        "Print a point-cloud text file as the show reads it: one 'x y z' line per point (%.9g each)");
    auto file = std::make_shared<std::string>();
    points->add_option("FILE", *file, "Point-cloud text file, one 'x y z' point per line")->required();
    points->callback([file] { printPoints(*file); });
}
