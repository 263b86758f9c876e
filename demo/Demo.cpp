/*
 * Builds the demo's one scene through a factory (by default the logo scene over the data root),
 * owns it through a raw pointer that the destructor deletes, and passes each frame's update and
 * render on to it.
 */
#include "Demo.hpp"

#include "LogoScene.hpp"
#include "core/Logger.hpp"

namespace Demo {

Demo::Demo(const Tarnvel::DataRoot& dataRoot, LoadFaults faults)
    : Demo([&dataRoot, faults] { return std::make_unique<LogoScene>(dataRoot, faults); })
{
}

Demo::Demo(const std::function<std::unique_ptr<Tarnvel::Scene>()>& makeScene)
{
    scene = nullptr;
    Tarnvel::Logger::instance().debug("Hello Demo::Demo!");
    // release() hands ownership from the factory's unique_ptr to the raw member.
    scene = makeScene().release();
}

Demo::~Demo()
{
    if (scene) {
        delete scene;
        scene = nullptr;
    }
}

void Demo::update(double elapsedSeconds)
{
    scene->update(elapsedSeconds);
}

void Demo::render()
{
    scene->render();
}

} // namespace Demo
