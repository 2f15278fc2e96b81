#include "scenes/cells.h"

// Filled in by the scene's own change.
void cellsInit() {}
void cellsRender(float /*progress*/) {}
void cellsFree() {}
