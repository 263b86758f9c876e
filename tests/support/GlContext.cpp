/*
 * A function-local static builds the session on the first call only, so width and height on later
 * calls are ignored.
 */
#include "support/GlContext.hpp"

#include "ShowSession.hpp"

namespace TestSupport {

void ensureGlContext(int width, int height)
{
    static Demo::ShowSession session([&] {
        Demo::ShowOptions options;
        options.window = {width, height, "Tarnvel test", false, false, true};
        options.tune.reset();
        return options;
    }());
}

} // namespace TestSupport
