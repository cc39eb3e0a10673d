#pragma once
// exp_par_cur: a parameter-space definition that owns its 2D B-spline curve, the tolerance of
// its fit and a copy of its surface. Saved id "exppc".

#include "kernel/kerngeom/pcurve/par_cur.h"

class pcurve;

class exp_par_cur : public par_cur {
    friend class pcurve;
    friend subtype_object *restore_exp_par_cur();

    bs2_curve cur_data;  // owned
    double fitol_data;
    surface *surf_data;  // owned copy; may be null

    exp_par_cur();
    exp_par_cur(exp_par_cur const &other);

public:
    // Takes the curve; copies the surface (NULL_REF: none).
    exp_par_cur(bs2_curve c, double fitol, surface const &s);
    ~exp_par_cur() override;

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    void debug_data(char const *leader, int brief, FILE *fp) const;
    subtrans_object *copy() const override;
    void operator*=(transf const &t) override;

    bs2_curve cur() const override { return cur_data; }
    double fitol() const override { return fitol_data; }
    surface *surf() const override { return surf_data; }
    void set_surface(surface const &s) override;
    void shift(double d) override;
    void reparam(double a, double b) override;
    // Moves the curve by d in parameter space.
    void translate(par_vec const &d);
    void split(double t, par_pos const &uv, par_cur **const pieces) override;
    int append(par_cur &other) override;
    void eval(double t, par_pos &P, par_vec &D1 = NULL_REF, par_vec &D2 = NULL_REF) const override;

    void restore_data();
};

subtype_object *restore_exp_par_cur();
