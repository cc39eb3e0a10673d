/*
 * Evaluates the projection of a curve onto a surface by relaxing three unknowns, the curve
 * parameter s and the surface's u and v, from a start given by the spline approximation or by a
 * cache. The result is the surface point in the plane across the spline at t at which the
 * projected curve's point stands perpendicular to the surface. Derivatives then come from
 * differentiating those same conditions, order by order. Outside the safe range, off the surface's
 * parameter range or where the equations degenerate, the spline answers instead. Splitting,
 * appending and saving keep the range of the projected curve in step with the spline.
 */
#include "kernel/kerngeom/intcur/proj_int_cur.h"

#include <math.h>

#include <string>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/intcur/composed_derivs.h"
#include "kernel/kerngeom/intcur/int_int_cur.h"
#include "kernel/kerngeom/intcur/surf_int_cur.h"
#include "kernel/kerngeom/intcur/intcur_errmod.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_evaldata.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/solvers.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

// Bounds for the iterations: relaxation passes in evaluate_iter, halvings of a reverted step
// there, and Newton steps in proj_param.
int const proj_int_cur_pass_limit = 20;
int const proj_int_cur_revert_limit = 10;
int const proj_int_cur_param_limit = 500;

namespace {

// Ties the saved name to its restore function; the string must stay equal to what type_name()
// returns.
restore_subtype_def proj_int_cur_def("projcur", restore_proj_int_cur);

bool tracing(unsigned level) { return curve_module_header.level >= level && debug_file_ptr != nullptr; }
void trace(char const *text) { obri_fprintf(debug_file_ptr, "%s", text); }
void trace_pos(char const *before, position const &p, char const *after) {
    obri_fprintf(debug_file_ptr, "%s", before);
    p.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "%s", after);
}

// Row k holds the weights of the k-th derivative of a product, for k up to 3, the highest order
// evaluate_iter gives.
double const binomial[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};

evaluate_curve_side opposite(evaluate_curve_side s) {
    return s == evaluate_curve_above ? evaluate_curve_below : s == evaluate_curve_below ? evaluate_curve_above : s;
}

}  // namespace

// ---- the cache

proj_int_cur_evaldata::proj_int_cur_evaldata(curve const *c, surface const *s)
    : last_param(0.0), last_side(evaluate_curve_unknown), last_uv(0.0, 0.0),
      last_quadrant(evaluate_surface_below_below), curve_data(nullptr), surf_data(nullptr) {
    // Owns a cache for the curve and one for the surface, so both can go on from their own last
    // answers. Either is null when its object is missing.
    curve_data = c ? c->make_evaldata() : nullptr;
    surf_data = s ? s->make_evaldata() : nullptr;
}

proj_int_cur_evaldata::~proj_int_cur_evaldata() {
    delete curve_data;
    delete surf_data;
}

// ---- the kind

proj_int_cur::proj_int_cur() : proj_curve(nullptr), proj_range(0.0, 0.0), on_surf1_data(1) {}

proj_int_cur::proj_int_cur(curve const &c, interval const &range, bs3_curve cur, double fitol, surface const &s1,
                           surface const &s2, int on1, bs2_curve p1, bs2_curve p2, interval const &safe)
    : int_cur(cur, fitol, s1, s2, p1, p2, safe), proj_curve(nullptr), proj_range(range), on_surf1_data(on1 ? 1 : 0) {
    proj_curve = c.copy_curve();
    // Without a given safe range it is worked out here, after the base has taken over the spline
    // and the surfaces that it is derived from.
    if (is_null_ref(safe))
        proj_int_cur::set_safe_range();
}

proj_int_cur::proj_int_cur(proj_int_cur const &other)
    : int_cur(other), proj_curve(nullptr), proj_range(other.proj_range), on_surf1_data(other.on_surf1_data) {
    proj_curve = other.proj_curve ? other.proj_curve->copy_curve() : nullptr;
}

proj_int_cur::~proj_int_cur() { delete proj_curve; }

