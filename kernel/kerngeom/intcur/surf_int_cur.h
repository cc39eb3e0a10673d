#pragma once
// surf_int_cur: a curve lying on a surface, held as its approximation and fit tolerance; the
// true point at a parameter is the foot on the surface of the approximation's point. Both
// surface slots are kept; on_surf1 tells which one the curve lies on (with its parameter-space
// curve). Saved id "surfcur". Without a given safe range it sets its own.

#include "kernel/kerngeom/intcur/int_cur.h"

class surf_int_cur : public int_cur {
protected:
    int on_surf1_data;  // 1: on surf1 with pcur1; 0: on surf2 with pcur2

public:
    // For restore and split: set_on_surf1 follows.
    surf_int_cur();
    // first: 1 puts the surface and its curve in the first slot, 0 in the second.
    surf_int_cur(bs3_curve cur, double fitol, surface const &s, bs2_curve p, int first,
                 interval const &safe = NULL_REF);
    // Both slots (either surface may be NULL_REF), lying on the first when on1.
    surf_int_cur(bs3_curve cur, double fitol, surface const &s1, surface const &s2, bs2_curve p1, bs2_curve p2,
                 int on1, interval const &safe = NULL_REF);
    surf_int_cur(surf_int_cur const &other) = default;
    surf_int_cur &operator=(surf_int_cur const &other);

    int on_surf1() const { return on_surf1_data; }
    void set_on_surf1(int on1) { on_surf1_data = on1 ? 1 : 0; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    subtrans_object *copy() const override;
    int operator==(subtype_object const &other) const override;
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    void split(double t, position const &pos, int_cur **const pieces) override;
    unit_vector point_direction(position const &P, parameter const &guess = NULL_REF) const override;
    vector point_curvature(position const &P, parameter const &guess = NULL_REF) const override;
    void eval(double t, position &P, vector &D1 = NULL_REF, vector &D2 = NULL_REF, int approx_ok = 0) const override;
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;
    int accurate_derivs(interval const &range = NULL_REF) const override;

    // Bounded where the surface's normal vanishes at an end of a curve that is not periodic.
    void set_safe_range() override;
    // Reads the base data and the slot; files without safe ranges get one computed.
    void restore_data();

private:
    surface const *on_surface() const { return on_surf1_data ? surf1_data : surf2_data; }
    bs2_curve on_pcurve() const { return on_surf1_data ? pcur1_data : pcur2_data; }
    // The foot of the approximation's point A on the surface, its normal and parameters.
    void foot(double t, position const &A, position &P, unit_vector &n, par_pos &uv) const;
};

// The safe range of a curve on a surface: an end where the surface normal vanishes moves inward
// by resabs along the curve (unbounded for a periodic curve or without curve or surface).
interval curve_on_surface_safe_range(bs3_curve cur, surface const *S, bs2_curve pc);

subtype_object *restore_surf_int_cur();
