#pragma once
// Picking: the polygon seen through a pixel.

#include "outside/renderware/rw_types.h"

extern "C" {

enum RwPickKind { rwPICKNOTHING = 0, rwPICKPOLYGON = 1 };

struct RwPickRecord {
    int kind;
    _clump *clump;
    _rwpolygon *polygon;
};

// Picking role: the ray through the centre of viewport pixel (x, y) of the camera (its column
// and row inside the viewport), and the nearest polygon of the scene it meets (any geometry
// sampling, children included) not nearer than the near distance nor beyond the far one. The
// record answers kind 1 with the polygon and its clump, or kind 0 with nulls (nothing hit, or a
// pixel outside the viewport). Null for a null scene, camera or record, else the record.
RwPickRecord *RwPickScene(RwScene *scene, int x, int y, RwCamera *camera, RwPickRecord *record);

}
