#pragma once
// int_int_cur: the intersection curve of two surfaces, held as its approximation, fit
// tolerance, both surfaces, both parameter-space curves and a safe range. Saved id
// "surfintcur"; files before shared definitions carry this kind's data without an id. Until
// its exact evaluation (relaxation onto both surfaces) joins, points come from the
// approximation.

#include "kernel/kerngeom/intcur/int_cur.h"

class int_int_cur : public int_cur {
public:
    int_int_cur();
    int_int_cur(bs3_curve cur, double fitol, surface const &s1, surface const &s2, bs2_curve p1, bs2_curve p2,
                interval const &safe = NULL_REF);
    int_int_cur(int_int_cur const &other) = default;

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

subtype_object *restore_int_int_cur();
