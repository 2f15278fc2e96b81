// Flower meadow (window 11).
#pragma once

void flowerMeadowInit();
void flowerMeadowRender(float progress);
void flowerMeadowFree();
