/*
 * Implements a curve defined as the image of a parameter-space curve on one of two surfaces.
 * on_surf1_data selects the surface and pcurve, and on_surface and on_pcurve apply that choice for
 * evaluation, caching and derivative counts. With a fit tolerance of zero, or with the surface or
 * pcurve missing, evaluation uses the spline approximation; otherwise it goes through the pcurve
 * and then the surface by the chain rule. Static objects register the restore function and the
 * maker of spline parameter lines at program start.
 */
#include "kernel/kerngeom/intcur/par_int_cur.h"

#include <math.h>

#include <memory>

#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/intcur/composed_derivs.h"
#include "kernel/kerngeom/intcur/intcur_errmod.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/on_surface_int_cur.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_evaldata.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// The id matches the one type_name returns, so saved records find their way to
// restore_par_int_cur.
restore_subtype_def par_int_cur_def("parcur", restore_par_int_cur);

surface const &no_surface() { return null_ref_object<surface>(); }
bool tracing(unsigned level) { return curve_module_header.level >= level && debug_file_ptr != nullptr; }

// The parameter line of a spline surface, made by the spline's definition (u_dir 1: the u
// line). A definition without approximation has no line: the caller keeps a degenerate one.
curve *make_param_line(spline const &owner, int u_dir, double fixed, discontinuity_info const &disc) {
    if (owner.sur() == nullptr)
        return nullptr;
    // Both pointers are volatile so that the handler sees the values assigned inside the guarded
    // block.
    par_int_cur *volatile def = nullptr;
    curve *volatile made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        def = new par_int_cur(owner, u_dir ? par_int_cur_u_dir : par_int_cur_v_dir, fixed, 1, disc);
        // Ownership moves before the intcurve is built: if that raises, the handler finds def null
        // and does not delete the definition a second time.
        par_int_cur *d = def;
        def = nullptr;  // the curve holds it from here on
        made = new intcurve(d);
        // A line the approximation does not reach has no curve.
        if (static_cast<intcurve *>(made)->cur() == nullptr) {
            delete made;
            made = nullptr;
        }
    // The handler is also entered on a normal finish, which is why it tests for an error or
    // interrupt before deleting.
    EXCEPTION_CATCH(true)
        // An interrupt pending at the end is raised too: nothing made may be left behind.
        if (error_no != 0 || obri_interrupted()) {
            delete def;
            def = nullptr;
            delete made;
            made = nullptr;
        }
    EXCEPTION_END
    return made;
}

// Constructing the one static object installs make_param_line, so spline code can reach it through
// the registered pointer.
struct maker_installer {
    maker_installer() { set_spline_param_line_maker(make_param_line); }
} const installer;

}  // namespace

// ---- the cache

par_int_cur_evaldata::par_int_cur_evaldata(surface const *s) : surf_data(s ? s->make_evaldata() : nullptr) {}

par_int_cur_evaldata::~par_int_cur_evaldata() { delete surf_data; }

// ---- the kind

par_int_cur::par_int_cur() : on_surf1_data(1) {}

par_int_cur::par_int_cur(spline const &owner, par_int_cur_dir dir, double fixed, int first,
                         discontinuity_info const &disc)
    : on_surf1_data(first ? 1 : 0) {
    // Leaves the curve, surface and pcurve unset when the spline has no approximation; only the
    // flag is valid then.
    bs3_surface bs = owner.sur();
    if (bs == nullptr)
        return;
    // Both are cut from the same spline at the same fixed value, so the curve and its pcurve share
    // one parameter. The owner's fit tolerance carries over: an exact spline gives an exact line.
    bs3_curve c = dir == par_int_cur_u_dir ? bs3_curve_u_param_line(bs, fixed) : bs3_curve_v_param_line(bs, fixed);
    bs2_curve p = dir == par_int_cur_u_dir ? bs2_curve_u_param_line(bs, fixed) : bs2_curve_v_param_line(bs, fixed);
    cur_data = c;
    fitol_data = owner.fitol();
    surface *copy = owner.copy_surf();
    if (first) {
        surf1_data = copy;
        pcur1_data = p;
    } else {
        surf2_data = copy;
        pcur2_data = p;
    }
    if (!is_null_ref(disc))
        disc_info = disc;
    // The discontinuities must know the period of a closed line. This follows the assignment
    // above, which would overwrite it.
    if (cur_data != nullptr && bs3_curve_periodic(cur_data))
        disc_info.set_periodic(bs3_curve_period(cur_data));
}

