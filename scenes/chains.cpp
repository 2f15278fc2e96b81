#include "scenes/chains.h"

// Filled in by the scene's own change.
void chainsInit() {}
void chainsRender(float /*progress*/) {}
void chainsFree() {}
