#pragma once
// spring_int_cur: the spring curve of a variable-radius blend, where the blend meets one of its
// supports, on its left or its right edge. The curve parameter is the blend's spine parameter;
// the exact point is the contact of the blend's slice there. Surface 1 is the blend, surface 2
// the support. Saved id "blndsprngcur" (the side as a word) from save version 108, "blndedgecur"
// (the side as an integer) below.
//
// spring_int_interp fits one: its true points come from the blend's slices.

#include "kernel/kerngeom/intcur/int_cur.h"
#include "outside/nurbkit/curve_interp.h"

class spring_int_cur : public int_cur {
    int left_;
    // Set by the restore of the old id: the side is read as an integer.
    int old_form_;

    friend subtype_object *restore_spring_int_cur();
    friend subtype_object *restore_old_bl_edge_int_cur();

public:
    spring_int_cur();
    // Takes the curves, copies the surfaces.
    spring_int_cur(bs3_curve cur, double fitol, surface const &blend, surface const &support, bs2_curve pcur1,
                   bs2_curve pcur2, int left);
    spring_int_cur(spring_int_cur const &other);
    spring_int_cur &operator=(spring_int_cur const &) = delete;
    ~spring_int_cur() override;

    int is_left() const { return left_; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    void save() const override;
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    void split(double t, position const &pos, int_cur **const pieces) override;
    vector point_curvature(position const &P, parameter const &guess = NULL_REF) const override;
    double param(position const &P, parameter const &guess = NULL_REF) const override;
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;
    int accurate_derivs(interval const &range = NULL_REF) const override;

    // The base data, then the side as a word ("right", "left").
    void restore_data();
    // The base data, then the side as an integer.
    void restore_old_bl_edge_int_cur();
};

subtype_object *restore_spring_int_cur();
subtype_object *restore_old_bl_edge_int_cur();

class spring_int_interp : public curve_interp {
    int kept_;  // stored with the fitter, read by nothing

public:
    // The blend's spline surface, the support surface, the stored integer, n points with their
    // directions, the fit tolerance and the points' parameters on both surfaces.
    spring_int_interp(surface const &blend, surface const &support, int kept, int n, position const *pts,
                      vector const *dirs, double fitol, par_pos const *uv_blend, par_pos const *uv_support);
    spring_int_interp(spring_int_interp const &other) = default;
    spring_int_interp &operator=(spring_int_interp const &other) = default;
    ~spring_int_interp() override;

    int kept() const { return kept_; }
    // The left edge when the support surface is the blend's left support's surface.
    bool left_edge() const;
    // tol is the fit tolerance; the spine parameter is the point's own.
    void true_point(double tol, point_data &pt) const override;
    int_cur *make_int_cur() override;
};
