/*
 * Answers queries on a ruled strip by asking the curve for points and ranges and the supporting
 * surface for the normal. Evaluation starts from frame_at and adds normal_rate when the change of
 * the normal matters. The foot search in point_perp iterates on eval, while param, point_prin_curv
 * and test_point_tol get their parameters through that search. Frames carry the unreversed normal,
 * and code that depends on the sense of v applies reverse_v itself. Saving and restoring must keep
 * to the same field order.
 */
#include "kernel/kerngeom/surface/stripc.h"

#include <math.h>

#include <string>

#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"

// With a debug file open, level 30 reports the result of a foot search and level 35 adds the
// details of each pass.
module_debug stcdef_module_header("stcdef");

namespace {

constexpr int stripc_type = 20;

restore_su_def stripc_restore_def(stripc_type, "stripc", restore_stripc);

bool infinite_curvature(double k) { return k == HUGE_VAL || k == -HUGE_VAL; }

// What the strip needs of its curve and surface at one curve parameter.
struct strip_frame {
    position P;     // γ(u)
    vector D1;      // γ'(u)
    vector D2;      // γ''(u), when curvature is wanted
    double L;       // |γ'(u)|
    unit_vector nS; // the supporting surface's normal, unreversed
};

void trace_vector(char const *before, vector const &v, char const *after) {
    obri_fprintf(debug_file_ptr, "%s", before);
    v.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "%s", after);
}

void trace_params(char const *before, double u, double v, char const *after) {
    obri_fprintf(debug_file_ptr, "%s", before);
    par_pos(u, v).debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "%s", after);
}

}  // namespace

// ---- life cycle

stripc::stripc() : cur(nullptr), surf(nullptr), pcur(nullptr), reverse_v(0) {}

stripc::stripc(curve const &c, surface const &s, pcurve const *p)
    : cur(c.make_copy()), surf(s.make_copy()), pcur(p ? new pcurve(*p) : nullptr), reverse_v(0) {}

// The base copy carries the subset range across; the three owned objects are duplicated so that
// each strip can delete its own.
stripc::stripc(stripc const &other)
    : surface(other),
      cur(::copy_curve(other.cur)),
      surf(::copy_surf(other.surf)),
      pcur(other.pcur ? new pcurve(*other.pcur) : nullptr),
      reverse_v(other.reverse_v) {}

stripc &stripc::operator=(stripc const &other) {
    if (this == &other)
        return *this;
    surface::operator=(other);
    // All three copies are taken before anything is deleted, so an error raised while copying
    // leaves the old curve, surface and pcurve in place.
    curve *c = ::copy_curve(other.cur);
    surface *s = ::copy_surf(other.surf);
    pcurve *p = other.pcur ? new pcurve(*other.pcur) : nullptr;
    delete cur;
    delete surf;
    delete pcur;
    cur = c;
    surf = s;
    pcur = p;
    reverse_v = other.reverse_v;
    return *this;
}

stripc::~stripc() {
    delete cur;
    delete surf;
    delete pcur;
}

surface *stripc::make_copy() const { return new stripc(*this); }

surface &stripc::operator*=(transf const &t) {
    if (is_null_ref(t))
        return *this;
    if (cur)
        *cur *= t;
    if (surf)
        *surf *= t;
    if (pcur)
        *pcur *= t;
    // The strip normal is a cross product, and the cross product of two mirrored vectors is the
    // opposite of the mirrored product. The extra negate() makes up for that sign.
    if (t.reflect())
        negate();
    return *this;
}

// Turning the supporting normal and toggling reverse_v cancel out in the sweep direction: +nS
// becomes -(-nS). S(u, v) therefore keeps its value at the same parameters, while point_normal,
// which uses the unreversed nS, changes sign.
surface &stripc::negate() {
    if (surf)
        surf->negate();
    reverse_v = !reverse_v;
    return *this;
}

int stripc::undef() const { return surf == nullptr; }

