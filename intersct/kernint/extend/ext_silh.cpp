// Extension of silhouette curves by marching the silhouette function on from the old ends,
// pass by pass as for intersections, on the one surface of the curve.

#include "intersct/kernint/extend/ext_silh.h"

#include <memory>

#include "intersct/kernint/extend/ext_int_cur_access.h"
#include "intersct/kernint/extend/ext_int_cur_march.h"
#include "intersct/kernint/extend/extend.h"
#include "intersct/kernint/extend/extend_registry.h"
#include "intersct/kernint/march/silh_func.h"
#include "intersct/kernint/march/surf_fval.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/intcur/silh_int_cur.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

struct silhouette_march {
    int_cur &ic;
    interval R;
    int flag;
    bool parallel;
    double eps;
    double tol;
    surface *S;
    par_box box1;
    interval N;
    bool done_early = false;
    int early_lo = 0, early_hi = 0;
    bool singular_lo = false, singular_hi = false;
    // The function's own bounded surface (the curve's is rebuilt alike); the function first.
    std::unique_ptr<BOUNDED_SURFACE> bsf;
    std::unique_ptr<SURF_FUNC> fn;
    HELP_POINT *held_lo = nullptr;
    HELP_POINT *held_hi = nullptr;

    silhouette_march(int_cur &c, interval const &r, int f, bool par)
        : ic(c), R(r), flag(f), parallel(par), eps(0.0), tol(0.0), S(nullptr) {}

    ~silhouette_march() { free_pass(); }
    silhouette_march(silhouette_march const &) = delete;
    silhouette_march &operator=(silhouette_march const &) = delete;

    void free_pass() {
        delete held_lo;
        delete held_hi;
        held_lo = held_hi = nullptr;
        fn.reset();
        bsf.reset();
    }
    bool pass();
};

bool silhouette_march::pass() {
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
    bs2_curve const pc = int_cur_extension::pcur1(ic);
    par_pos const uv_0 = ext_march::surface_params(*S, pc, s0, e.P0);
    par_pos const uv_1 = ext_march::surface_params(*S, pc, e0, e.P1);
    if (ext_lo)
        ext_march::predict(*S, box1, uv_0, T0, ds);
    if (ext_hi)
        ext_march::predict(*S, box1, uv_1, T1, de);

    free_pass();
    extension_info u, v;
    box1 = ext_march::grow_surface(*S, box1, flag, u, v);
    bool const surface_stuck = u.start_status() && u.end_status() && v.start_status() && v.end_status();

    silh_int_cur &sc = static_cast<silh_int_cur &>(ic);
    int_cur_extension::rebound(sc, box1);
    bsf.reset(BSF_make_bounded_surface(S, box1));
    if (!bsf)
        return false;
    // The curve's box, grown by what the extended surface can reach: the march is bounded by
    // the surface, not stopped where it leaves the old curve's box.
    box B = ic.bound(N);
    B |= S->bound(box1);
    if (parallel) {
        para_silh_int_cur const &pc_def = static_cast<para_silh_int_cur const &>(ic);
        fn.reset(new PARALLEL_SILH(bsf.get(), pc_def.view_direction(), pc_def.value(), B, tol, 1, 0));
    } else {
        persp_silh_int_cur const &pc_def = static_cast<persp_silh_int_cur const &>(ic);
        fn.reset(new PERSPECTIVE_SILH(bsf.get(), pc_def.eye_point(), B, tol, 1, 0));
    }
    SURF_FUNC &f = *fn;
    double const speed0 = T0.len(), speed1 = T1.len();
    f.set_start_data(e0, e.P1, speed1);
    f.set_end_data(s0, e.P0, speed0);

    SURF_FVAL &val = f.surf_fval();
    ext_march::seed lo, hi;
    val.overwrite_svec(uv_0, -T0);
    if (!val.base().regular()) {
        singular_lo = lo_blocked = true;
        ext_lo = false;
        int made = 0;
        f.add_terminator(val, null, made, 0, nullptr);
    } else {
        lo.entry = ext_march::runs_with(f, val, T0) < 0;
        lo.point = lo.entry ? f.add_entry_point(val, null) : f.add_exit_point(val, null);
    }
    val.overwrite_svec(uv_1, T1);
    if (!val.base().regular()) {
        singular_hi = hi_blocked = true;
        ext_hi = false;
        int made = 0;
        f.add_terminator(val, null, made, 0, nullptr);
    } else {
        hi.entry = ext_march::runs_with(f, val, T1) >= 0;
        hi.point = hi.entry ? f.add_entry_point(val, null) : f.add_exit_point(val, null);
    }
    lo.march = ext_lo;
    lo.distance = -ds * speed0;
    hi.march = ext_hi;
    hi.distance = de * speed1;
    // The value a march from an entry point reaches is not added back.
    ext_march::march_seeds(f, lo, hi, nullptr, held_lo, held_hi);

    f.make_curves();
    e.lo_blocked = lo_blocked;
    e.hi_blocked = hi_blocked;
    ext_march::join_pieces(ic, f.results(), e, true);
    // A piece taken over by assignment rebuilt the curve's bounded surface on its own box.
    int_cur_extension::rebound(sc, box1);

    N = ic.param_range();
    bool const stuck_lo = ext_lo && !(N.start_pt() < s0);
    bool const stuck_hi = ext_hi && !(N.end_pt() > e0);
    if (flag || ic.closed() || surface_stuck)
        return false;
    bool const more_lo = !R.unbounded_below() && N.start_pt() > R.start_pt() && safe.unbounded_below() && !stuck_lo;
    bool const more_hi = !R.unbounded_above() && N.end_pt() < R.end_pt() && safe.unbounded_above() && !stuck_hi;
    return more_lo || more_hi;
}

