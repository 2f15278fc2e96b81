/* Preloaded into the sanitizer runs of the real program: dlclose does nothing,
 * so the GL and audio drivers that SDL and Mesa load at run time stay mapped
 * until exit. LeakSanitizer can then name the library behind every allocation
 * they leave, and the suppressions in lsan.supp can match it; without this the
 * frames of an unloaded driver have no module name to match. */
#include <dlfcn.h>

int dlclose(void* handle) {
    (void)handle;
    return 0;
}
