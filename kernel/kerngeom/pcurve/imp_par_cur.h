#pragma once
// imp_par_cur: a parameter-space definition that takes its curve from an intersection curve's
// definition (its parameter curve on the first or the second surface) and follows the
// intersection curve's sense. Saved id "imppc".

#include "kernel/kerngeom/pcurve/par_cur.h"

class intcurve;

class imp_par_cur : public par_cur {
    friend class pcurve;
    friend subtype_object *restore_imp_par_cur();

    intcurve *curve_data;          // owned copy
    int side;                      // 1: the parameter curve on surface 1; 0: on surface 2
    mutable bs2_curve rev_copy;    // owned; made on first need for a reversed intcurve

    imp_par_cur();
    imp_par_cur(imp_par_cur const &other);
    void forget_copy();

public:
    imp_par_cur(intcurve const &c, int side);
    ~imp_par_cur() override;

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    void debug_data(char const *leader, int brief, FILE *fp) const;
    subtrans_object *copy() const override;
    void operator*=(transf const &t) override;

    // The definition's parameter curve, or for a reversed intcurve a reversed copy kept here.
    bs2_curve cur() const override;
    double fitol() const override;
    surface *surf() const override;
    void shift(double d) override;
    void reparam(double a, double b) override;
    void split(double t, par_pos const &uv, par_cur **const pieces) override;
    int append(par_cur &other) override;
    void eval(double t, par_pos &P, par_vec &D1 = NULL_REF, par_vec &D2 = NULL_REF) const override;

    intcurve const &int_curve() const { return *curve_data; }
    int surface_side() const { return side; }
    void restore_data();
};

subtype_object *restore_imp_par_cur();
