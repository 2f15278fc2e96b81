// Grid field with monolith (window 10).
#pragma once

void monolithFieldInit();
void monolithFieldRender(float progress);
void monolithFieldFree();
