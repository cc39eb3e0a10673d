#pragma once
// ortho_spl_sur: the taper whose rulings leave the defining curve along the defining surface's
// normal, P(u, v) = Q(u) + s·v·N(u), s = −1 when sense is set, +1 otherwise. Saved id "orthosur".
//
// Its derivatives differentiate the normal along the curve through the surface's v parameter
// only: exact on a surface whose normal changes only along v (a cylinder whose rulings are its
// u lines); elsewhere the u-rate term is absent.

#include "kernel/kerngeom/splsur/taper_spl_sur.h"

class ortho_spl_sur : public taper_spl_sur {
protected:
    int sense_data;  // non-zero: rulings along −N

    ortho_spl_sur();
    taper_spl_sur *make_empty() const override;
    void copy_own_fields(taper_spl_sur &to) const override;

public:
    ortho_spl_sur(surface const *s, curve const *c, bs2_curve pc, interval const &u_range, interval const &v_range,
                  closed_forms closure, int sense);
    ortho_spl_sur(ortho_spl_sur const &other) = default;
    ~ortho_spl_sur() override;

    int sense() const { return sense_data; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    void operator*=(transf const &t) override;
    void split_u(double t, spl_sur *pieces[2]) override;
    void split_v(double t, spl_sur *pieces[2]) override;
    int evaluate(par_pos const &uv, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override;

    void restore_data();
    friend subtype_object *restore_ortho_spl_sur();
};

subtype_object *restore_ortho_spl_sur();
