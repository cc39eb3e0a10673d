#pragma once
// Whether a coedge starts at the apex of the cone its face lies on.

class COEDGE;

// 1 when the coedge's face lies on a cone that is not a cylinder and the coedge's start vertex
// (its edge's end for a reversed coedge) lies within resabs of the apex; 0 for a null coedge,
// a coedge without a face or a start point, and any other surface.
int coedge_start_at_apex(COEDGE *coedge);
