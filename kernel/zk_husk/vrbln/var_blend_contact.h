#pragma once
// The steps that the variable-radius blend kinds' slice solvers share: the cache answer at the
// top of every set_save_slice, the start of a slice (plane, flags, unset contacts, start
// positions), the offset centres and their convergence test, one step of a surface contact or
// a curve point towards a centre, the placement of a contact's parameters on the seams of a
// periodic support, and the extrapolated derivatives of a slice whose derivatives cannot be
// solved. Nothing here raises or prints; failures are answers.

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

class CVEC;
class SVEC;
class v_bl_contacts;
class spring_deriv_calculator;
class var_blend_spl_sur;

// The cache: 1 when the save slice holds a solve at v (within resmch) with nderiv levels,
// after raising its level through the kind's slice_derivs where it was short.
int var_blend_cache_answers(var_blend_spl_sur const *sur, v_bl_contacts *save, double v, int nderiv);

// The top of every set_save_slice: 0 without a save slice, 1 when the cache answers, else -1
// and a solve is wanted; nderiv is brought down to what the calculators give.
int var_blend_cached_slice(var_blend_spl_sur const *sur, v_bl_contacts *save, double v, int *nderiv);

// A kind's slice_derivs: nothing for an unsolved slice or below level 1; else the calculator's
// fixed-width derivatives with an implicit radius, its own otherwise.
void var_blend_calc_slice_derivs(spring_deriv_calculator &calc, var_blend_spl_sur const *sur, int nderiv,
                                 v_bl_contacts *slice);

// A fresh solve at v: v, v_set, num_derivs -1, the slicing plane and plane_set.
void var_blend_begin_slice(var_blend_spl_sur const *sur, v_bl_contacts *s, double v);

// Both surface contacts at the unset parameter pair, nothing evaluated.
void var_blend_unset_contacts(v_bl_contacts *s);

// Both surface contacts at a guess's (u, v).
void var_blend_contacts_from(v_bl_contacts *s, v_bl_contacts const *guess);

// The start of one side's surface contact without a guess: on the support's parameter-space
// curve at v; else at the foot of the approximation's point at (u = 0 left, 1 right, v) when v
// lies in its v range; else at the foot of X. 0 when no foot could be found.
int var_blend_start_contact(var_blend_spl_sur const *sur, SVEC *S, int left, double v, position const &X);

// Offset directions (the unit normals, or with a slicing curve the normals taken into the
// slicing plane) and the centre estimates c = P + r n for the working radii.
void var_blend_offset_centres(v_bl_contacts *s, int with_slicing, double rL, double rR, vector *nL, vector *nR,
                              position *cL, position *cR);

// The convergence test of a surface-surface solve with tolerance tol.
int var_blend_centres_converged(v_bl_contacts *s, int with_slicing, position const &cL, position const &cR,
                                double tol);

// One step of the surface contact S towards the centre X (Newton or Gauss-Newton, the one
// landing nearer X); with a slicing curve towards the point of the contact's tangent line in
// the slicing plane nearest X. 1 when the contact moved.
int var_blend_contact_step(SVEC *S, position const &X, v_bl_contacts const *s, int with_slicing);

// The step dt of the curve point C towards X (Newton or Gauss-Newton, the one landing nearer
// X); range_len is the length of the bounded curve's range. C is back at its parameter
// afterwards. 0 and dt = 0 when neither step is usable.
int var_blend_curve_step(CVEC &C, position const &X, double range_len, double *dt);

// The contact's parameters brought by whole periods into the ranges of a periodic support;
// at an end of a periodic blend the seam value from which the contact moves on (at the start)
// or on which it arrives (at the end).
void var_blend_place_on_seams(var_blend_spl_sur const *sur, v_bl_contacts const *s, SVEC *S);

// The save slice's derivatives at v to nderiv levels extrapolated from three probe slices
// towards the middle of the v range. guard keeps the probes from entering it again. 1 when the
// save slice then holds nderiv levels; else 0 with the save slice unsolved (num_derivs -1).
int var_blend_extrapolate_derivs(var_blend_spl_sur const *sur, v_bl_contacts *save, double v, int nderiv,
                                 v_bl_contacts *guess, int &guard);
