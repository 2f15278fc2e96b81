#include "scenes/web_grass.h"

// Filled in by the scene's own change.
void webGrassInit() {}
void webGrassRender(float /*progress*/) {}
void webGrassFree() {}
