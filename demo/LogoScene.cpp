#include "LogoScene.hpp"

namespace Demo {

void LogoScene::update(double /*dt*/) {}

void LogoScene::render() {}

} // namespace Demo
