#pragma once
// Materials. They are use-counted: create and duplicate give the caller one use, each polygon
// showing the material holds one more, destroy gives back the caller's, and the material goes
// when no use is left.

#include "outside/renderware/rw_types.h"

extern "C" {

// Material role: create (white, surface (0.2, 0.6, 0.2), opaque, facet light sampling, no
// texture, mode 0); null when the library is closed.
_rwmaterial *RwCreateMaterial(void);
// Material role: duplicate: a new material with every field of the given one.
_rwmaterial *RwDuplicateMaterial(_rwmaterial const *material);
// Material role: destroy: gives back the caller's use. A second destroy of a material that
// polygons still hold is refused (0) rather than taking a polygon's use, as is one gone already.
int RwDestroyMaterial(_rwmaterial *material);

// Material role: colour, set and read (into `colour`, which is answered; null for null arguments).
_rwmaterial *RwSetMaterialColor(_rwmaterial *material, RwReal red, RwReal green, RwReal blue);
RwRGB *RwGetMaterialColor(_rwmaterial const *material, RwRGB *colour);

// Material role: surface reflection.
_rwmaterial *RwSetMaterialSurface(_rwmaterial *material, RwReal ambient, RwReal diffuse, RwReal specular);
// Material role: opacity.
_rwmaterial *RwSetMaterialOpacity(_rwmaterial *material, RwReal opacity);
// Material role: light sampling (1 facet, 2 vertex); null (unchanged) for another value.
_rwmaterial *RwSetMaterialLightSampling(_rwmaterial *material, int sampling);
// Material role: texture; null clears it. The texture is not use-counted: textures live until
// the library closes.
_rwmaterial *RwSetMaterialTexture(_rwmaterial *material, _RwTexture *texture);
// Material role: the further mode (the display driver gives 1).
_rwmaterial *RwSetMaterialMode(_rwmaterial *material, unsigned long mode);

}
