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

struct silhouette_march : ext_march::march_state {
    bool parallel;
    surface *S = nullptr;
    par_box box1;
    // The function's own bounded surface (the curve's is rebuilt alike); the function first.
    std::unique_ptr<BOUNDED_SURFACE> bsf;
    std::unique_ptr<SURF_FUNC> fn;

    silhouette_march(int_cur &c, interval const &r, int f, bool par) : march_state(c, r, f), parallel(par) {}
    ~silhouette_march() { free_pass(); }

    void free_pass() {
        free_held();
        fn.reset();
        bsf.reset();
    }
    bool pass();
};

bool silhouette_march::pass() {
    ext_march::pass_ends p;
    if (!ext_march::begin_pass(*this, p))
        return false;
    bs2_curve const pc = int_cur_extension::pcur1(ic);
    par_pos const uv_0 = ext_march::surface_params(*S, pc, p.s0, p.e.P0);
    par_pos const uv_1 = ext_march::surface_params(*S, pc, p.e0, p.e.P1);
    if (p.q.ext_lo)
        ext_march::predict(*S, box1, uv_0, p.T0, p.q.ds);
    if (p.q.ext_hi)
        ext_march::predict(*S, box1, uv_1, p.T1, p.q.de);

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
    ext_march::set_end_data(f, p);

    SURF_FVAL &val = f.surf_fval();
    ext_march::seed lo, hi;
    val.overwrite_svec(uv_0, -p.T0);
    ext_march::seed_end(f, val, val.base().regular(), false, false, *this, p, lo);
    val.overwrite_svec(uv_1, p.T1);
    ext_march::seed_end(f, val, val.base().regular(), true, false, *this, p, hi);
    // The value a march from an entry point reaches is not added back.
    ext_march::march_and_join(f, *this, p, lo, hi, nullptr, true);
    // A piece taken over by assignment rebuilt the curve's bounded surface on its own box.
    int_cur_extension::rebound(sc, box1);
    return ext_march::end_pass(*this, p, surface_stuck);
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
        ext_march::run_passes(m);
    EXCEPTION_CATCH(true)
        m.free_pass();
    EXCEPTION_END
    // The statuses follow the error check.
    ext_march::report_statuses(m, ext);
    return m.N;
}

interval para_silh_int_cur_extender(int_cur &ic, interval const &request, int flag, extension_info &ext) {
    return extend_as_silhouette(ic, request, flag, ext);
}

interval persp_silh_int_cur_extender(int_cur &ic, interval const &request, int flag, extension_info &ext) {
    return extend_as_silhouette(ic, request, flag, ext);
}
