#pragma once
// The sweeping library: its start and stop, and one coedge swept along another into a sheet
// body of one face, turned with the path or carried rigidly.

#include "outside/pathkit/pathkit_errmod.h"
#include "outside/pathkit/sweeping_life.h"
#include "outside/pathkit/wire_sweep.h"
