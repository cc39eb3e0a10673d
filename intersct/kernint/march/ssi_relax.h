#pragma once
// Relaxation of a value of the surface-surface intersector onto the intersection: damped
// Newton iterations on the two points, chosen by the kinds of the two surfaces, each ending
// near a target position (in the plane through it normal to a direction when one is given,
// else in the intersection curve's own normal plane). Each answers the relaxed position; the
// points are left where the iteration put them.

#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class BOUNDARY;
class SVEC;

// Both surfaces parametric: (u, v) of both points; the midpoint of the two offset points.
position ssi_relax_para_para(SVEC &a, SVEC &b, position const &target, unit_vector const &dir, double offset_a,
                             double offset_b);
// A parametric surface against a plane: (u, v) of the parametric point against the plane's
// signed distance.
position ssi_relax_para_plane(SVEC &para, SVEC &pln, position const &target, unit_vector const &dir,
                              double offset_para, double offset_plane);
// A parametric surface against an analytic one: (u, v) of the parametric point against the
// analytic surface's signed distance.
position ssi_relax_para_impl(SVEC &para, SVEC &impl, position const &target, unit_vector const &dir,
                             double offset_para, double offset_impl);
// Two analytic surfaces: the model-space position against both signed distances.
position ssi_relax_impl_impl(SVEC &a, SVEC &b, position const &target, unit_vector const &dir, double offset_a,
                             double offset_b);
// The point on the surface that owns the boundary moved along it, the other point freely,
// until their offset points coincide: nonzero on success.
int ssi_relax_to_boundary(SVEC &own, SVEC &opp, BOUNDARY &bdry, double offset_own, double offset_opp);

// The depth of nested boundary crossings of the intersector now running (0 outside them).
int ssi_boundary_point_depth();
