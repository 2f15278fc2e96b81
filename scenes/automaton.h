// Cell automaton grid (window 7).
#pragma once

void automatonInit();
void automatonRender(float progress);
void automatonFree();
// Takes the stepping part of render alone (at most one generation per call).
void automatonAdvance(float progress);
// Puts the generations and the stepping state back to where init left them.
void automatonReset();
