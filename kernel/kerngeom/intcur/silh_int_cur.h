#pragma once
// Silhouette curves: curves on one surface along which the surface turns away from a viewer.
// silh_int_cur holds the approximation, fit tolerance, surface, its parameter curve and safe
// range, with a bounded form of the surface around the curve and an evaluated point on it that
// the relaxation works with. Both are working state: rebuilt on copy, assignment, transform,
// split and restore, never saved or shared.
//   para_silh_int_cur ("parasil"):  N·m = c for a view direction m (c = 0: the outline).
//   persp_silh_int_cur ("perspsil"): N·(E - P) = 0 for an eye point E.
// Exact points relax from the parameter curve (not from the last result) onto the condition in
// the plane across the approximation's tangent; up to three derivatives follow.

#include "kernel/kerngeom/intcur/int_cur.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"

class BOUNDED_SURFACE;
class SVEC;

class silh_int_cur : public int_cur {
    friend class int_cur_extension;  // extension rebuilds the bounded surface
    SVEC *sv_;                    // owned, on bounded_sur_
    BOUNDED_SURFACE *bounded_sur_;  // owned, of surf1_data

protected:
    silh_int_cur();
    silh_int_cur(bs3_curve cur, double fitol, surface const &sur, bs2_curve pcur, interval const &safe = NULL_REF);
    silh_int_cur(silh_int_cur const &other);

    // A bounded form of surface 1 over the parameter box and an unset point on it (none
    // without a surface); without a box, over the parameters of the approximation's box grown
    // by resabs.
    void make_bounded(par_box const *pb = nullptr);
    par_box const *bounded_box() const;
    void restore_data();
    void debug_data(char const *leader, int brief, FILE *fp) const;
    // The relaxation and derivatives shared by the kinds; parallel: A = m, F1 = N·m - c;
    // perspective: A = E - P, F1 = N·(E - P).
    int silh_evaluate(double t, position &pos, vector **derivs, int nd, evaluate_curve_side side, bool parallel,
                      vector const &m, double c, position const &E) const;

public:
    ~silh_int_cur() override;
    SVEC *sv() const { return sv_; }
    BOUNDED_SURFACE *bounded_surface() const { return bounded_sur_; }

    void operator*=(transf const &t) override;
    int_cur &operator=(int_cur const &other) override;
    double param(position const &P, parameter const &guess = NULL_REF) const override;
    int accurate_derivs(interval const &range = NULL_REF) const override;
};

class para_silh_int_cur : public silh_int_cur {
    unit_vector view_dir;
    double silh_value;

    para_silh_int_cur();

public:
    para_silh_int_cur(unit_vector const &m, double c, bs3_curve cur, double fitol, surface const &sur, bs2_curve pcur,
                      interval const &safe = NULL_REF);
    para_silh_int_cur(para_silh_int_cur const &other);

    unit_vector const &view_direction() const { return view_dir; }
    double value() const { return silh_value; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    void operator*=(transf const &t) override;
    int_cur &operator=(int_cur const &other) override;
    para_silh_int_cur &operator=(para_silh_int_cur const &other);
    void split(double t, position const &pos, int_cur **const pieces) override;
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;

    friend subtype_object *restore_para_silh_int_cur();
};

class persp_silh_int_cur : public silh_int_cur {
    position eye;

    persp_silh_int_cur();

public:
    persp_silh_int_cur(position const &eye, bs3_curve cur, double fitol, surface const &sur, bs2_curve pcur,
                       interval const &safe = NULL_REF);
    persp_silh_int_cur(persp_silh_int_cur const &other);

    position const &eye_point() const { return eye; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    void operator*=(transf const &t) override;
    int_cur &operator=(int_cur const &other) override;
    persp_silh_int_cur &operator=(persp_silh_int_cur const &other);
    void split(double t, position const &pos, int_cur **const pieces) override;
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;

    friend subtype_object *restore_persp_silh_int_cur();
};

subtype_object *restore_para_silh_int_cur();
subtype_object *restore_persp_silh_int_cur();

// Newton passes of the silhouette relaxation, and dampings of one worse step.
extern int const silh_relax_limit;
extern int const silh_damping_limit;
