#pragma once
// Relaxation onto the intersection of two surfaces: a point is moved until it lies on both
// surfaces (each possibly offset along its normal by a signed distance) and on a given plane.
// A surface known by its parameters is relaxed in them by Newton iteration; one known only
// through the foot of the perpendicular ("implicit") is met through that foot. The state lives
// in a relax_data on the caller's stack; no method raises, and one that does not converge ends
// with its last state and error for the caller to judge.
//
// evaluate_normal_derivs gives the unit normal and its partial derivatives (to order 4) from
// a surface's partial derivatives.

#include <stdint.h>

#include "kernel/kerngeom/surface/evaluate_surface_quadrant.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class surface;
class surface_evaldata;

class relax_surf_data {
public:
    surface const *surf;                  // not owned
    evaluate_surface_quadrant quadrant;
    surface_evaldata *evaldata;           // not owned, may be null
    double offset;                        // along the unit normal
    par_pos uv;                           // start guess on entry, result on exit (parametric only)
    vector derivs[2];                     // Su, Sv (without offset terms) at the result
    int32_t derivs_valid;

    relax_surf_data() : offset(0.0) {}
    relax_surf_data(relax_surf_data const &) = default;
};

class relax_data {
public:
    relax_surf_data sdata[2];
    position plane_point;
    unit_vector plane_dir;
    double tol;       // 0: only the floor, or an exact zero, converges
    position result;  // start point on entry (both implicit only), result on exit
    double err;       // sum of squared distances of the last evaluated point

    relax_data() : tol(0.0) {}
    relax_data(relax_data const &) = default;

    // Both surfaces parametric.
    void rel_para_para();
    // 0: the first surface parametric and the second implicit; nonzero: the reverse.
    void rel_para_impl(int second_parametric);
    // Both implicit, from result.
    void rel_impl_impl();
};

// Plain-argument forms: quadrant 4, no caches, the plane through pt across dir.
position relax_para_para(surface const *s1, par_pos &uv1, surface const *s2, par_pos &uv2, position const &pt,
                         vector const &dir, double offset1 = 0.0, double offset2 = 0.0);
position relax_para_impl(surface const *s1, par_pos &uv1, surface const *s2, par_pos &uv2, position const &pt,
                         vector const &dir, double offset1 = 0.0, double offset2 = 0.0);
position relax_impl_impl(surface const *s1, par_pos &uv1, surface const *s2, par_pos &uv2, position const &pt,
                         vector const &dir, double offset1 = 0.0, double offset2 = 0.0);

// The iteration's own rules, shared by the methods: the largest parameter step of a range
// length (0.1 of it, and 0.1 for an unbounded range, given as a negative length), a Newton
// step cut to its limits (all components divided by the largest ratio |x| / m when one reaches
// its limit), and the damping factor after a worse trial.
double relax_max_step(double range_length);
void relax_limit_step(double *x, double const *m, int n);
double relax_damping(double prev_err, double err);

// Passes (surface evaluations of one state) made by the three methods since load, for
// measurements.
extern long relax_pass_count;

// derivs[k] holds the k + 2 partial derivatives of order k + 1 of the surface, increasing in
// v; normal derivatives of order k need surface derivatives to order k + 1. out receives N,
// then (Nu, Nv), (Nuu, Nuv, Nvv), ... to the order computed, which is answered: the order
// asked, at most evaluate_normal_derivatives_max. -1 (nothing written) where Su x Sv is
// shorter than resnor.
int evaluate_normal_derivs(vector const *const *derivs, vector *out, int order);
extern int const evaluate_normal_derivatives_max;
