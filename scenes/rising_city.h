// Rising city (window 12).
#pragma once

void risingCityInit();
void risingCityRender(float progress);
void risingCityFree();
