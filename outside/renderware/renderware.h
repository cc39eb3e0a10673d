#pragma once
// Our own RenderWare library: opening and settings, immediate-mode modelling, clumps and their
// polygons, materials, lights, rasters and textures, scratch matrices, scenes, cameras with their
// software rasteriser, and picking.

#include "outside/renderware/rw_camera.h"
#include "outside/renderware/rw_clump.h"
#include "outside/renderware/rw_library.h"
#include "outside/renderware/rw_light.h"
#include "outside/renderware/rw_material.h"
#include "outside/renderware/rw_matrix.h"
#include "outside/renderware/rw_modelling.h"
#include "outside/renderware/rw_pick.h"
#include "outside/renderware/rw_polygon.h"
#include "outside/renderware/rw_raster.h"
#include "outside/renderware/rw_scene.h"
#include "outside/renderware/rw_types.h"
