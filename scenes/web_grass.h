// Ground web and grass.
#pragma once

#include <cstdint>

#include "engine/math.h"

void webGrassInit();
void webGrassRender(float progress);
void webGrassFree();

// One web line: point `from` joined to point `to`.
struct WebLink {
    std::int32_t from = 0;
    std::int32_t to = 0;
};

// Joins each of `count` points to its nearest neighbour, in index order.
void findNearestLinks(const Vector3* points, WebLink* links, int count);

// The web as built by init (2000 points and their links), for inspection.
const Vector3* webGroundPoints();
const WebLink* webNearestLinks();
