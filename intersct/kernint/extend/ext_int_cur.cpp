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

struct intersection_march : ext_march::march_state {
    double o1, o2;
    surface *S1 = nullptr;
    surface *S2 = nullptr;
    par_box box1, box2;
    // Living for one pass; the function first, as it refers to the bounded surfaces.
    std::unique_ptr<BOUNDED_SURFACE> bsf1, bsf2;
    std::unique_ptr<SSI> fn;

    intersection_march(int_cur &c, interval const &r, int f, double a, double b)
        : march_state(c, r, f), o1(a), o2(b) {}
    ~intersection_march() { free_pass(); }

    void free_pass() {
        free_held();
        fn.reset();
        bsf1.reset();
        bsf2.reset();
    }
    // One pass: true when another should follow.
    bool pass();
};

bool intersection_march::pass() {
    ext_march::pass_ends p;
    if (!ext_march::begin_pass(*this, p))
        return false;
    bs2_curve const pc1 = int_cur_extension::pcur1(ic);
    bs2_curve const pc2 = int_cur_extension::pcur2(ic);
    par_pos const uv1_0 = ext_march::surface_params(*S1, pc1, p.s0, p.e.P0);
    par_pos const uv2_0 = ext_march::surface_params(*S2, pc2, p.s0, p.e.P0);
    par_pos const uv1_1 = ext_march::surface_params(*S1, pc1, p.e0, p.e.P1);
    par_pos const uv2_1 = ext_march::surface_params(*S2, pc2, p.e0, p.e.P1);

    if (p.q.ext_lo) {
        ext_march::predict(*S1, box1, uv1_0, p.T0, p.q.ds);
        ext_march::predict(*S2, box2, uv2_0, p.T0, p.q.ds);
    }
    if (p.q.ext_hi) {
        ext_march::predict(*S1, box1, uv1_1, p.T1, p.q.de);
        ext_march::predict(*S2, box2, uv2_1, p.T1, p.q.de);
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
    ext_march::set_end_data(f, p);
    bool const rev = f.reversed();

    // Each end is seeded with the parameters of the function's own order of the surfaces.
    SSI_FVAL &v = f.ssi_fval();
    ext_march::seed lo, hi;
    v.overwrite_svecs(rev ? uv2_0 : uv1_0, rev ? uv1_0 : uv2_0, -p.T0);
    ext_march::seed_end(f, v, v.base().regular() && v.other().regular(), false, rev, *this, p, lo);
    v.overwrite_svecs(rev ? uv2_1 : uv1_1, rev ? uv1_1 : uv2_1, p.T1);
    ext_march::seed_end(f, v, v.base().regular() && v.other().regular(), true, rev, *this, p, hi);
    SSI_FVAL reached(nullptr);
    ext_march::march_and_join(f, *this, p, lo, hi, &reached, false);
    return ext_march::end_pass(*this, p, surfaces_stuck);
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
        ext_march::run_passes(m);
        ext_march::report_statuses(m, ext);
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
