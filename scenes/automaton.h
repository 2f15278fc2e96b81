// Cell automaton grid.
#pragma once

#include "engine/demo.h"
#include "engine/math.h"

void automatonInit();
void automatonRender(float progress);
void automatonFree();

// Field size: cell (c, r) is byte r * 50 + c of a generation buffer.
constexpr int kAutomatonColumns = 50;
constexpr int kAutomatonRows = 40;
constexpr int kAutomatonCells = kAutomatonColumns * kAutomatonRows;

// The stepping part of render, without drawing: measures the progress since
// the last step and takes at most one step. A fast-forward calls it for the
// frames it skips.
void automatonAdvance(float progress);
// Puts the buffers and the stepping state back to how they are right after
// init, so the window can be replayed from its start.
void automatonReset();
// A seek replays the automaton's generations: reset, then advance through
// every frame of its window before the target.
inline constexpr SceneHistory kAutomatonHistory{automatonReset, automatonAdvance};
// The buffer render draws (0 dead, 1 alive per cell).
const unsigned char* automatonShownCells();

// The byte of cell (c, r) on the torus; c in -1 ... 50, r in -1 ... 40.
unsigned char cellAt(const unsigned char* cells, int c, int r);
// Computes the next generation of `from` into `to`. A dead cell with exactly
// two live neighbours is not written and keeps the byte `to` already held.
void stepCells(const unsigned char* from, unsigned char* to);
// Draws one live cell at `position`, which it moves by the cell's drift.
void drawCell(int c, int r, Vector3& position, float cellFade, float p, float fade);
