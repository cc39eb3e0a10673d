#pragma once
// Clumps: meshes of vertices and polygons that may hold child clumps, made by the modelling
// calls (rw_modelling.h). A clump owns its polygons and its children; user data are the caller's
// and never freed here.

#include "outside/renderware/rw_types.h"

extern "C" {

// Clump role: destroy the clump with its children and polygons (each polygon gives back its
// material). A child is first taken out of its parent. 0 for null.
int RwDestroyClump(_clump *clump);

// Clump role: user data.
_clump *RwSetClumpData(_clump *clump, void *data);
void *RwGetClumpData(_clump *clump);

// Clump role: the vertex count.
long RwGetClumpNumVertices(_clump *clump);
// Clump role: the polygon count.
long RwGetClumpNumPolygons(_clump *clump);

// Clump role: a vertex's position and normal, by index from 1. Null for an index outside the
// clump's vertices.
_clump *RwSetClumpVertex(_clump *clump, long index, RwReal x, RwReal y, RwReal z);
_clump *RwSetClumpVertexNormal(_clump *clump, long index, RwReal nx, RwReal ny, RwReal nz);
// Clump role: a vertex's (u, v): non-zero and (u, v) stored when the vertex has them, else 0.
int RwGetClumpVertexUV(_clump *clump, long index, RwReal *u, RwReal *v);

// Clump role: the first child, and the next child of the same parent, in order of making.
_clump *RwGetFirstChildClump(_clump *clump);
_clump *RwGetNextClump(_clump *clump);

// Clump role: call the function for each of the clump's own polygons in order of addition, with
// the caller's data, until one call answers null. The clump, or null for a null clump or function.
_clump *RwForAllPolygonsInClump(_clump *clump, RwPolygonCallback callback, void *data);

// Clump role: the clump's transform becomes the matrix (replaced, not combined).
_clump *RwTransformClump(_clump *clump, RwMatrix4d const *matrix);

// Clump role: a state value (the display driver gives 2 and 4); kept.
_clump *RwSetClumpState(_clump *clump, int state);

}
