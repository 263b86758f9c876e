// stb_image's implementation, for the Windows build only: on Linux the
// distribution's libstb holds it and this file is left out of the build.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
