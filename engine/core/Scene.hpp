// Tarnvel::Scene: one part of a show. Both operations do nothing unless a
// scene overrides them; scenes are owned and deleted through this base.
#pragma once

namespace Tarnvel {

class Scene {
public:
    virtual void update(double /*elapsedSeconds*/) {}
    virtual void render() {}
    virtual ~Scene() = default;
};

} // namespace Tarnvel
