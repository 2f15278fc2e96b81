// The timeline as the program plays it: the rows of assets/timeline_table.h
// with the render that draws each window and what a seek replays for it, and
// the scene modules in the order they are built and freed.
#pragma once

#include "assets/timeline_table.h"
#include "engine/demo.h"
#include "scenes/atoms.h"
#include "scenes/automaton.h"
#include "scenes/cells.h"
#include "scenes/chains.h"
#include "scenes/credits_cluster.h"
#include "scenes/flower_meadow.h"
#include "scenes/galaxy.h"
#include "scenes/helices.h"
#include "scenes/jellyfish.h"
#include "scenes/monolith_field.h"
#include "scenes/portraits.h"
#include "scenes/rising_city.h"
#include "scenes/star_burst.h"
#include "scenes/web_grass.h"

#define NV_TIMELINE_ENTRY(name, start, end, view, cost, render, history) TimelineEntry{{start, end}, render, name, history},
inline constexpr TimelineEntry kTimeline[kTimelineLength] = {NV_TIMELINE_WINDOWS(NV_TIMELINE_ENTRY)};
#undef NV_TIMELINE_ENTRY

// The inits share one random generator and the cells read the cluster's
// points, so this order decides every layout of the demo.
inline constexpr SceneModule kSceneModules[] = {
    {starBurstInit, starBurstFree, "star burst"},
    {atomsInit, atomsFree, "atoms"},
    {chainsInit, chainsFree, "chains"},
    {helicesInit, helicesFree, "helices"},
    {creditsClusterInit, creditsClusterFree, "credits and cluster"},
    {cellsInit, cellsFree, "cells"},
    {automatonInit, automatonFree, "automaton"},
    {webGrassInit, webGrassFree, "web grass"},
    {jellyfishInit, jellyfishFree, "jellyfish"},
    {monolithFieldInit, monolithFieldFree, "monolith field"},
    {flowerMeadowInit, flowerMeadowFree, "flower meadow"},
    {risingCityInit, risingCityFree, "rising city"},
    {portraitsInit, portraitsFree, "portraits"},
    {galaxyInit, galaxyFree, "galaxy"},
};
inline constexpr int kSceneModuleCount = static_cast<int>(sizeof kSceneModules / sizeof kSceneModules[0]);
