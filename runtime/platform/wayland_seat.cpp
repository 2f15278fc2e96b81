#include "runtime/platform/wayland_seat.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void noteGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}

void forgetGlobal(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kListener = {noteGlobal, forgetGlobal};

// SDL tries X11 before Wayland, unless told which driver to use.
bool sdlWouldUseWayland() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && *driver != '\0') return std::strcmp(driver, "wayland") == 0;
    const char* x = std::getenv("DISPLAY");
    return x == nullptr || *x == '\0';
}

}  // namespace

bool waylandWithoutSeat(std::string& why) {
    if (!sdlWouldUseWayland()) return false;
    // The display SDL would connect to: WAYLAND_DISPLAY, else the default socket.
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return false;
    bool seat = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kListener, &seat);
    // One round trip: the compositor announces every global it has in answer.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered || seat) return false;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    why = std::string("the Wayland compositor ") + (name != nullptr && *name != '\0' ? name : "wayland-0") +
          " offers no seat (no keyboard or pointer), and SDL cannot start without one";
    return true;
}
