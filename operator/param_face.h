#pragma once
// A face drawn in its surface's parameter space, for faceting: a flat face on the plane z = 0
// whose loops are the face's loops through the points (u, v, 0).

class FACE;
class surface;
class transf;

// The face (its curves placed by the transform, null the identity) drawn over the surface:
// straight edges through the surface parameters of each coedge's facets at the tolerance (a
// sphere's meridian by its two ends), a pole crossed by one more edge. A face without loops on
// a sphere or torus gets the rectangle of its box's parameter range. Null when no loop results,
// or when a loop does not close within 100 resabs in parameter space (traced under "tess2_kwx"
// at level 5); nothing is left made then.
FACE *zk_tess_make_pface(FACE *face, transf *transform, surface *surf, double tolerance);
