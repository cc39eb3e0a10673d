#pragma once
// Immediate-mode modelling: clumps are built by beginning one, setting the current modelling
// state, adding vertices and polygons, and ending it. The state (colour, surface, opacity,
// samplings, texture modes, hints and the further mode) is copied into each polygon as it is
// added; changing it later leaves that polygon as it was.
//
// A model begins from the default state: white, surface (0.2, 0.6, 0.2), opaque, solid, facet
// light sampling, no texture modes, no hints, further mode 0. A material block keeps the state of
// its begin and gives it back at its end. Setters answer 1, or 0 (keeping the state) when the
// library is closed or the value is not one of the kind's.

#include "outside/renderware/rw_types.h"

extern "C" {

// Modelling role: begin and end a model (models may nest). The end answers 0 outside a model.
int RwModelBegin(void);
int RwModelEnd(void);

// Modelling role: begin a clump. Begun while another is open, it becomes that clump's last child.
int RwClumpBegin(void);
// Modelling role: end the innermost open clump; the clump, also stored through `where` when that
// is non-null (null, with `where` untouched, when no clump is open).
_clump *RwClumpEnd(_clump **where);

// Modelling role: begin and end a material block. The end answers 0 without a begin.
int RwMaterialBegin(void);
int RwMaterialEnd(void);

// Modelling role: the current colour.
int RwSetColor(RwReal red, RwReal green, RwReal blue);
// Modelling role: the current surface reflection.
int RwSetSurface(RwReal ambient, RwReal diffuse, RwReal specular);
// Modelling role: the current opacity.
int RwSetOpacity(RwReal opacity);
// Modelling role: the current geometry sampling (1 point cloud, 2 wire frame, 4 solid).
int RwSetGeometrySampling(int sampling);
// Modelling role: the current light sampling (1 facet, 2 vertex).
int RwSetLightSampling(int sampling);
// Modelling role: the current texture modes (bits 1 lit, 2 foreshorten).
int RwSetTextureModes(unsigned long modes);
// Modelling role: the current hints (bits 1 container, 2 HS, 4 editable).
int RwSetHints(unsigned long hints);
// Modelling role: the further mode (the display driver gives 8).
int RwSetModellingMode(unsigned long mode);

// Modelling role: add a vertex to the innermost open clump; its index, counted from 1 within
// that clump, or 0 when no clump is open.
long RwAddVertex(RwReal x, RwReal y, RwReal z);
// Modelling role: add a vertex with (u, v) and normal; as RwAddVertex.
long RwAddVertexExt(RwReal x, RwReal y, RwReal z, RwReal u, RwReal v, RwReal nx, RwReal ny, RwReal nz);

// Modelling role: add a polygon of `count` vertices of the innermost open clump, named by their
// indices, with a 16-bit tag. Null (nothing added) when no clump is open, the count is under 1,
// the index array is null, or an index lies outside 1 ... the clump's vertex count.
_rwpolygon *RwAddPolygon(int count, long const *indices, short tag);

}
