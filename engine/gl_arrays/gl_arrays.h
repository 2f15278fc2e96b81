#pragma once

// Off (the default): glBegin/glEnd blocks reach Mesa as vertex arrays. On:
// they reach Mesa's own immediate mode call by call, as they were made. For
// the benchmark that times the two frame by frame in one process; it takes
// effect between blocks only.
void glArraysUseImmediateMode(bool on);
