#pragma once
// Area properties of faces on cones and cylinders (surface type 2), registered at load: strips
// along the generators from each boundary point, down to the base ellipse, or up to the apex
// when the apex lies in the face's box, integrated along the coedges by area_simpson. The frame
// is one object of each call, handed to the point routine.

#include "intersct/kernbody/massprop/moments.h"
#include "intersct/kernbody/massprop/simpson.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class FACE;
class cone;

struct cone_area_frame {
    position Cb;          // base centre
    double R, rho, s, c;  // major radius, ratio, sine and cosine
    bool cylinder;
    bool hollow;
    bool apex_mode;       // strips run to the apex Q
    position Q;
    position O;           // frame origin: Cb, or Q in apex mode
    unit_vector w, e1, e2;
};

// In frame coordinates about the frame origin; the frame is returned through the references
// that are not NULL_REF; achieved gets the sum of the coedge error estimates.
area_property cone_face_area_prop(FACE *face, cone const &con, double tol, double &achieved, position &origin,
                                  unit_vector &e1, unit_vector &e2);
// Context: the cone_area_frame.
area_property pt_on_cone_fa(position const &P, vector const &D, par_pos const &uv, surface const &surf,
                            range_pos where, double allow_area, void const *context);

void cone_area_anchor();
