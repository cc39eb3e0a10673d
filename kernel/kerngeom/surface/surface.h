#pragma once
// surface: the abstract base of every surface geometry. It holds the subset range (the part of
// parameter space in use, infinite in a direction that is not restricted), the default bodies
// of the point queries and evaluators, the subset operations and the save and restore frame
// shared by every kind.
//
// The order of the virtual operations below is fixed: every kind keeps it. Operations that
// count for the interrupt poll say so. Optional reference arguments are NULL_REF and tested
// with is_null_ref; an optional output that is NULL_REF is not written.
//
// Surfaces are held by value inside entities that are moved as raw bytes: every kind holds
// plain data only.
//
// Derivative layout of evaluate in every kind: derivs[i - 1] (order i = 1..nd) is null when
// that order is not wanted, or points to i + 1 vectors, element j taken i - j times in u and
// j times in v.

#include <stdio.h>

#include "kernel/kerngeom/surface/evaluate_surface_quadrant.h"
#include "kernel/kerngeom/surface/surf_normcone.h"
#include "kernel/kerngeom/surface/surf_princurv.h"
#include "kernel/kerngeom/surface/surface_evaldata.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class curve;

class surface {
protected:
    par_box subset_range;

    // Completes the orders nfound + 1 to nd of derivs by differencing the order below, which
    // it obtains from this surface's evaluate at nearby points (steps |du| and |dv|). Answers
    // nd, or nfound when nothing was to be done. Counted.
    int finite_difference_derivatives(par_pos const &uv, position &pos, vector **derivs, int nd, int nfound,
                                      double du, double dv, evaluate_surface_quadrant quadrant) const;
    // The last lines of every kind's debug: "range" and the subset range, indented under lead.
    void debug_range(char const *lead, FILE *fp) const;

public:
    // Unrestricted in both directions.
    surface();
    surface(surface const &other);
    surface &operator=(surface const &other);

    // ---- virtual operations, in slot order

