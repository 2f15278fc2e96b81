#include "scenes/portraits.h"

// Filled in by the scene's own change.
void portraitsInit() {}
void portraitsRender(float /*progress*/) {}
void portraitsFree() {}
