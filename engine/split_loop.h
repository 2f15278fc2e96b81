// Splits a loop over [0, count) between helper threads that live from a
// scene's init to its free (and the calling thread, if it wants a share), so
// per-vertex maths can use more cores while the scene renders, without
// allocating.
#pragma once

struct SplitLoop;

// The cores this process may run on (taskset narrows them), at least one.
int usableCores();

// The body runs indices [begin, end) with the caller's context.
using SplitLoopBody = void (*)(int begin, int end, const void* context);

// Starts up to `helpers` helper threads: fewer where the process may use fewer
// cores, none on one core (then the calling thread runs every loop itself).
SplitLoop* startSplitLoop(int helpers);
// Hands the loop to the helpers and returns at once, so the caller can go on
// with other work; endSplitLoop then takes whatever the helpers have not yet
// reached and waits for the rest. Without helpers the loop runs here at once.
void beginSplitLoop(SplitLoop* loop, int count, SplitLoopBody body, const void* context);
void endSplitLoop(SplitLoop* loop);
// Ends the helpers and releases the loop.
void stopSplitLoop(SplitLoop* loop);
