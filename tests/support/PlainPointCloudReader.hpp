// Test and benchmark support: the obvious point-cloud reader, one std::getline
// and one std::istringstream per line, `line >> x >> y >> z`. It is the
// yardstick the show's reader is compared with, for results and for speed.
// Where a conversion fails inside the stream (a junk token, a float overflow)
// the library stores 0 or the largest float; the show's reader keeps the
// previous point's coordinate instead, so comparisons must allow for that.
#pragma once

#include "Point.hpp"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace TestSupport {

inline std::vector<Demo::Point> readPointCloudPlainly(const char* path)
{
    std::vector<Demo::Point> points;
    std::ifstream file(path);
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

} // namespace TestSupport
