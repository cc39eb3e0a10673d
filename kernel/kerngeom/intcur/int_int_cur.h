#pragma once
// int_int_cur: the intersection curve of two surfaces, held as its approximation, fit
// tolerance, both surfaces, both parameter-space curves and a safe range. Saved id
// "surfintcur"; files before shared definitions carry this kind's data without an id. Exact
// points come from relaxation onto both surfaces in the plane across the approximation's
// tangent; outside the safe range and at tangencies the approximation answers.

#include "kernel/kerngeom/curve/curve_evaldata.h"
#include "kernel/kerngeom/intcur/int_cur.h"
#include "kernel/kerngeom/surface/evaluate_surface_quadrant.h"

class surface_evaldata;

// The cache of the last exact point, its surface parameters and quadrants, and the surfaces'
// own caches (owned).
class int_int_cur_evaldata : public curve_evaldata {
public:
    position point;
    par_pos uv1, uv2;
    evaluate_surface_quadrant quadrant1, quadrant2;
    surface_evaldata *sdata1;
    surface_evaldata *sdata2;

    int_int_cur_evaldata(surface const *s1, surface const *s2);
    int_int_cur_evaldata(int_int_cur_evaldata const &) = delete;
    int_int_cur_evaldata &operator=(int_int_cur_evaldata const &) = delete;
    ~int_int_cur_evaldata() override;
};

class int_int_cur : public int_cur {
public:
    int_int_cur();
    // Without a safe range (NULL_REF) the curve computes its own.
    int_int_cur(bs3_curve cur, double fitol, surface const &s1, surface const &s2, bs2_curve p1, bs2_curve p2,
                interval const &safe = NULL_REF);
    int_int_cur(int_int_cur const &other) = default;

    static int id();
    int type() const override;
    char const *type_name() const override;
    subtrans_object *copy() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    void operator*=(transf const &t) override;
    // Bounded at an end where the surfaces touch, moved resabs inwards along the curve.
    void set_safe_range() override;
    void split(double t, position const &pos, int_cur **const pieces) override;
    unit_vector point_direction(position const &P, parameter const &guess = NULL_REF) const override;
    vector point_curvature(position const &P, parameter const &guess = NULL_REF) const override;
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;
    int evaluate_iter(double t, curve_evaldata *data, position &P, vector **derivs = nullptr, int nd = 0,
                      evaluate_curve_side side = evaluate_curve_unknown) const override;
    curve_evaldata *make_evaldata() const override;
    int accurate_derivs(interval const &range = NULL_REF) const override;

    using int_cur::restore_data;
    friend subtype_object *restore_int_int_cur();
};

// Reads a "surfintcur"; a file before shared definitions may hold an exact curve or a curve on
// one surface in this form, which is restored as that kind.
subtype_object *restore_int_int_cur();

// The option "use_eval#data" (on): an evaluation without a cache makes one for its own use.
extern option_header use_eval_data;
