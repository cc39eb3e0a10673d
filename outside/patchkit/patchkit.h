#pragma once
// The covering library: its counted start and stop, and the covering of a closed planar wire
// with a face.

#include "outside/patchkit/cover_wire.h"
#include "outside/patchkit/covering_life.h"
