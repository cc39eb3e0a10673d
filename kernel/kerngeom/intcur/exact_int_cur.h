#pragma once
// exact_int_cur: a procedural curve whose B-spline approximation is the exact curve (fit
// tolerance 0), with up to two surfaces and its images in their parameter spaces. Saved id
// "exactcur". Also the form in which definitions that cannot be evaluated elsewhere are saved.
//
// extension_range is the range the curve had before it was first lengthened beyond its ends
// (empty while it never was); the curve extender writes it. Evaluation without a side then
// faces the unextended piece.

#include "kernel/kerngeom/intcur/int_cur.h"

class exact_int_cur : public int_cur {
public:
    interval extension_range;

    exact_int_cur();
    exact_int_cur(bs3_curve cur, surface const &s1 = NULL_REF, surface const &s2 = NULL_REF, bs2_curve p1 = nullptr,
                  bs2_curve p2 = nullptr);
    exact_int_cur(exact_int_cur const &other) = default;

    int extended() const { return !extension_range.empty(); }

    static int id();
    int type() const override;
    char const *type_name() const override;
    subtrans_object *copy() const override;
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    // The extension range follows the map; a parameter curve over part of the range keeps its
    // part, mapped.
    void reparam(double a, double b) override;
    // Neither piece is extended afterwards.
    void split(double t, position const &pos, int_cur **const pieces) override;
    void eval(double t, position &P, vector &D1 = NULL_REF, vector &D2 = NULL_REF, int approx_ok = 0) const override;
    // Answers the library's own count of derivatives.
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;
    int accurate_derivs(interval const &range = NULL_REF) const override;

    void restore_data();

protected:
    // The point and first derivative at the end (at_end) of the unextended range from below,
    // or at its start from above; answers the parameter used.
    double evaluate_end(position &pos, vector &deriv, int at_end) const;
};

// Position and up to two derivatives of a definition's approximation; the number computed.
int evaluate_approximation(bs3_curve c, double t, position &P, vector **derivs, int nd, evaluate_curve_side side);

subtype_object *restore_exact_int_cur();
