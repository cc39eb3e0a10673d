#pragma once
// par_int_cur: the image on a surface of a curve in its parameter plane; the true point at t is
// the surface at the parameter curve's (u, v) at t. Its main use is a parameter line of a
// spline surface, made from the surface's approximation. Saved id "parcur". It keeps no safe
// range; with fit tolerance 0 the approximation is the curve.

#include "kernel/kerngeom/curve/curve_evaldata.h"
#include "kernel/kerngeom/intcur/int_cur.h"
#include "kernel/kerngeom/surface/evaluate_surface_quadrant.h"

class spline;
class surface_evaldata;

// 0: the u line (constant v, parameter u); 1: the v line (constant u, parameter v).
enum par_int_cur_dir { par_int_cur_u_dir = 0, par_int_cur_v_dir = 1 };

// The surface's own cache (owned, may be null).
class par_int_cur_evaldata : public curve_evaldata {
public:
    surface_evaldata *surf_data;

    explicit par_int_cur_evaldata(surface const *s);
    par_int_cur_evaldata(par_int_cur_evaldata const &) = delete;
    par_int_cur_evaldata &operator=(par_int_cur_evaldata const &) = delete;
    ~par_int_cur_evaldata() override;
};

class par_int_cur : public int_cur {
protected:
    int on_surf1_data;  // 1: the image of pcur1 on surf1; 0: of pcur2 on surf2

public:
    // For restore and split.
    par_int_cur();
    // The parameter line of the spline's approximation in the direction at the fixed value, in
    // the first slot when first.
    par_int_cur(spline const &owner, par_int_cur_dir dir, double fixed, int first,
                discontinuity_info const &disc = NULL_REF);
    // Takes the approximation and the parameter curve, copies the surface.
    par_int_cur(bs3_curve cur, double fitol, surface const &s, bs2_curve p, int first,
                discontinuity_info const &disc = NULL_REF);
    par_int_cur(bs3_curve cur, double fitol, surface const &s1, surface const &s2, bs2_curve p1, bs2_curve p2,
                int on1, discontinuity_info const &disc = NULL_REF);
    par_int_cur(par_int_cur const &other) = default;
    par_int_cur &operator=(par_int_cur const &other);

    int on_surf1() const { return on_surf1_data; }
    void set_on_surf1(int on1) { on_surf1_data = on1 ? 1 : 0; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    void split(double t, position const &pos, int_cur **const pieces) override;
    double param(position const &P, parameter const &guess = NULL_REF) const override;
    void eval(double t, position &P, vector &D1 = NULL_REF, vector &D2 = NULL_REF, int approx_ok = 0) const override;
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;
    int evaluate_iter(double t, curve_evaldata *data, position &P, vector **derivs = nullptr, int nd = 0,
                      evaluate_curve_side side = evaluate_curve_unknown) const override;
    curve_evaldata *make_evaldata() const override;
    int accurate_derivs(interval const &range = NULL_REF) const override;

    void restore_data();
    friend subtype_object *restore_par_int_cur();

    surface const *on_surface() const { return on_surf1_data ? surf1_data : surf2_data; }
    bs2_curve on_pcurve() const { return on_surf1_data ? pcur1_data : pcur2_data; }
};

subtype_object *restore_par_int_cur();

// The quadrant a surface is evaluated in along a parameter curve running with (du, dv) at the
// point, seen from the curve side.
evaluate_surface_quadrant par_int_cur_quadrant(double du, double dv, evaluate_curve_side side);
