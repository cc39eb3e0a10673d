#pragma once
// proj_int_cur: the normal projection of a curve onto a surface. The true point at t is the
// point P of the surface with P - Q(s) along the surface normal at P for a point Q(s) of the
// projected curve, P lying in the plane through the approximation's point A(t) across its
// tangent. proj_range maps the approximation's range linearly onto the projected curve's
// parameter, for the first guess of s. Saved id "projcur".

#include "kernel/kerngeom/curve/curve_evaldata.h"
#include "kernel/kerngeom/intcur/int_cur.h"
#include "kernel/kerngeom/surface/evaluate_surface_quadrant.h"

class surface_evaldata;

// The last converged point: s with the curve side it was evaluated from, (u, v) and the
// quadrant; and the caches of the projected curve and of the surface (owned).
class proj_int_cur_evaldata : public curve_evaldata {
public:
    double last_param;
    evaluate_curve_side last_side;
    par_pos last_uv;
    evaluate_surface_quadrant last_quadrant;
    curve_evaldata *curve_data;
    surface_evaldata *surf_data;

    proj_int_cur_evaldata(curve const *c, surface const *s);
    proj_int_cur_evaldata(proj_int_cur_evaldata const &) = delete;
    proj_int_cur_evaldata &operator=(proj_int_cur_evaldata const &) = delete;
    ~proj_int_cur_evaldata() override;
};

class proj_int_cur : public int_cur {
protected:
    curve *proj_curve;    // owned copy; null only in a default object
    interval proj_range;  // of proj_curve, over the approximation's range
    int on_surf1_data;    // 1: projected onto surf1 (with pcur1), else surf2

public:
    // For restore and split.
    proj_int_cur();
    // The curve (copied) and its range, the approximation (taken), the surfaces (copied,
    // either may be NULL_REF), the slot projected onto, the parameter curves (taken) and a safe
    // range (NULL_REF: computed).
    proj_int_cur(curve const &c, interval const &range, bs3_curve cur, double fitol, surface const &s1,
                 surface const &s2, int on1, bs2_curve p1, bs2_curve p2, interval const &safe = NULL_REF);
    proj_int_cur(proj_int_cur const &other);
    proj_int_cur &operator=(proj_int_cur const &) = delete;
    ~proj_int_cur() override;

    int on_surf1() const { return on_surf1_data; }
    curve const *projected_curve() const { return proj_curve; }
    interval const &projected_range() const { return proj_range; }
    // Replaces the surface not projected onto by a copy of s, and its parameter curve (taken).
    void set_other_surface(surface const &s, bs2_curve p);

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    void save_data() const override;
    void operator*=(transf const &t) override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    // As a curve on the projection surface.
    void set_safe_range() override;
    void split(double t, position const &pos, int_cur **const pieces) override;
    void append(int_cur &other) override;
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;
    int evaluate_iter(double t, curve_evaldata *data, position &P, vector **derivs = nullptr, int nd = 0,
                      evaluate_curve_side side = evaluate_curve_unknown) const override;
    curve_evaldata *make_evaldata() const override;
    int accurate_derivs(interval const &range = NULL_REF) const override;

    void restore_data();
    friend subtype_object *restore_proj_int_cur();

    // The parameter of proj_curve at X of this curve (at t), where (X - Q)·D vanishes.
    double proj_param(position const &X, unit_vector const &D, double t) const;

    surface const *on_surface() const { return on_surf1_data ? surf1_data : surf2_data; }
    bs2_curve on_pcurve() const { return on_surf1_data ? pcur1_data : pcur2_data; }
};

subtype_object *restore_proj_int_cur();

// Passes of the projection's Newton iteration, and of the revert counter before it gives up.
extern int const proj_int_cur_pass_limit;
extern int const proj_int_cur_revert_limit;
// Passes of proj_param before ITER_LIMIT_CUR.
extern int const proj_int_cur_param_limit;
