#pragma once
// Mass properties of faces on cones and cylinders (surface type 2), registered at load. Each
// boundary point integrates along its generator from the cone's base plane; where the boundary
// passes through the apex the angle it skips is integrated along the apex, and an isolated
// vertex at the apex adds the full turn in closed form. The per-face set-up is one object of
// each call, handed to the point routines.

#include "intersct/kernbody/massprop/moments.h"
#include "intersct/kernbody/massprop/simpson.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class COEDGE;
class FACE;
class cone;
class plane;

// What the coedge and point routines of one cone face read.
struct cone_mass_setup {
    position Cb;      // base ellipse centre
    unit_vector a;    // axis
    unit_vector k;    // major axis direction
    unit_vector m;    // normalise(k × a)
    double R;         // major radius
    double rho;       // radius ratio
    double s, c, tau; // sine, cosine and tangent of the half angle
    bool circular;
    bool circular_cylinder;
    position O;       // projection plane root
    unit_vector p;    // its normal
    int which;
};

cone_mass_setup make_cone_mass_setup(cone const &con, plane const &proj, int which);

// Unset for a cylinder along the projection normal (nothing counted either).
mass_property cone_face_mass(FACE *face, cone const &con, plane const &proj, int which, double tol_volume,
                             double tol_first, double tol_second, int &count);
mass_property cone_coedge_mass(COEDGE *coedge, cone const &con, cone_mass_setup const &setup, double tol_volume,
                               double tol_first, double tol_second, int &count);
// The full turn about the apex: the term of a loop that is one vertex at the apex.
mass_property cone_apex_mp(cone const &con, cone_mass_setup const &setup);
// Context: the cone_mass_setup.
mass_property cn_mp(position const &P, vector const &D, par_pos const &uv, surface const &surf, interval_state where,
                    double allow_volume, double allow_first, double allow_second, void const *context);
// The angle v is the second parameter of uv; P and D are not read.
mass_property pt_on_cone_apex_mass(position const &P, vector const &D, par_pos const &uv, surface const &surf,
                                   interval_state where, double allow_volume, double allow_first,
                                   double allow_second, void const *context);

void cone_mass_anchor();
