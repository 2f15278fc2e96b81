// Random-walk chains.
#pragma once

void chainsInit();
void chainsRender(float progress);
void chainsFree();
