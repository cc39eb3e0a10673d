#pragma once
// nurbkit, the B-spline library below the core library: one include for all of it.
// nurbkit links nothing of OBRI; it uses only solidcore's header-only value types.

#include "outside/nurbkit/bs_handles.h"
#include "outside/nurbkit/spline_life.h"
