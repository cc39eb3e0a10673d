#pragma once
// law_int_cur: a procedural curve whose exact points are a vector law of one input with three
// outputs over a parameter range; the int_cur part keeps its B-spline approximation. Saved id
// "lawintcur". law_int_interp fits that approximation through the law, and zk_point_on_law
// evaluates a law's position and first two derivatives for both.

#include "kernel/kerngeom/intcur/int_cur.h"
#include "kernel/kernutil/vector/interval.h"
#include "outside/nurbkit/curve_interp.h"

class law;

class law_int_cur : public int_cur {
    law *law_data_;   // one use held; null only while empty
    interval range_;

public:
    // Takes approx; adds a use of l. The approximation is marked periodic when the law closes
    // smoothly over the range.
    law_int_cur(law *l, interval range, bs3_curve approx, double fit);
    law_int_cur();
    law_int_cur(law_int_cur const &other);
    ~law_int_cur() override;

    law *law_of() const { return law_data_; }
    interval const &range() const { return range_; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    void save() const override;
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    void operator*=(transf const &t) override;
    // The law itself (a use for the caller): curves derived from this one build their laws on it.
    law *law_form() const override;
    // The law is composed with the opposite shift so that exact points move with the range.
    void shift(double d) override;
    void reparam(double a, double b) override;
    void split(double t, position const &pos, int_cur **const pieces) override;
    void append(int_cur &other) override;
    unit_vector point_direction(position const &P, parameter const &guess = NULL_REF) const override;
    vector point_curvature(position const &P, parameter const &guess = NULL_REF) const override;
    // The guess is not used: the nearest point over the whole range, an end included.
    void point_perp(position const &P, position &foot, unit_vector &tangent, vector &curv,
                    parameter const &guess = NULL_REF, parameter &param = NULL_REF) const override;
    double param(position const &P, parameter const &guess = NULL_REF) const override;
    // Always the law; the approximation is never used.
    void eval(double t, position &P, vector &D1 = NULL_REF, vector &D2 = NULL_REF, int approx_ok = 0) const override;
    position eval_position(double t, int approx_ok = 0) const override;
    vector eval_deriv(double t, int approx_ok = 0) const override;
    // Zero where the first derivative vanishes.
    vector eval_curvature(double t, int approx_ok = 0) const override;
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;

    void restore_data();
    void debug_data(char const *leader, int brief, FILE *fp) const;

private:
    void mark_periodic();
};

subtype_object *restore_law_int_cur();

// The law's position at t and, for each given output (neither a null pointer nor NULL_REF),
// its first and second derivatives. Derivative laws made here are released before return.
void zk_point_on_law(law *l, double t, position &p, vector &d1 = NULL_REF, vector &d2 = NULL_REF);

// What the curves evaluated exactly through laws (this one and the offset curve) share.

// evaluate for such a curve: the position and up to two derivatives, from c.eval.
int evaluate_through_eval(int_cur const &c, double t, position &P, vector **derivs, int nd);

// The curvature from the first two derivatives; zero where the first vanishes.
vector curvature_of_derivs(vector const &d1, vector const &d2);

// l composed with the linear map k X + c; takes the use l carries.
law *law_composed_linear(law *l, double k, double c);

// The ranges of the pieces of such a curve split at t out of whole: a piece of kind C before t
// runs from whole's start to t, one after from t to whole's end.
template <class C>
void set_split_ranges(int_cur **const pieces, interval C::*range, interval const &whole, double t) {
    for (int i = 0; i < 2; ++i)
        if (C *p = dynamic_cast<C *>(pieces[i]))
            p->*range = i == 0 ? interval(whole.start_pt(), t) : interval(t, whole.end_pt());
}

// The range mine ending at e, with theirs appended beyond e.
interval appended_range(interval const &mine, double e, interval const &theirs);

// Traces of such a curve's evaluations (at the curve tracing level): the call of name with its
// parameter, under label; what eval returned; the point param found for P.
void trace_law_curve_call(char const *name, char const *label, double t);
void trace_law_curve_eval_returns(char const *name, position const &P, vector const &D1, vector const &D2);
void trace_law_curve_param(position const &at, position const &P);
void trace_law_curve_true_point(char const *name, point_data const &pt);

// Fits a law's approximation: the exact point of a sample is the law at the sample's parameter.
class law_int_interp : public curve_interp {
    law *law_data_;  // one use held
    interval range_;

public:
    // The arrays stay the caller's; a use of l is added.
    law_int_interp(law *l, interval const &range, int n, position *points, vector *directions, double *params,
                   double fit);
    ~law_int_interp() override;
    void true_point(double tol, point_data &pt) const override;
    // A law_int_cur of the law and range over the fitted curve, with ten times the fit tolerance.
    int_cur *make_int_cur() override;
};
