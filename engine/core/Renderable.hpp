// Tarnvel::Renderable: anything that draws itself. Renderables are held by
// value in their owners and never deleted through this interface.
#pragma once

namespace Tarnvel {

class Renderable {
public:
    virtual void draw() = 0;

protected:
    Renderable() = default;
    Renderable(const Renderable&) = default;
    Renderable& operator=(const Renderable&) = default;
    ~Renderable() = default;
};

} // namespace Tarnvel
