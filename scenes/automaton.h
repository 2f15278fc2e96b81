// Cell automaton grid (window 7).
#pragma once

void automatonInit();
void automatonRender(float progress);
void automatonFree();
