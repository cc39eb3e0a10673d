/*
 * Evaluates a surface of revolution: a profile curve, whose parameter is u, turned through the
 * angle v about the line through a root point along an axis. Positions and derivatives come
 * straight from the profile and the cosine and sine of v, with no use of the approximating spline.
 * That spline is derived state: rebuild makes it from the profile, axis and ranges, so these must
 * be set first, and splitting has to keep its parameters in step with the stored ranges. The
 * surface owns its profile and copies it for other surfaces and for the curves it hands out. For
 * normal_cone, a ROT_CUR_FCTN runs along a turned copy of the profile and measures how far the
 * normals lean from a chosen direction.
 */
#include "kernel/kerngeom/splsur/rot_spl_sur.h"

#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spl_sur_common.h"
#include "kernel/kerngeom/splsur/splsur_errmod.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/spline/bs3_surface_revolve_curve.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_object.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

restore_subtype_def rotsur_def("rotsur", restore_rot_spl_sur);


// The turn by angle about the line through root along A.
transf turn_about(position const &root, unit_vector const &A, double angle) {
    // Transforms compose from left to right: the root goes to the origin, the turn is made there,
    // and the root goes back. With root (1,0,0), axis z and a half turn, (2,0,0) becomes (1,0,0),
    // then (-1,0,0), then (0,0,0). In another order the root itself would move.
    vector const o = root - position(0, 0, 0);
    return translate_transf(-o) * rotate_transf(angle, A) * translate_transf(o);
}

// x turned by angle about A (a direction: no root).
vector turned(vector const &x, unit_vector const &A, double c, double s) {
    // Between vectors % is the scalar product and * the cross product. The part along A is kept,
    // and only the remainder r turns, in the plane of r and A * r; c and s are the cosine and sine
    // of the angle.
    vector const ax = (x % A) * A;
    vector const r = x - ax;
    return ax + c * r + s * (A * r);
}

// The range asked for in one direction, or the surface's own where none is given.
interval chosen(interval const &asked, interval const &own) { return asked.finite() ? asked : own; }


}  // namespace

// ---- the cache

rot_evaldata::rot_evaldata(curve const *profile) : profile_data(profile ? profile->make_evaldata() : nullptr) {}
// The profile's own cache belongs to this one. It may be null, which evaluate_iter allows for.
rot_evaldata::~rot_evaldata() { delete profile_data; }

// ---- construction

rot_spl_sur::rot_spl_sur() : profile_data(nullptr), root_data(0, 0, 0), axis_data(0, 0, 1), u_range_data(0, 0),
                             v_range_data(0, 0) {}

// Without a u range the profile's own parameter range is taken; without a v range the turn is the
// full one, 0 to 2π.
rot_spl_sur::rot_spl_sur(curve const &profile, position const &root, unit_vector const &axis,
                         interval const &u_range, interval const &v_range)
    : profile_data(nullptr), root_data(root), axis_data(axis), u_range_data(0, 0), v_range_data(0, TWO_PI) {
    interval const ur = is_null_ref(u_range) ? profile.param_range() : u_range;
    // Tested before the profile is copied, so that a raise here leaves no curve behind.
    if (!ur.finite())
        sys_error(SWEEP_UNBOUNDED);
    u_range_data = ur;
    if (!is_null_ref(v_range))
        v_range_data = v_range;
    profile_data = copy_curve(&profile);
    // Must come before rebuild, which passes the discontinuities on when it marks the spline
    // periodic.
    add_profile_discontinuities();
    rebuild();
}

rot_spl_sur::rot_spl_sur(rot_spl_sur const &other)
    : spl_sur(other), profile_data(nullptr), root_data(other.root_data), axis_data(other.axis_data),
      u_range_data(other.u_range_data), v_range_data(other.v_range_data) {
    // A deep copy: each surface deletes its own profile, so two must not share one.
    profile_data = copy_curve(other.profile_data);
}

rot_spl_sur &rot_spl_sur::operator=(rot_spl_sur const &other) {
    if (this == &other)
        return *this;
    // Copy first, so that a raise leaves this surface as it was.
    std::unique_ptr<curve> p(copy_curve(other.profile_data));
    spl_sur::operator=(other);
    delete profile_data;
    profile_data = p.release();
    root_data = other.root_data;
    axis_data = other.axis_data;
    u_range_data = other.u_range_data;
    v_range_data = other.v_range_data;
    return *this;
}

