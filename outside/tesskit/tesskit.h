#pragma once
// The faceter: indexed meshes, its start and stop, the meshes of faces (FacetEntity, GetMesh)
// and the mesh of a bare surface.

#include "outside/tesskit/face_mesh_attrib.h"
#include "outside/tesskit/facet_entity.h"
#include "outside/tesskit/faceter_life.h"
#include "outside/tesskit/indexed_mesh.h"
#include "outside/tesskit/surface_grid.h"
#include "outside/tesskit/tesskit_errmod.h"
