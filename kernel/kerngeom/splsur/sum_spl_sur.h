#pragma once
// sum_spl_sur: the procedural definition of a translational surface, one curve swept without
// turning along another. With A and B the curves and d a datum point,
//
//     S(u, v) = A(u) + B(v) − d,
//
// u being A's parameter and v B's; with the default datum B(v start) the first v line is A
// itself. Evaluation is exact (every mixed derivative is zero), the principal curvatures have
// a closed form, and the approximation is the sum of fits of the two curves. The saved form
// holds the defining data and the approximation is rebuilt on restore. Saved id "sumsur".

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/spl_sur.h"

// The surface cache: one cache for each curve.
class sum_evaldata : public surface_evaldata {
public:
    curve_evaldata *a_data;  // owned; may be null
    curve_evaldata *b_data;

    sum_evaldata(curve const *A, curve const *B);
    sum_evaldata(sum_evaldata const &) = delete;
    sum_evaldata &operator=(sum_evaldata const &) = delete;
    ~sum_evaldata() override;
};

class sum_spl_sur : public spl_sur {
protected:
    curve *a_data;          // owned; its parameter is u
    curve *b_data;          // owned; its parameter is v
    position datum_data;
    interval u_range_data;
    interval v_range_data;

    // The empty surface of restore and split.
    sum_spl_sur();

    void add_discontinuities();
    // The sum of fits of A over u_range and B over v_range, moved so that it passes through
    // A(u) + B(v) − datum (datum NULL_REF: − B(v start)); err the sum of the three errors.
    static bs3_surface make_approx(curve const &A, curve const &B, interval const &u_range, interval const &v_range,
                                   position const &datum, double &err);
    void rebuild(position const &datum);
    // The upper piece of a split takes copies of the curves and the datum.
    void give_own_data(sum_spl_sur &upper) const;

    void debug_data(char const *leader, int brief, FILE *fp) const;

public:
    // Copies the curves. A range left out (NULL_REF) is the curve's own, SWEEP_UNBOUNDED when
    // that is unbounded; the datum left out is B at the start of the v range.
    sum_spl_sur(curve const &A, curve const &B, interval const &u_range = NULL_REF,
                interval const &v_range = NULL_REF, position const &datum = NULL_REF);
    sum_spl_sur(sum_spl_sur const &other);
    sum_spl_sur &operator=(sum_spl_sur const &) = delete;
    ~sum_spl_sur() override;

    curve const *curve_a() const { return a_data; }
    curve const *curve_b() const { return b_data; }
    position const &datum() const { return datum_data; }
    interval const &u_range() const { return u_range_data; }
    interval const &v_range() const { return v_range_data; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    // From 103 the curves, the datum and the ranges; before, the approximation as an exact
    // spline (with the warning OLD_SUM_SPLSUR when the fit is inexact).
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    void operator*=(transf const &t) override;
    void shift_u(double d) override;
    void shift_v(double d) override;
    void split_u(double t, spl_sur *pieces[2]) override;
    void split_v(double t, spl_sur *pieces[2]) override;
    void append_u(spl_sur &other) override;
    void append_v(spl_sur &other) override;
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override;
    void eval(par_pos const &uv, position &P, vector *first = nullptr, vector *second = nullptr) const override;
    // Raises PARALLEL_SURF_DERIVS where the tangents are parallel, NO_QUADRATIC_ROOTS for a
    // negative discriminant.
    void eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                        double &cur2) const override;
    int evaluate(par_pos const &uv, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override;
    int evaluate_iter(par_pos const &uv, surface_evaldata *data, position &P, vector **derivs = nullptr, int nd = 0,
                      evaluate_surface_quadrant q = evaluate_surface_unknown) const override;
    surface_evaldata *make_evaldata() const override;
    int accurate_derivs(par_box const &range = NULL_REF) const override;
    // A (over the u range) moved by B(v) − d, and B moved by A(u) − d.
    curve *u_param_line(double v, spline const &owner) const override;
    curve *v_param_line(double u, spline const &owner) const override;

    void restore_data();
    friend subtype_object *restore_sum_spl_sur();
};

subtype_object *restore_sum_spl_sur();