// The surface not used is passed as a null reference and its pcurve as null, so that only the
// chosen slot is filled.
par_int_cur::par_int_cur(bs3_curve cur, double fitol, surface const &s, bs2_curve p, int first,
                         discontinuity_info const &disc)
    : int_cur(cur, fitol, first ? s : no_surface(), first ? no_surface() : s, first ? p : nullptr,
              first ? nullptr : p, NULL_REF, disc),
      on_surf1_data(first ? 1 : 0) {}

par_int_cur::par_int_cur(bs3_curve cur, double fitol, surface const &s1, surface const &s2, bs2_curve p1,
                         bs2_curve p2, int on1, discontinuity_info const &disc)
    : int_cur(cur, fitol, s1, s2, p1, p2, NULL_REF, disc), on_surf1_data(on1 ? 1 : 0) {}

par_int_cur &par_int_cur::operator=(par_int_cur const &other) {
    int_cur::operator=(other);
    on_surf1_data = other.on_surf1_data;
    return *this;
}

int par_int_cur::id() {
    // Assigned once, on the first call, and the same for every later one.
    static int const number = assign_subtype_number();
    return number;
}
int par_int_cur::type() const { return id(); }
char const *par_int_cur::type_name() const { return "parcur"; }
subtrans_object *par_int_cur::copy() const { return new par_int_cur(*this); }

int par_int_cur::operator==(subtype_object const &other) const {
    if (!int_cur::operator==(other))
        return 0;
    // The cast relies on the base comparison having turned down objects of another kind.
    return static_cast<par_int_cur const &>(other).on_surf1_data == on_surf1_data;
}

void par_int_cur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *l = leader ? leader : "";
    obri_fprintf(fp, "parameter-space curve\n%s", l);
    debug_data(leader, brief, fp);
    obri_fprintf(fp, "\n%sprojecting to surface %c", l, on_surf1_data ? '1' : '2');
}

void par_int_cur::split(double t, position const &pos, int_cur **const pieces) {
    // Freed unless the split takes it, also when the split raises.
    std::unique_ptr<par_int_cur> made(new par_int_cur);
    // A default-made curve claims the first surface, so the flag has to be carried over for the
    // new piece to evaluate on the right one.
    made->on_surf1_data = on_surf1_data;
    if (split_int_cur(t, pos, made.get(), pieces))
        made.release();
}

double par_int_cur::param(position const &P, parameter const &guess) const {
    curve_evaluator_poll();
    parameter t(0.0);
    // Only the parameter of the foot is wanted; the other results are declined with null
    // references.
    int_cur::point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, t);
    return t;
}

// The cache is built for the surface selected now, so the flag must not change while the cache is
// in use.
curve_evaldata *par_int_cur::make_evaldata() const { return new par_int_cur_evaldata(on_surface()); }

int par_int_cur::accurate_derivs(interval const &) const {
    return accurate_derivs_on_surface(fitol_data, cur_data, on_surface());
}

void par_int_cur::eval(double t, position &pos, vector &D1, vector &D2, int approx_ok) const {
    curve_evaluator_poll();
    surface const *S = on_surface();
    bs2_curve pc = on_pcurve();
    // approx_ok lets a caller accept the approximation, within its fit tolerance, in place of the
    // true point.
    if (fitol_data == 0.0 || approx_ok || S == nullptr || pc == nullptr) {
        bs3_curve_eval(t, cur_data, pos, D1, D2);
        return;
    }
    bool want1 = !is_null_ref(D1), want2 = !is_null_ref(D2);
    par_pos uv;
    par_vec d1(0.0, 0.0), d2(0.0, 0.0);
    if (want2)
        bs2_curve_eval(t, pc, uv, d1, d2);
    else if (want1)
        bs2_curve_eval(t, pc, uv, d1);
    else
        bs2_curve_eval(t, pc, uv);
    position P;
    vector s1[2], s2[3];
    // The second derivative also needs the first surface derivatives, so s1 is requested when
    // either is wanted.
    S->eval(uv, P, want1 || want2 ? s1 : nullptr, want2 ? s2 : nullptr);
    if (!is_null_ref(pos))
        pos = P;
    if (want1)
        D1 = d1.u * s1[0] + d1.v * s1[1];
    // On S = (u, v, uv) with pcurve (t, t*t) at t = 1, d1 is (1,2) and d2 is (0,2). The d2 terms
    // give (0,2,2) and the mixed term adds (0,0,4), making (0,2,6), the second derivative of (t,
    // t*t, t*t*t).
    if (want2)
        D2 = d2.u * s1[0] + d2.v * s1[1] + (d1.u * d1.u) * s2[0] + (2.0 * d1.u * d1.v) * s2[1] +
             (d1.v * d1.v) * s2[2];
}

