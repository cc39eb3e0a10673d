#pragma once
// blend_int_cur: the image on one surface of a curve in its parameter plane, Q(t) = S(p(t)),
// made for the constant-u lines of blend surfaces. On a rolling-ball blend a line at u = 0 or
// u = 1 is a boundary of the blend: it is evaluated from the blend's own contact points rather
// than through the surface. Saved id "bldcur"; with fit tolerance 0 the approximation is the
// curve.

#include "kernel/kerngeom/curve/curve_evaldata.h"
#include "kernel/kerngeom/intcur/int_cur.h"

class spline;
class surface_evaldata;

// 0: the u line (constant v); 1: the v line (constant u).
enum blend_int_cur_dir { blend_int_cur_u_dir = 0, blend_int_cur_v_dir = 1 };

// The surface's own cache (owned, may be null).
class blend_int_cur_evaldata : public curve_evaldata {
public:
    surface_evaldata *surf_data;

    explicit blend_int_cur_evaldata(surface const *s);
    blend_int_cur_evaldata(blend_int_cur_evaldata const &) = delete;
    blend_int_cur_evaldata &operator=(blend_int_cur_evaldata const &) = delete;
    ~blend_int_cur_evaldata() override;
};

class blend_int_cur : public int_cur {
    int on_surf1_data;

    // For restore and split.
    blend_int_cur();
    friend subtype_object *restore_blend_int_cur();
    friend class blend_int_cur_view;

public:
    // The parameter line of the spline's approximation at param (any other dir: no curve).
    blend_int_cur(spline const &sur, blend_int_cur_dir dir, double param, int on_surf1);
    // Take the curves, copy the surfaces.
    blend_int_cur(bs3_curve cur, double fitol, surface const &sur, bs2_curve pcur, int on_surf1);
    blend_int_cur(bs3_curve cur, double fitol, surface const &surf1, surface const &surf2, bs2_curve pcur1,
                  bs2_curve pcur2, int on_surf1);
    blend_int_cur(blend_int_cur const &other);
    blend_int_cur &operator=(blend_int_cur const &) = delete;
    ~blend_int_cur() override;

    int on_surf1() const { return on_surf1_data; }
    surface const *on_surface() const { return on_surf1_data ? surf1_data : surf2_data; }
    bs2_curve on_pcurve() const { return on_surf1_data ? pcur1_data : pcur2_data; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    void split(double t, position const &pos, int_cur **const pieces) override;
    unit_vector point_direction(position const &P, parameter const &guess = NULL_REF) const override;
    void point_perp(position const &P, position &foot, unit_vector &tangent, vector &curv,
                    parameter const &guess = NULL_REF, parameter &param = NULL_REF) const override;
    double param(position const &P, parameter const &guess = NULL_REF) const override;
    void eval(double t, position &P, vector &D1 = NULL_REF, vector &D2 = NULL_REF, int approx_ok = 0) const override;
    unit_vector eval_direction(double t, int approx_ok = 0) const override;
    vector eval_curvature(double t, int approx_ok = 0) const override;
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;
    int evaluate_iter(double t, curve_evaldata *data, position &P, vector **derivs = nullptr, int nd = 0,
                      evaluate_curve_side side = evaluate_curve_unknown) const override;
    curve_evaldata *make_evaldata() const override;
    int accurate_derivs(interval const &range = NULL_REF) const override;

    void restore_data();
};

subtype_object *restore_blend_int_cur();
