#pragma once
// Mass properties of faces on spheres (surface type 3), registered at load. Each coedge, cut
// where it meets the seam meridian, integrates in closed form over the longitude from the seam;
// each stretch of the seam inside the face, and a covered south pole, adds its cap in closed
// form. The set-up and the seam crossings are one object of each call, handed to the point
// routine, so that the torus and spline calculators may call this one.

#include "intersct/kernbody/massprop/moments.h"
#include "intersct/kernbody/massprop/simpson.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class COEDGE;
class FACE;
class face_face_int;
class plane;
class sphere;

struct sphere_mass_setup {
    position c;       // centre
    double R;         // signed radius
    position O;       // projection plane root
    unit_vector n;    // its normal
    unit_vector e1, e2;
    vector a;         // c - O
    double t;         // a · n
    int which;
    ellipse seam;     // from the pole c + R n through c + |R| e1 to c - R n, parameter the polar angle
    face_face_int *crossings = nullptr;
};

// What the point routine reads for one piece of a coedge.
struct sphere_mass_piece {
    sphere_mass_setup const *setup;
    bool on_seam;
};

mass_property sphere_face_mass(FACE *face, sphere const &sph, plane const &proj, int which, double tol_volume,
                               double tol_first, double tol_second, int &count);
mass_property sphere_coedge_mass(COEDGE *coedge, sphere const &sph, sphere_mass_setup const &setup,
                                 double tol_volume, double tol_first, double tol_second, int &count);
// Context: a sphere_mass_piece.
mass_property pt_on_sphere_mass(position const &P, vector const &D, par_pos const &uv, surface const &surf,
                                interval_state where, double allow_volume, double allow_first,
                                double allow_second, void const *context);
mass_property sphere_seam_mass(FACE *face, sphere const &sph, sphere_mass_setup const &setup);

void sphere_mass_anchor();
