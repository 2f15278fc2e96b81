// How a capture's exact replay drops the drawing of the history frames.
#pragma once

// For fastForward's holdDrawing: true renders on the condition of a query
// that counted no samples, false ends that and deletes the query.
void holdHistoryDrawing(bool hold);
