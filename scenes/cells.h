// Cells at the cluster points (window 6).
#pragma once

void cellsInit();
void cellsRender(float progress);
void cellsFree();
