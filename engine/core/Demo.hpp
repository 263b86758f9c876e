// Tarnvel::Demo: what the frame loop drives, once per frame update() with the
// elapsed wall-clock seconds and then render(). Destroyed through its
// concrete type only (the entry point holds it by value).
#pragma once

namespace Tarnvel {

class Demo {
public:
    virtual void update(double elapsedSeconds) = 0;
    virtual void render() = 0;

protected:
    Demo() = default;
    ~Demo() = default;
};

} // namespace Tarnvel