rot_spl_sur::~rot_spl_sur() { delete profile_data; }

subtrans_object *rot_spl_sur::copy() const { return new rot_spl_sur(*this); }

// The profile's parameter is the surface's u, so its discontinuities carry over at the same
// values, order by order from 1 to 3.
void rot_spl_sur::add_profile_discontinuities() {
    if (profile_data == nullptr)
        return;
    for (int order = 1; order <= 3; ++order) {
        int n = 0;
        double const *d = profile_data->discontinuities(n, order);
        for (int i = 0; d != nullptr && i < n; ++i)
            u_disc_info.add_discontinuity(d[i], order);
    }
}

// Fits a spline to the profile over the u range, then revolves that spline about the axis. Returns
// null, with fitol zero, if either range is unbounded or has no length, or if either step fails.
bs3_surface rot_spl_sur::make_approx(curve const &profile, straight const &axis, interval const &u_range,
                                     interval const &v_range, double &fitol) {
    fitol = 0.0;
    if (!u_range.finite() || !v_range.finite() || !(u_range.length() > 0.0) || !(v_range.length() > 0.0))
        return nullptr;
    double e1 = 0.0, e2 = 0.0;
    spl_fit_curve fit(bs3_curve_make_cur(profile, u_range.start_pt(), u_range.end_pt(), resfit, e1));
    if (fit.c == nullptr)
        return nullptr;
    bs3_surface made =
        bs3_surface_revolve_curve(fit.c, axis, v_range.start_pt(), v_range.end_pt(), resfit, e2);
    if (made == nullptr)
        return nullptr;
    // The two errors add up: the revolved spline strays from the fitted profile by e2, and that
    // profile from the true one by e1. A sum of exactly zero is reported as resabs, so a spline
    // made here has a nonzero tolerance.
    fitol = e1 + e2;
    if (fitol == 0.0)
        fitol = resabs;
    return made;
}

// Drops the old spline before trying for a new one, so a failure leaves no spline and a zero
// tolerance, not a spline of outdated data. Evaluation still works in that state, but bound
// returns a default box.
void rot_spl_sur::rebuild() {
    set_sur(nullptr);
    fitol_data = 0.0;
    if (profile_data == nullptr)
        return;
    straight const line(root_data, axis_data, 1.0);
    double err = 0.0;
    bs3_surface made = make_approx(*profile_data, line, u_range_data, v_range_data, err);
    if (made == nullptr)
        return;
    set_sur(made);
    fitol_data = err;
    mark_spl_periodic(sur_data, u_disc_info, v_disc_info);
}

// ---- identity, equality

int rot_spl_sur::id() {
    // A function-local static: the number is assigned on the first call and stays the same for the
    // rest of the run.
    static int const number = assign_subtype_number();
    return number;
}

int rot_spl_sur::type() const { return id(); }
char const *rot_spl_sur::type_name() const { return "rotsur"; }

int rot_spl_sur::operator==(subtype_object const &other) const {
    if (this == &other)
        return 1;
    if (strcmp(type_name(), other.type_name()) != 0)
        return 0;
    rot_spl_sur const *r = dynamic_cast<rot_spl_sur const *>(&other);
    if (r == nullptr || !spl_same_curve(profile_data, r->profile_data))
        return 0;
    // Compares the definition, not the shape. Two surfaces whose roots lie at different points of
    // one axis line are unequal here, although they cover the same points.
    if ((root_data - r->root_data).len() > resabs || (axis_data - r->axis_data).len() > resnor)
        return 0;
    return spl_same_range(u_range_data, r->u_range_data) && spl_same_range(v_range_data, r->v_range_data);
}

// ---- persistence

void rot_spl_sur::save_data() const {
    // For version 102 and below only the base's data is written, without profile, root or axis.
    // The warning is given when the spline is not exact, that is when its tolerance is nonzero.
    if (save_version_number <= 102) {
        if (fitol_data != 0.0)
            sys_warning(OLD_ROT_SPLSUR);
        spl_sur::save_data();
        return;
    }
    // The order profile, root, axis, ranges is the one restore_data reads; the two must change
    // together.
    write_newline(0);
    save_curve(profile_data);
    write_newline(0);
    write_position(root_data);
    write_vector(axis_data);
    write_newline(0);
    save_spl_ranges(u_range_data, v_range_data, u_disc_info, v_disc_info);
}

