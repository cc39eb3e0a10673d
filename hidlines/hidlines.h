#pragma once
// Everything the hidden-line library exports.

#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_compute/phl_memory.h"
#include "hidlines/phl_func/phl_entities.h"
#include "hidlines/phl_func/phl_errmod.h"
#include "hidlines/phl_func/phl_funcs.h"
#include "hidlines/phl_func/phl_utils.h"
#include "hidlines/phl_geo_func/geo_func.h"
#include "hidlines/phl_hd_model/hd_model.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_pt_model/pt_model.h"
#include "hidlines/phl_sb_model/sb_model.h"
#include "hidlines/phl_talloc/temp_allocator.h"
#include "hidlines/phl_viewplan/view_plan.h"
#include "hidlines/phl_viewspac/view_space.h"
