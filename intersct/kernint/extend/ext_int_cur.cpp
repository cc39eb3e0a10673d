// Extension of intersection curves by marching: each pass extends both surfaces over boxes
// that reach twice the requested step along the curve's tangents, seeds the intersector at
// the old ends and traces on from them, then joins what was traced. Up to twenty passes run
// until both ends are reached, blocked or stuck; a nonzero flag runs one.

#include "intersct/kernint/extend/ext_int_cur.h"

#include <math.h>

#include <memory>

#include "intersct/kernint/extend/ext_int_cur_access.h"
#include "intersct/kernint/extend/ext_int_cur_march.h"
#include "intersct/kernint/extend/extend.h"
#include "intersct/kernint/extend/extend_registry.h"
#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/intcur/int_int_cur.h"
#include "kernel/kerngeom/intcur/off_int_cur.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

struct intersection_march {
    int_cur &ic;
    interval R;
    int flag;
    double o1, o2;
    double eps;  // 0.001 of the length at entry: the least real step
    double tol;
    surface *S1;
    surface *S2;
    par_box box1, box2;
    interval N;
    bool done_early = false;
    int early_lo = 0, early_hi = 0;
    bool singular_lo = false, singular_hi = false;
    // Living for one pass; the function first, as it refers to the bounded surfaces.
    std::unique_ptr<BOUNDED_SURFACE> bsf1, bsf2;
    std::unique_ptr<SSI> fn;
    HELP_POINT *held_lo = nullptr;  // entry points taken off the function's list to march from
    HELP_POINT *held_hi = nullptr;

    intersection_march(int_cur &c, interval const &r, int f, double a, double b)
        : ic(c), R(r), flag(f), o1(a), o2(b), eps(0.0), tol(0.0), S1(nullptr), S2(nullptr) {}

    ~intersection_march() { free_pass(); }
    intersection_march(intersection_march const &) = delete;
    intersection_march &operator=(intersection_march const &) = delete;

    void free_pass() {
        delete held_lo;
        delete held_hi;
        held_lo = held_hi = nullptr;
        fn.reset();
        bsf1.reset();
        bsf2.reset();
    }
    // One pass: true when another should follow.
    bool pass();
};

