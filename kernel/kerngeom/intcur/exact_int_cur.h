#pragma once
// exact_int_cur: a procedural curve whose B-spline approximation is the exact curve (fit
// tolerance 0), with up to two surfaces and its images in their parameter spaces. Saved id
// "exactcur". Also the form in which definitions that cannot be evaluated elsewhere are saved.

#include "kernel/kerngeom/intcur/int_cur.h"

class exact_int_cur : public int_cur {
public:
    exact_int_cur();
    exact_int_cur(bs3_curve cur, surface const &s1 = NULL_REF, surface const &s2 = NULL_REF, bs2_curve p1 = nullptr,
                  bs2_curve p2 = nullptr);
    exact_int_cur(exact_int_cur const &other) = default;

    static int id();
    int type() const override;
    char const *type_name() const override;
    subtrans_object *copy() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    void split(double t, position const &pos, int_cur **const pieces) override;
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;

    using int_cur::restore_data;
};

// Position and up to two derivatives of a definition's approximation; the number computed.
int evaluate_approximation(bs3_curve c, double t, position &P, vector **derivs, int nd, evaluate_curve_side side);

subtype_object *restore_exact_int_cur();
