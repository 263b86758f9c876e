// The free camera against the scene's own way of turning its camera (GLM's
// rotations, as LogoScene builds the view), and its flying in those terms.
#include "FlyCamera.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

using Pose = Studio::FlyCamera::Pose;

// Compares each of the three components on its own against an absolute 1e-5, which leaves room for
// the float arithmetic of sceneAxes while the camera works in doubles; a failure names the case
// and the component.
void expectNear(const glm::dvec3& got, const glm::dvec3& want, const std::string& what)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[i], want[i], 1e-5) << what << ", component " << i;
    }
}

// Where the scene looks and which way is up, the scene's way.
struct SceneAxes {
    glm::dvec3 looking;
    glm::dvec3 up;
};

// Builds the rotation as Z times Y times X, so a vector is turned about x first, then y, then z.
// The looking direction is the rotated -z (minus column 2) and up is the rotated +y (column 1).
// For xrot 90 alone, -z turns to +y, so the scene looks up.
SceneAxes sceneAxes(const Pose& pose)
{
    // glm::rotate takes radians here, while the angles of a pose are in degrees.
    const float toRadians = 0.017453292f;
    const glm::mat4 identity(1.0f);
    const glm::mat4 r = glm::rotate(identity, static_cast<float>(pose.zrot) * toRadians, {0.0f, 0.0f, 1.0f})
        * glm::rotate(identity, static_cast<float>(pose.yrot) * toRadians, {0.0f, 1.0f, 0.0f})
        * glm::rotate(identity, static_cast<float>(pose.xrot) * toRadians, {1.0f, 0.0f, 0.0f});
    return {-glm::dvec3(r[2]), glm::dvec3(r[1])};
}

TEST(FlyCameraTest, LooksWhereTheSceneLooksFromTheSameAngles)
{
    // Pose fields run x, y, z, xrot, yrot, zrot. The second case gives a position to show it
    // leaves the axes alone; the others mix turns about all three axes, some past 90 and some
    // negative.
    const Pose poses[] = {
        {0, 0, 0, 0, 0, 0},
        {1, 2, 3, 90, 0, 0},
        {0, 0, 0, 0, 90, 0},
        {0, 0, 0, 30, -45, 0},
        {0, 0, 0, -20, 130, 25},
        {0, 0, 0, 300, 15, -70},
    };
    for (const Pose& pose : poses) {
        const Studio::FlyCamera camera(pose);
        const SceneAxes scene = sceneAxes(pose);
        const std::string name = "turns " + std::to_string(pose.xrot) + " " + std::to_string(pose.yrot) + " "
            + std::to_string(pose.zrot);
        expectNear(camera.looking(), scene.looking, name + ": looking");
        expectNear(camera.up(), scene.up, name + ": up");
        // Right is expected as looking × up, a right-handed frame: at rest (0,0,-1) × (0,1,0) =
        // (1,0,0).
        expectNear(camera.right(), glm::cross(scene.looking, scene.up), name + ": right");
    }
}

TEST(FlyCameraTest, TurnsAndFliesAlongItsOwnAxes)
{
    // Each move covers its amount × speed × seconds along the camera's own axes, so with speed 2
    // the three moves below cover 3, 1 and 2 units.
    Studio::FlyCamera camera(Pose {}, 2.0);
    expectNear(camera.looking(), {0, 0, -1}, "at rest");

    camera.turn(90.0, 0.0); // the mouse to the right: looks along +x
    expectNear(camera.looking(), {1, 0, 0}, "turned right");
    camera.move(1, 0, 0, 1.5); // forward 3 units
    camera.move(0, 1, 0, 0.5); // right (now +z) 1 unit
    camera.move(0, 0, -1, 1.0); // down 2 units
    // After the turn, right is +z because +x × +y = +z, so the right step lands in z while y takes
    // the downward step.
    EXPECT_NEAR(camera.pose().x, 3.0, 1e-9);
    EXPECT_NEAR(camera.pose().y, -2.0, 1e-9);
    EXPECT_NEAR(camera.pose().z, 1.0, 1e-9);

    camera.turn(-90.0, 90.0); // back, and straight up
    expectNear(camera.looking(), {0, 1, 0}, "turned up");
    // The figures show that turn subtracts its first argument from yrot and adds its second to
    // xrot: the first turn left yrot at -90, and this one brings it back to 0 and raises xrot from
    // 0 to 90.
    EXPECT_DOUBLE_EQ(camera.pose().xrot, 90.0);
    EXPECT_DOUBLE_EQ(camera.pose().yrot, 0.0);
    // The start stays what the tracks said.
    EXPECT_DOUBLE_EQ(camera.start().x, 0.0);
}

TEST(FlyCameraTest, SpeedStepsStayWithinItsRange)
{
    // Two steps faster take a speed of 4 to 9; far more steps either way stop at the class's
    // slowest and fastest bounds.
    Studio::FlyCamera camera(Pose {}, 4.0);
    camera.faster(2);
    EXPECT_DOUBLE_EQ(camera.speed(), 9.0);
    camera.faster(-100);
    EXPECT_DOUBLE_EQ(camera.speed(), Studio::FlyCamera::slowest);
    camera.faster(100);
    EXPECT_DOUBLE_EQ(camera.speed(), Studio::FlyCamera::fastest);
    // Unturned, the camera looks along -z, so one second forward at the fastest speed moves z by
    // minus that speed.
    camera.move(1, 0, 0, 1.0);
    EXPECT_NEAR(camera.pose().z, -Studio::FlyCamera::fastest, 1e-9);
}

TEST(FlyCameraTest, ItsKeysAreThePoseOnTheScenesCameraTracks)
{
    // By the same turn rule, yrot 20 - 5 gives 15 and xrot 10 + (-4) gives 6; the position and
    // zrot are left unchanged.
    Studio::FlyCamera camera(Pose {1.0, 2.0, 3.0, 10.0, 20.0, 30.0});
    camera.turn(5.0, -4.0);
    const auto keys = camera.keys();
    ASSERT_EQ(keys.size(), 6u);
    // The names and order the keys must come in, with values as floats, the type the tracks hold.
    const std::pair<std::string, float> want[] = {
        {"camx", 1.0f}, {"camy", 2.0f}, {"camz", 3.0f}, {"xrot", 6.0f}, {"yrot", 15.0f}, {"zrot", 30.0f}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(keys[i].first, want[i].first);
        EXPECT_FLOAT_EQ(keys[i].second, want[i].second) << want[i].first;
    }
}

} // namespace
