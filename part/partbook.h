#pragma once
// Everything the part library exports.

#include "part/pmhusk/entity_callback.h"
#include "part/pmhusk/entity_hash_table.h"
#include "part/pmhusk/id_attrib.h"
#include "part/pmhusk/part.h"
#include "part/pmhusk/part_handle.h"
#include "part/pmhusk/part_history.h"
#include "part/pmhusk/part_lookup.h"
#include "part/pmhusk/part_registry.h"
#include "part/pmhusk/part_state_list.h"
#include "part/pmhusk/pm_api.h"
#include "part/pmhusk/pm_errmod.h"
#include "part/pmhusk/units_scale.h"
