// Cells at the cluster points.
#pragma once

void cellsInit();
void cellsRender(float progress);
void cellsFree();
