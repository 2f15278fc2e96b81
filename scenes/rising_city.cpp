#include "scenes/rising_city.h"

// Filled in by the scene's own change.
void risingCityInit() {}
void risingCityRender(float /*progress*/) {}
void risingCityFree() {}