void rot_spl_sur::restore_data() {
    delete profile_data;
    // Cleared before the read, so that if restore_curve raises, the destructor does not delete the
    // old profile a second time.
    profile_data = nullptr;
    profile_data = restore_curve();
    root_data = read_position();
    axis_data = read_unit_vector();
    // The rebuild is handed over as a callable because it needs the ranges read here, as well as
    // the profile and axis read above.
    restore_spl_ranges(u_range_data, v_range_data, u_disc_info, v_disc_info, [this] { rebuild(); });
}

subtype_object *restore_rot_spl_sur() { return restore_subtype_kind([] { return new rot_spl_sur; }); }

// ---- debug

void rot_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "rot surface\n%s", lead);
    debug_data(lead, brief, fp);
}

void rot_spl_sur::debug_data(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    spl_sur::debug_data(lead, brief, fp);
    obri_fprintf(fp, "\n%srotated curve ", lead);
    spl_debug_curve(profile_data, lead, brief, fp);
    obri_fprintf(fp, "\n%saxis (", lead);
    root_data.debug(fp);
    obri_fprintf(fp, "), (");
    axis_data.debug(fp);
    obri_fprintf(fp, ")");
    spl_debug_ranges(lead, u_range_data, v_range_data, fp);
}

// ---- transforms, shifts, splits, joins

void rot_spl_sur::operator*=(transf const &t) {
    if (profile_data != nullptr)
        *profile_data *= t;
    root_data *= t;
    // A mirror in x shows why the sense matters below: the axis z stays z, but a turn from x to y
    // becomes one from -x to y, which is a positive turn about -z.
    axis_data = axis_data * t;
    // A reflection reverses the sense of turning: the axis turns round to keep P(u, v).
    if (t.reflect())
        axis_data = -axis_data;
    spl_sur::operator*=(t);
}

void rot_spl_sur::shift_u(double d) {
    shift_spl_range(u_range_data, d, [this](double e) { spl_sur::shift_u(e); });
}

void rot_spl_sur::shift_v(double d) {
    shift_spl_range(v_range_data, d, [this](double e) { spl_sur::shift_v(e); });
}

void rot_spl_sur::append_u(spl_sur &other) {
    // The pointer to member tells the shared helper which range to join, and the callable does the
    // base's part; append_v does the same with the v range.
    append_spl_range(*this, other, &rot_spl_sur::u_range_data, [this](spl_sur &o) { spl_sur::append_u(o); });
}

void rot_spl_sur::append_v(spl_sur &other) {
    append_spl_range(*this, other, &rot_spl_sur::v_range_data, [this](spl_sur &o) { spl_sur::append_v(o); });
}

// Gives the upper piece of a split its own profile copy and the same axis. The piece must come
// with a null profile, as the default constructor leaves it, or the old curve would leak. The
// ranges are left to the caller.
void rot_spl_sur::give_own_data(rot_spl_sur &upper) const {
    upper.profile_data = copy_curve(profile_data);
    upper.root_data = root_data;
    upper.axis_data = axis_data;
}

// The spline only approximates the surface, so its parameter at the cut can differ from u. The cut
// is therefore made at su, found by inverting the true point at mid v on the spline, while the
// stored ranges are cut at u itself.
void rot_spl_sur::split_u(double u, spl_sur *pieces[2]) {
    double const um = u;
    double su = u;
    double const vm = v_range_data.mid_pt();
    if (sur_data != nullptr)
        su = bs3_surface_invert(eval_position(par_pos(u, vm)), sur_data, par_pos(u, vm)).u;
    // Taken before the split, which may change the spline whose period is wanted.
    spl_split_period const was = spl_split_period_u(sur_data);
    std::unique_ptr<rot_spl_sur> made(new rot_spl_sur);
    if (!split_spl_sur_u(su, made.get(), pieces)) {
        // A periodic surface opened at u: one piece, from u round to u.
        if (was.opened(this, pieces) && sur_data != nullptr) {
            // The range now starts at the cut and runs one period on: a period of 10 opened at 3
            // gives 3 to 13. The spline is reparametrised to match.
            u_range_data = interval(um, um + was.period);
            bs3_surface_reparam_u(um, um + was.period, sur_data);
        }
        return;
    }
    // The split succeeded, so the unique_ptr must let go of the upper piece; on the early return
    // above it deletes the unused one.
    rot_spl_sur *upper = made.release();
    give_own_data(*upper);
    upper->v_range_data = v_range_data;
    interval const whole = split_spl_range(u_range_data, upper->u_range_data, um);
    // Both splines were cut at su. Stretching them to end and start exactly at um keeps the spline
    // parameters equal to the stored ranges on either side of the cut.
    bs3_surface_reparam_u(whole.start_pt(), um, sur_data);
    bs3_surface_reparam_u(um, whole.end_pt(), upper->sur_data);
}

