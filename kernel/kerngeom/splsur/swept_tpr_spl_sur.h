#pragma once
// swept_tpr_spl_sur: the edge taper whose ruling is the draft tilted by the taper angle
// towards −N: P(u, v) = Q(u) + v·(cos·D − sin·N). Saved id "swepttapersur".
//
// Its derivatives assume a defining surface swept along one of its parameter directions: the
// normal is differentiated through the surface's u parameter only, or through v where S_v is
// at right angles to the draft (or vanishes).

#include "kernel/kerngeom/splsur/taper_spl_sur.h"

class swept_tpr_spl_sur : public edge_tpr_spl_sur {
protected:
    double sine_data;
    double cosine_data;

    swept_tpr_spl_sur();
    taper_spl_sur *make_empty() const override;
    void copy_own_fields(taper_spl_sur &to) const override;

public:
    swept_tpr_spl_sur(surface const *s, curve const *c, bs2_curve pc, unit_vector const &draft, double sine,
                      double cosine, interval const &u_range, interval const &v_range, closed_forms closure);
    swept_tpr_spl_sur(swept_tpr_spl_sur const &other) = default;
    ~swept_tpr_spl_sur() override;

    double sine_angle() const { return sine_data; }
    double cosine_angle() const { return cosine_data; }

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
    friend subtype_object *restore_swept_tpr_spl_sur();
};

subtype_object *restore_swept_tpr_spl_sur();
