// Demo::LogoScene: the show's only scene.
// PLACEHOLDER until the scene lands: draws nothing.
#pragma once

#include "core/Scene.hpp"

namespace Demo {

class LogoScene : public Tarnvel::Scene {
public:
    LogoScene() = default;
    ~LogoScene() override = default;

    void update(double dt) override;
    void render() override;
};

} // namespace Demo
