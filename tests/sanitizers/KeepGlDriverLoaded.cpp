// Linked into every program of the sanitizer build only (KELMIRAPUT_SANITIZE):
// loads Mesa's driver at start-up and marks it never to be unloaded, so that
// when the display closes and GLX lets go of the driver it stays mapped, and
// the leak check at exit can still name it in a stack (lsan.supp). GLX's own
// later load of the same file shares this one.
#include <dlfcn.h>

namespace {

[[gnu::constructor]] void keepGlDriverLoaded()
{
    // A failure only means unnamed frames in a leak report; nothing to stop for.
    dlopen(GL_DRIVER_PATH, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

} // namespace
