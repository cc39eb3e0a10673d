#pragma once
// Lights: directional (given a direction), point and cone (given a position), each with a
// brightness. A light starts on, white, with radius 0 and a cone angle of 45 degrees; a
// directional light sits at the origin and the others point along -z.

#include "outside/renderware/rw_types.h"

extern "C" {

// Light role: create of kind 1 (directional: (x, y, z) is its direction), 2 (point) or 3 (cone:
// (x, y, z) is its position). Null for another kind or a closed library.
_rwlight *RwCreateLight(int kind, RwReal x, RwReal y, RwReal z, RwReal brightness);
// Light role: destroy. 0 for null or a light not alive.
int RwDestroyLight(_rwlight *light);

// Light role: colour.
_rwlight *RwSetLightColor(_rwlight *light, RwReal red, RwReal green, RwReal blue);
// Light role: direction, set and read (into `direction`, which is answered).
_rwlight *RwSetLightDirection(_rwlight *light, RwReal x, RwReal y, RwReal z);
RwVec3 *RwGetLightDirection(_rwlight const *light, RwVec3 *direction);
// Light role: position.
_rwlight *RwSetLightPosition(_rwlight *light, RwReal x, RwReal y, RwReal z);
// Light role: radius.
_rwlight *RwSetLightRadius(_rwlight *light, RwReal radius);
// Light role: cone angle in degrees.
_rwlight *RwSetLightConeAngle(_rwlight *light, RwReal degrees);
// Light role: state, 1 off or 2 on; null (unchanged) for another value.
_rwlight *RwSetLightState(_rwlight *light, int state);
// Light role: user data, which the display driver uses as a tag of at least 32 bits.
_rwlight *RwSetLightData(_rwlight *light, void *data);
void *RwGetLightData(_rwlight const *light);

}
