#include "scenes/helices.h"

// Filled in by the scene's own change.
void helicesInit() {}
void helicesRender(float /*progress*/) {}
void helicesFree() {}
