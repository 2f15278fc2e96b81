// Floating portraits (window 13).
#pragma once

void portraitsInit();
void portraitsRender(float progress);
void portraitsFree();
