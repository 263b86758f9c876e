// Demo::Particle: one particle of a cloud, its position x, y, z. The particle
// list is uploaded byte for byte as the per-instance vertex data, so this
// 12-byte layout is the vertex format attribute 1 of particle.vs reads.
#pragma once

namespace Demo {

struct Particle {
    float x;
    float y;
    float z;
};

static_assert(sizeof(Particle) == 12, "a particle is three packed floats: the instance vertex format");

} // namespace Demo
