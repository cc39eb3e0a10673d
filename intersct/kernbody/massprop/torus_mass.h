#pragma once
// Mass properties of faces on tori (surface type 4), registered at load: as for spheres, each
// coedge, cut where it meets the seam tube circle, integrates in closed form over the longitude
// from the seam, and each stretch of the seam inside the face adds the full-turn band of the
// torus in closed form. The set-up and the seam crossings are one object of each call.

#include "intersct/kernbody/massprop/moments.h"
#include "intersct/kernbody/massprop/simpson.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class COEDGE;
class FACE;
class face_face_int;
class plane;
class torus;

struct torus_mass_setup {
    position Q;         // centre
    unit_vector N;      // axis
    double a, b, beta;  // major, signed minor, |minor|
    double u0;          // the tube angle where the tube meets the axis (π for a ring)
    position O;         // projection plane root
    unit_vector n;      // its normal
    unit_vector E1, E2; // E2 across N and n, E1 = E2 × N
    vector A0;          // Q - O
    double t, nu, lambda;
    int which;
    face_face_int *crossings = nullptr;
};

struct torus_mass_piece {
    torus_mass_setup const *setup;
    bool on_seam;
};

torus_mass_setup make_torus_mass_setup(torus const &tor, plane const &proj, int which);

mass_property torus_face_mass(FACE *face, torus const &tor, plane const &proj, int which, double tol_volume,
                              double tol_first, double tol_second, int &count);
mass_property torus_coedge_mass(COEDGE *coedge, torus const &tor, torus_mass_setup const &setup, double tol_volume,
                                double tol_first, double tol_second, int &count);
// Context: a torus_mass_piece.
mass_property pt_on_torus_mass(position const &P, vector const &D, par_pos const &uv, surface const &surf,
                               interval_state where, double allow_volume, double allow_first, double allow_second,
                               void const *context);
mass_property torus_seam_mass(FACE *face, torus const &tor, torus_mass_setup const &setup);
// π times the difference of two values is the band between those tube angles over the whole
// turn, down to the projection plane.
mass_property torus_band_mass(double u, torus_mass_setup const &setup);

void torus_mass_anchor();
