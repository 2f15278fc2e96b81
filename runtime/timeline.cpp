/*
 * Holds the demo's two tables, scene windows and scene modules, and draws single frames from a
 * window table. drawDemoFrame() resets the picture and publishes the time, then hands over to
 * drawTimelineFrame(), which runs the scenes. Both take the table as an argument, so they work on
 * any list of windows, not just kTimeline.
 */
#include "runtime/timeline.h"

#include "engine/gl.h"
#include "runtime/gl_state.h"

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

// Times are in milliseconds. Windows may overlap, and row order is then drawing order: at 82500
// the chains, the helices and the cluster draw, in that order. After 299500 no window is left, so
// the last frames show just the cleared background. renderCluster has a window but no module row
// of its own.
const TimelineEntry kTimeline[kTimelineLength] = {
    {{0, 17000}, renderCredits},
    {{17000, 40200}, starBurstRender},
    {{40000, 63000}, atomsRender},
    {{63000, 83000}, chainsRender},
    {{75000, 100000}, helicesRender},
    {{82000, 106000}, renderCluster},
    {{105000, 123000}, cellsRender},
    {{122000, 140000}, automatonRender},
    {{139000, 162000}, webGrassRender},
    {{161000, 190000}, jellyfishRender},
    {{190000, 218000}, monolithFieldRender},
    {{218000, 240000}, flowerMeadowRender},
    {{239400, 262000}, risingCityRender},
    {{261300, 280000}, portraitsRender},
    {{278500, 299500}, galaxyRender},
};

// The inits share one random generator and the cells read the cluster's
// points, so this order decides every layout of the demo.
const SceneModule kSceneModules[kSceneModuleCount] = {
    {starBurstInit, starBurstRender, starBurstFree},
    {atomsInit, atomsRender, atomsFree},
    {chainsInit, chainsRender, chainsFree},
    {helicesInit, helicesRender, helicesFree},
    {creditsClusterInit, renderCredits, creditsClusterFree},
    {cellsInit, cellsRender, cellsFree},
    {automatonInit, automatonRender, automatonFree},
    {webGrassInit, webGrassRender, webGrassFree},
    {jellyfishInit, jellyfishRender, jellyfishFree},
    {monolithFieldInit, monolithFieldRender, monolithFieldFree},
    {flowerMeadowInit, flowerMeadowRender, flowerMeadowFree},
    {risingCityInit, risingCityRender, risingCityFree},
    {portraitsInit, portraitsRender, portraitsFree},
    {galaxyInit, galaxyRender, galaxyFree},
};

const DemoProgram kDemoProgram = {kSceneModules, kSceneModuleCount, kTimeline, kTimelineLength};

// The clear comes before any scene, so a clearColor changed by a render shows from the next frame
// on. demoTimeMs is set before the renders run, so they find this frame's time in it.
void drawDemoFrame(std::int32_t t, const TimelineEntry* timeline, int length) {
    clearFrameBars();
    glClearColor(clearColor.x, clearColor.y, clearColor.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    demoTimeMs = t;
    drawTimelineFrame(t, timeline, length);
}

void drawTimelineFrame(std::int32_t t, const TimelineEntry* timeline, int length) {
    for (int i = 0; i < length; ++i) {
        if (windowContains(t, timeline[i].window)) timeline[i].render(windowProgress(t, timeline[i].window));
    }
}
