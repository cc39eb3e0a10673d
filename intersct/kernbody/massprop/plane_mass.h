#pragma once
// Mass properties of faces on planes (surface type 1), registered at load. By Green's theorem in
// the face's plane the prism between the face and the projection plane becomes a sum of line
// integrals along the coedges: straight coedges in closed form, every other through
// mass_simpson with pt_on_plane_mass. The per-face set-up is one object of each call, handed to
// the coedge and point routines.

#include "intersct/kernbody/massprop/moments.h"
#include "intersct/kernbody/massprop/simpson.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class COEDGE;
class FACE;
class interval;
class plane;
class straight;

// What the coedge and point routines of one plane face read.
struct plane_mass_setup {
    position R;      // the face plane's root point
    unit_vector nf;  // its normal, out of the body
    position O;      // the projection plane's root point
    unit_vector p;   // its normal
    unit_vector eu;  // n_f × p, or the face plane's u direction when the two are parallel
    unit_vector ev;  // n_f × e_u
    double c;        // p · n_f
    int which;       // 0 all, 1 volume and first moment, 2 volume
};

// Unset for a face edge-on to the projection; BAD_ISO_VERTEX for a loop whose first coedge has
// a partner but no edge geometry. With which 3 the counter only goes up by one per coedge.
mass_property plane_face_mass(FACE *face, plane const &face_plane, plane const &proj, int which,
                              double tol_volume, double tol_first, double tol_second, int &count);
mass_property plane_coedge_mass(COEDGE *coedge, plane_mass_setup const &setup, plane const &face_plane,
                                double tol_volume, double tol_first, double tol_second, int &count);
// Closed form for a straight coedge over range.
mass_property plane_straight_mass(straight const &line, interval const &range, plane_mass_setup const &setup);
// The Simpson integrand; context is the plane_mass_setup.
mass_property pt_on_plane_mass(position const &P, vector const &D, par_pos const &uv, surface const &surf,
                               interval_state where, double allow_volume, double allow_first, double allow_second,
                               void const *context);