stripc stripc::operator-() const { return negated_copy(*this); }

stripc operator*(stripc const &s, transf const &t) { return transformed_copy(s, t); }

// ---- bounds and ranges

box stripc::bound(box const &b, transf const &t) const { return cur->bound(b, t); }

box stripc::bound(par_box const &r, transf const &t) const {
    // An omitted box has no u range to read, so the omission is passed on to the curve as an
    // omitted interval.
    if (is_null_ref(r))
        return cur->bound(null_ref_object<interval>(), t);
    return cur->bound(r.u_range(), t);
}

// A half angle of TWO_PI leaves the axis without meaning; x_axis merely fills the field.
surf_normcone stripc::normal_cone(par_box const &, int, transf const &) const {
    surface_evaluator_poll();
    return surf_normcone(x_axis, TWO_PI, surface_vardir_u, 0, 0);
}

int stripc::parametric() const { return 1; }
int stripc::periodic_u() const { return cur->periodic(); }
int stripc::closed_u() const { return cur->closed(); }
double stripc::param_period_u() const { return cur->param_period(); }
par_box stripc::param_range(box const &b) const { return par_box(param_range_u(b), param_range_v(b)); }
interval stripc::param_range_u(box const &b) const { return cur->param_range(b); }
// surface::limit_v intersects with this range, so limiting v to [-1, 1] stores [0, 0]. eval does
// not consult it and accepts other values of v.
interval stripc::param_range_v(box const &) const { return interval(0.0, 0.0); }
// S_u x S_v follows the reversed normal, whereas point_normal follows the unreversed one. Callers
// such as surface::eval_normal use this flag to bring the two into agreement.
int stripc::left_handed_uv() const { return reverse_v; }

curve *stripc::u_param_line(double v) const { return v == 0.0 ? cur->make_copy() : nullptr; }

// ---- evaluation

namespace {

// γ and the supporting normal at u; γ'' only when asked.
strip_frame frame_at(stripc const &s, double u, bool second) {
    strip_frame f;
    f.D2 = null_vector;
    s.cur->eval(u, f.P, f.D1, second ? f.D2 : null_ref_object<vector>());
    f.L = f.D1.len();
    // The pcurve supplies the surface parameters at u as a guess; without it the surface has only
    // the position to work from.
    if (s.pcur) {
        par_pos g = s.pcur->eval_position(u);
        f.nS = s.surf->point_normal(f.P, g);
    } else {
        f.nS = s.surf->point_normal(f.P);
    }
    return f;
}

// The rate of change along the curve of the unreversed supporting normal.
vector normal_rate(stripc const &s, double u, strip_frame const &f) {
    // Along a principal direction the normal turns at the rate of the curvature, so the result is
    // the sum of k (T . d) d over both directions. It is positive for a surface bending away from
    // its normal: on a sphere of radius 2 with outward normal, k is 0.5 and a unit tangent T gives
    // 0.5 T. T is the full γ', so the rate is per unit of u, not of length.
    par_pos g(0.0, 0.0);
    bool guessed = s.pcur != nullptr;
    if (guessed)
        g = s.pcur->eval_position(u);
    unit_vector d1, d2;
    double k1 = 0.0, k2 = 0.0;
    s.surf->point_prin_curv(f.P, d1, k1, d2, k2, guessed ? g : null_ref_object<par_pos>());
    // An infinite curvature found without a guess may come from a surface singularity, where the
    // position alone does not settle the parameters. A point slightly along the curve gives a
    // usable guess.
    if ((infinite_curvature(k1) || infinite_curvature(k2)) && !guessed) {
        par_pos uv = s.surf->param(f.P);
        if (s.surf->singular_u(uv.u) || s.surf->singular_v(uv.v)) {
            // Move into the curve by resabs and take the surface parameters found there.
            interval r = s.cur->param_range();
            // The step goes forward only at the start of the range and backward elsewhere, so it
            // stays inside at either end: on [0, 1], u = 0 gives resabs and u = 1 gives 1 -
            // resabs.
            double moved = r.bounded_below() && fabs(u - r.start_pt()) < resabs ? u + resabs : u - resabs;
            par_pos near = s.surf->param(s.cur->eval_position(moved));
            // The position is still that of u; only the guess comes from the neighbouring point.
            s.surf->point_prin_curv(f.P, d1, k1, d2, k2, near);
        }
    }
    bool f1 = !infinite_curvature(k1), f2 = !infinite_curvature(k2);
    vector const &T = f.D1;
    double const tl = f.L;
    if (f1 && f2)
        return k1 * (T % d1) * d1 + k2 * (T % d2) * d2;
    // An infinite curvature does no harm when the curve runs square to its direction, as that term
    // then drops out. The cosine test is scaled by tl because T is not a unit vector.
    if (f2 && tl > 0.0 && fabs(T % d1) < resnor * tl)
        return k2 * (T % d2) * d2;
    if (f1 && tl > 0.0 && fabs(T % d2) < resnor * tl)
        return k1 * (T % d1) * d1;
    // The curve has a component along a direction of infinite curvature, or no tangent to judge
    // by, so no finite rate can be given.
    sys_error(SINGULAR_PARAM);
    return null_vector;
}

}  // namespace