// The first half of the result is the side in u, the second the side in v. Ahead of the point the
// curve moves with (du, dv), behind it against it, so the two sides give opposite quadrants:
// (1,-2) gives above_below for above and below_above for below. A zero du is grouped with the
// negative values, a zero dv with the positive ones.
evaluate_surface_quadrant par_int_cur_quadrant(double du, double dv, evaluate_curve_side side) {
    if (side == evaluate_curve_unknown)
        return evaluate_surface_unknown;
    if (side == evaluate_curve_above) {
        if (du > 0.0)
            return dv >= 0.0 ? evaluate_surface_above_above : evaluate_surface_above_below;
        return dv >= 0.0 ? evaluate_surface_below_above : evaluate_surface_below_below;
    }
    if (du > 0.0)
        return dv >= 0.0 ? evaluate_surface_below_below : evaluate_surface_below_above;
    return dv >= 0.0 ? evaluate_surface_above_below : evaluate_surface_above_above;
}

int par_int_cur::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side side) const {
    return evaluate_iter(t, nullptr, P, derivs, nd, side);
}

int par_int_cur::evaluate_iter(double t, curve_evaldata *given, position &pos, vector **derivs, int nd,
                               evaluate_curve_side side) const {
    curve_evaluator_poll();
    bool tr = tracing(30);
    if (tr)
        trace_on_surface_evaluate("par_int_cur", t, nd, fitol_data);
    if (nd < 0)
        nd = 0;
    int sign = side == evaluate_curve_above ? 1 : side == evaluate_curve_below ? -1 : 0;
    surface const *S = on_surface();
    bs2_curve pc = on_pcurve();
    if (fitol_data == 0.0 || S == nullptr || pc == nullptr) {
        if (tr)
            obri_fprintf(debug_file_ptr, "\t\t\texact curve, used bs3\n");
        return bs3_curve_evaluate(t, cur_data, pos, derivs, nd, sign);
    }
    // The surface route stops at the fourth derivative, while the spline route above receives the
    // full nd. Callers must go by the returned count: for nd = 6 this route fills at most four.
    int n = nd < 4 ? nd : 4;
    // A cache of another kind, or none, casts to null, and the surface is then evaluated without
    // one.
    par_int_cur_evaldata *cache = dynamic_cast<par_int_cur_evaldata *>(given);
    surface_evaldata *sdata = cache ? cache->surf_data : nullptr;
    if (given)
        given->residue = 0.0;
    // Only the pcurve's first derivative decides the quadrant.
    auto quadrant = [side](par_pos const &, par_vec const *w) { return par_int_cur_quadrant(w[0].u, w[0].v, side); };
    return evaluate_on_surface(t, pc, n, sign, *S, sdata, quadrant, pos, derivs, tr, "par_intcur pos  (");
}

void par_int_cur::save_data() const {
    // Readers before the flag evaluate on the first surface only; the oldest keep only the pair
    // the curve is the image of, in its own slot.
    save_on_surface_int_cur({cur_data, fitol_data, surf1_data, surf2_data, pcur1_data, pcur2_data, on_surf1_data},
                            {OLD_PAR2_CUR, OLD_PAR_CUR, true, true}, [this] { int_cur::save_data(); });
}

void par_int_cur::restore_data() {
    // The order mirrors save_data, which writes the flag after the base record. For records
    // without a flag nothing more is read and the curve lies on surf1.
    int_cur::restore_data();
    on_surf1_data = restore_on_surf1();
}

subtype_object *restore_par_int_cur() {
    par_int_cur *volatile made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        made = new par_int_cur;
        // If reading raises, the handler deletes the partly filled object. After the deletion
        // below, made is cleared so that the handler cannot free it again.
        made->restore_data();
        // A record without its approximation has nothing to evaluate.
        if (made->cur_data == nullptr) {
            delete made;
            made = nullptr;
        }
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            delete made;
            made = nullptr;
        }
    EXCEPTION_END
    return made;
}
