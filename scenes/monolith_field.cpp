#include "scenes/monolith_field.h"

// Filled in by the scene's own change.
void monolithFieldInit() {}
void monolithFieldRender(float /*progress*/) {}
void monolithFieldFree() {}
