/*
 * Extends a skin surface in place, first along its sections and then across them, and fits its
 * B-spline surface again. Along u the request is read as a proportion of each section's length;
 * copies of the sections are tried first, and the real ones are changed only once a common
 * proportion is known. Across v only the range grows. The fit, its tolerance and the
 * discontinuities follow in that order, since each needs the results before it.
 */
#include "intersct/kernint/extend/ext_skin.h"

#include <memory>

#include "intersct/kernint/extend/extend.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/spl_sur_common.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/skin/skin_spl_sur.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

splsur_extend_calculator skin_entry(skin_spl_sur::id(), skin_spl_sur_extender);

// The range of a section of range r for the proportion U of it; a singular end stays.
interval section_range_for(interval const &r, interval const &U, int keep_start, int keep_end) {
    // For r = [2, 6] and U = [-0.5, 1.25] the length is 4, so the answer is [0, 7]; with
    // keep_start set it is [2, 7].
    double const s = r.start_pt(), L = r.length();
    double const a = keep_start ? s : s + U.start_pt() * L;
    double const b = keep_end ? r.end_pt() : s + U.end_pt() * L;
    return interval(a, b);
}

bool same_range(interval const &a, interval const &b) {
    return a.start_pt() == b.start_pt() && a.end_pt() == b.end_pt() && a.type() == b.type();
}

}  // namespace

void skin_spl_sur_extend_anchor() {}

interval extend_skin_curve(curve &cu, interval const &request, int flag, extension_info &ext) {
    if (curve_extender fn = find_curve_extend_function(cu))
        return fn(cu, request, flag, ext);
    set_extension_statuses(ext, 1, 1);
    if (cu.subsetted()) {
        set_extension_statuses(ext, 0, 0);
        // The old subset is lifted first, so that the new limits may lie outside it.
        cu.unlimit();
        double const period = cu.periodic() ? cu.param_period() : 0.0;
        if (period > 0.0 && request.finite() && !request.empty() && request.length() > period)
            cu.limit(interval(request.start_pt(), request.start_pt() + period));
        else
            cu.limit(request);
    }
    return cu.param_range();
}

