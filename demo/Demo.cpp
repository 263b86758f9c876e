#include "Demo.hpp"

#include "LogoScene.hpp"
#include "core/Logger.hpp"

namespace Demo {

Demo::Demo(const Tarnvel::DataRoot& dataRoot)
    : Demo([&dataRoot] { return std::make_unique<LogoScene>(dataRoot); })
{
}

Demo::Demo(const std::function<std::unique_ptr<Tarnvel::Scene>()>& makeScene)
{
    scene = nullptr;
    Tarnvel::Logger::instance().debug("Hello Demo::Demo!");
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
