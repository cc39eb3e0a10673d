#pragma once
// What tests read back from the library beyond its calls: the objects alive, the settings kept,
// the scratch pool, and a raster decoded from bytes in memory (the fuzz target's way in). The
// objects' fields are in rw_objects.h.

#include <stddef.h>

#include "outside/renderware/rw_objects.h"
#include "outside/renderware/rw_types.h"

struct rw_live_counts {
    long clumps, polygons, materials, lights, rasters, textures, matrices, scenes, cameras;
    long total() const {
        return clumps + polygons + materials + lights + rasters + textures + matrices + scenes + cameras;
    }
};
rw_live_counts rw_live_objects();

bool rw_is_open();
char const *rw_message_prefix();
int rw_first_library_setting();
int rw_second_library_setting();

// The scratch matrices given out now, and how many the pool holds.
int rw_scratch_matrices_in_use();
int rw_scratch_pool_size();

// The raster a file of these bytes reads to, with the flags kept; null when it does not read.
// Made whether or not the library is open; destroyed with RwDestroyRaster.
_RwRaster *rw_raster_from_bytes(void const *bytes, size_t size, unsigned long flags);
