#pragma once
// Area properties of faces on tori (surface type 4), registered at load: along each coedge, cut
// at the seam tube circle, the closed-form integral over the longitude from the seam; circles of
// constant tube angle add nothing and tube circles are integrated in closed form; each stretch
// of the seam inside the face adds its patch in closed form. In the torus's frame (centre,
// origin direction, axis). The frame and the seam crossings are one object of each call.

#include "intersct/kernbody/massprop/moments.h"
#include "intersct/kernbody/massprop/simpson.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class COEDGE;
class FACE;
class ellipse;
class face_face_int;
class interval;
class torus;

struct torus_area_frame {
    position Q;
    unit_vector N, E1, E2;
    double a, b, beta, u0;
    face_face_int *crossings = nullptr;
};

torus_area_frame make_torus_area_frame(torus const &tor);

area_property torus_face_area_prop(FACE *face, torus const &tor, double tol, double &achieved, position &origin,
                                   unit_vector &e1, unit_vector &e2);
area_property torus_coedge_area(COEDGE *coedge, torus const &tor, torus_area_frame const &frame, double tol,
                                double &error);
// A coedge along a tube circle over range, in closed form.
area_property ell_tor_area(ellipse const &ell, interval const &range, torus_area_frame const &frame);
// Context: the torus_area_frame.
area_property pt_on_torus_fa(position const &P, vector const &D, par_pos const &uv, surface const &surf,
                             range_pos where, double allow_area, void const *context);
// The patch of tube angles 0 to u and longitudes 0 to v, in the torus's frame.
area_property torus_patch_area(double u, double v, torus_area_frame const &frame);
area_property torus_seam(FACE *face, torus const &tor, torus_area_frame const &frame);

void torus_area_anchor();
