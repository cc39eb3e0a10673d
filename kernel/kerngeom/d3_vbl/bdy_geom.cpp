#include "kernel/kerngeom/d3_vbl/bdy_geom.h"

BDY_GEOM::~BDY_GEOM() {}
