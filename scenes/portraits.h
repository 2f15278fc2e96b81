// Floating portraits.
#pragma once

// Scene entry points: kSceneModules pairs init with free, while render takes a progress value.
void portraitsInit();
void portraitsRender(float progress);
void portraitsFree();
