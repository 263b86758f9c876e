// libFuzzer target: the bytes are a point-cloud text file. parsePointCloud
// must give one point per line (a last line without a line feed counts, a
// final line feed adds none); readPointCloud on the same bytes in a file must
// give the very same points; and every coordinate must match the plain
// getline + istringstream reader, except where that reader's failed
// extraction stored 0 or the largest float (the show's reader keeps the
// previous point's coordinate instead). Built by tests/fuzz/build.
#include "PointCloudReader.hpp"
#include "support/PlainPointCloudReader.hpp"

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "point cloud fuzzer: %s\n", what);
        std::abort();
    }
}

std::vector<Demo::Point> readPlainly(const std::string& text)
{
    std::istringstream file(text);
    return TestSupport::readPointCloudPlainly(file);
}

bool agrees(float show, float plain)
{
    return std::memcmp(&show, &plain, sizeof show) == 0 || plain == 0.0f || plain == FLT_MAX
        || plain == -FLT_MAX;
}

// An in-memory file, opened by path like any other, so each run costs no disk.
const std::string& memoryFilePath()
{
    static const std::string path = [] {
        const int fd = memfd_create("point-cloud", 0);
        check(fd >= 0, "memfd_create failed");
        return "/proc/self/fd/" + std::to_string(fd);
    }();
    return path;
}

int memoryFile()
{
    return std::atoi(memoryFilePath().c_str() + std::strlen("/proc/self/fd/"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<Demo::Point> points = Demo::parsePointCloud(text);

    size_t lines = 0;
    for (const char c : text) {
        lines += c == '\n';
    }
    if (!text.empty() && text.back() != '\n') {
        ++lines;
    }
    check(points.size() == lines, "not one point per line");

    const int fd = memoryFile();
    check(ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == static_cast<ssize_t>(size),
          "could not fill the in-memory file");
    const std::vector<Demo::Point> fromFile = Demo::readPointCloud(memoryFilePath().c_str());
    check(fromFile.size() == points.size()
              && (points.empty()
                  || std::memcmp(fromFile.data(), points.data(), points.size() * sizeof(Demo::Point)) == 0),
          "readPointCloud differs from parsePointCloud on the same bytes");

    const std::vector<Demo::Point> plain = readPlainly(text);
    check(plain.size() == points.size(), "point count differs from the plain reader");
    for (size_t i = 0; i < points.size(); ++i) {
        if (!agrees(points[i].x, plain[i].x) || !agrees(points[i].y, plain[i].y)
            || !agrees(points[i].z, plain[i].z)) {
            std::fprintf(stderr, "line %zu: (%.9g %.9g %.9g), plain reader (%.9g %.9g %.9g)\n", i + 1,
                         points[i].x, points[i].y, points[i].z, plain[i].x, plain[i].y, plain[i].z);
            check(false, "a coordinate differs from the plain reader");
        }
    }
    return 0;
}
