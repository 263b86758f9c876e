// Studio::FlyCamera: the studio's free camera, flown by the author while the
// show is paused to frame a shot. It starts where the camera tracks put the
// camera at the cursor row and moves in the tracks' own terms (the eye, and
// the turns about x and y that the scene makes its view of), so the pose it
// reaches is exactly the keys that "write keys" puts on the camera tracks.
// Pure state, tested bare; the studio holds one while fly mode is on.
#pragma once

#include "LogoScene.hpp"

#include <glm/glm.hpp>

#include <utility>
#include <vector>

namespace Studio {

class FlyCamera {
public:
    using Pose = Demo::LogoScene::CameraPose;

    static constexpr double slowest = 0.25;  // world units a second
    static constexpr double fastest = 256.0;

    explicit FlyCamera(const Pose& start, double speed = 5.0);

    const Pose& pose() const { return now; }
    const Pose& start() const { return from; }
    double speed() const { return unitsPerSecond; }

    // The camera's axes as the scene builds its view (no wobble): where it
    // looks, its right and its up, unit length.
    glm::dvec3 looking() const;
    glm::dvec3 right() const;
    glm::dvec3 up() const;

    // Turns to the right by `rightDegrees` and up by `upDegrees` (the mouse,
    // or the arrow keys): the turns about y and x.
    void turn(double rightDegrees, double upDegrees);
    // Moves along its own axes for `seconds` at its speed: forward, right
    // and up each -1, 0 or 1 (W/S, D/A, E/Q).
    void move(int forward, int rightward, int upward, double seconds);
    // Each step is half as fast or half again as fast, within
    // slowest ... fastest.
    void faster(int steps);
    void setSpeed(double speed);

    // The keys that put the camera where it is now: each pose track's name
    // with its value, in the scene's order of the pose.
    std::vector<std::pair<const char*, float>> keys() const;

private:
    glm::dmat3 rotation() const;

    Pose from;
    Pose now;
    double unitsPerSecond;
};

} // namespace Studio
