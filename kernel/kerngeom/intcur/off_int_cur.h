#pragma once
// off_int_cur: the intersection curve of two surfaces each moved along its normal by a signed
// distance. Held as its approximation, fit tolerance, both base surfaces and the parameter
// curves of the feet on them, with the two offsets and, per surface, the range of curve
// parameters over which its parameter curve stays inside the surface. Saved id "offintcur".
// Exact points relax onto both offset surfaces in the plane across the approximation's
// tangent; where only one surface may be used the point is found on that one offset surface;
// outside both ranges, outside the safe range and for a zero fit tolerance the approximation
// answers.

#include "kernel/kerngeom/curve/curve_evaldata.h"
#include "kernel/kerngeom/intcur/int_cur.h"
#include "kernel/kerngeom/surface/evaluate_surface_quadrant.h"

class surface_evaldata;

// The cache of the last exact point, the feet on both surfaces with their quadrants, and the
// surfaces' own caches (owned).
class off_int_cur_evaldata : public curve_evaldata {
public:
    position point;
    par_pos uv1, uv2;
    evaluate_surface_quadrant quadrant1, quadrant2;
    int uv1_valid, uv2_valid;
    surface_evaldata *sdata1;
    surface_evaldata *sdata2;

    off_int_cur_evaldata(surface const *s1, surface const *s2);
    off_int_cur_evaldata(off_int_cur_evaldata const &) = delete;
    off_int_cur_evaldata &operator=(off_int_cur_evaldata const &) = delete;
    ~off_int_cur_evaldata() override;
};

class off_int_cur : public int_cur {
    friend class int_cur_extension;  // extension frees the ranges over the surfaces
    double offset1_data;
    double offset2_data;
    interval range1;  // curve parameters over which pcur1 lies inside surf1
    interval range2;

    off_int_cur();
    // The first inside run of span ends of the parameter curve over the surface.
    static interval over_surface(surface const &surf, bs3_curve cur, bs2_curve pcur);
    // Order-2 discontinuities at range ends that lie inside the curve.
    void add_range_discontinuities();
    // The exact first (and second) derivative at t, or the approximation's where the exact
    // evaluation gives fewer.
    void exact_derivs(double t, vector *D1, vector *D2) const;
    int one_surface_path(int which, double t, off_int_cur_evaldata *cache, vector const *B, int ns, position &pos,
                         vector **derivs) const;

public:
    // NULL_REF ranges are computed from the surfaces and parameter curves; a NULL_REF safe
    // range is computed. The approximation and parameter curves are taken over, the surfaces
    // copied.
    off_int_cur(bs3_curve cur, double fitol, surface const &s1, surface const &s2, double offset1, double offset2,
                bs2_curve p1, bs2_curve p2, interval const &safe = NULL_REF, interval const &r1 = NULL_REF,
                interval const &r2 = NULL_REF);
    off_int_cur(off_int_cur const &other);

    double offset1() const { return offset1_data; }
    double offset2() const { return offset2_data; }
    interval const &range_over_surf1() const { return range1; }
    interval const &range_over_surf2() const { return range2; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    void debug_data(char const *leader, int brief, FILE *fp) const;
    subtrans_object *copy() const override;
    void operator*=(transf const &t) override;
    void set_safe_range() override;
    // A surface carrying a non-zero offset is not one the curve lies on: null unless forced.
    surface *surf1(int force = 0) const override;
    surface *surf2(int force = 0) const override;
    bs2_curve pcur1(int force = 0) const override;
    bs2_curve pcur2(int force = 0) const override;
    int_cur &operator=(int_cur const &other) override;
    off_int_cur &operator=(off_int_cur const &other) { return static_cast<off_int_cur &>(operator=(static_cast<int_cur const &>(other))); }
    void shift(double d) override;
    void reparam(double a, double b) override;
    void split(double t, position const &pos, int_cur **const pieces) override;
    void append(int_cur &other) override;
    unit_vector point_direction(position const &P, parameter const &guess = NULL_REF) const override;
    vector point_curvature(position const &P, parameter const &guess = NULL_REF) const override;
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;
    int evaluate_iter(double t, curve_evaldata *data, position &P, vector **derivs = nullptr, int nd = 0,
                      evaluate_curve_side side = evaluate_curve_unknown) const override;
    curve_evaldata *make_evaldata() const override;
    int accurate_derivs(interval const &range = NULL_REF) const override;

    // The point and its derivatives (derivs[0..]) with the feet on both base surfaces and the
    // derivatives of the foot curves (one fewer). No cache, no range tests; raises nothing.
    virtual int evaluate_surfs(double t, position &pos, vector *derivs, int nd, evaluate_curve_side side,
                               position &pos1, vector *derivs1, position &pos2, vector *derivs2) const;

    using int_cur::restore_data;
    friend subtype_object *restore_off_int_cur();
};

subtype_object *restore_off_int_cur();

// Passes of the one-surface Newton iteration.
extern int const off_int_cur_newton_limit;
