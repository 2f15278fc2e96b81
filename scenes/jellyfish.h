// Jellyfish (window 9).
#pragma once

void jellyfishInit();
void jellyfishRender(float progress);
void jellyfishFree();