int proj_int_cur::id() {
    static int const number = assign_subtype_number();
    return number;
}
int proj_int_cur::type() const { return id(); }
char const *proj_int_cur::type_name() const { return "projcur"; }
subtrans_object *proj_int_cur::copy() const { return new proj_int_cur(*this); }

// Replaces the surface and pcurve in the slot that is not projected to. The surface is copied but
// p is taken over, so the caller must not delete it, and it must not be the spline already held
// there, which is deleted first.
void proj_int_cur::set_other_surface(surface const &s, bs2_curve p) {
    // Copied before the old surface is deleted, so s may refer to that very surface.
    surface *copy = is_null_ref(s) ? nullptr : s.copy_surf();
    if (on_surf1_data) {
        delete surf2_data;
        surf2_data = copy;
        bs2_curve_delete(pcur2_data);
        pcur2_data = p;
    } else {
        delete surf1_data;
        surf1_data = copy;
        bs2_curve_delete(pcur1_data);
        pcur1_data = p;
    }
}

int proj_int_cur::operator==(subtype_object const &o) const {
    if (!int_cur::operator==(o))
        return 0;
    proj_int_cur const &other = static_cast<proj_int_cur const &>(o);
    if ((proj_curve == nullptr) != (other.proj_curve == nullptr))
        return 0;
    if (proj_curve && *proj_curve != *other.proj_curve)
        return 0;
    if (fabs(proj_range.start_pt() - other.proj_range.start_pt()) > resnor ||
        fabs(proj_range.end_pt() - other.proj_range.end_pt()) > resnor)
        return 0;
    return on_surf1_data == other.on_surf1_data;
}

// The projected curve has to move along with the base data, or the perpendiculars to the surface
// would no longer meet it.
void proj_int_cur::operator*=(transf const &t) {
    int_cur::operator*=(t);
    if (proj_curve)
        *proj_curve *= t;
}

// A derivative of order k needs the surface to order k + 1, hence the minus one. A surface good
// for 4 and a curve good for 2 give 2; a surface good for 0 gives -1, raised to 0.
int proj_int_cur::accurate_derivs(interval const &) const {
    surface const *S = on_surface();
    int a = S ? S->accurate_derivs() - 1 : 0;
    int b = proj_curve ? proj_curve->accurate_derivs() : 0;
    int n = a < b ? a : b;
    return n < 0 ? 0 : n > 3 ? 3 : n;
}

void proj_int_cur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *l = leader ? leader : "";
    std::string nested = std::string(l) + "\t";
    obri_fprintf(fp, "projection of curve to surface\n%s", l);
    debug_data(leader, brief, fp);
    obri_fprintf(fp, "\n%scurve being projected ", l);
    if (proj_curve == nullptr)
        obri_fprintf(fp, "NULL");
    else if (brief)
        obri_fprintf(fp, "%s", proj_curve->type_name());
    else
        proj_curve->debug(nested.c_str(), fp);
    obri_fprintf(fp, "\n%sparameter range ", nested.c_str());
    proj_range.debug(fp);
    obri_fprintf(fp, "\n%sprojecting to surface %c", l, on_surf1_data ? '1' : '2');
}