// As split_u with the directions exchanged: the true point is taken at mid u, and a surface closed
// in v is opened into one piece running from v to v plus the period.
void rot_spl_sur::split_v(double v, spl_sur *pieces[2]) {
    double sv = v;
    double const um = u_range_data.mid_pt();
    if (sur_data != nullptr)
        sv = bs3_surface_invert(eval_position(par_pos(um, v)), sur_data, par_pos(um, v)).v;
    spl_split_period const was = spl_split_period_v(sur_data);
    std::unique_ptr<rot_spl_sur> made(new rot_spl_sur);
    if (!split_spl_sur_v(sv, made.get(), pieces)) {
        if (was.opened(this, pieces) && sur_data != nullptr) {
            v_range_data = interval(v, v + was.period);
            bs3_surface_reparam_v(v, v + was.period, sur_data);
        }
        return;
    }
    rot_spl_sur *upper = made.release();
    give_own_data(*upper);
    upper->u_range_data = u_range_data;
    interval const whole = split_spl_range(v_range_data, upper->v_range_data, v);
    bs3_surface_reparam_v(whole.start_pt(), v, sur_data);
    bs3_surface_reparam_v(v, whole.end_pt(), upper->sur_data);
}

// ---- evaluation

surface_evaldata *rot_spl_sur::make_evaldata() const { return new rot_evaldata(profile_data); }

int rot_spl_sur::evaluate(par_pos const &uv, position &P, vector **derivs, int nd,
                          evaluate_surface_quadrant q) const {
    return evaluate_iter(uv, nullptr, P, derivs, nd, q);
}

// Evaluates the profile at u, splits each of its derivatives into a part along the axis and a part
// across it, and turns the across part by v. Returns how many derivative orders were filled, held
// between 0 and nd; without a profile it returns 0 and writes nothing.
int rot_spl_sur::evaluate_iter(par_pos const &uv, surface_evaldata *data, position &P, vector **derivs, int nd,
                               evaluate_surface_quadrant q) const {
    surface_evaluator_poll();
    if (profile_data == nullptr)
        return 0;
    if (nd < 0)
        nd = 0;
    // Only the u half of the quadrant matters: a profile may have different derivatives on its two
    // sides, whereas the cosine and sine are smooth in v.
    evaluate_curve_side side = evaluate_curve_unknown;
    if (q == evaluate_surface_above_above || q == evaluate_surface_above_below)
        side = evaluate_curve_above;
    else if (q == evaluate_surface_below_above || q == evaluate_surface_below_below)
        side = evaluate_curve_below;

    // The profile's derivatives.
    spl_deriv_slots const store(nd);
    vector *Qd = store.values();
    vector **slots = store.slots();

    // Null data, or a cache of another kind, gives null here, and the evaluation goes on uncached.
    rot_evaldata *cache = dynamic_cast<rot_evaldata *>(data);
    curve_evaldata *pc = cache != nullptr ? cache->profile_data : nullptr;
    if (pc != nullptr) {
        pc->requested_tol = cache->cached_a;
        // Until one evaluation through this cache has finished, whatever the profile's cache holds
        // is declared invalid. The flag is set after the call below, so later calls can start from
        // it.
        if (!cache->cached_flag)
            pc->valid = 0;
    }
    position Q;
    int n = profile_data->evaluate_iter(uv.u, pc, Q, nd > 0 ? slots : nullptr, nd, side);
    if (cache != nullptr) {
        cache->cached_b = pc != nullptr ? pc->residue : 0.0;
        cache->cached_flag = 1;
    }
    n = n < 0 ? 0 : n > nd ? nd : n;

    unit_vector const &A = axis_data;
    double const c = cos(uv.v), s = sin(uv.v);
    vector const w = Q - root_data;
    // The point is root + a + g at v = 0. The part a, along the axis, does not move with v; g,
    // across it, traces the circle.
    vector const a = (w % A) * A;
    vector const g = w - a;
    if (!is_null_ref(P))
        P = root_data + a + c * g + s * (A * g);
    if (derivs == nullptr)
        return n;
    // The v derivatives of cos v and sin v repeat every four orders.
    double const cos_k[4] = {c, -s, -c, s};
    // Indexed by the order of the v derivative modulo 4: order 1 takes -s and c, order 2 takes -c
    // and -s, and order 4 is back at c and s.
    double const sin_k[4] = {s, c, -s, -c};
    for (int j = 1; j <= n; ++j) {
        vector *out = derivs[j - 1];
        if (out == nullptr)
            continue;
        // Row j holds the j + 1 derivatives of total order j, with k the number in v and h in u.
        // For j = 2 the slots are uu, uv and vv.
        for (int k = 0; k <= j; ++k) {
            int const h = j - k;
            // Order 0 in u is the offset from the root, not a profile derivative; it is used when
            // k = j, for the pure v derivatives.
            vector const Qh = h == 0 ? w : Qd[h - 1];
            vector const ah = (Qh % A) * A;
            vector const gh = Qh - ah;
            vector const Agh = A * gh;
            // The axial part ah appears only without a v derivative, since it does not depend on
            // v.
            if (k == 0)
                out[k] = ah + c * gh + s * Agh;
            else
                out[k] = cos_k[k % 4] * gh + sin_k[k % 4] * Agh;
        }
    }
    return n;
}

