// Test and benchmark support: the obvious point-cloud reader (a getline and an
// istringstream per line, `line >> x >> y >> z`), the yardstick for the show's
// reader in results and speed. Where a conversion fails inside the stream (junk,
// float overflow) it stores 0 or the largest float; the show's reader keeps the
// previous point's coordinate, so comparisons must allow for that.
#pragma once

#include "Point.hpp"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace TestSupport {

inline std::vector<Demo::Point> readPointCloudPlainly(std::istream& file)
{
    std::vector<Demo::Point> points;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        fields >> x >> y >> z;
        points.push_back({x, y, z});
    }
    return points;
}

inline std::vector<Demo::Point> readPointCloudPlainly(const char* path)
{
    std::ifstream file(path);
    return readPointCloudPlainly(file);
}

} // namespace TestSupport
