// Linked into every program of the sanitizer build only. Mesa's EGL library and its driver
// are opened once more before main with RTLD_NODELETE, so closing the display or SDL's
// unloading of GL never unmaps them. Mesa keeps a few allocations until exit in memory that
// the driver's own data points to; once unmapped, the leak check would report them as leaks
// without a stack, which no suppression could name. Kept mapped, they are reachable and the
// check stays quiet without hiding anything of ours.
#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace {

void KeepLoaded(const std::string& library)
{
    dlopen(library.c_str(), RTLD_NOW | RTLD_NODELETE);
}

struct SPKeepDriversLoaded {
    SPKeepDriversLoaded()
    {
        for (const char* library : {"libEGL.so.1", "libGL.so.1", "libGLX_mesa.so.0"})
            KeepLoaded(library);
        void* mesa = dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
        std::string folder;                       // where Mesa looks for its drivers
        char origin[PATH_MAX];
        if (const char* path = std::getenv("LIBGL_DRIVERS_PATH"))
            folder = path;
        else if (mesa && dlinfo(mesa, RTLD_DI_ORIGIN, origin) == 0)
            folder = std::string(origin) + "/dri";
        for (const char* driver : {"swrast_dri.so", "kms_swrast_dri.so"})
            KeepLoaded(folder + "/" + driver);
    }
} g_keepDriversLoaded;

} // namespace