par_box skin_spl_sur_extender(spl_sur &def, par_box const &request, int flag, extension_info &u_ext,
                              extension_info &v_ext) {
    skin_spl_sur *sk = dynamic_cast<skin_spl_sur *>(&def);
    if (sk == nullptr || sk->num_curves < 2 || sk->sur_data == nullptr) {
        set_extension_statuses(u_ext, 1, 1);
        set_extension_statuses(v_ext, 1, 1);
        return def.param_range();
    }
    int const n = sk->num_curves;
    interval const Av = bs3_surface_range_v(sk->sur_data);
    interval const Bu = request.u_range(), Bv = request.v_range();

    // ---- u: along the sections, in proportions of their lengths.
    int ulo = 0, uhi = 0;
    if (sk->periodic_u()) {
        ulo = uhi = 1;
    } else {
        // What the request asks for beyond [0, 1]; an unbounded side cannot be reached.
        double lo = 0.0, hi = 1.0;
        // An empty request leaves [0, 1], and one that lies inside [0, 1] is widened to it, so a
        // section is never asked for less than it has.
        if (!Bu.empty()) {
            if (Bu.bounded_below())
                lo = Bu.start_pt() < 0.0 ? Bu.start_pt() : 0.0;
            else
                ulo = 1;
            if (Bu.bounded_above())
                hi = Bu.end_pt() > 1.0 ? Bu.end_pt() : 1.0;
            else
                uhi = 1;
        }
        bool const want_lo = lo < -resnor, want_hi = hi > 1.0 + resnor;
        if (want_lo || want_hi) {
            int const sing0 = sk->singular_u(0.0), sing1 = sk->singular_u(1.0);
            interval U(want_lo ? lo : 0.0, want_hi ? hi : 1.0);
            // Trial extensions of copies: U narrows to what every section reaches.
            for (int i = 0; i < n && !U.empty(); ++i) {
                curve const *c = sk->section(i);
                interval const r = c->param_range();
                interval const want = section_range_for(r, U, sing0, sing1);
                // One section that has nowhere to go, or no length to take a proportion of, holds
                // back all the others. Leaving here also keeps the division by L below away from
                // zero.
                if (same_range(want, r) || !(r.length() > 0.0)) {
                    U = interval(0.0, 1.0);
                    break;
                }
                // Working on a copy leaves the real sections as they were if a later one turns out
                // to reach less.
                std::unique_ptr<curve> trial(c->copy_curve());
                interval const got = extend_skin_curve(*trial, want, flag, NULL_REF);
                if (!(got == want) && got.finite()) {
                    double const s = r.start_pt(), L = r.length();
                    // What was reached is turned back into a proportion: r = [2, 6] that got to
                    // [1, 7] instead of [0, 7] gives [-0.25, 1.25]. The sections after it are
                    // asked only for the narrowed U.
                    U &= interval((got.start_pt() - s) / L, (got.end_pt() - s) / L);
                }
            }
            if (U.empty() || U.infinite()) {
                // The sections agree on no proportion: nothing was carried.
                ulo = want_lo ? 1 : ulo;
                uhi = want_hi ? 1 : uhi;
            } else if (U.start_pt() < 0.0 || U.end_pt() > 1.0) {
                for (int i = 0; i < n; ++i) {
                    curve *c = reinterpret_cast<curve *>(sk->curves[i]);
                    // The range has to be read before the curve is extended, because U is a
                    // proportion of the old length.
                    interval const want = section_range_for(c->param_range(), U, sing0, sing1);
                    extend_skin_curve(*c, want, flag, NULL_REF);
                }
                // An end is reached when every section went as far as asked.
                if (want_lo && (sing0 || U.start_pt() > lo + resnor))
                    ulo = 1;
                // The singular end needs its own test: the section was asked to stay there, so it
                // met its request and U still shows the full proportion.
                if (want_hi && (sing1 || U.end_pt() < hi - resnor))
                    uhi = 1;
            } else {
                // No section can be carried further.
                if (want_lo)
                    ulo = 1;
                if (want_hi)
                    uhi = 1;
            }
        }
    }
    set_extension_statuses(u_ext, ulo, uhi);

    // ---- v: across the sections; the end spans continue, but not past a degenerate end.
    int vlo = 0, vhi = 0;
    // An end moves only for a finite request beyond a sound end section. With Av = [0, 3], a
    // request of [-1, 4] and a degenerate section at 0, the range becomes [0, 4] with statuses 1
    // and 0.
    double v0 = Av.start_pt(), v1 = Av.end_pt();
    if (sk->periodic_v()) {
        vlo = vhi = 1;
    } else if (!Bv.empty()) {
        if (!Bv.bounded_below())
            vlo = 1;
        else if (Bv.start_pt() < v0 - resnor) {
            if (sk->singular_v(Av.start_pt()))
                vlo = 1;
            else
                v0 = Bv.start_pt();
        }
        if (!Bv.bounded_above())
            vhi = 1;
        else if (Bv.end_pt() > v1 + resnor) {
            if (sk->singular_v(Av.end_pt()))
                vhi = 1;
            else
                v1 = Bv.end_pt();
        }
    }
    set_extension_statuses(v_ext, vlo, vhi);
    interval const v(v0, v1);

    // ---- the approximation over ([0, 1], v) and the discontinuities.
    sk->forget_evaluation();
    double actual = 0.0;
    bs3_surface made = make_skin_approx(*sk, interval(0.0, 1.0), v, 10.0 * resfit, actual);
    sk->set_sur(made);
    bs3_surface_reparam_u(0.0, 1.0, sk->sur_data);
    // Measured on the surface as installed and reparametrised, so it must come after both steps.
    sk->fitol_data = surface_tolerance(*sk, sk->sur_data);
    // The sections' parameters moved under u: their discontinuities are gathered afresh.
    sk->u_disc_info.reset();
    mark_spl_periodic(sk->sur_data, sk->u_disc_info, sk->v_disc_info);
    for (int order = 1; order <= 3; ++order)
        for (int i = 0; i < n; ++i) {
            int m = 0;
            double const *d = sk->section(i)->discontinuities(m, order);
            for (int j = 0; j < m && d != nullptr; ++j)
                sk->u_disc_info.add_discontinuity(d[j], order);
        }
    // The first and last sections are edges of the surface, so only inner knots count: four
    // sections add knots 1 and 2, two sections add none.
    for (int i = 1; i < n - 1; ++i)
        sk->v_disc_info.add_discontinuity(sk->v_knots[i], 2);
    sk->curve_add_discontinuities();
    // The u range stays the same while the sections grow, so a point's u changes: after [2, 6] has
    // become [0, 7], the old start lies at proportion 2/7, about 0.286.
    return par_box(interval(0.0, 1.0), v);
}