void stripc::eval(par_pos const &uv, position &pos, vector *first, vector *second) const {
    surface_evaluator_poll();
    // The rate of the normal enters S_u only multiplied by v, so first derivatives on the curve
    // itself skip it, and with it a possible SINGULAR_PARAM error. Second derivatives need it even
    // at v = 0, because S_uv contains it.
    bool const curvature = (first && fabs(uv.v) > resnor) || second;
    strip_frame f = frame_at(*this, uv.u, curvature);
    vector const n = reverse_v ? -vector(f.nS) : vector(f.nS);
    vector m = null_vector;
    double w = 0.0;
    if (curvature) {
        m = normal_rate(*this, uv.u, f);
        // m is the derivative of n, so it has to take the same sign as n.
        if (reverse_v)
            m = -m;
        // w is the derivative of L: with γ' = (3, 4, 0) and γ'' = (1, 0, 0) it is 3 / 5 = 0.6. A
        // zero tangent leaves it at 0 instead of dividing by zero.
        if (f.L > 0.0)
            w = (f.D1 % f.D2) / f.L;
    }
    // surface::eval_normal and surface::eval_prin_curv pass NULL_REF here, as they want
    // derivatives only.
    if (!is_null_ref(pos))
        pos = f.P + uv.v * f.L * n;
    if (first) {
        // Product rule on v L n: L m comes from the turning normal and w n from the changing speed
        // of the curve.
        first[0] = f.D1 + uv.v * (f.L * m + w * n);
        first[1] = f.L * n;
    }
    if (second) {
        second[0] = f.D2 + uv.v * w * m;
        second[1] = f.L * m + w * n;
        // The strip is straight in v, so S_vv vanishes.
        second[2] = null_vector;
    }
}

curve *stripc::v_param_line(double u) const {
    strip_frame f = frame_at(*this, u, false);
    unit_vector n = f.nS;
    if (reverse_v)
        n = -n;
    // Scale f.L makes the line's parameter equal to the strip's v: with L = 2, v = 0.5 lies one
    // unit from the curve, as in eval. The caller owns the line.
    return new straight(f.P, n, f.L);
}

unit_vector stripc::point_normal(position const &p, par_pos const &guess) const {
    surface_evaluator_poll();
    // Only the u of the guess is used. The normal is taken on the curve at this parameter, however
    // far p lies from it along the ruling.
    double t = is_null_ref(guess) ? cur->param(p) : cur->param(p, parameter(guess.u));
    strip_frame f = frame_at(*this, t, false);
    return normalise(f.D1 * vector(f.nS));
}

