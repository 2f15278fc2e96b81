// Star burst (window 1).
#pragma once

void starBurstInit();
void starBurstRender(float progress);
void starBurstFree();
