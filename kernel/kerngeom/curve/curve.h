#pragma once
// curve: the abstract base of every curve geometry. It holds the subset range (the part of the
// natural parameter range in use, infinite when not subsetted), defines the evaluation frame
// (eval and evaluate defined by each other, finite differences for missing derivatives) and the
// save and restore frame shared by every kind.
//
// Curves are held by value inside entities that are moved as raw bytes: every kind holds plain
// data only. Optional reference arguments are NULL_REF and tested with is_null_ref; an optional
// output that is NULL_REF is not written.

#include <stdio.h>

#include "kernel/kerngeom/curve/curve_boundcyl.h"
#include "kernel/kerngeom/curve/curve_evaldata.h"
#include "kernel/kerngeom/curve/curve_extremum.h"
#include "kernel/kerngeom/curve/curve_tancone.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class law;
class pcurve;

// From which side a parameter is approached where derivatives may jump.
enum evaluate_curve_side {
    evaluate_curve_above = 0,   // from larger parameters
    evaluate_curve_below = 1,   // from smaller parameters
    evaluate_curve_unknown = 2  // either side
};

// "above", "below" or "unknown".
char const *evaluate_curve_side_name(evaluate_curve_side side);

class curve {
protected:
    interval subset_range;

    // Fills derivatives nfound to nd - 1 (index 0 the first derivative) by differences of the
    // next lower order with step dparam; answers nd, or nfound when nothing was to be done.
    virtual int finite_difference_derivatives(double t, position &P, vector **derivs, int nd, int nfound,
                                              double dparam, evaluate_curve_side side) const;

public:
    // Unsubsetted.
    curve();
    curve(curve const &other);
    curve &operator=(curve const &other);
    virtual ~curve();

    // ---- virtual operations, in slot order

    virtual curve *make_copy() const = 0;
    virtual bool operator==(curve const &other) const;
    virtual curve &operator*=(transf const &t) = 0;
    virtual int pcur_present(int index) const;
    virtual pcurve *pcur(int index) const;
    virtual curve &negate() = 0;
    virtual int undef() const;
    // With the option "split#_curves" on: this curve keeps the part after t and the part before
    // it is returned as a new curve; otherwise null and nothing changes.
    virtual curve *split(double t, position const &pos = NULL_REF);
    virtual box bound(box const &region, transf const &t = NULL_REF) const = 0;
    virtual box bound(interval const &range, transf const &t = NULL_REF) const = 0;
    virtual box bound(position const &p0, position const &p1, transf const &t = NULL_REF) const = 0;
    virtual curve_tancone tangent_cone(interval const &range, int approx = 0, transf const &t = NULL_REF) const = 0;
    virtual unit_vector point_direction(position const &P, parameter const &guess = NULL_REF) const = 0;
    virtual vector point_curvature(position const &P, parameter const &guess = NULL_REF) const = 0;
    virtual void point_perp(position const &P, position &foot, unit_vector &tangent, vector &curvature,
                            parameter const &guess = NULL_REF, parameter &param = NULL_REF) const = 0;
    virtual double param(position const &P, parameter const &guess = NULL_REF) const = 0;
    virtual void eval(double t, position &P, vector &D1 = NULL_REF, vector &D2 = NULL_REF, int repeat = 0,
                      int approx_ok = 0) const;
    virtual position eval_position(double t, int repeat = 0, int approx_ok = 0) const;
    virtual vector eval_deriv(double t, int repeat = 0, int approx_ok = 0) const;
    virtual unit_vector eval_direction(double t, int repeat = 0, int approx_ok = 0) const;
    virtual double eval_deriv_len(double t, int repeat = 0, int approx_ok = 0) const;
    virtual vector eval_curvature(double t, int repeat = 0, int approx_ok = 0) const;
    virtual double approx_error() const;
    // Answers how many derivatives it computed (the caller may complete the rest by finite
    // differences). P and every derivs[i] are optional.
    virtual int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                         evaluate_curve_side side = evaluate_curve_unknown) const;
    virtual int evaluate_iter(double t, curve_evaldata *data, position &P, vector **derivs = nullptr, int nd = 0,
                              evaluate_curve_side side = evaluate_curve_unknown) const;
    virtual curve_evaldata *make_evaldata() const;
    virtual int accurate_derivs(interval const &range = NULL_REF) const;
    virtual int periodic() const = 0;
    virtual int closed() const = 0;
    virtual double param_period() const = 0;
    virtual interval param_range(box const &region = NULL_REF) const = 0;
    virtual double length(double t0, double t1) const = 0;
    virtual double length_param(double base, double len) const = 0;
    virtual curve_extremum *find_extrema(unit_vector const &dir) const = 0;
    virtual int test_point_tol(position const &P, double tol, parameter const &guess = NULL_REF,
                               parameter &param = NULL_REF) const = 0;
    virtual curve_boundcyl enclosing_cylinder(interval const &range = NULL_REF) const = 0;
    virtual double const *discontinuities(int &n, int order) const;
    virtual int discontinuous_at(double t) const;
    virtual law *law_form() const;
    virtual int type() const = 0;
    virtual char const *type_name() const = 0;
    // The kind header (saved name from version 103, else type number) and the data.
    virtual void save() const = 0;
    virtual void debug(char const *leader, FILE *fp = debug_file_ptr) const = 0;

    // ---- non-virtual members

    curve *copy_curve() const { return make_copy(); }
    int undefined() const { return undef(); }
    bool operator!=(curve const &other) const { return !(*this == other); }
    int test_point(position const &P, parameter const &guess = NULL_REF, parameter &param = NULL_REF) const {
        return test_point_tol(P, 0.0, guess, param);
    }
    // The bound over the finite interval between a and b.
    box bound(double a, double b, transf const &t = NULL_REF) const { return bound(interval(a, b), t); }
    void point_perp(position const &P, position &foot, unit_vector &tangent, parameter const &guess = NULL_REF,
                    parameter &param = NULL_REF) const {
        point_perp(P, foot, tangent, NULL_REF, guess, param);
    }
    void point_perp(position const &P, position &foot, parameter const &guess = NULL_REF,
                    parameter &param = NULL_REF) const {
        point_perp(P, foot, NULL_REF, NULL_REF, guess, param);
    }
    // A new copy, limited; a new copy, unlimited.
    curve *subset(interval const &range) const;
    curve *unsubset() const;
    // Restricts the subset range to its meet with range, clipped to the natural range.
    void limit(interval const &range);
    void unlimit();
    int subsetted() const { return !subset_range.infinite(); }
    interval const &subset_range_of() const { return subset_range; }
    void save_curve() const { save(); }
    // The base data: the subset range (from save version 106).
    void save_data() const;
    void restore_data();
};

// The sentinel passed as NULL_REF for an omitted curve.
template <>
curve &null_ref_object<curve>();

// The forms that take a curve that may be null (no object).
curve *copy_curve(curve const *c);
int undefined(curve const *c);
// "null_curve" (from version 103) or -1 for no curve, else the curve.
void save_curve(curve const *c);

// The option "split#_curves" (logical, off) and the debug module "curve".
extern option_header split_curves_option;
extern module_debug curve_module_header;
