#pragma once
// Mass properties of bodies by the projection method: each face contributes the prism between
// it and a projection plane, counted with the sign of its normal along the plane's; the per-face
// work is done by the calculator registered for the face's surface type. A body's requested
// relative accuracy becomes absolute tolerances for each single integral from estimates of the
// body's moments, renewed when the first pass shows them far off.

#include "intersct/kernbody/massprop/moments.h"

class BODY;
class FACE;
class plane;

// The face's prism under the projection plane, about the plane's root point. which: 0 volume
// and both moments, 1 volume and first moment, 2 volume, 3 only count the integrals. Unset for a
// double-sided face; UNDEF_FACE_GEOM without a surface, UNKNOWN_GEOM when no calculator serves
// its type.
mass_property face_mass_pr(FACE *face, plane const &proj, int which, double tol_volume, double tol_first,
                           double tol_second, int &count);
// The body in model space, to relative accuracy r of the volume; the zeroth error says how far it
// got. count: the number of integrals the last pass evaluated.
mass_property body_mass_pr(BODY *body, plane const &proj, int which, double r, int &count);
