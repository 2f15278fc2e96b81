// Greetings galaxy (window 14).
#pragma once

void galaxyInit();
void galaxyRender(float progress);
void galaxyFree();