    virtual ~surface();
    virtual surface *make_copy() const = 0;
    // Same kind and geometry within the kind's tolerances; 0 in the base.
    virtual bool operator==(surface const &other) const;
    virtual surface &operator*=(transf const &t) = 0;
    // Reverses the normal, keeping the point set.
    virtual surface &negate() = 0;
    virtual int undef() const;
    // The box of the part of the surface in b (null b: the whole surface) under t. Base: a
    // copy of b, the default box for a null b.
    virtual box bound(box const &b, transf const &t = NULL_REF) const;
    // The box of the image of r (null r: the whole surface) under t. Base: the default box.
    virtual box bound(par_box const &r, transf const &t = NULL_REF) const;
    // Counted. Base: every direction.
    virtual surf_normcone normal_cone(par_box const &r, int approx_ok = 0, transf const &t = NULL_REF) const;
    virtual int parametric() const;
    virtual unit_vector point_normal(position const &p, par_pos const &guess = NULL_REF) const = 0;
    // Counted. Base: point_normal.
    virtual unit_vector point_outdir(position const &p, par_pos const &guess = NULL_REF) const;
    virtual void point_prin_curv(position const &p, unit_vector &dir1, double &cur1, unit_vector &dir2,
                                 double &cur2, par_pos const &guess = NULL_REF) const = 0;
    // The normal curvature across dir. Counted.
    virtual double point_cross(position const &p, unit_vector const &dir, par_pos const &guess = NULL_REF) const;
    // Every output optional.
    virtual void point_perp(position const &p, position &foot, unit_vector &normal, surf_princurv &curv,
                            par_pos const &guess = NULL_REF, par_pos &param = NULL_REF) const = 0;
    // Counted. Base: the guess, (0, 0) without one.
    virtual par_pos param(position const &p, par_pos const &guess = NULL_REF) const;
    // Counted. Base: (0, 0).
    virtual par_vec param_unitvec(unit_vector const &dir, par_pos const &uv) const;
    // Position, first = [Pu, Pv], second = [Puu, Puv, Pvv] when not null. Counted. Base:
    // through evaluate.
    virtual void eval(par_pos const &uv, position &pos, vector *first = nullptr, vector *second = nullptr) const;
    virtual position eval_position(par_pos const &uv) const;
    virtual unit_vector eval_normal(par_pos const &uv) const;
    virtual unit_vector eval_outdir(par_pos const &uv) const;
    virtual void eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                                double &cur2) const;
    virtual double eval_cross(par_pos const &uv, unit_vector const &dir) const;
    // Answers the number of orders computed. Counted. Base: through eval, at most 2.
    virtual int evaluate(par_pos const &uv, position &pos, vector **derivs = nullptr, int nd = 0,
                         evaluate_surface_quadrant q = evaluate_surface_unknown) const;
    virtual int evaluate_iter(par_pos const &uv, surface_evaldata *data, position &pos, vector **derivs = nullptr,
                              int nd = 0, evaluate_surface_quadrant q = evaluate_surface_unknown) const;
    virtual surface_evaldata *make_evaldata() const;
    virtual int accurate_derivs(par_box const &r = NULL_REF) const;
    virtual int planar(position &root, unit_vector &normal) const;
    virtual int periodic_u() const;
    virtual int periodic_v() const;
    virtual int closed_u() const;
    virtual int closed_v() const;
    virtual double param_period_u() const;
    virtual double param_period_v() const;
    virtual par_box param_range(box const &b = NULL_REF) const;
    virtual interval param_range_u(box const &b = NULL_REF) const;
    virtual interval param_range_v(box const &b = NULL_REF) const;
    virtual int singular_u(double u) const;
    virtual int singular_v(double v) const;
    virtual int left_handed_uv() const;
    // A new curve owned by the caller, or null.
    virtual curve *u_param_line(double v) const;
    virtual curve *v_param_line(double u) const;
    virtual int test_point_tol(position const &p, double tol, par_pos const &guess = NULL_REF,
                               par_pos &param = NULL_REF) const = 0;
    virtual double const *discontinuities_u(int &n, int order) const;
    virtual double const *discontinuities_v(int &n, int order) const;
    virtual int discontinuous_at_u(double u) const;
    virtual int discontinuous_at_v(double v) const;
    virtual int type() const = 0;
    virtual char const *type_name() const = 0;
    virtual void save() const = 0;
    virtual void debug(char const *leader, FILE *fp = debug_file_ptr) const = 0;

    // ---- non-virtual members

    surface *copy_surf() const { return make_copy(); }
    int undefined() const { return undef(); }
    bool operator!=(surface const &other) const { return !(*this == other); }
    int test_point(position const &p, par_pos const &guess = NULL_REF, par_pos &param = NULL_REF) const {
        return test_point_tol(p, 0.0, guess, param);
    }
    void point_perp(position const &p, position &foot, par_pos const &guess = NULL_REF,
                    par_pos &param = NULL_REF) const {
        point_perp(p, foot, NULL_REF, NULL_REF, guess, param);
    }
    void point_perp(position const &p, position &foot, unit_vector &normal, par_pos const &guess = NULL_REF,
                    par_pos &param = NULL_REF) const {
        point_perp(p, foot, normal, NULL_REF, guess, param);
    }
    // Counted.
    surf_princurv point_prin_curv(position const &p, par_pos const &guess = NULL_REF) const;
    surf_princurv eval_prin_curv(par_pos const &uv) const;
    par_dir param_dir(unit_vector const &dir, par_pos const &uv) const;

    // Subsets: limit restricts, unlimit frees; a restriction never leaves the natural range,
    // and one a period long or longer leaves a periodic direction free.
    void limit(par_box const &r);
    void limit_u(interval const &i);
    void limit_v(interval const &i);
    void unlimit();
    void unlimit_u();
    void unlimit_v();
    // The same on a new copy; this surface is unchanged.
    surface *subset(par_box const &r) const;
    surface *subset_u(interval const &i) const;
    surface *subset_v(interval const &i) const;
    surface *unsubset() const;
    surface *unsubset_u() const;
    surface *unsubset_v() const;
    int subsetted() const { return subsetted_u() || subsetted_v(); }
    int subsetted_u() const { return !subset_range.u_range().infinite(); }
    int subsetted_v() const { return !subset_range.v_range().infinite(); }
    par_box const &subset_range_of() const { return subset_range; }

    void save_surface() const { save(); }
    // The base data: the two intervals of the subset range, from save version 106.
    void save_data() const;
    void restore_data();
};

// What every kind's operator- and operator* return: a negated copy, a transformed copy.
template <class S>
S negated_copy(S const &s) {
    S r(s);
    r.negate();
    return r;
}

template <class S>
S transformed_copy(S const &s, transf const &t) {
    S r(s);
    r *= t;
    return r;
}

// The sentinel passed as NULL_REF for an omitted surface.
template <>
surface &null_ref_object<surface>();

// The forms that take a surface that may be null (no object).
surface *copy_surf(surface const *s);
int undefined(surface const *s);
// "null_surface" (from version 103) or -1 for no surface, else the surface's record.
void save_surface(surface const *s);

// Principal curvatures from first = [Pu, Pv] and second = [Puu, Puv, Pvv], with the normal
// along Pu × Pv. Degenerate first derivatives give zero curvatures and null directions; a
// negative discriminant raises SINGULAR_PARAM.
void surf_deriv_to_curv(vector const *first, vector const *second, unit_vector &dir1, double &cur1,
                        unit_vector &dir2, double &cur2);

// The debug module "surface".
extern module_debug surface_module_header;
