#include "scenes/galaxy.h"

// Filled in by the scene's own change.
void galaxyInit() {}
void galaxyRender(float /*progress*/) {}
void galaxyFree() {}
