// Demo::Point: one point of a point-cloud file, as read: x, y, z in file
// order. A plain value with the same 12-byte layout as Demo::Particle, so a
// cloud can be handed to a particle container point for point.
#pragma once

namespace Demo {

struct Point {
    float x;
    float y;
    float z;
};

static_assert(sizeof(Point) == 12, "a point is three packed floats");

} // namespace Demo
