// Point-cloud text files: one point per line, "x y z" as classic-locale stream
// extraction reads floats, tolerant of short, empty and malformed lines (a
// coordinate a line doesn't supply repeats the previous point's). Stateless
// free functions; the scene reads each of its clouds once at construction.
#pragma once

#include "Point.hpp"

#include <string>
#include <vector>

namespace Demo {

// Reads the whole file in one go and parses it. A missing or unreadable file
// gives an empty array; nothing is thrown and nothing is logged.
std::vector<Point> readPointCloud(const char* path);

// For an author's file that is being written: a file that can't be opened or
// is empty (the first half of a save) is a fault, not an empty cloud. Throws
// std::runtime_error with the reason ("cannot be read", "holds no points").
std::vector<Point> readPointCloudChecked(const char* path);

// The parser behind readPointCloud, for text already in memory. (A string,
// not a view: the parser relies on the NUL that ends a string's text.)
std::vector<Point> parsePointCloud(const std::string& text);

} // namespace Demo
