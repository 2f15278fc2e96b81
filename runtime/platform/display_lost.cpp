#include "runtime/platform/display_lost.h"

#include <X11/Xlib.h>
#include <unistd.h>

namespace {

// Nothing here may touch the display: write(2) and _exit(2) only.
int onDisplayLost(Display*) {
    static const char line[] = "nimbus-vale: the display was lost; ending the run\n";
    const ssize_t ignored = write(STDERR_FILENO, line, sizeof line - 1);
    static_cast<void>(ignored);
    _exit(1);
}

}  // namespace

// Xlib keeps one handler for the process, shared with the copy SDL loads.
void endRunWhenDisplayLost() { XSetIOErrorHandler(onDisplayLost); }
