// Greetings galaxy.
#pragma once

void galaxyInit();
void galaxyRender(float progress);
void galaxyFree();
