/*
 * Holds a camera pose and a speed, and derives the view axes from the pose's three turn angles.
 * rotation multiplies one matrix per axis; looking, right and up read its columns. turn changes
 * the angles, move steps the eye along those axes, and every speed is clamped to slowest through
 * fastest.
 */
#include "FlyCamera.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Studio {

namespace {

// Rotation about axis 0, 1 or 2; a and b are the other two axes in cyclic order. For example, axis
// 2 gives a = 0 and b = 1, turning x towards y.
glm::dmat3 about(int axis, double degrees)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    glm::dmat3 m(1.0);
    const int a = (axis + 1) % 3;
    const int b = (axis + 2) % 3;
    // Columns: m[column][row].
    m[a][a] = c;
    m[a][b] = s;
    m[b][a] = -s;
    m[b][b] = c;
    return m;
}

} // namespace

FlyCamera::FlyCamera(const Pose& start, double speed)
    : from(start)
    , now(start)
    , unitsPerSecond(std::clamp(speed, slowest, fastest))
{
}

glm::dmat3 FlyCamera::rotation() const
{
    // As the scene turns its camera: about x first, then y, then z.
    return about(2, now.zrot) * about(1, now.yrot) * about(0, now.xrot);
}

glm::dvec3 FlyCamera::looking() const
{
    // The scene looks from the eye towards eye - R * (0, 0, 1).
    return -rotation()[2];
}

glm::dvec3 FlyCamera::right() const
{
    return rotation()[0];
}

glm::dvec3 FlyCamera::up() const
{
    return rotation()[1];
}

void FlyCamera::turn(double rightDegrees, double upDegrees)
{
    // A positive turn about y looks further left, about x further up.
    now.yrot -= rightDegrees;
    now.xrot += upDegrees;
}

void FlyCamera::move(int forward, int rightward, int upward, double seconds)
{
    // Each direction is clamped to -1, 0 or 1 and negative seconds move nothing; the sum is not
    // renormalised, so forward plus right covers sqrt(2) times the distance of either alone.
    const glm::dvec3 step = (looking() * static_cast<double>(std::clamp(forward, -1, 1))
                                + right() * static_cast<double>(std::clamp(rightward, -1, 1))
                                + up() * static_cast<double>(std::clamp(upward, -1, 1)))
        * unitsPerSecond * std::max(0.0, seconds);
    now.x += step.x;
    now.y += step.y;
    now.z += step.z;
}

void FlyCamera::faster(int steps)
{
    // Example: 5 units/s with steps = 2 gives 5 * 2.25 = 11.25, and steps = -1 gives about 3.33;
    // results stop at 0.25 or 256.
    unitsPerSecond = std::clamp(unitsPerSecond * std::pow(1.5, steps), slowest, fastest);
}

void FlyCamera::setSpeed(double speed)
{
    unitsPerSecond = std::clamp(speed, slowest, fastest);
}

std::vector<std::pair<const char*, float>> FlyCamera::keys() const
{
    const auto& names = Demo::LogoScene::cameraPoseTracks();
    // values are in x, y, z, xrot, yrot, zrot order and are paired with names by index.
    const double values[] = {now.x, now.y, now.z, now.xrot, now.yrot, now.zrot};
    std::vector<std::pair<const char*, float>> keys;
    for (std::size_t i = 0; i < names.size(); ++i) {
        keys.emplace_back(names[i], static_cast<float>(values[i]));
    }
    return keys;
}

} // namespace Studio