void stripc::point_prin_curv(position const &p, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                             par_pos const &guess) const {
    surface_evaluator_poll();
    // param calls point_perp without a curvature output, which keeps point_perp, point_prin_curv
    // and param from calling one another endlessly.
    par_pos uv = param(p, guess);
    surface::eval_prin_curv(uv, dir1, cur1, dir2, cur2);
}

double stripc::point_cross(position const &p, unit_vector const &dir, par_pos const &guess) const {
    surface_evaluator_poll();
    unit_vector T = cur->point_direction(p);
    // dir is the normal of the section plane. When it is square to the tangent, the section runs
    // along the curve and the curve's own curvature gives the answer without any second
    // derivatives of the strip.
    if (fabs(dir % T) >= resnor)
        return surface::point_cross(p, dir, guess);
    vector K = cur->point_curvature(p);
    unit_vector N = point_normal(p, guess);
    // The minus sign makes bending away from N positive: on a circle of radius 2 with N pointing
    // away from the centre, K . N is -0.5 and the result 0.5.
    return -(K % N);
}

par_vec stripc::param_unitvec(unit_vector const &dir, par_pos const &uv) const {
    surface_evaluator_poll();
    strip_frame f = frame_at(*this, uv.u, false);
    if (!(f.L > 0.0))
        return par_vec(0.0, 0.0);
    // γ' and n are square to each other, so each component is found on its own, with the
    // derivatives at v = 0. For L = 2 and dir along γ', dir . γ' is 2 and du is 2 / 4 = 0.5.
    double du = (dir % f.D1) / (f.L * f.L);
    double dv = (dir % f.nS) / f.L;
    return par_vec(du, reverse_v ? -dv : dv);
}

