#pragma once
// The crossings library: the general solvers (marching, root finding, subdivision),
// silhouettes, checks and extension, with the library's start and stop.

#include "intersct/interface/int_cur_sur.h"
#include "intersct/interface/intersectors.h"
#include "intersct/kernint/cusf/boundary_function.h"
#include "intersct/kernint/cucu/cci.h"
#include "intersct/kernint/cusf/csi.h"
#include "intersct/kernint/divcon/divcon.h"
#include "intersct/kernint/divcon/divcon_errmod.h"
#include "intersct/kernint/march/degenerate_edge_hp.h"
#include "intersct/kernint/march/fit.h"
#include "intersct/kernint/march/sfn_curve.h"
#include "intersct/kernint/march/sfn_curve_point.h"
#include "intersct/kernint/march/sfn_results.h"
#include "intersct/kernint/march/silh_func.h"
#include "intersct/kernint/march/step_fit.h"
#include "intersct/kernint/march/surf_func.h"
#include "intersct/kernint/march/surf_fval.h"
#include "intersct/kernint/march/march_options.h"
#include "intersct/kernint/march/ssi.h"
