#pragma once
// ruled_tpr_spl_sur: the edge taper whose ruling leaves the defining curve at the taper angle out
// of the defining surface's tangent plane: with t = D × N (not normalised) and o = S_v (S_u
// where S_v is at right angles to the draft or vanishes), w = o − (t·o)·t and
// P(u, v) = Q(u) + v·(cos·ŵ − sin·N). Saved id "ruledtapersur".
//
// Where the draft lies along the normal or o along t the ruling is undefined: evaluation then
// returns 0 and writes nothing. o is differentiated through the other surface parameter only.
//
// u_ruled is the caller's flag, not saved: a restored taper has 0.

#include "kernel/kerngeom/splsur/taper_spl_sur.h"

class ruled_tpr_spl_sur : public edge_tpr_spl_sur {
protected:
    double sine_data;
    double cosine_data;
    int u_ruled_data;

    ruled_tpr_spl_sur();
    taper_spl_sur *make_empty() const override;
    void copy_own_fields(taper_spl_sur &to) const override;

public:
    ruled_tpr_spl_sur(surface const *s, curve const *c, bs2_curve pc, unit_vector const &draft, double sine,
                      double cosine, int u_ruled, interval const &u_range, interval const &v_range,
                      closed_forms closure);
    ruled_tpr_spl_sur(ruled_tpr_spl_sur const &other) = default;
    ~ruled_tpr_spl_sur() override;

    double sine_angle() const { return sine_data; }
    double cosine_angle() const { return cosine_data; }
    int u_ruled() const { return u_ruled_data; }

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
    friend subtype_object *restore_ruled_tpr_spl_sur();
};

subtype_object *restore_ruled_tpr_spl_sur();
