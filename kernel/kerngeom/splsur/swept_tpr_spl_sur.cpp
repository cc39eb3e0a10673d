/*
 * Computes points and derivatives of a taper whose rulings are tilted from the draft by a fixed
 * angle against the surface normal. The base's make_frame supplies the curve point, the normal and
 * their rates, and evaluate turns these into P and up to three orders of derivatives. Saving,
 * comparing, printing and splitting go through the base classes, with the sine and cosine added
 * here.
 */
#include "kernel/kerngeom/splsur/swept_tpr_spl_sur.h"

#include <math.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {
restore_subtype_def swepttapersur_def("swepttapersur", restore_swept_tpr_spl_sur);
}  // namespace

swept_tpr_spl_sur::swept_tpr_spl_sur() : sine_data(0.0), cosine_data(1.0) {}

swept_tpr_spl_sur::swept_tpr_spl_sur(surface const *s, curve const *c, bs2_curve pc, unit_vector const &draft,
                                     double sine, double cosine, interval const &u_range, interval const &v_range,
                                     closed_forms closure)
    : edge_tpr_spl_sur(s, c, pc, draft, u_range, v_range, closure), sine_data(sine), cosine_data(cosine) {
    // Must run here and not in a base constructor: fitting the approximation calls the virtual
    // evaluate, which is this class's own only from this body on.
    finish_construction(1);
}

swept_tpr_spl_sur::~swept_tpr_spl_sur() {}

taper_spl_sur *swept_tpr_spl_sur::make_empty() const { return new swept_tpr_spl_sur; }
void swept_tpr_spl_sur::copy_own_fields(taper_spl_sur &to) const {
    // The cast holds for an object from this class's make_empty. A field added to the class must
    // be copied here too, or the upper piece of a split keeps its default.
    swept_tpr_spl_sur &t = static_cast<swept_tpr_spl_sur &>(to);
    t.draft_data = draft_data;
    t.sine_data = sine_data;
    t.cosine_data = cosine_data;
}

int swept_tpr_spl_sur::id() {
    static int const number = assign_subtype_number();
    return number;
}
int swept_tpr_spl_sur::type() const { return id(); }
char const *swept_tpr_spl_sur::type_name() const { return "swepttapersur"; }
subtrans_object *swept_tpr_spl_sur::copy() const { return new swept_tpr_spl_sur(*this); }

int swept_tpr_spl_sur::operator==(subtype_object const &other) const {
    if (!edge_tpr_spl_sur::operator==(other))
        return 0;
    swept_tpr_spl_sur const *o = dynamic_cast<swept_tpr_spl_sur const *>(&other);
    return o != nullptr && same_angle(sine_data, cosine_data, o->sine_data, o->cosine_data);
}

void swept_tpr_spl_sur::save_data() const { save_angled(sine_data, cosine_data); }

void swept_tpr_spl_sur::restore_data() { restore_angled(sine_data, cosine_data); }

subtype_object *restore_swept_tpr_spl_sur() {
    // The argument is 0 because restore_data has already read the discontinuities.
    return restore_subtype_kind([] { return new swept_tpr_spl_sur; },
                                [](swept_tpr_spl_sur *made) { made->finish_construction(0); });
}

void swept_tpr_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    debug_angled(leader, brief, fp, sine_data, cosine_data);
}

void swept_tpr_spl_sur::operator*=(transf const &t) { edge_tpr_spl_sur::operator*=(t); }
void swept_tpr_spl_sur::split_u(double t, spl_sur *pieces[2]) { split_taper_u(t, pieces); }
void swept_tpr_spl_sur::split_v(double t, spl_sur *pieces[2]) { split_taper_v(t, pieces); }

int swept_tpr_spl_sur::evaluate(par_pos const &uv, position &P, vector **derivs, int nd,
                                evaluate_surface_quadrant q) const {
    frame f;
    // P stays unwritten on failure, and make_approximating_surface recognises a missing point by
    // that.
    if (!make_frame(uv.u, nd, derivs != nullptr, q, f))
        return 0;
    double const v = uv.v, sn = sine_data, cs = cosine_data;
    vector const R = cs * draft_data - sn * f.N;
    if (!is_null_ref(P))
        P = f.Q + v * R;
    if (f.with_derivs) {
        // The normal changes through u, or through v where S_v is at right angles to the draft;
        // a vanishing S_v (a pole) counts as at right angles.
        vector const &Sv = f.S[0][1];
        double const svl = Sv.len();
        bool const across = !(svl >= resnor) || fabs(draft_data % Sv) / svl < resnor;
        double const *g = across ? f.b : f.a;
        vector Ns[3];
        param_normal_rates(f, across ? 1 : 0, Ns);
        vector D[3][4];
        for (auto &row : D)
            for (vector &x : row)
                x = null_vector;
        // Chain rule for N along the curve: g holds the first three u derivatives of the surface
        // parameter that varies, Ns the derivatives of N by that parameter.
        vector const d1 = g[0] * Ns[0];
        vector const d2 = g[1] * Ns[0] + (g[0] * g[0]) * Ns[1];
        vector const d3 = g[2] * Ns[0] + (3.0 * g[0] * g[1]) * Ns[1] + (g[0] * g[0] * g[0]) * Ns[2];
        // In D[i][j] the order is i + 1 and j counts the v derivatives, so D[1][1] is Puv. P is
        // linear in v, so entries with two or more v derivatives stay null.
        D[0][0] = f.Qd[0] - (v * sn) * d1;
        D[0][1] = R;
        D[1][0] = f.Qd[1] - (v * sn) * d2;
        D[1][1] = -sn * d1;
        D[2][0] = f.Qd[2] - (v * sn) * d3;
        D[2][1] = -sn * d2;
        write_derivs(derivs, f.nd, D);
    }
    int const acc = accurate_derivs();
    return f.nd < acc ? f.nd : acc;
}
