#include "scenes/flower_meadow.h"

// Filled in by the scene's own change.
void flowerMeadowInit() {}
void flowerMeadowRender(float /*progress*/) {}
void flowerMeadowFree() {}
