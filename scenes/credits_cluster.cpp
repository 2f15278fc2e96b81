#include "scenes/credits_cluster.h"

// Filled in by the scene's own change.
void creditsClusterInit() {}
void renderCredits(float /*progress*/) {}
void renderCluster(float /*progress*/) {}
void creditsClusterFree() {}