int rot_spl_sur::accurate_derivs(par_box const &) const {
    return profile_data != nullptr ? profile_data->accurate_derivs() : 0;
}

// Works at v = 0 and turns the two directions by v at the end; the curvatures do not depend on v.
// The first direction e1 runs round the axis, the second, e2, along the meridian. Without a
// profile the outputs are left untouched.
void rot_spl_sur::eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                                 double &cur2) const {
    surface_evaluator_poll();
    if (profile_data == nullptr)
        return;
    unit_vector const &A = axis_data;
    position const Q = profile_data->eval_position(uv.u);
    unit_vector const t = profile_data->eval_direction(uv.u);
    vector const k = profile_data->eval_curvature(uv.u);
    vector const g = radial(Q - root_data);
    double const glen = g.len();
    bool const on_axis = glen < resabs;
    // On the axis A * g vanishes and has no direction, so the profile's tangent stands in for the
    // radius.
    unit_vector const e1 = normalise(on_axis ? A * t : A * g);
    unit_vector const n = normalise(t * e1);
    unit_vector const e2 = normalise(n * e1);
    // Curvature is negative where the surface bends towards n. For a cylinder of radius 2 with the
    // profile running along the axis, n points inward, e2 is -A, and k1 is -1/2.
    double const k1 = on_axis ? HUGE_VAL : (A % e2) / glen;
    double const te1 = t % e1, te2 = t % e2;
    double k2 = HUGE_VAL;
    // The profile need not be a meridian, so its normal curvature mixes both principal ones: kn =
    // k1 te1² + k2 te2² (Euler). Solving for k2 divides by te2², so a profile running almost round
    // the axis gets HUGE_VAL instead.
    if (fabs(te2) >= resnor) {
        double num = -(k % n);
        // An infinite first curvature takes no part (t·e₁ is then rounding only).
        if (te1 != 0.0 && !on_axis)
            num -= k1 * te1 * te1;
        k2 = num / (te2 * te2);
    }
    double const c = cos(uv.v), s = sin(uv.v);
    if (!is_null_ref(dir1))
        dir1 = normalise(c * e1 + s * (A * e1));
    if (!is_null_ref(dir2))
        dir2 = normalise(turned(e2, A, c, s));
    if (!is_null_ref(cur1))
        cur1 = k1;
    if (!is_null_ref(cur2))
        cur2 = k2;
}

// ---- enquiries

par_pos rot_spl_sur::param(position const &P, par_pos const &guess) const {
    par_pos uv;
    // Only the parameters are wanted, so the foot, normal and curvature are passed as null
    // references.
    spl_sur::point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, uv);
    return uv;
}

