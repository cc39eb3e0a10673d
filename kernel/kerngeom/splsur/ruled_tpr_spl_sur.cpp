/*
 * Builds, copies, compares, saves, restores and evaluates a taper whose straight rulings leave a
 * defining curve at a fixed angle to the surface's tangent plane. The angle is held as a sine and
 * cosine pair, which the base class helpers save and restore. Evaluation takes a frame on the
 * curve, turns it and the draft direction into a unit ruling, then differentiates that ruling
 * along the curve by the product rule. The surface is linear in v, so the ruling and its rates
 * supply every derivative.
 */
#include "kernel/kerngeom/splsur/ruled_tpr_spl_sur.h"

#include <math.h>

#include "kernel/kerngeom/splsur/spl_sur_common.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {
restore_subtype_def ruledtapersur_def("ruledtapersur", restore_ruled_tpr_spl_sur);
}  // namespace

// Sine 0 and cosine 1 mean a zero angle until restore or a field copy replaces them.
ruled_tpr_spl_sur::ruled_tpr_spl_sur() : sine_data(0.0), cosine_data(1.0), u_ruled_data(0) {}

ruled_tpr_spl_sur::ruled_tpr_spl_sur(surface const *s, curve const *c, bs2_curve pc, unit_vector const &draft,
                                     double sine, double cosine, int u_ruled, interval const &u_range,
                                     interval const &v_range, closed_forms closure)
    : edge_tpr_spl_sur(s, c, pc, draft, u_range, v_range, closure), sine_data(sine), cosine_data(cosine),
      u_ruled_data(u_ruled) {
    // Runs last, when the angle is set and virtual calls already reach this class's overrides.
    finish_construction(1);
}

ruled_tpr_spl_sur::~ruled_tpr_spl_sur() {}

taper_spl_sur *ruled_tpr_spl_sur::make_empty() const { return new ruled_tpr_spl_sur; }
// The cast needs a target of this class, as make_empty creates.
void ruled_tpr_spl_sur::copy_own_fields(taper_spl_sur &to) const {
    ruled_tpr_spl_sur &t = static_cast<ruled_tpr_spl_sur &>(to);
    t.draft_data = draft_data;
    t.sine_data = sine_data;
    t.cosine_data = cosine_data;
    t.u_ruled_data = u_ruled_data;
}

int ruled_tpr_spl_sur::id() {
    static int const number = assign_subtype_number();
    return number;
}
int ruled_tpr_spl_sur::type() const { return id(); }
char const *ruled_tpr_spl_sur::type_name() const { return "ruledtapersur"; }
subtrans_object *ruled_tpr_spl_sur::copy() const { return new ruled_tpr_spl_sur(*this); }

int ruled_tpr_spl_sur::operator==(subtype_object const &other) const {
    if (!edge_tpr_spl_sur::operator==(other))
        return 0;
    ruled_tpr_spl_sur const *o = dynamic_cast<ruled_tpr_spl_sur const *>(&other);
    // The flag is compared as a truth value, so 1 and 2 count as equal.
    return o != nullptr && same_angle(sine_data, cosine_data, o->sine_data, o->cosine_data) &&
           (u_ruled_data != 0) == (o->u_ruled_data != 0);
}

void ruled_tpr_spl_sur::save_data() const { save_angled(sine_data, cosine_data); }

void ruled_tpr_spl_sur::restore_data() { restore_angled(sine_data, cosine_data); }

subtype_object *restore_ruled_tpr_spl_sur() {
    return restore_subtype_kind([] { return new ruled_tpr_spl_sur; },
                                [](ruled_tpr_spl_sur *made) { made->finish_construction(0); });
}

void ruled_tpr_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    debug_angled(leader, brief, fp, sine_data, cosine_data);
}

void ruled_tpr_spl_sur::operator*=(transf const &t) { edge_tpr_spl_sur::operator*=(t); }
void ruled_tpr_spl_sur::split_u(double t, spl_sur *pieces[2]) { split_taper_u(t, pieces); }
void ruled_tpr_spl_sur::split_v(double t, spl_sur *pieces[2]) { split_taper_v(t, pieces); }

