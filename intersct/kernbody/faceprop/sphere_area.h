#pragma once
// Area properties of faces on spheres (surface type 3), registered at load: along each coedge,
// cut at the seam meridian, the closed-form integral over the longitude from the seam; each
// stretch of the seam inside the face adds its zone in closed form. In the sphere's frame
// (centre, uv origin, pole). The frame and the seam crossings are one object of each call.

#include "intersct/kernbody/massprop/moments.h"
#include "intersct/kernbody/massprop/simpson.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class COEDGE;
class FACE;
class face_face_int;
class sphere;

struct sphere_area_frame {
    position c;
    double R;
    unit_vector e1, e2, p;
    face_face_int *crossings = nullptr;
};

area_property sphere_face_area_prop(FACE *face, sphere const &sph, double tol, double &achieved, position &origin,
                                    unit_vector &e1, unit_vector &e2);
area_property sphere_coedge_area(COEDGE *coedge, sphere const &sph, sphere_area_frame const &frame, double tol,
                                 double &error);
// Context: the sphere_area_frame.
area_property pt_on_sphere_fa(position const &P, vector const &D, par_pos const &uv, surface const &surf,
                              range_pos where, double allow_area, void const *context);
area_property sphere_seam(FACE *face, sphere const &sph, sphere_area_frame const &frame);
// The zone from the equator to latitude u over longitudes 0 to v, in the sphere's frame.
area_property sphere_zone_area(double u, double v, double R);

void sphere_area_anchor();
