// Ground web and grass (window 8).
#pragma once

void webGrassInit();
void webGrassRender(float progress);
void webGrassFree();