void proj_int_cur::set_safe_range() {
    safe_range = curve_on_surface_safe_range(cur_data, on_surface(), on_pcurve());
    if (tracing(35)) {
        obri_fprintf(debug_file_ptr, "proj_int_cur::set_safe_range ");
        safe_range.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
}

// Finds by Newton's method the parameter s at which the projected curve crosses the plane through
// X normal to D. For X = (5,0,0), D along x and Q(s) = (2s,3,0), a start at s = 1 has e = 3 and q
// = 2, so the next s is 2.5, where e is 0. A projected curve must be present.
double proj_int_cur::proj_param(position const &X, unit_vector const &D, double t) const {
    if (tracing(35)) {
        trace("proj_int_cur::proj_param:\n");
        trace_pos("\tpoint ", X, "\n\tdirection ");
        vector(D).debug(debug_file_ptr);
        trace("\n\tproj curve parameter ");
        debug_real(t, debug_file_ptr);
        debug_newline(debug_file_ptr);
    }
    interval r = bs3_curve_range(cur_data);
    double L = r.length();
    // The start assumes that both parameters run in proportion; a spline range of zero length
    // starts at the beginning of proj_range.
    double s = proj_range.interpolate(L > 0.0 ? (t - r.start_pt()) / L : 0.0);
    int approx = proj_curve->approx_error() != 0.0;
    auto run = [&](int approx_ok) {
        for (int pass = 0; pass < proj_int_cur_param_limit; ++pass) {
            position Q;
            vector Qd;
            proj_curve->eval(s, Q, Qd, NULL_REF, 0, approx_ok);
            double e = (X - Q) % D;
            if (tracing(35)) {
                trace("\terror ");
                debug_real(e, debug_file_ptr);
                debug_newline(debug_file_ptr);
            }
            if (fabs(e) < resabs)
                return;
            double q = Qd % D;
            // A curve running across the direction gives no step: it cannot converge.
            if (q == 0.0)
                break;
            double next = s + e / q;
            if (!std::isfinite(next))
                break;
            s = next;
        }
        sys_error(ITER_LIMIT_CUR);
    };
    // If the projected curve is itself approximate, a first run accepts its approximation, and the
    // second refines that s with exact evaluation.
    run(approx);
    if (approx)
        run(0);
    return s;
}

void proj_int_cur::split(double t, position const &pos, int_cur **const pieces) {
    position X = is_null_ref(pos) ? eval_position(t) : pos;
    unit_vector D = point_direction(X, parameter(t));
    // Must come before split_int_cur: proj_param starts from the range of cur_data, which has to
    // be still undivided.
    double s = proj_param(X, D, t);
    proj_int_cur *made = new proj_int_cur;
    interval whole = proj_range;
    if (!split_int_cur(t, pos, made, pieces)) {
        delete made;
        return;
    }
    made->proj_curve = proj_curve ? proj_curve->copy_curve() : nullptr;
    made->on_surf1_data = on_surf1_data;
    proj_int_cur *first = static_cast<proj_int_cur *>(pieces[0]);
    proj_int_cur *second = static_cast<proj_int_cur *>(pieces[1]);
    // The projected curve stays whole in both pieces and only its range is divided: [0, 10] cut at
    // s = 4 becomes [0, 4] and [4, 10].
    first->proj_range = interval(whole.start_pt(), s);
    second->proj_range = interval(s, whole.end_pt());
}

void proj_int_cur::append(int_cur &other) {
    // Only the length of the other's range is added, so [0, 4] with [7, 10] becomes [0, 7]. This
    // presumes that the other piece carries on along the same projected curve. The range is read
    // before the base call, which takes other as non-const and may change it.
    proj_int_cur const *o = dynamic_cast<proj_int_cur const *>(&other);
    if (o)
        proj_range = interval(proj_range.start_pt(),
                              proj_range.end_pt() + (o->proj_range.end_pt() - o->proj_range.start_pt()));
    int_cur::append(other);
}

curve_evaldata *proj_int_cur::make_evaldata() const { return new proj_int_cur_evaldata(proj_curve, on_surface()); }

int proj_int_cur::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side side) const {
    return evaluate_iter(t, nullptr, P, derivs, nd, side);
}