void stripc::point_perp(position const &p, position &foot, unit_vector &normal, surf_princurv &curv,
                        par_pos const &guess, par_pos &param_out) const {
    surface_evaluator_poll();
    bool const trace = debug_file_ptr != nullptr;
    bool const trace_steps = trace && stcdef_module_header.level >= 35;
    bool const trace_end = trace && stcdef_module_header.level >= 30;
    double u = 0.0, v = 0.0;
    // Without a guess the search starts from the foot of p on the curve, at v = 0. A given guess
    // is taken as it stands, v included.
    if (is_null_ref(guess)) {
        parameter t(0.0);
        cur->point_perp(p, NULL_REF, NULL_REF, NULL_REF, NULL_REF, t);
        u = t;
    } else {
        u = guess.u;
        v = guess.v;
    }
    double const tau = 0.001 * resabs;
    interval const range = cur->param_range();
    bool const periodic = cur->periodic() != 0;
    position F = p;
    unit_vector N = null_unitvec;
    int pass = 0;
    for (; pass < 20; ++pass) {
        vector first[2], second[3];
        eval(par_pos(u, v), F, first, second);
        vector const &Su = first[0], &Sv = first[1];
        vector const d = p - F;
        N = normalise(Su * Sv);
        if (trace_steps) {
            obri_fprintf(debug_file_ptr, "\tfoot (");
            F.debug(debug_file_ptr);
            trace_params("), params (", u, v, ")\n");
            trace_vector("\t1st derivs:\n\t\t(", Su, ")\n");
            trace_vector("\t\t(", Sv, ")\n");
            trace_vector("\t2nd derivs:\n\t\t(", second[0], ")\n");
            trace_vector("\t\t(", second[1], ")\n");
            trace_vector("\t\t(", second[2], ")\n");
        }
        // The cross product measures only the part of d lying in the tangent plane, so p may be
        // far off along the normal and still count as converged.
        if ((vector(N) * d).len() < tau)
            break;
        double const dSu = d % Su, dSv = d % Sv;
        double const b11 = Su % Su, b12 = Su % Sv, b22 = Sv % Sv;
        double du = 0.0, dv = 0.0;
        double const det = b11 * b22 - b12 * b12;
        // Linear shift: the du and dv whose combination of S_u and S_v best matches d. It stands
        // as the step when the quadratic one below is rejected, and is zero if the two derivatives
        // are parallel.
        if (det != 0.0) {
            du = (b22 * dSu - b12 * dSv) / det;
            dv = (b11 * dSv - b12 * dSu) / det;
        }
        if (trace_steps)
            trace_params("\t\tlinear shift ", du, dv, "\n");
        // These are half the second derivatives of the squared distance. At v = 0 on a unit-speed
        // circle of radius 1 with p at its centre, b11 and d . S_uu are both 1, so a11 is 0, D is
        // not positive and the linear shift is kept.
        double const a11 = b11 - d % second[0], a12 = b12 - d % second[1], a22 = b22 - d % second[2];
        double const D = a11 * a22 - a12 * a12;
        if (D > resnor) {
            du = (a22 * dSu - a12 * dSv) / D;
            dv = (a11 * dSv - a12 * dSu) / D;
            if (trace_steps)
                trace_params("\t\tquadratic shift ", du, dv, "\n");
        }
        double nu = u + du, nv = v + dv;
        bool stuck = false;
        // Reaching a limit is not yet being stuck: on [0, 1], a step from 0.9 to 1.2 is cut to 1
        // and evaluated there, and only a further outward step from 1 sets stuck. The exact
        // comparison works because u was assigned the end value itself. On a periodic curve u may
        // run past the range.
        if (!periodic) {
            if (range.bounded_below() && nu < range.start_pt()) {
                stuck = u == range.start_pt();
                nu = range.start_pt();
                if (stuck && trace_steps)
                    obri_fprintf(debug_file_ptr, "\t\tbottom u limit\n");
            } else if (range.bounded_above() && nu > range.end_pt()) {
                stuck = u == range.end_pt();
                nu = range.end_pt();
                if (stuck && trace_steps)
                    obri_fprintf(debug_file_ptr, "\t\ttop u limit\n");
            }
        }
        if (trace_steps) {
            double const lu = Su.len(), lv = Sv.len();
            obri_fprintf(debug_file_ptr, "\t\terrors %g %g\n", lu > 0.0 ? dSu / lu : 0.0, lv > 0.0 ? dSv / lv : 0.0);
        }
        if (stuck) {
            // Held on the limit: only v moves, until the error along S_v is small enough.
            double const lv = Sv.len();
            // The test on lv also protects the division by b22 below, b22 being lv squared.
            // Leaving here keeps F and N matched to u and v.
            if (!(lv > 0.0) || fabs(dSv / lv) < tau)
                break;
            // With u fixed the strip is straight in v, so one step lands on the perpendicular: dSv
            // = 1 and b22 = 4 move v by 0.25.
            nv = v + dSv / b22;
        }
        u = nu;
        v = nv;
    }
    // Any break leaves pass below 20, so this value means that the passes ran out.
    if (pass == 20) {
        // The last step moved the parameters: the foot is where they now are.
        eval(par_pos(u, v), F);
        if (trace_end)
            obri_fprintf(debug_file_ptr, "\tno convergence\n");
    }
    // N came from S_u x S_v; the sign change gives it the same sense as point_normal.
    if (left_handed_uv())
        N = -N;
    if (trace_end) {
        trace_params("stripc::point_perp(), returning param ", u, v, "\n\t\tfoot ");
        F.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n\t\tnormal ");
        N.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    // From here on neither p nor guess is read, so foot may be the same object as p and param_out
    // the same as guess.
    if (!is_null_ref(foot))
        foot = F;
    if (!is_null_ref(normal))
        normal = N;
    if (!is_null_ref(curv))
        point_prin_curv(F, curv.dir1, curv.cur1, curv.dir2, curv.cur2, par_pos(u, v));
    if (!is_null_ref(param_out))
        param_out = par_pos(u, v);
}

par_pos stripc::param(position const &p, par_pos const &guess) const {
    surface_evaluator_poll();
    par_pos uv(0.0, 0.0);
    point_perp(p, NULL_REF, NULL_REF, NULL_REF, guess, uv);
    return uv;
}

int stripc::test_point_tol(position const &p, double tol, par_pos const &guess, par_pos &param_out) const {
    parameter t(0.0);
    // The tolerance is never taken below resabs, and only the u of a guess reaches the curve.
    int const on = is_null_ref(guess) ? cur->test_point_tol(p, D3_max(tol, resabs), NULL_REF, t)
                                      : cur->test_point_tol(p, D3_max(tol, resabs), parameter(guess.u), t);
    if (!on)
        return 0;
    // The search starts at the parameter just found on the curve. When the test fails, param_out
    // is left untouched.
    if (!is_null_ref(param_out))
        param_out = param(p, par_pos(t, 0.0));
    return 1;
}

int stripc::type() const { return stripc_type; }
char const *stripc::type_name() const { return "stripc"; }

// ---- save, restore, debug

bool stripc::savable() const { return pcur != nullptr && pcur->cur() != nullptr; }

namespace {

// Only a strip with its parameter-space curve can be written; checked before anything is.
void check_savable(stripc const &s) {
    if (!s.savable())
        sys_error(STRIPC_NO_PCURVE);
}

}  // namespace

void stripc::save() const {
    check_savable(*this);
    if (save_version_number > 102)
        write_id("stripc");
    else
        write_int(stripc_type);
    save_data();
}

void stripc::save_data() const {
    // Repeated here because save_data can also be called without save.
    check_savable(*this);
    ::save_curve(cur);
    ::save_surface(surf);
    // The sense goes out apart from the bs2 curve, and the pcurve's surface is not written again:
    // restore_data rebuilds the pcurve on the surface it has just read.
    write_logical(pcur->reversed(), "forward", "reversed");
    bs2_curve_save(pcur->cur());
    write_real(pcur->fitol());
    write_newline(0);
    write_logical(reverse_v, "forward_v", "reverse_v");
    surface::save_data();
}

void stripc::restore_data() {
    delete cur;
    delete surf;
    delete pcur;
    // Cleared at once, so that an error during the reads below cannot leave the destructor a
    // pointer that is already deleted.
    cur = nullptr;
    surf = nullptr;
    pcur = nullptr;
    cur = restore_curve();
    surf = restore_surface();
    int const reversed = read_logical("forward", "reversed");
    bs2_curve volatile b = bs2_curve_restore();
    double volatile fitol = 0.0;
    // Until a pcurve is built from it, b has no other owner, so a failed read of the fit tolerance
    // must free it here.
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        fitol = read_real();
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            bs2_curve held = b;
            bs2_curve_delete(held);
        }
    EXCEPTION_END
    if (surf)
        pcur = new pcurve(b, fitol, *surf);
    else
        pcur = new pcurve(b, fitol, NULL_REF);
    // Applied after construction, since the record holds the sense separately from the bs2 curve.
    if (reversed)
        pcur->negate();
    reverse_v = read_logical("forward_v", "reverse_v");
    surface::restore_data();
}

surface *restore_stripc() { return restore_surface_kind<stripc>(); }

void stripc::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    // Nested objects are printed one tab deeper than the strip itself.
    std::string const inner = std::string(lead) + "\t";
    obri_fprintf(fp, "strip curve:\n%s", inner.c_str());
    if (cur)
        cur->debug(inner.c_str(), fp);
    obri_fprintf(fp, "\n%son surface\n%s", lead, inner.c_str());
    if (surf)
        surf->debug(inner.c_str(), fp);
    if (pcur) {
        obri_fprintf(fp, "\n%sparametric form\n%s", lead, inner.c_str());
        pcur->debug(inner.c_str(), fp);
    }
    if (reverse_v)
        obri_fprintf(fp, "\n%sreverse v parameter direction", lead);
    debug_range(lead, fp);
}
