#include "scenes/automaton.h"

// Filled in by the scene's own change.
void automatonInit() {}
void automatonRender(float /*progress*/) {}
void automatonFree() {}
void automatonAdvance(float /*progress*/) {}
void automatonReset() {}