bool intersection_march::pass() {
    interval const safe = int_cur_extension::safe(ic);  // as at the pass's start
    double const s0 = N.start_pt(), e0 = N.end_pt();
    ext_march::request const q = ext_march::plan(ic, N, R, eps, singular_lo, singular_hi);
    if (!q.ext_lo && !q.ext_hi) {
        done_early = true;
        early_lo = q.lo_blocked ? 1 : 0;
        early_hi = q.hi_blocked ? 1 : 0;
        return false;
    }
    double const ds = q.ds, de = q.de;
    bool lo_blocked = q.lo_blocked, hi_blocked = q.hi_blocked, ext_lo = q.ext_lo, ext_hi = q.ext_hi;

    ext_march::ends e;
    e.s0 = s0;
    e.e0 = e0;
    vector T0, T1;
    ext_march::end_point(ic, s0, 0, e.P0, T0);
    ext_march::end_point(ic, e0, 1, e.P1, T1);
    bs2_curve const pc1 = int_cur_extension::pcur1(ic);
    bs2_curve const pc2 = int_cur_extension::pcur2(ic);
    par_pos const uv1_0 = ext_march::surface_params(*S1, pc1, s0, e.P0);
    par_pos const uv2_0 = ext_march::surface_params(*S2, pc2, s0, e.P0);
    par_pos const uv1_1 = ext_march::surface_params(*S1, pc1, e0, e.P1);
    par_pos const uv2_1 = ext_march::surface_params(*S2, pc2, e0, e.P1);

    if (ext_lo) {
        ext_march::predict(*S1, box1, uv1_0, T0, ds);
        ext_march::predict(*S2, box2, uv2_0, T0, ds);
    }
    if (ext_hi) {
        ext_march::predict(*S1, box1, uv1_1, T1, de);
        ext_march::predict(*S2, box2, uv2_1, T1, de);
    }

    // The previous pass's intersector and bounded surfaces go before the surfaces change.
    free_pass();
    extension_info u1, v1, u2, v2;
    box1 = ext_march::grow_surface(*S1, box1, flag, u1, v1);
    box2 = ext_march::grow_surface(*S2, box2, flag, u2, v2);
    bool const surfaces_stuck = u1.start_status() && u1.end_status() && v1.start_status() && v1.end_status() &&
                                u2.start_status() && u2.end_status() && v2.start_status() && v2.end_status();

    bsf1.reset(BSF_make_bounded_surface(S1, box1));
    bsf2.reset(BSF_make_bounded_surface(S2, box2));
    if (!bsf1 || !bsf2)
        return false;
    box const everywhere(unbounded_interval(), unbounded_interval(), unbounded_interval());
    fn.reset(new SSI(bsf1.get(), bsf2.get(), everywhere, tol, resabs, 1, 0, 0, o1, o2));
    SSI &f = *fn;

    // A piece from the old end continues the parameters there; one to the old start joins it.
    double const speed0 = T0.len(), speed1 = T1.len();
    f.set_start_data(e0, e.P1, speed1);
    f.set_end_data(s0, e.P0, speed0);
    bool const rev = f.reversed();

    // Each end is seeded where the curve ends: an exit point when the function runs with the
    // curve there (marched backwards, beyond the start; forwards, beyond the end: an entry
    // point), else the other kind. A singular end is a terminator: nothing is traced from it.
    SSI_FVAL &v = f.ssi_fval();
    ext_march::seed lo, hi;
    v.overwrite_svecs(rev ? uv2_0 : uv1_0, rev ? uv1_0 : uv2_0, -T0);
    if (!v.base().regular() || !v.other().regular()) {
        singular_lo = lo_blocked = true;
        ext_lo = false;
        int made = 0;
        f.add_terminator(v, null, made, 0, nullptr);
    } else {
        int const w = ext_march::runs_with(f, v, T0);
        lo.entry = w == 0 ? rev : w < 0;
        lo.point = lo.entry ? f.add_entry_point(v, null) : f.add_exit_point(v, null);
    }
    v.overwrite_svecs(rev ? uv2_1 : uv1_1, rev ? uv1_1 : uv2_1, T1);
    if (!v.base().regular() || !v.other().regular()) {
        singular_hi = hi_blocked = true;
        ext_hi = false;
        int made = 0;
        f.add_terminator(v, null, made, 0, nullptr);
    } else {
        int const w = ext_march::runs_with(f, v, T1);
        hi.entry = w == 0 ? !rev : w > 0;
        hi.point = hi.entry ? f.add_entry_point(v, null) : f.add_exit_point(v, null);
    }
    lo.march = ext_lo;
    lo.distance = -ds * speed0;
    hi.march = ext_hi;
    hi.distance = de * speed1;
    SSI_FVAL reached(nullptr);
    ext_march::march_seeds(f, lo, hi, &reached, held_lo, held_hi);

    f.make_curves();
    e.lo_blocked = lo_blocked;
    e.hi_blocked = hi_blocked;
    ext_march::join_pieces(ic, f.results(), e, false);

    N = ic.param_range();
    bool const stuck_lo = ext_lo && !(N.start_pt() < s0);
    bool const stuck_hi = ext_hi && !(N.end_pt() > e0);
    if (flag || ic.closed() || surfaces_stuck)
        return false;
    bool const more_lo = !R.unbounded_below() && N.start_pt() > R.start_pt() && safe.unbounded_below() && !stuck_lo;
    bool const more_hi = !R.unbounded_above() && N.end_pt() < R.end_pt() && safe.unbounded_above() && !stuck_hi;
    return more_lo || more_hi;
}

// The passes, inside the caller's trap.
void run_passes(intersection_march &m) {
    int const passes = m.flag ? 1 : ext_march::pass_limit;
    for (int i = 0; i < passes; ++i)
        if (!m.pass())
            break;
}

intcur_extend_calculator const int_int_entry(int_int_cur::id(), int_int_cur_extender);
intcur_extend_calculator const off_int_entry(off_int_cur::id(), off_int_cur_extender);

}  // namespace

