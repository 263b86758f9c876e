#include "support/GlContext.hpp"

#include "core/VertexArray.hpp"
#include "core/Window.hpp"

namespace TestSupport {

void ensureGlContext(int width, int height)
{
    static bool ready = false;
    if (ready) {
        return;
    }
    Tarnvel::Window& window = Tarnvel::Window::instance();
    window.create(width, height, "Tarnvel test", false, false);
    window.initGlew();
    Tarnvel::VertexArray::instance().bind();
    ready = true;
}

} // namespace TestSupport
