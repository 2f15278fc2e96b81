// Random-walk chains (window 3).
#pragma once

void chainsInit();
void chainsRender(float progress);
void chainsFree();
