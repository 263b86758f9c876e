// Demo::Demo: the show's demo object. Built on the entry point's stack, it
// owns its one scene on the heap and forwards the frame loop's update and
// render to it.
#pragma once

#include "LoadFaults.hpp"
#include "core/DataRoot.hpp"
#include "core/Demo.hpp"
#include "core/Scene.hpp"

#include <functional>
#include <memory>

namespace Demo {

class Demo : public Tarnvel::Demo {
public:
    // Builds the logo scene over the data root.
    explicit Demo(const Tarnvel::DataRoot& dataRoot = Tarnvel::DataRoot(), LoadFaults faults = LoadFaults::Throw);
    // Builds the scene the factory makes instead (tests drive the frame loop
    // with scenes of their own this way).
    explicit Demo(const std::function<std::unique_ptr<Tarnvel::Scene>()>& makeScene);
    ~Demo();

    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    void update(double elapsedSeconds) override;
    void render() override;

    // The scene it drives (the studio reaches the logo scene's passes).
    Tarnvel::Scene& currentScene() { return *scene; }

private:
    Tarnvel::Scene* scene = nullptr;
};

} // namespace Demo
