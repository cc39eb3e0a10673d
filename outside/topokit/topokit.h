#pragma once
// The topology library: its counted start and stop, and whether a coedge starts at the apex
// of a cone.

#include "outside/topokit/apex_coedge.h"
#include "outside/topokit/euler_ops_life.h"
