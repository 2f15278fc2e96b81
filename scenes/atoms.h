// Atoms: nuclei, dashed orbit rings and electron sprites (window 2).
#pragma once

void atomsInit();
void atomsRender(float progress);
void atomsFree();
