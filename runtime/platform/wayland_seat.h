// A Wayland compositor that SDL cannot start on.
#pragma once

#include <string>

// True when SDL would open its display on Wayland (SDL_VIDEODRIVER asks for
// it, or names no driver while there is no X display) and the compositor
// there offers no seat (no keyboard, pointer or touch: a headless compositor).
// SDL 2.26 crashes inside SDL_Init on such a compositor, so the program asks
// first; `why` then says what was found. False when there is no Wayland
// display to ask, or it offers a seat.
bool waylandWithoutSeat(std::string& why);
