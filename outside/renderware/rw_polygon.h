#pragma once
// Polygons of a clump: each keeps the modelling state of its addition, which these calls change
// one field at a time, and may show a material instead (holding one use of it).

#include "outside/renderware/rw_types.h"

extern "C" {

// Polygon role: the 16-bit tag given when it was added.
short RwGetPolygonTag(_rwpolygon *polygon);

// Polygon role: user data.
_rwpolygon *RwSetPolygonData(_rwpolygon *polygon, void *data);
void *RwGetPolygonData(_rwpolygon *polygon);

// Polygon role: the material (null: none). Setting one takes a use of it and gives back the use
// of the one it replaces.
_rwpolygon *RwSetPolygonMaterial(_rwpolygon *polygon, _rwmaterial *material);
_rwmaterial *RwGetPolygonMaterial(_rwpolygon *polygon);

// Polygon role: the surface reflection.
_rwpolygon *RwSetPolygonSurface(_rwpolygon *polygon, RwReal ambient, RwReal diffuse, RwReal specular);

// Polygon role: the two samplings; null (unchanged) for a value not of the kind.
_rwpolygon *RwSetPolygonGeometrySampling(_rwpolygon *polygon, int sampling);
_rwpolygon *RwSetPolygonLightSampling(_rwpolygon *polygon, int sampling);

}
