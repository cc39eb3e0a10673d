#pragma once
// nurbkit, the B-spline library below the core library: one include for all of it.
// nurbkit links nothing of OBRI: it uses solidcore's header-only value types and reaches the
// rest (trap, options, save stream, omitted references) through the host table.

#include "outside/nurbkit/bs_handles.h"
#include "outside/nurbkit/spline_life.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/curve_interp.h"
#include "outside/nurbkit/bs3_curve_check.h"
#include "outside/nurbkit/bs3_curve_int.h"
#include "outside/nurbkit/bs3_surface.h"
#include "outside/nurbkit/nurbkit_host.h"