void run_passes(silhouette_march &m) {
    int const passes = m.flag ? 1 : ext_march::pass_limit;
    for (int i = 0; i < passes; ++i)
        if (!m.pass())
            break;
}

intcur_extend_calculator const para_entry(para_silh_int_cur::id(), para_silh_int_cur_extender);
intcur_extend_calculator const persp_entry(persp_silh_int_cur::id(), persp_silh_int_cur_extender);

}  // namespace

void para_silh_int_cur_extend_anchor() {}
void persp_silh_int_cur_extend_anchor() {}

interval extend_as_silhouette(int_cur &ic, interval const &request, int flag, extension_info &ext) {
    bool const parallel = ic.type() == para_silh_int_cur::id();
    bool const perspective = ic.type() == persp_silh_int_cur::id();
    silhouette_march m(ic, request, flag, parallel);
    m.N = ic.param_range();
    m.S = int_cur_extension::surf1(ic);
    if ((!parallel && !perspective) || m.S == nullptr || is_null_ref(request) || m.N.empty() || !m.N.finite()) {
        set_extension_statuses(ext, 1, 1);
        return m.N;
    }
    m.eps = 0.001 * m.N.length();
    m.box1 = m.S->param_range(ic.bound(m.N));
    m.tol = int_cur_extension::fitol(ic) > resfit ? int_cur_extension::fitol(ic) : resfit;

    EXCEPTION_BEGIN
    EXCEPTION_TRY
        run_passes(m);
    EXCEPTION_CATCH(true)
        m.free_pass();
    EXCEPTION_END
    // The statuses follow the error check.
    if (m.done_early) {
        set_extension_statuses(ext, m.early_lo, m.early_hi);
    } else if (!is_null_ref(ext)) {
        interval const safe = int_cur_extension::safe(ic);
        bool const closed = ic.closed() != 0;
        bool const short_lo = !request.unbounded_below() && m.N.start_pt() > request.start_pt();
        bool const short_hi = !request.unbounded_above() && m.N.end_pt() < request.end_pt();
        ext.set_start_status(ext_march::final_status(safe.bounded_below(), closed, flag, m.singular_lo, short_lo));
        ext.set_end_status(ext_march::final_status(safe.bounded_above(), closed, flag, m.singular_hi, short_hi));
    }
    return m.N;
}

interval para_silh_int_cur_extender(int_cur &ic, interval const &request, int flag, extension_info &ext) {
    return extend_as_silhouette(ic, request, flag, ext);
}

interval persp_silh_int_cur_extender(int_cur &ic, interval const &request, int flag, extension_info &ext) {
    return extend_as_silhouette(ic, request, flag, ext);
}