// Bounds the profile by a box and sweeps the box's eight corners through the v range. At a fixed v
// the turn is affine, so each coordinate takes its extremes over the box at corners, and the
// corners suffice.
box rot_spl_sur::bound(par_box const &range) const {
    if (sur_data == nullptr || profile_data == nullptr)
        return box();
    interval const ur = is_null_ref(range) ? u_range_data : chosen(range.u_range(), u_range_data);
    interval const vr = is_null_ref(range) ? v_range_data : chosen(range.v_range(), v_range_data);
    if (!ur.finite() || !vr.finite())
        return box();
    box const pb = profile_data->bound(ur);
    position const lo = pb.low(), hi = pb.high();
    unit_vector const &A = axis_data;
    double const v0 = vr.start_pt(), v1 = vr.end_pt();
    // A range within resabs of a full turn, or longer, counts as full, and then no angles need
    // testing.
    bool const full = !(vr.length() < TWO_PI - resabs);
    double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    bool any = false;
    auto take = [&](int i, double x) {
        if (!any) {
            // The first candidate opens every coordinate's range.
            low[0] = low[1] = low[2] = HUGE_VAL;
            high[0] = high[1] = high[2] = -HUGE_VAL;
            any = true;
        }
        if (x < low[i])
            low[i] = x;
        if (x > high[i])
            high[i] = x;
    };
    // Brings an angle into [v0, v1]: up while below, then down while above; true when inside.
    auto into_range = [&](double phi) {
        // With v from 0 to π/2, an angle of -π/2 goes up to 3π/2, then down to -π/2 again, and is
        // reported outside.
        while (phi < v0)
            phi += TWO_PI;
        while (phi > v1)
            phi -= TWO_PI;
        return phi >= v0 && phi <= v1;
    };
    for (int corner = 0; corner < 8; ++corner) {
        position const Q((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(), (corner & 4) ? hi.z() : lo.z());
        position const F = root_data + ((Q - root_data) % A) * A;
        vector const g = Q - F;
        vector const h = A * g;
        for (int i = 0; i < 3; ++i) {
            double const Fc = F.coordinate(i), gc = g.component(i), hc = h.component(i);
            // Along its circle a corner's coordinate is Fc + gc cos v + hc sin v, which is Fc +
            // rho cos(v - phi). It therefore peaks at phi and is lowest half a turn away.
            double const rho = sqrt(gc * gc + hc * hc);
            if (full) {
                take(i, Fc + rho);
                take(i, Fc - rho);
                continue;
            }
            bool top = false, bottom = false;
            // With both components zero the coordinate is constant and atan2 has no useful angle;
            // the ends of the range then supply the value.
            if (gc != 0.0 || hc != 0.0) {
                double const phi = atan2(hc, gc);
                top = into_range(phi);
                bottom = into_range(phi - PI);
            }
            if (top)
                take(i, Fc + rho);
            if (bottom)
                take(i, Fc - rho);
            // An extreme outside the range is replaced by the values at the two ends. For gc = 1,
            // hc = 0, Fc = 0 and v from 0 to π/2, the top 1 is inside and the bottom is not, so
            // the ends give 1 and 0.
            if (!top || !bottom) {
                take(i, Fc + gc * cos(v0) + hc * sin(v0));
                take(i, Fc + gc * cos(v1) + hc * sin(v1));
            }
        }
    }
    if (!any)
        return box();
    return box(position(low[0], low[1], low[2]), position(high[0], high[1], high[2]));
}

// Returns a cone about h, the normal direction estimated from the profile's chord and turned to
// mid v, or the cone of half angle π, which excludes no direction, whenever no useful estimate can
// be made.
surf_normcone rot_spl_sur::normal_cone(par_box const &range, int) const {
    surf_normcone const every(unit_vector(1, 0, 0), PI);
    if (profile_data == nullptr)
        return every;
    interval const ur = is_null_ref(range) ? u_range_data : chosen(range.u_range(), u_range_data);
    interval const vr = is_null_ref(range) ? v_range_data : chosen(range.v_range(), v_range_data);
    if (!ur.finite() || !vr.finite())
        return every;
    position const Q0 = profile_data->eval_position(ur.start_pt());
    position const Q1 = profile_data->eval_position(ur.end_pt());
    vector const chord = Q1 - Q0;
    // Written as negated comparisons so that a NaN also ends in the open cone. A closed profile
    // has no chord and a full turn no middle direction, so both stop here.
    if (!(chord.len() >= resabs) || !(vr.length() <= TWO_PI - resabs))
        return every;
    unit_vector const &A = axis_data;
    // A profile starting at the root would give no radius there, so its other end is used.
    position const Q = (Q0 - root_data).len() < resabs ? Q1 : Q0;
    vector const g = radial(Q - root_data);
    // The axis lies on the side of the normals Su × Sv: the chord (along Su) across the turn
    // (along Sv = A × g).
    vector const across = chord * (A * g);
    if (!(g.len() >= resabs) || !(across.len() >= resabs * resabs))
        return every;
    double const vm = vr.mid_pt();
    unit_vector const h = normalise(turned(across, A, cos(vm), sin(vm)));
    std::unique_ptr<curve> copy(copy_curve(profile_data));
    *copy *= turn_about(root_data, A, vr.start_pt());
    BOUNDED_CURVE bc(copy.get(), ur);
    ROT_CUR_FCTN f(&bc, root_data, h, A);
    // Each end is evaluated from inside the range: the start from above, the end from below. On
    // the axis the side decides the sign of the normal.
    CVEC p0(&bc, ur.start_pt(), 1), p1(&bc, ur.end_pt(), -1);
    CURVE_FVAL *v0 = f.curve_fval(p0);
    // curve_fval returns the address of one member that the next call overwrites, so the first
    // value has to be copied before the second end is evaluated.
    std::unique_ptr<FVAL> a(v0 != nullptr ? v0->copy() : nullptr);
    CURVE_FVAL *v1 = f.curve_fval(p1);
    std::unique_ptr<FVAL> b(v1 != nullptr ? v1->copy() : nullptr);
    if (a == nullptr || b == nullptr)
        return every;
    std::unique_ptr<FVAL> best(f.seek_maximum(*static_cast<CURVE_FVAL *>(a.get()), *static_cast<CURVE_FVAL *>(b.get())));
    double top = -HUGE_VAL;
    for (FVAL const *x : {a.get(), b.get(), best.get()})
        if (x != nullptr) {
            // An undefined normal along the profile leaves the cone open.
            if (x->value() == null)
                return every;
            if (x->value() > top)
                top = x->value();
        }
    // The function is minus the cosine between normal and h, so its greatest value belongs to the
    // widest angle. A top of -0.5 gives cosine 0.5 and a half angle of π/3. The clamp keeps
    // rounding from taking acos outside its domain.
    double const cosine = -top < -1.0 ? -1.0 : -top > 1.0 ? 1.0 : -top;
    return surf_normcone(h, acos(cosine));
}

// A line of constant v is the profile turned by v about the axis. The caller owns the curve
// returned.
curve *rot_spl_sur::u_param_line(double v, spline const &) const {
    if (profile_data == nullptr)
        return nullptr;
    std::unique_ptr<curve> c(copy_curve(profile_data));
    *c *= turn_about(root_data, axis_data, v);
    return c.release();
}

// A line of constant u is a circle about the axis. For root at the origin, axis z and profile
// point (3,0,5), its centre is (0,0,5) and its radius vector (3,0,0), the point at v = 0. Null
// where the profile meets the axis and the circle shrinks to a point.
curve *rot_spl_sur::v_param_line(double u, spline const &) const {
    if (profile_data == nullptr)
        return nullptr;
    vector const w = profile_data->eval_position(u) - root_data;
    vector const a = (w % axis_data) * axis_data;
    vector const g = w - a;
    if (!(g.len() >= resabs))
        return nullptr;
    return new ellipse(root_data + a, axis_data, g, 1.0);
}

// ---- the normal function along a profile

ROT_CUR_FCTN::ROT_CUR_FCTN(BOUNDED_CURVE *bc, position const &root, unit_vector const &M, unit_vector const &A)
    : CURVE_FUNCTION(bc, resabs), root_data(root), M_data(M), A_data(A) {}

ROT_CUR_FCTN::ROT_CUR_FCTN(ROT_CUR_FCTN const &other)
    : CURVE_FUNCTION(other), root_data(other.root_data), M_data(other.M_data), A_data(other.A_data) {}

ROT_CUR_FCTN &ROT_CUR_FCTN::operator=(ROT_CUR_FCTN const &other) {
    if (this == &other)
        return *this;
    CURVE_FUNCTION::operator=(other);
    root_data = other.root_data;
    M_data = other.M_data;
    A_data = other.A_data;
    return *this;
}

ROT_CUR_FCTN::~ROT_CUR_FCTN() {}

// Gives minus the scalar product of M with the unit surface normal along the curve, and its first
// two derivatives. Whatever cannot be found stays at the value null, which normal_cone tests for.
// Three curve derivatives are needed because the normal already uses the first.
CURVE_FVAL *ROT_CUR_FCTN::curve_fval(CVEC &C) {
    C.prepare_data(3);
    position const P = C.P();
    vector const P1 = C.Pt(), P2 = C.Ptt(), P3 = C.Pttt();
    vector const &A = A_data;
    // This is A × (P - root), the v derivative of the surface at the curve, so P1 * w is Su × Sv.
    // Differentiating leaves only P, hence the minus signs in w1 to w3.
    vector const w = (root_data - P) * A;
    vector const w1 = -(P1 * A), w2 = -(P2 * A), w3 = -(P3 * A);
    double f = null, f1 = null, f2 = null;
    auto finish = [&](vector const &F, vector const *F1, vector const *F2) {
        f = -(M_data % F);
        f1 = F1 != nullptr ? -(M_data % *F1) : null;
        f2 = F2 != nullptr ? -(M_data % *F2) : null;
    };
    if (w.len() > resabs) {
        vector const N = P1 * w;
        vector const N1 = P2 * w + P1 * w1;
        vector const N2 = P3 * w + 2.0 * (P2 * w1) + P1 * w2;
        double const L = N.len();
        if (L > 0.0) {
            vector const F = N / L;
            // The derivatives of the unit vector divide by L, so a very short N yields the value
            // alone.
            if (L * L >= resnor) {
                vector const F1 = (N1 - (F % N1) * F) / L;
                vector const F2 = (N2 - ((F % N2) + (F1 % N1)) * F - 2.0 * (F % N1) * F1) / L;
                finish(F, &F1, &F2);
            } else {
                finish(F, nullptr, nullptr);
            }
        }
    } else {
        // On the axis N vanishes; its direction is the limit of the leading term of its series
        // about the point: N(s) = s N′ + s²/2 N″ + s³/6 N‴ (derivatives of N = P′ × w there).
        vector const D1 = P1 * w1;
        vector const D2 = 2.0 * (P2 * w1) + P1 * w2;
        vector const D3 = 3.0 * (P3 * w1) + 3.0 * (P2 * w2) + P1 * w3;
        // The first term decides when the curve crosses the axis at an angle. If it leaves along
        // the axis, w1 vanishes and the second term gives the direction.
        if (w1.len() > resabs && D1.len() > 0.0) {
            // N ≈ s (D1 + s/2 D2 + s²/6 D3): below the point s < 0 turns the direction round.
            double const sg = C.side() == -1 ? -1.0 : 1.0;
            vector const F = sg * (D1 / D1.len());
            double const d1 = 2.0 * (F % D1);
            if (d1 * d1 >= resabs) {
                vector const G1 = D2 / 2.0, G2 = D3 / 3.0;  // G′ and G″ of G = D1 + s D2/2 + s² D3/6
                double const L = D1.len();
                vector const Fs = F * sg;                   // the unit of G itself
                vector const F1 = (G1 - (Fs % G1) * Fs) / L;
                vector const F2 = (G2 - ((Fs % G2) + (F1 % G1)) * Fs - 2.0 * (Fs % G1) * F1) / L;
                vector const R1 = sg * F1, R2 = sg * F2;
                finish(F, &R1, &R2);
            } else {
                finish(F, nullptr, nullptr);
            }
        } else if (D2.len() > 0.0) {
            // N ≈ s²/2 (D2 + s/3 D3 + …): the same direction on both sides.
            vector const F = D2 / D2.len();
            double const d2 = 3.0 * (F % D2);
            if (d2 * d2 >= resabs) {
                vector const G1 = D3 / 3.0;
                // Only one derivative is given here: a second would need the next term of the
                // series, and with it a fourth derivative of the curve.
                vector const F1 = (G1 - (F % G1) * F) / D2.len();
                finish(F, &F1, nullptr);
            } else {
                finish(F, nullptr, nullptr);
            }
        }
    }
    // The result lives in this object and lasts until the next call; callers that need two values
    // at once must copy.
    cval_.overwrite_cvec(C, f, f1, f2, FVAL_OTHER);
    return &cval_;
}
