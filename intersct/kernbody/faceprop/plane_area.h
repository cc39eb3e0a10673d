#pragma once
// Area properties of faces on planes (surface type 1), registered at load: by Green's theorem in
// the plane frame (root point, u direction, normal × u direction) the six section integrals
// become line integrals along the coedges; straight and elliptical coedges in closed form,
// every other through area_simpson with pt_on_plane_fa. The frame is one object of each call,
// handed to the point routine.

#include "intersct/kernbody/massprop/moments.h"
#include "intersct/kernbody/massprop/simpson.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class FACE;
class ellipse;
class interval;
class plane;
class straight;

struct plane_area_frame {
    position O;
    unit_vector e1, e2;
};

// In frame coordinates about the frame origin, origin unset. The frame is returned through the
// references that are not NULL_REF; achieved gets the sum of the coedge error estimates.
area_property plane_face_area_prop(FACE *face, plane const &pl, double tol, double &achieved, position &origin,
                                   unit_vector &e1, unit_vector &e2);
area_property str_pla_area(straight const &line, interval const &range, plane_area_frame const &frame);
area_property ell_pla_area(ellipse const &ell, interval const &range, plane_area_frame const &frame);
// The Simpson integrand; context is the plane_area_frame.
area_property pt_on_plane_fa(position const &P, vector const &D, par_pos const &uv, surface const &surf,
                             range_pos where, double allow_area, void const *context);
