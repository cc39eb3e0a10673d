#pragma once
// shadow_tpr_spl_sur: the taper through a shadow line, P(u, v) = Q(u) + v·(D − sin·N)/cos. Along
// a curve where N·D is the sine the ruling is a unit tangent of the defining surface making the
// taper angle with the draft D, so the sheet leaves the surface tangentially. Saved id
// "shadowtapersur". The normal is differentiated through both surface parameters.
//
// A zero cosine has no ruling: evaluation then returns 0 and writes nothing.

#include "kernel/kerngeom/splsur/taper_spl_sur.h"

class shadow_tpr_spl_sur : public taper_spl_sur {
protected:
    unit_vector draft_data;
    double sine_data;
    double cosine_data;

    shadow_tpr_spl_sur();
    taper_spl_sur *make_empty() const override;
    void copy_own_fields(taper_spl_sur &to) const override;

public:
    shadow_tpr_spl_sur(surface const *s, curve const *c, bs2_curve pc, unit_vector const &draft, double sine,
                      double cosine, interval const &u_range, interval const &v_range, closed_forms closure);
    shadow_tpr_spl_sur(shadow_tpr_spl_sur const &other) = default;
    ~shadow_tpr_spl_sur() override;

    unit_vector const &draft() const { return draft_data; }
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
    friend subtype_object *restore_shadow_tpr_spl_sur();
};

subtype_object *restore_shadow_tpr_spl_sur();
