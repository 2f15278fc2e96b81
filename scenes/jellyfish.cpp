#include "scenes/jellyfish.h"

// Filled in by the scene's own change.
void jellyfishInit() {}
void jellyfishRender(float /*progress*/) {}
void jellyfishFree() {}
