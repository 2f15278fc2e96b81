// Star burst.
#pragma once

void starBurstInit();
void starBurstRender(float progress);
void starBurstFree();
