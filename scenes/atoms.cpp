#include "scenes/atoms.h"

// Filled in by the scene's own change.
void atomsInit() {}
void atomsRender(float /*progress*/) {}
void atomsFree() {}