void int_int_cur_extend_anchor() {}
void off_int_cur_extend_anchor() {}

interval extend_as_intersection(int_cur &ic, interval const &request, int flag, extension_info &ext, double o1,
                                double o2) {
    intersection_march m(ic, request, flag, o1, o2);
    m.N = ic.param_range();
    m.S1 = int_cur_extension::surf1(ic);
    m.S2 = int_cur_extension::surf2(ic);
    if (m.S1 == nullptr || m.S2 == nullptr || is_null_ref(request) || m.N.empty() || !m.N.finite()) {
        // Not an intersection that can be traced on.
        set_extension_statuses(ext, 1, 1);
        return m.N;
    }
    m.eps = 0.001 * m.N.length();
    box B = ic.bound(m.N);
    bs3_curve const c3 = int_cur_extension::cur(ic);
    if (int_cur_extension::fitol(ic) == 1000.0 && c3)
        B = bs3_curve_box(c3, 0.0);
    m.box1 = m.S1->param_range(B);
    m.box2 = m.S2->param_range(B);
    m.tol = int_cur_extension::fitol(ic) > resfit ? int_cur_extension::fitol(ic) : resfit;

    EXCEPTION_BEGIN
    EXCEPTION_TRY
        run_passes(m);
        if (!m.done_early) {
            interval const safe = int_cur_extension::safe(ic);
            bool const closed = ic.closed() != 0;
            if (!is_null_ref(ext)) {
                bool const short_lo = !request.unbounded_below() && m.N.start_pt() > request.start_pt();
                bool const short_hi = !request.unbounded_above() && m.N.end_pt() < request.end_pt();
                ext.set_start_status(
                    ext_march::final_status(safe.bounded_below(), closed, flag, m.singular_lo, short_lo));
                ext.set_end_status(ext_march::final_status(safe.bounded_above(), closed, flag, m.singular_hi, short_hi));
            }
        } else {
            set_extension_statuses(ext, m.early_lo, m.early_hi);
        }
    EXCEPTION_CATCH(true)
        m.free_pass();
    EXCEPTION_END
    return m.N;
}

interval int_int_cur_extender(int_cur &ic, interval const &request, int flag, extension_info &ext) {
    return extend_as_intersection(ic, request, flag, ext, 0.0, 0.0);
}

interval off_int_cur_extender(int_cur &ic, interval const &request, int flag, extension_info &ext) {
    off_int_cur &oc = static_cast<off_int_cur &>(ic);
    double const k = bs3_curve_knottol();
    interval const safe = int_cur_extension::safe(ic);
    interval const r1 = oc.range_over_surf1();
    interval const r2 = oc.range_over_surf2();
    // Cut back to where the curve lies over both surfaces.
    if (safe.unbounded_below()) {
        double t = r1.bounded_below() ? r1.start_pt() : ic.param_range().start_pt();
        if (r2.bounded_below() && r2.start_pt() > t)
            t = r2.start_pt();
        if (t - k > ic.param_range().start_pt()) {
            int_cur *pieces[2] = {nullptr, nullptr};
            ic.split(t, ic.eval_position(t), pieces);
            // This definition holds the part before t; it takes over the part after.
            std::unique_ptr<int_cur> after(pieces[1] != &ic ? pieces[1] : nullptr);
            if (after)
                ic = *after;
        }
    }
    if (safe.unbounded_above()) {
        double t = r1.bounded_above() ? r1.end_pt() : ic.param_range().end_pt();
        if (r2.bounded_above() && r2.end_pt() < t)
            t = r2.end_pt();
        if (t + k < ic.param_range().end_pt()) {
            int_cur *pieces[2] = {nullptr, nullptr};
            ic.split(t, ic.eval_position(t), pieces);
            std::unique_ptr<int_cur> after(pieces[1] != &ic ? pieces[1] : nullptr);
        }
    }
    int_cur_extension::free_over_surface(oc);
    return extend_as_intersection(ic, request, flag, ext, oc.offset1(), oc.offset2());
}
