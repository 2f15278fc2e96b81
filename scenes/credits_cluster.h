// Credits and the random-walk cluster.
#pragma once

#include "engine/math.h"

void creditsClusterInit();
void renderCredits(float progress);
void renderCluster(float progress);
void creditsClusterFree();

// Number of random-walk trails of the cluster, and of the cells placed on them.
constexpr int kClusterCount = 100;

// The anchor points of the kClusterCount trails as the last init placed them;
// the cells scene places its cells on them.

const Vector3* clusterPositions();