// The relaxation starts from the given cache if that holds an answer, and leaves its own answer
// there for the next call. Returns the number of derivatives delivered, which can be below nd.
int proj_int_cur::evaluate_iter(double t, curve_evaldata *given, position &pos, vector **derivs, int nd,
                                evaluate_curve_side side) const {
    curve_evaluator_poll();
    bool tr = tracing(30), tr35 = tracing(35);
    if (tr) {
        trace("\t\t\tproj_int_cur::evaluate, parameter ");
        debug_real(t, debug_file_ptr);
        debug_newline(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\t\t\tnd = %d\n", nd);
        trace(side == evaluate_curve_above   ? "\n\t\t\tEvaluating above\n"
              : side == evaluate_curve_below ? "\n\t\t\tEvaluating below\n"
                                             : "\n\t\t\tSide flag = unknown\n");
    }
    if (nd < 0)
        nd = 0;
    int sign = side == evaluate_curve_above ? 1 : side == evaluate_curve_below ? -1 : 0;
    // Nudging t towards the requested side decides which evaluator serves at the ends of the safe
    // range. With a range of [0, 1], t = 1 from above falls outside and uses the spline, while t =
    // 1 from below stays inside.
    double tt = t + sign * bs3_curve_knottol();
    surface const *S = on_surface();
    bs2_curve pc = on_pcurve();
    // A fit tolerance of zero means the spline is exact, so there is nothing to relax.
    if (fitol_data == 0.0 || tt < safe_range || tt > safe_range || S == nullptr || proj_curve == nullptr) {
        if (tr)
            trace("\t\t\tat curve end, used bs3\n");
        return bs3_curve_evaluate(t, cur_data, pos, derivs, nd, sign);
    }
    int n = nd < 3 ? nd : 3;
    vector A[5];
    for (vector &a : A)
        a = vector(0.0, 0.0, 0.0);
    position Apos;
    vector *aslots[4] = {&A[1], &A[2], &A[3], &A[4]};
    // One order more than asked for: the first condition contains A', so its k-th derivative
    // reaches A of order k + 1.
    bs3_curve_evaluate(t, cur_data, Apos, aslots, n + 1, sign);
    A[0] = Apos - position(0.0, 0.0, 0.0);
    unit_vector T = normalise(A[1]);

    // A cache of another kind gives null here, and the evaluation then runs without one. With none
    // given, a temporary one serves the passes of this call alone.
    proj_int_cur_evaldata *cache = dynamic_cast<proj_int_cur_evaldata *>(given);
    proj_int_cur_evaldata *temporary = nullptr;
    if (given == nullptr && use_eval_data.on())
        cache = temporary = new proj_int_cur_evaldata(proj_curve, S);
    curve_evaldata *cdata = cache ? cache->curve_data : nullptr;
    surface_evaldata *sdata = cache ? cache->surf_data : nullptr;
    // Frees the temporary cache on every way out, raised errors included.
    struct temp_owner {
        proj_int_cur_evaldata *p;
        ~temp_owner() { delete p; }
    } owner{temporary};

    interval const br = bs3_curve_range(cur_data);
    double const L = fabs(br.length());
    double s;
    evaluate_curve_side cside = side;
    par_pos uv;
    evaluate_surface_quadrant q = evaluate_surface_below_below;
    if (cache && cache->valid && cache != temporary) {
        s = cache->last_param;
        cside = cache->last_side;
        uv = cache->last_uv;
        q = cache->last_quadrant;
    } else {
        if (pc) {
            uv = bs2_curve_position(limit_param(parameter(t), pc), pc);
        } else {
            position foot;
            S->point_perp(Apos, foot, NULL_REF, uv);
        }
        // Same proportion as in proj_param: with a spline range of [0, 2] and proj_range [10, 20],
        // t = 0.5 starts at s = 12.5.
        s = proj_range.interpolate(L > 0.0 ? (t - br.start_pt()) / L : 0.0);
    }
    // Squared because the residue is a sum of squares. Without a requested tolerance it is zero,
    // and the loop normally ends on the size of the step.
    double tol2 = cache && cache->requested_tol > 0.0 ? cache->requested_tol * cache->requested_tol : 0.0;
    // The curve's box, widened by five fit tolerances, gives the extent in u and v that matters
    // here. Lu and Lv scale the tests for small and for overlong steps.
    box const bb = bs3_curve_box(cur_data, 5.0 * fitol_data);
    double const Lu = fabs(S->param_range_u(bb).length()), Lv = fabs(S->param_range_v(bb).length());

    position Q, Sp;
    vector Qd[4];
    for (vector &x : Qd)
        x = vector(0.0, 0.0, 0.0);
    vector s1[2], s2[3], s3[4], s4[5];
    vector *lv[4] = {s1, s2, s3, s4};
    for (int l = 0; l < 4; ++l)
        for (int i = 0; i < l + 2; ++i)
            lv[l][i] = vector(0.0, 0.0, 0.0);
    int qgot = 0, sgot = 0;
    double ds = 0.0, du = 0.0, dv = 0.0;
    double prev = 0.0, residue = 0.0;
    bool final_revert = false;
    int counter = -1;  // idle until a step is reverted
    for (int pass = 0; pass < proj_int_cur_pass_limit; ++pass) {
        vector *qslots[1] = {&Qd[0]};
        qgot = proj_curve->evaluate_iter(s, cdata, Q, qslots, 1, cside);
        // If the projected curve runs against the spline, going above t means going below s, so
        // its side is turned round and the point taken again.
        if (pass == 0 && cside != evaluate_curve_unknown && (Qd[0] % A[1]) < 0.0) {
            cside = opposite(cside);
            qgot = proj_curve->evaluate_iter(s, cdata, Q, qslots, 1, cside);
            if (tr35)
                trace("Projected curve opposes true curve\n");
        }
        // Second derivatives are needed even for a position, because the matrix of the step
        // contains them.
        sgot = S->evaluate_iter(uv, sdata, Sp, lv, 2, q);
        vector const &Su = s1[0], &Sv = s1[1];
        vector G = Q - Sp, H = Sp - Apos;
        // The three conditions: r1 puts the surface point in the plane across the spline at t, and
        // r2 and r3 make the line to the projected curve's point perpendicular to the surface.
        double r1 = H % T, r2 = G % Su, r3 = G % Sv;
        double uu = Su % Su, vv = Sv % Sv;
        // Dividing by the squared lengths of Su and Sv turns the two products into squared
        // distances like r1, since T has unit length. The sum no longer depends on how the surface
        // is parametrised.
        residue = (uu > 0.0 ? r2 * r2 / uu : r2 * r2) + r1 * r1 + (vv > 0.0 ? r3 * r3 / vv : r3 * r3);
        // An evaluator nested in the projected curve has an error of its own, which counts towards
        // this one.
        if (cdata)
            residue += cdata->residue;
        if (tr35) {
            obri_fprintf(debug_file_ptr, "Step number %d\n", pass);
            obri_fprintf(debug_file_ptr, "s = %.15g, uv = ( %.15g, %.15g )\n", s, uv.u, uv.v);
            obri_fprintf(debug_file_ptr, "s = %.15g residue = %.15g\n", s, residue);
        }
        if (residue <= tol2 || final_revert)
            break;
        // Once a step was reverted, every following pass halves the step once more; too many
        // and the iteration gives up at the best point it had.
        if (counter >= 0 && ++counter > proj_int_cur_revert_limit)
            break;
        if (pass > 0 && fabs(du) < resnor * Lu && fabs(dv) < resnor * Lv && fabs(ds) < resnor * L) {
            if (tr35)
                trace("Last step small - relaxation finishing\n");
            if (!(residue > prev))
                break;
            if (tr35)
                trace("Last step increased residue - using previous solution\n");
            s -= ds;
            uv.u -= du;
            uv.v -= dv;
            // One more pass evaluates curve and surface at the restored point, so that Q, Sp and
            // the derivatives match s and uv again before the loop ends.
            final_revert = true;
            continue;
        }
        if (pass > 0 && residue > prev) {
            if (tr35)
                trace("Residue increased; reducing step\n");
            s -= ds;
            uv.u -= du;
            uv.v -= dv;
            // The next pass finds the old residue and solves for the same step, now halved once.
            // Every further failure costs two passes, so the tried fractions run 1/2, 1/8, 1/32,
            // 1/128 and 1/512 before the limit stops them.
            if (counter < 0)
                counter = 0;
            continue;
        }
        if (tr35)
            trace("Residue has fallen\n");
        // A residue that truly fell ends the reduction (the pass after a revert finds the residue
        // it had, and goes on halving).
        if (pass > 0 && residue < prev)
            counter = -1;
        // Rows are the derivatives of r1, r2 and r3 by u, v and s. The solver overwrites b with
        // the solution, whose negative is the Newton step.
        double M[9] = {Su % T, Sv % T, 0.0, (G % s2[0]) - uu, (G % s2[1]) - (Su % Sv), Qd[0] % Su,
                       (G % s2[1]) - (Su % Sv), (G % s2[2]) - vv, Qd[0] % Sv};
        double b[3] = {r1, r2, r3};
        if (!LNS_3x3(M, b)) {
            if (tr35)
                trace("\t Can't solve linear system\n");
            break;
        }
        du = -b[0];
        dv = -b[1];
        ds = -b[2];
        // No unknown may move by more than a tenth of its extent, and all three are scaled alike
        // to keep the direction. With L = 10 and ds = 3 as the worst, big is 3, and the step is
        // divided by 3 so that ds becomes 1.
        double big = 0.0;
        if (L > 0.0 && fabs(ds) / (0.1 * L) > big)
            big = fabs(ds) / (0.1 * L);
        if (Lu > 0.0 && fabs(du) / (0.1 * Lu) > big)
            big = fabs(du) / (0.1 * Lu);
        if (Lv > 0.0 && fabs(dv) / (0.1 * Lv) > big)
            big = fabs(dv) / (0.1 * Lv);
        if (big > 1.0) {
            ds /= big;
            du /= big;
            dv /= big;
            if (tr35)
                trace("Truncated step\n");
        }
        for (int k = 0; k < counter; ++k) {
            ds /= 2.0;
            du /= 2.0;
            dv /= 2.0;
        }
        s += ds;
        uv.u += du;
        uv.v += dv;
        prev = residue;
        if (tr35)
            obri_fprintf(debug_file_ptr, "Step: ds = %.15g, duv = ( %.15g, %.15g )\n", ds, du, dv);
    }
    // A temporary cache dies with this call, so only the caller's is filled in. The residue goes
    // along because an enclosing evaluator adds it to its own.
    if (cache && cache != temporary) {
        cache->last_param = s;
        cache->last_side = cside;
        cache->last_uv = uv;
        cache->last_quadrant = q;
        cache->residue = residue;
        cache->valid = 1;
    }
    // A solution beyond the end of a non-periodic direction lies off the surface, so the spline's
    // point and up to two of its derivatives are returned. The slack of resabs lets solutions on
    // the boundary pass.
    if (S->parametric()) {
        interval ur = S->param_range_u(), vr = S->param_range_v();
        bool out_u = !S->periodic_u() && ((ur.bounded_below() && uv.u < ur.start_pt() - resabs) ||
                                          (ur.bounded_above() && uv.u > ur.end_pt() + resabs));
        bool out_v = !S->periodic_v() && ((vr.bounded_below() && uv.v < vr.start_pt() - resabs) ||
                                          (vr.bounded_above() && uv.v > vr.end_pt() + resabs));
        if (out_u || out_v) {
            if (tr35) {
                trace("Final uv out of range - using approx curve\n");
                obri_fprintf(debug_file_ptr, "evaluate: off sf at t = %.15g\n", t);
                obri_fprintf(debug_file_ptr, "uv = ( %.15g, %.15g )\n", uv.u, uv.v);
                obri_fprintf(debug_file_ptr, "u range = [ %.15g, %.15g ]\n", ur.start_pt(), ur.end_pt());
                obri_fprintf(debug_file_ptr, "v range = [ %.15g, %.15g ]\n", vr.start_pt(), vr.end_pt());
            }
            if (!is_null_ref(pos))
                pos = Apos;
            int m = n < 2 ? n : 2;
            for (int i = 0; i < m; ++i)
                if (derivs && derivs[i])
                    *derivs[i] = A[i + 1];
            return m;
        }
    }
    if (!is_null_ref(pos))
        pos = Sp;
    if (n == 0)
        return 0;
    auto approx_answer = [&](int upto) {
        for (int i = 0; i < upto; ++i)
            if (derivs && derivs[i])
                *derivs[i] = A[i + 1];
        return upto;
    };
    // The relaxation asked for the first derivative only; higher ones are fetched now, at the
    // final s.
    if (qgot < n) {
        vector *qslots[3] = {&Qd[0], &Qd[1], &Qd[2]};
        qgot = proj_curve->evaluate_iter(s, cdata, Q, qslots, n, cside);
    }
    evaluate_surface_quadrant dq = q;
    // Picks the patch of the surface on which the curve lies on the requested side. Seen from
    // below, a curve with rising u and falling v comes from smaller u and larger v, which gives
    // below_above.
    if (side != evaluate_curve_unknown) {
        bool pu = (s1[0] % A[1]) > 0.0, pv = (s1[1] % A[1]) > 0.0;
        if (sign < 0) {
            pu = !pu;
            pv = !pv;
        }
        dq = pu ? (pv ? evaluate_surface_above_above : evaluate_surface_above_below)
                : (pv ? evaluate_surface_below_above : evaluate_surface_below_below);
        if (cache && cache != temporary)
            cache->last_quadrant = dq;
    }
    // Order n needs the surface to n + 1, because the second and third conditions contain Su and
    // Sv themselves.
    if (dq != q || sgot < n + 1)
        sgot = S->evaluate_iter(uv, sdata, Sp, lv, n + 1, dq);

    // The three conditions F1 = (S - A)·A', F2 = (Q - S)·Su, F3 = (Q - S)·Sv vanish along the
    // curve; at each order their derivatives are linear in the new rates (u, v, s) with the
    // same matrix, the rest coming from the lower rates.
    vector const &Su = s1[0], &Sv = s1[1];
    vector G = Q - Sp, H = Sp - Apos;
    double E11 = (G % s2[0]) - (Su % Su), E12 = (G % s2[1]) - (Su % Sv), E22 = (G % s2[2]) - (Sv % Sv);
    double a = Qd[0] % Su, b = Qd[0] % Sv;
    double alpha = Su % A[1], beta = Sv % A[1];
    // Taking b times the second equation less a times the third removes s and leaves c u + d v.
    // With the first equation that makes a 2x2 system for u and v, whose determinant is -det.
    double c = b * E11 - a * E12, d = b * E12 - a * E22;
    double det = beta * c - alpha * d;
    double gamma = (A[1] % A[1]) - (H % A[2]);
    double lim = fabs(gamma * c) > fabs(gamma * d) ? fabs(gamma * c) : fabs(gamma * d);
    // Too small a determinant makes the rates meaningless, so the spline's derivatives are
    // returned. Written with a negated comparison so that a NaN also ends up here.
    if (!(fabs(det) >= resnor * lim) || det == 0.0)
        return approx_answer(n < 2 ? n : 2);

    double ru[4] = {0, 0, 0, 0}, rv[4] = {0, 0, 0, 0}, rs[4] = {0, 0, 0, 0};
    vector const *SL[4] = {s1, s2, s3, s4};
    vector const *SuL[3] = {&s2[0], &s3[0], &s4[0]};
    vector const *SvL[3] = {&s2[1], &s3[1], &s4[1]};
    // The projected curve as a surface of its u alone.
    vector ql[3][2] = {{Qd[0], vector(0, 0, 0)}, {Qd[1], vector(0, 0, 0)}, {Qd[2], vector(0, 0, 0)}};
    vector const *QL[3] = {ql[0], ql[1], ql[2]};
    double const zero[4] = {0, 0, 0, 0};
    vector Pd[4], Sd[4], Sud[4], Svd[4], Qj[4];
    Pd[0] = Sd[0] = Sp - position(0.0, 0.0, 0.0);
    Sud[0] = Su;
    Svd[0] = Sv;
    Qj[0] = Q - position(0.0, 0.0, 0.0);
    int reached = 0;
    for (int k = 1; k <= n; ++k) {
        if (k > 1 && (qgot < k || sgot < k + 1))
            break;
        // The k-th derivatives without the k-th rates.
        for (int j = 1; j <= k; ++j) {
            // Lower orders are formed afresh on every round: when last computed, the highest of
            // them still lacked its own rates.
            Sd[j] = composed_derivative(SL, ru, rv, j);
            Sud[j] = composed_derivative(SuL, ru, rv, j);
            Svd[j] = composed_derivative(SvL, ru, rv, j);
            Qj[j] = composed_derivative(QL, rs, zero, j);
        }
        double p1 = 0.0, p2 = 0.0, p3 = 0.0;
        for (int j = 0; j <= k; ++j) {
            double cb = binomial[k][j];
            // The k-th derivative of each product, summed with binomial weights. The rates of
            // order k are still zero, so the sums are exactly the known part of the equations.
            p1 += cb * ((Sd[j] - A[j]) % A[k - j + 1]);
            p2 += cb * ((Qj[j] - Sd[j]) % Sud[k - j]);
            p3 += cb * ((Qj[j] - Sd[j]) % Svd[k - j]);
        }
        // alpha u + beta v = -p1; E11 u + E12 v + a s = -p2; E12 u + E22 v + b s = -p3.
        double g = -p1, h = -(b * p2 - a * p3);
        double x = (g * d - beta * h) / -det, y = (alpha * h - c * g) / -det;
        ru[k] = x;
        rv[k] = y;
        Pd[k] = composed_derivative(SL, ru, rv, k);
        if (derivs && derivs[k - 1])
            *derivs[k - 1] = Pd[k];
        reached = k;
        // The rate of s serves only the next order, so it is skipped when that order is not wanted
        // or cannot be supported.
        if (k == n || qgot < k + 1 || sgot < k + 2)
            break;
        // s^(k) from the condition with the larger of |a|, |b|.
        double from_u = a != 0.0 ? (-p2 - E11 * x - E12 * y) / a : 0.0;
        double from_v = b != 0.0 ? (-p3 - E12 * x - E22 * y) / b : 0.0;
        if (a == 0.0 && b == 0.0)
            break;
        rs[k] = fabs(b) >= fabs(a) ? from_v : from_u;
        if (tracing(40)) {
            obri_fprintf(debug_file_ptr, "Qs_Pu = %.15g Qs_Pv = %.15g\n", a, b);
            obri_fprintf(debug_file_ptr, "%.15g\n%.15g\n%.15g\n%.15g\n", from_u, from_v, from_u - from_v,
                         rs[k] != 0.0 ? (from_u - from_v) / rs[k] : 0.0);
        }
    }
    return reached;
}

void proj_int_cur::save_data() const {
    int v = save_version_number;
    if (v >= 103) {
        int_cur::save_data();
        save_curve(proj_curve);
        write_interval(proj_range);
        write_logical(on_surf1_data, 200, "surf2", "surf1");
        write_newline(1);
        return;
    }
    // The older layout has no place for the projected curve, its range or the flag, hence the
    // warning. The surface projected to and its pcurve are written in their own slot, with nulls
    // in the other.
    sys_warning(OLD_PROJ_CUR);
    bs3_curve_save(cur_data);
    write_real(fitol_data);
    write_newline(1);
    save_surface(on_surf1_data ? surf1_data : nullptr);
    write_newline(1);
    save_surface(on_surf1_data ? nullptr : surf2_data);
    write_newline(1);
    bs2_curve_save(on_surf1_data ? pcur1_data : nullptr);
    write_newline(1);
    bs2_curve_save(on_surf1_data ? nullptr : pcur2_data);
    write_newline(1);
}

// Reads in the order in which save_data writes for version 103 and later.
void proj_int_cur::restore_data() {
    int_cur::restore_data();
    delete proj_curve;
    // Cleared before the read, so that an error raised in restore_curve does not leave the
    // destructor a dangling pointer.
    proj_curve = nullptr;
    proj_curve = restore_curve();
    proj_range = read_interval();
    // The pair of words must stand in the same order as in save_data, the false one first.
    on_surf1_data = read_logical("surf2", "surf1") ? 1 : 0;
    // For data of these versions the safe range is worked out afresh from the restored spline,
    // surface and pcurve.
    if (restore_version_number < 107)
        set_safe_range();
}

subtype_object *restore_proj_int_cur() {
    // Volatile, so that the catch branch sees the pointer as last assigned even if control gets
    // there by a long jump.
    proj_int_cur *volatile made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        made = new proj_int_cur;
        made->restore_data();
        // Without the projected curve, an approximation or a finite range to map there is
        // nothing to evaluate.
        if (made->cur_data == nullptr || made->projected_curve() == nullptr || !made->projected_range().finite()) {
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