int ruled_tpr_spl_sur::evaluate(par_pos const &uv, position &P, vector **derivs, int nd,
                                evaluate_surface_quadrant q) const {
    // The direction o needs the surface's first derivatives even for the position.
    int const want = nd < 0 ? 0 : nd > 3 ? 3 : nd;
    frame f;
    if (!make_frame(uv.u, want < 1 ? 1 : want, true, q, f))
        return 0;
    vector const &Su = f.S[1][0], &Sv = f.S[0][1];
    double const svl = Sv.len();
    // A vanishing S_v (a pole) counts as at right angles to the draft.
    bool const across = !(svl >= resnor) || fabs(draft_data % Sv) / svl < resnor;
    vector const o = across ? Su : Sv;
    vector const t = draft_data * f.N;
    // Both failures return before P or derivs is touched.
    if (t.len() < resabs || (t * o).len() < resabs)
        return 0;
    double const c = t % o;
    // With N = (0,0,1), draft (1,0,0) and o = (1,1,0), t = (0,-1,0), c = -1 and w = (1,0,0). Sine
    // 0.6 and cosine 0.8 then give R = (0.8, 0, -0.6).
    vector const w = o - c * t;
    double const wl = w.len();
    if (!(wl > 0.0))
        return 0;
    vector const wh = w / wl;
    double const sn = sine_data, cs = cosine_data, v = uv.v;
    vector const R = cs * wh - sn * f.N;
    if (!is_null_ref(P))
        P = f.Q + v * R;
    if (derivs != nullptr && want >= 1) {
        vector Nd[3];
        curve_normal_rates(f, Nd);
        // o through the other surface parameter only.
        vector od[3];
        // Chain rule for o along the curve: a, a1 and a2 act as the first three rates of u, and b,
        // b1 and b2 below as those of v.
        if (!across) {
            double const a = f.a[0], a1 = f.a[1], a2 = f.a[2];
            od[0] = a * f.S[1][1];
            od[1] = a1 * f.S[1][1] + (a * a) * f.S[2][1];
            od[2] = a2 * f.S[1][1] + (3.0 * a * a1) * f.S[2][1] + (a * a * a) * f.S[3][1];
        } else {
            double const b = f.b[0], b1 = f.b[1], b2 = f.b[2];
            od[0] = b * f.S[1][1];
            od[1] = b1 * f.S[1][1] + (b * b) * f.S[1][2];
            od[2] = b2 * f.S[1][1] + (3.0 * b * b1) * f.S[1][2] + (b * b * b) * f.S[1][3];
        }
        vector const t1 = draft_data * Nd[0], t2 = draft_data * Nd[1], t3 = draft_data * Nd[2];
        // Product rule on c = t·o, hence the weights 1, 2, 1 and 1, 3, 3, 1.
        double const c1 = t1 % o + t % od[0];
        double const c2 = t2 % o + 2.0 * (t1 % od[0]) + t % od[1];
        double const c3 = t3 % o + 3.0 * (t2 % od[0]) + 3.0 * (t1 % od[1]) + t % od[2];
        vector W[3];
        W[0] = od[0] - c1 * t - c * t1;
        W[1] = od[1] - c2 * t - 2.0 * c1 * t1 - c * t2;
        W[2] = od[2] - c3 * t - 3.0 * c2 * t1 - 3.0 * c1 * t2 - c * t3;
        vector whd[3];
        spl_unit_rates(wh, wl, W, want, whd);
        // Row i holds order i + 1 and the column counts v derivatives. Entries with two or more
        // stay zero because P is linear in v.
        vector D[3][4];
        for (auto &row : D)
            for (vector &x : row)
                x = null_vector;
        vector const r1 = cs * whd[0] - sn * Nd[0];
        vector const r2 = cs * whd[1] - sn * Nd[1];
        vector const r3 = cs * whd[2] - sn * Nd[2];
        D[0][0] = f.Qd[0] + v * r1;
        D[0][1] = R;
        D[1][0] = f.Qd[1] + v * r2;
        D[1][1] = r1;
        D[2][0] = f.Qd[2] + v * r3;
        D[2][1] = r2;
        write_derivs(derivs, want, D);
    }
    int const acc = accurate_derivs();
    // The result is the number of accurate derivatives, which may be below the number requested.
    return want < acc ? want : acc;
}
