// Credits (window 0) and the random-walk cluster (window 5).
#pragma once

void creditsClusterInit();
void renderCredits(float progress);
void renderCluster(float progress);
void creditsClusterFree();
