// Double helices (window 4).
#pragma once

void helicesInit();
void helicesRender(float progress);
void helicesFree();
