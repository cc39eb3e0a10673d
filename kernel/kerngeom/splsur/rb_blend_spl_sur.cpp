/*
 * Evaluates and inverts a blend surface whose cross-section at each v is an arc about a point of
 * the spine, running from the left contact to the right as u crosses the section range.
 * compute_section gathers the centre, the contacts and their v derivatives; evaluate turns these
 * into Taylor series and finds the arc's turn; finish_evaluate rotates the left contact vector by
 * the share of that turn belonging to u. point_perp works backwards from the spine foot to the
 * angle, and param refines its answer if the foot misses. compute_section and point_perp both
 * reposition the one spine evaluator, def_cvec_.
 */
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"

#include <math.h>
#include <string.h>

#include <memory>

#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/off_int_cur.h"
#include "kernel/kerngeom/splsur/blend_jet.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_object.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_surface.h"

using namespace blend_jets;

// Starts at 1. While it is on, compute_section can take the centre and both contacts from an
// offset-curve spine in one call; otherwise each support is evaluated separately.
option_header new_evaluator("new_evaluator", 1);

namespace {

// The string is the same as the one type_name returns, so the two have to change together.
restore_subtype_def rbblnsur_def("rbblnsur", restore_rb_blend_spl_sur);

}  // namespace

// ---- construction

rb_blend_spl_sur::rb_blend_spl_sur() {}

rb_blend_spl_sur::rb_blend_spl_sur(rb_blend_spl_sur const &other) : blend_spl_sur(other) {}

// The supports are stored before init_blend is called, because that call is not handed them and
// can find them only in the members.
rb_blend_spl_sur::rb_blend_spl_sur(blend_support *left, blend_support *right, curve const &def,
                                   interval const &vr, double lo, double ro, closed_forms uc, closed_forms vc) {
    left_support = left;
    right_support = right;
    init_blend(def, vr, lo, ro, nullptr, nullptr, nullptr, uc, vc);
}

// Each support is held by the blend as soon as it is made, so that a failure later frees it.
#define RB_INIT(LEFT, RIGHT)                                                                     \
    left_support = LEFT;                                                                         \
    right_support = RIGHT;                                                                       \
    init_blend(def, vr, lo, ro, nullptr, nullptr, nullptr, uc, vc)

// This and the constructors below differ only in which pair of supports they make from surfaces,
// curves and points; no pairing of two points is offered. Where a curve support comes without a
// parameter curve, null is passed for it.
rb_blend_spl_sur::rb_blend_spl_sur(surface const &l, surface const &r, bs2_curve lb, bs2_curve rb, curve const &def,
                                   interval const &vr, double lo, double ro, closed_forms uc, closed_forms vc) {
    RB_INIT(new blend_support_surface(l, lb), new blend_support_surface(r, rb));
}
rb_blend_spl_sur::rb_blend_spl_sur(surface const &l, curve const &r, bs2_curve lb, curve const &def,
                                   interval const &vr, double lo, double ro, closed_forms uc, closed_forms vc) {
    RB_INIT(new blend_support_surface(l, lb), new blend_support_curve(r, nullptr));
}
rb_blend_spl_sur::rb_blend_spl_sur(surface const &l, curve const &r, bs2_curve lb, bs2_curve rb, curve const &def,
                                   interval const &vr, double lo, double ro, closed_forms uc, closed_forms vc) {
    RB_INIT(new blend_support_surface(l, lb), new blend_support_curve(r, rb));
}
rb_blend_spl_sur::rb_blend_spl_sur(surface const &l, position const &r, bs2_curve lb, curve const &def,
                                   interval const &vr, double lo, double ro, closed_forms uc, closed_forms vc) {
    RB_INIT(new blend_support_surface(l, lb), new blend_support_point(r));
}
rb_blend_spl_sur::rb_blend_spl_sur(curve const &l, surface const &r, bs2_curve rb, curve const &def,
                                   interval const &vr, double lo, double ro, closed_forms uc, closed_forms vc) {
    RB_INIT(new blend_support_curve(l, nullptr), new blend_support_surface(r, rb));
}
rb_blend_spl_sur::rb_blend_spl_sur(curve const &l, surface const &r, bs2_curve lb, bs2_curve rb, curve const &def,
                                   interval const &vr, double lo, double ro, closed_forms uc, closed_forms vc) {
    RB_INIT(new blend_support_curve(l, lb), new blend_support_surface(r, rb));
}
rb_blend_spl_sur::rb_blend_spl_sur(curve const &l, curve const &r, curve const &def, interval const &vr, double lo,
                                   double ro, closed_forms uc, closed_forms vc) {
    RB_INIT(new blend_support_curve(l, nullptr), new blend_support_curve(r, nullptr));
}
rb_blend_spl_sur::rb_blend_spl_sur(curve const &l, curve const &r, bs2_curve lb, bs2_curve rb, curve const &def,
                                   interval const &vr, double lo, double ro, closed_forms uc, closed_forms vc) {
    RB_INIT(new blend_support_curve(l, lb), new blend_support_curve(r, rb));
}
rb_blend_spl_sur::rb_blend_spl_sur(curve const &l, position const &r, curve const &def, interval const &vr,
                                   double lo, double ro, closed_forms uc, closed_forms vc) {
    RB_INIT(new blend_support_curve(l, nullptr), new blend_support_point(r));
}
rb_blend_spl_sur::rb_blend_spl_sur(position const &l, surface const &r, bs2_curve rb, curve const &def,
                                   interval const &vr, double lo, double ro, closed_forms uc, closed_forms vc) {
    RB_INIT(new blend_support_point(l), new blend_support_surface(r, rb));
}
rb_blend_spl_sur::rb_blend_spl_sur(position const &l, curve const &r, curve const &def, interval const &vr,
                                   double lo, double ro, closed_forms uc, closed_forms vc) {
    RB_INIT(new blend_support_point(l), new blend_support_curve(r, nullptr));
}
#undef RB_INIT

rb_blend_spl_sur::rb_blend_spl_sur(curve const &zero, curve const &def, interval const &vr, double r,
                                   closed_forms vc) {
    // One support object serves both sides. The equality of the two pointers is what marks a full
    // circle in accurate_derivs, blend_total_angle, compute_section, evaluate and point_perp, so
    // two equal but separate supports would not do. The section closes on itself, hence the
    // periodic u.
    left_support = new blend_support_zero_curve(zero);
    right_support = left_support;
    init_blend(def, vr, r, r, nullptr, nullptr, nullptr, CLOSURE_PERIODIC, vc);
}

rb_blend_spl_sur::~rb_blend_spl_sur() {}

subtrans_object *rb_blend_spl_sur::copy() const { return new rb_blend_spl_sur(*this); }

int rb_blend_spl_sur::id() {
    // The number is assigned on the first call and stays the same for the rest of the run.
    static int const number = assign_subtype_number();
    return number;
}
int rb_blend_spl_sur::type() const { return id(); }
char const *rb_blend_spl_sur::type_name() const { return "rbblnsur"; }

void rb_blend_spl_sur::debug(char const *leader, int brief, FILE *fp) const { blend_spl_sur::debug(leader, brief, fp); }

subtype_object *restore_rb_blend_spl_sur() {
    // The holder frees the half-read blend if restore_data leaves by an exception; ownership
    // passes to the caller only once reading has finished.
    std::unique_ptr<rb_blend_spl_sur> made(new rb_blend_spl_sur);
    made->restore_data();
    return made.release();
}

// These figures match the limits evaluate puts on its levels: 4 for the full circle, whose turn is
// constant, and 3 between two supports, where the turn's own v derivatives are worked out only to
// the third.
int rb_blend_spl_sur::accurate_derivs(par_box const &) const { return left_support == right_support ? 4 : 3; }

// ---- angles

double rb_blend_spl_sur::blend_angle(unit_vector const &T, vector const &a, vector const &b, double &sine_term,
                                     double &cosine_term) const {
    // The angle runs from a to b clockwise about T, the sense in which a × T is a quarter turn.
    // With T = z and a = x, b = -y gives a × b = -z, so y is positive and the angle is π/2; b = +y
    // gives -π/2, which becomes 3π/2.
    double const r = fabs(left_offset);
    double const r2 = r * r;
    vector const c = a * b;
    double const s = c % T > 0.0 ? -1.0 : 1.0;
    double x = a % b, y = s * c.len();
    // For vectors of length r the two terms are r² cos and r² sin of the angle, so anything beyond
    // ±r² is rounding. With a zero offset both clamp to zero and the angle is 0.
    x = x < -r2 ? -r2 : x > r2 ? r2 : x;
    y = y < -r2 ? -r2 : y > r2 ? r2 : y;
    double ang = x == 0.0 && y == 0.0 ? 0.0 : atan2(y, x);
    // The result is to lie from 0 up to 2π. A value just below zero is noise about a closed arc
    // and becomes 0; without the tolerance it would jump to nearly a full turn.
    if (ang < -resnor)
        ang += TWO_PI;
    else if (ang < 0.0)
        ang = 0.0;
    if (!is_null_ref(sine_term))
        sine_term = y;
    if (!is_null_ref(cosine_term))
        cosine_term = x;
    return ang;
}

double rb_blend_spl_sur::blend_total_angle(position const &, unit_vector const &T, vector const &a, vector const &b,
                                           double &sine_term, double &cosine_term) const {
    // A single support means the whole circle, whatever a and b are. The terms returned are r² sin
    // 2π = 0 and r² cos 2π = r².
    if (left_support == right_support) {
        if (!is_null_ref(sine_term))
            sine_term = 0.0;
        if (!is_null_ref(cosine_term))
            cosine_term = left_offset * left_offset;
        return TWO_PI;
    }
    return blend_angle(T, a, b, sine_term, cosine_term);
}

// ---- the cross-section

void rb_blend_spl_sur::compute_section(double v, int ns, int nsup, int tangent, blend_section &rec, int side) const {
    // ns counts the spine derivatives wanted and nsup those of the contacts, a negative nsup
    // asking for no contacts. The spine is taken at least one order higher than the contacts: nsup
    // = 3 raises ns to at least 4. The limits of 6 and 5 keep that gap.
    if (tangent && ns <= 0)
        ns = 1;
    if (ns < nsup + 1)
        ns = nsup + 1;
    if (ns > 6)
        ns = 6;
    if (nsup > 5)
        nsup = 5;
    if (check_cache(v, ns, ns, nsup, tangent, rec, side))
        return;
    rec.v = v;
    if (def_cvec_ == nullptr || left_support == nullptr || right_support == nullptr) {
        // Counts of -1 tell the caller that nothing was computed; evaluate tests for them before
        // reading the section.
        rec.spine_count = rec.spine_count2 = rec.support_count = -1;
        return;
    }
    CVEC &cv = *def_cvec_;
    // The evaluator is moved only when the parameter or the side differs, so that data it already
    // holds at this point can be used again.
    if ((double)cv.t() != v || cv.side() != side)
        cv.overwrite(v, side);
    // An offset curve over two surfaces can deliver its own point and both contact points with
    // their derivatives together. The cast to intcurve below rests on this type name test, so the
    // test must stay ahead of it.
    if (strcmp(def_curve->type_name(), "offintcur-intcurve") == 0 && left_support->support_surf() != nullptr &&
        right_support->support_surf() != nullptr && new_evaluator.on()) {
        if (ns < 0)
            return;
        intcurve const *ic = static_cast<intcurve const *>(def_curve);
        off_int_cur const &oc = static_cast<off_int_cur const &>(ic->get_int_cur());
        evaluate_curve_side const code =
            side == 1 ? evaluate_curve_above : side == -1 ? evaluate_curve_below : evaluate_curve_unknown;
        int const want = ns > 4 ? 4 : ns;
        rec.spine_count = rec.spine_count2 = want;
        position K, p1, p2;
        vector Kd[6], d1[6], d2[6];
        for (int i = 0; i < 6; ++i)
            Kd[i] = d1[i] = d2[i] = vector(0.0, 0.0, 0.0);
        int n;
        pt_derivs *first, *second;
        // A reversed spine is the underlying curve at -v. Each differentiation brings a factor of
        // -1, so the odd derivatives, held at indices 0, 2 and 4, change sign and the even ones
        // stay. The curve's first surface also changes sides: it is the left contact here and the
        // right one on an unreversed spine.
        if (ic->reversed()) {
            n = oc.evaluate_surfs(-v, K, Kd, want, code, p1, d1, p2, d2);
            first = &rec.left;
            second = &rec.right;
            for (int k = 0; k < 6; k += 2) {
                Kd[k] = -Kd[k];
                d1[k] = -d1[k];
                d2[k] = -d2[k];
            }
        } else {
            n = oc.evaluate_surfs(v, K, Kd, want, code, p1, d1, p2, d2);
            first = &rec.right;
            second = &rec.left;
        }
        pd_set_point(rec.centre, K);
        pd_set_point(rec.spine, K);
        for (int k = 0; k < 5; ++k) {
            pd_derivs(rec.centre)[k] = Kd[k];
            pd_derivs(*first)[k] = d1[k];
            pd_derivs(*second)[k] = d2[k];
        }
        pd_set_point(*first, p1);
        pd_set_point(*second, p2);
        if (ns > 0 && Kd[0].len() > 0.0)
            rec.tangent = normalise(Kd[0]);
        // The feet hold one derivative fewer than the centre.
        rec.support_count = n - 1 < nsup ? n - 1 : nsup;
        return;
    }
    int got = cv.prepare_data(ns < 0 ? 0 : ns > 5 ? 5 : ns);
    if (got > ns)
        got = ns;
    rec.spine_count = rec.spine_count2 = got;
    pd_set_point(rec.spine, cv.P());
    for (int k = 1; k <= got && k <= 5; ++k)
        pd_derivs(rec.spine)[k - 1] = cv.derivative(k);
    if (ns > 0)
        rec.tangent = cv.T();
    // On this route the arc's centre is the spine point itself, so its derivatives are the
    // spine's.
    rec.centre = rec.spine;
    if (nsup < 0) {
        rec.support_count = -1;
        return;
    }
    position lp, rp;
    int const nl = left_support->evaluate(cv, left_offset, lp, pd_derivs(rec.left), nsup);
    pd_set_point(rec.left, lp);
    // With a shared support only the left contact is filled in; rec.right is not written and must
    // not be read.
    if (left_support == right_support) {
        rec.support_count = nl;
        return;
    }
    int const nr = right_support->evaluate(cv, right_offset, rp, pd_derivs(rec.right), nsup);
    pd_set_point(rec.right, rp);
    // The section is good only to the order that both supports reached.
    rec.support_count = nl < nr ? nl : nr;
}

// ---- evaluation

namespace {

// The part of an evaluation that does not depend on u: the series of the centre, the first
// contact vector and its cross product with the tangent, and the turn with its rates. A row of
// a sampled section asks for it at every u of one v; inside a row scope the last one is kept
// and given again to an evaluation whose inputs (the blend, the order and the section's
// points and derivatives) are the same to the bit, which computes the same.
struct row_inputs {
    rb_blend_spl_sur const *blend = nullptr;
    int n = -1;
    double offset = 0.0, v = 0.0;
    vector centre[7], left[6], right[6];

    // Comparison by bytes is stricter than by value: 0.0 and -0.0 count as different, which costs
    // a recomputation but never gives a wrong match. It needs the unused entries and padding to be
    // equal too.
    bool operator==(row_inputs const &o) const {
        return memcmp(this, &o, sizeof *this) == 0;
    }
};

struct row_outputs {
    blend_jets::vjet K, f, fxT;
    blend_jets::jet thj;
    int levels = 0;
};

// These are shared by all blends, and just one row is held at a time. The counter lets scopes
// nest.
int row_scopes = 0;
bool row_kept = false;
row_inputs kept_in;
row_outputs kept_out;

// Zeroed first, so that the bytes compared are the values and nothing else.
void fill_row_inputs(row_inputs &in, rb_blend_spl_sur const *b, int n, int nk, bool one, double offset, double v,
                     blend_section const &sec) {
    memset((void *)&in, 0, sizeof in);
    in.blend = b;
    in.n = n;
    in.offset = offset;
    in.v = v;
    // Entry 0 is the point and entry k its k-th derivative. The centre is recorded to order nk,
    // one more than the contacts, because the tangent series draws on that extra derivative.
    in.centre[0] = sec.centre.deriv(0);
    for (int k = 0; k < nk && k < 6; ++k)
        in.centre[k + 1] = pd_derivs(sec.centre)[k];
    in.left[0] = sec.left.deriv(0);
    for (int k = 0; k < n && k < 5; ++k)
        in.left[k + 1] = pd_derivs(sec.left)[k];
    // For a single support the right contact is left zero, as compute_section does not fill it in
    // that case.
    if (!one) {
        in.right[0] = sec.right.deriv(0);
        for (int k = 0; k < n && k < 5; ++k)
            in.right[k + 1] = pd_derivs(sec.right)[k];
    }
}

}  // namespace

rb_row_scope::rb_row_scope() { ++row_scopes; }

rb_row_scope::~rb_row_scope() {
    // The kept row goes when the outermost scope ends. Its key includes the blend's address, which
    // a later object could come to occupy.
    if (--row_scopes == 0)
        row_kept = false;
}

int rb_blend_spl_sur::evaluate(par_pos const &uv, position &P, vector **derivs, int nd,
                               evaluate_surface_quadrant q) const {
    surface_evaluator_poll();
    bool const one = left_support == right_support;
    int n = nd < 0 ? 0 : nd;
    if (n > (one ? 5 : 4))
        n = one ? 5 : 4;
    double const v = uv.v;
    int side = 0;
    // The second word of the quadrant is the side in v. With no side given, an end of an open
    // spine is evaluated from within: from above at the start and from below at the end.
    if (q == evaluate_surface_above_above || q == evaluate_surface_below_above)
        side = 1;
    else if (q == evaluate_surface_below_below || q == evaluate_surface_above_below)
        side = -1;
    else if (def_curve != nullptr && !def_curve->periodic()) {
        interval const r = def_curve->param_range();
        if (r.bounded_below() && fabs(v - r.start_pt()) < resnor)
            side = 1;
        else if (r.bounded_above() && fabs(v - r.end_pt()) < resnor)
            side = -1;
    }
    blend_section &sec = *section_cache;
    // The n-th derivative of the tangent needs the centre's derivative n + 1, so the spine is
    // asked for one order more than the contacts. For nd = 2 that is three spine derivatives and
    // two contact derivatives.
    compute_section(v, n + 1, n, 0, sec, side);
    if (sec.spine_count < 0 || sec.support_count < 0) {
        if (!is_null_ref(P))
            P = pd_point(sec.centre);
        return -1;
    }
    // The order drops to what the section can support, again leaving the spine one order ahead.
    // The return value therefore can be below nd, and callers have to look at it before reading
    // the higher arrays.
    if (n > sec.support_count)
        n = sec.support_count;
    if (n > sec.spine_count - 1)
        n = sec.spine_count - 1;
    if (n < 0)
        n = 0;

    // Series in v of the centre, its tangent and the contact vectors. Nothing below reads a
    // coefficient above n + 1: the series stop there.
    int const nk = n + 1;
    order_scope const up_to_nk(nk);
    row_inputs in;
    if (row_scopes > 0) {
        fill_row_inputs(in, this, n, nk, one, left_offset, v, sec);
        if (row_kept && in == kept_in)
            return finish_evaluate(uv, P, derivs, kept_out.K, kept_out.f, kept_out.fxT, kept_out.thj,
                                   kept_out.levels);
    }
    bool keep = row_scopes > 0;
    vjet const K = from_derivs(pd_point(sec.centre), pd_derivs(sec.centre), nk);
    vjet K1;
    // This is the series of the centre's first derivative: its coefficient k is the centre's
    // derivative k + 1 over k!.
    for (int k = 0; k < nk && k < jet_size; ++k)
        K1.set(k, pd_derivs(sec.centre)[k] / factorial(k));
    vector const k1 = pd_derivs(sec.centre)[0];
    // Without a spine tangent there is no section plane to turn in, so only the centre is given
    // back, with -1. Written this way, the test also catches a NaN length.
    if (!(k1.len() > 0.0)) {
        if (!is_null_ref(P))
            P = pd_point(sec.centre);
        return -1;
    }
    vjet const T = unit(K1);
    vjet const L = from_derivs(pd_point(sec.left), pd_derivs(sec.left), n);
    vjet f = L - K;
    vjet g = f;
    if (!one) {
        vjet const R = from_derivs(pd_point(sec.right), pd_derivs(sec.right), n);
        g = R - K;
    }
    // Only the first n coefficients of the series are meaningful.
    auto trim = [](vjet &j, int m) {
        for (int k = m + 1; k < jet_size; ++k)
            j.set(k, vector(0.0, 0.0, 0.0));
    };
    // K runs one order further than the contacts, so coefficient n + 1 of the differences would
    // hold the centre's part alone.
    trim(f, n);
    trim(g, n);
    double const r = fabs(left_offset);
    unit_vector const T0 = normalise(k1);
    double sig = 0.0, gam = 0.0;
    double const theta = blend_total_angle(pd_point(sec.centre), T0, f.coeff(0), g.coeff(0), sig, gam);

    // The turn and its v derivatives.
    double th[4] = {theta, 0.0, 0.0, 0.0};
    int levels = n;
    if (!one) {
        if (levels > 3)
            levels = 3;
        // With both contact vectors of length r, f · g = r² cos θ. Differentiating this in v gives
        // the rates below, where sig is r² sin θ and gam is r² cos θ: the first derivative is -sig
        // θ', hence θ' = -(f · g)' / sig, and the next two follow in the same way.
        jet fg = dot(f, g);
        auto fgd = [&fg](int k) { return deriv(fg, k); };
        bool const regular = fabs(theta) > resnor && fabs(theta - TWO_PI) > resnor;
        if (regular) {
            if (levels >= 1)
                th[1] = -fgd(1) / sig;
            if (levels >= 2)
                th[2] = -(gam * th[1] * th[1] + fgd(2)) / sig;
            if (levels >= 3)
                th[3] = th[1] * th[1] * th[1] - (fgd(3) + 3.0 * gam * th[1] * th[2]) / sig;
        } else if (levels >= 1) {
            // The arc closes up: the turn's rates come from one order higher.
            // What the supports give here depends on more than the inputs kept.
            keep = false;
            auto more = [&](int need) {
                if (sec.support_count >= need)
                    return true;
                CVEC &cv = *def_cvec_;
                position lp, rp;
                int a, b;
                {
                    // The supports' own series at their whole length.
                    order_scope const whole(jet_size - 1);
                    a = left_support->evaluate(cv, left_offset, lp, pd_derivs(sec.left), need);
                    b = right_support->evaluate(cv, right_offset, rp, pd_derivs(sec.right), need);
                }
                if (a < need || b < need)
                    return false;
                sec.support_count = need;
                vjet const L2 = from_derivs(pd_point(sec.left), pd_derivs(sec.left), need);
                vjet const R2 = from_derivs(pd_point(sec.right), pd_derivs(sec.right), need);
                fg = dot(L2 - K, R2 - K);
                return true;
            };
            int done = 0;
            if (!(r >= resabs)) {
                levels = 0;
            } else {
                // Where the sine vanishes, the second derivative of f · g reduces to -r² θ'²,
                // which gives θ' as a square root. With r = 2 and a second derivative of -16, t2
                // is 4 and θ' is 2 in size.
                double const r2 = r * r;
                if (!more(2) || sec.spine_count < 2) {
                    levels = 0;
                } else {
                    double t2 = -fgd(2) / r2;
                    // A clearly negative square has no real root, so only the position is kept;
                    // one within the tolerance is taken as rounding and set to zero.
                    if (t2 < -resnor) {
                        levels = 0;
                    } else {
                        if (t2 < 0.0)
                            t2 = 0.0;
                        th[1] = sqrt(t2);
                        // The square root leaves the sign open. A turn cannot be negative, so one
                        // that is zero at the start of the range has to grow and one that is zero
                        // at the end has to shrink, and the half of the range decides.
                        if (v > v_range.mid_pt())
                            th[1] = -th[1];
                        done = 1;
                        if (levels >= 2) {
                            // The higher rates divide by θ', so a vanishing first rate ends the
                            // series at level 1. Each further rate also needs one more order from
                            // the supports: three for θ'' and four for θ'''.
                            if (fabs(th[1]) <= resnor || !more(3)) {
                                levels = 1;
                            } else {
                                th[2] = -fgd(3) / (3.0 * gam * th[1]);
                                done = 2;
                                if (levels >= 3) {
                                    if (fabs(th[1]) <= resnor || !more(4))
                                        levels = 2;
                                    else
                                        th[3] = (gam * th[1] * th[1] * th[1] * th[1] - (fgd(4) + 3.0 * gam * th[2] * th[2])) /
                                                (4.0 * gam * th[1]);
                                }
                            }
                        }
                    }
                }
                if (levels > done && done < 3 && levels >= 1 && th[1] == 0.0 && done == 0)
                    levels = 0;
            }
        }
    } else if (levels > 4) {
        levels = 4;
    }

    // The series holds Taylor coefficients, not derivatives, hence the division by k!.
    jet thj(theta);
    for (int k = 1; k <= 3; ++k)
        thj.c[k] = th[k] / factorial(k);
    // f is square to the tangent, so f × T is f turned by a quarter in the sense blend_angle
    // measures. cos φ f + sin φ (f × T) then leads from the left contact at φ = 0 to the right one
    // at φ = θ.
    vjet const fxT = cross(f, T);
    if (keep) {
        // A byte copy carries the zeroed padding along, which a plain assignment need not do and
        // which the later byte comparison depends on.
        memcpy((void *)&kept_in, (void const *)&in, sizeof in);
        kept_out.K = K;
        kept_out.f = f;
        kept_out.fxT = fxT;
        kept_out.thj = thj;
        kept_out.levels = levels;
        row_kept = true;
    }
    return finish_evaluate(uv, P, derivs, K, f, fxT, thj, levels);
}

// The u-dependent part of evaluate: the section turned to u, with its derivatives.
int rb_blend_spl_sur::finish_evaluate(par_pos const &uv, position &P, vector **derivs, blend_jets::vjet const &K,
                                      blend_jets::vjet const &f, blend_jets::vjet const &fxT,
                                      blend_jets::jet const &thj, int levels) const {
    // Nothing below reads a coefficient above levels.
    order_scope const up_to_levels(levels);
    interval const sr = section_range;
    double const du = sr.end_pt() - sr.start_pt();
    // u maps to a fraction of the turn: over a section range of 0 to 1 with θ = π/2, u = 0.5 gives
    // φ = π/4. An empty range gives the left contact for any u, with zero u derivatives.
    double const t = du != 0.0 ? (uv.u - sr.start_pt()) / du : 0.0;
    jet const rate = (du != 0.0 ? 1.0 / du : 0.0) * thj;
    jet rate_pow(1.0);
    // Each derivative in u multiplies the arc by θ/du and advances its angle by a quarter turn, so
    // pass a yields the a-th u derivative as a series in v. The rate is itself a series because θ
    // varies with v, and this is what makes the mixed derivatives right.
    for (int a = 0; a <= levels; ++a) {
        jet phi = t * thj;
        phi.c[0] += a * HALF_PI;
        jet c, s;
        cos_sin(phi, c, s);
        vjet G = rate_pow * (c * f + s * fxT);
        if (a == 0) {
            // Only the undifferentiated pass includes the centre, which does not depend on u.
            G = G + K;
            if (!is_null_ref(P))
                P = position(0.0, 0.0, 0.0) + G.coeff(0);
        }
        // ∂u^a ∂v^b at level a + b, index b.
        for (int b = 0; a + b <= levels; ++b) {
            // Level 2 is thus stored as uu, uv, vv. A null array for a level is passed over.
            int const k = a + b;
            if (k == 0 || derivs == nullptr || derivs[k - 1] == nullptr)
                continue;
            derivs[k - 1][b] = deriv(G, b);
        }
        rate_pow = rate_pow * rate;
    }
    return levels;
}

void rb_blend_spl_sur::eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                                      double &cur2) const {
    spl_sur::eval_prin_curv(uv, dir1, cur1, dir2, cur2);
}

// ---- box

box rb_blend_spl_sur::bound(par_box const &range) const {
    // Without an approximation the box comes from the spine: the arc stays within one radius of
    // it, so the spine's box is widened by the larger offset in size on every side. Offsets of -2
    // and 2 widen it by 2.
    if (sur_data != nullptr)
        return spl_sur::bound(range);
    if (def_curve == nullptr)
        return box();
    interval const vr = is_null_ref(range) ? v_range : range.v_range();
    box const b = def_curve->bound(vr);
    double const g = fmax(fabs(left_offset), fabs(right_offset));
    vector const grow(g, g, g);
    return box(b.low() - grow, b.high() + grow);
}

// ---- foot and inversion

void rb_blend_spl_sur::point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                                  par_pos const &guess, par_pos &param_out) const {
    surface_evaluator_poll();
    if (def_cvec_ == nullptr || left_support == nullptr || right_support == nullptr)
        return;
    CVEC &cv = *def_cvec_;
    bool const cper = def_curve->periodic() != 0;
    interval const cr = def_curve->param_range();
    if (!is_null_ref(guess)) {
        // The guess starts the search for the spine foot. At an end of an open spine the side is
        // chosen to look into the curve.
        double const gv = guess.v;
        int side = 0;
        if (!cper && cr.bounded_below() && fabs(gv - cr.start_pt()) < resnor)
            side = 1;
        else if (!cper && cr.bounded_above() && fabs(gv - cr.end_pt()) < resnor)
            side = -1;
        cv.overwrite(gv, side);
    } else {
        cv.overwrite(null, 0);
    }
    cv.estimate_and_relax(P);
    double v = cv.t();
    double const v0 = v;
    int side = cv.side();
    // A closed spine may return a foot whole periods away from a blend covering only part of it.
    // The foot is moved to the copy nearest the middle of the v range before clamping, which would
    // otherwise pick an end wrongly.
    if (cper && !periodic_v()) {
        double const per = def_curve->param_period();
        double const mid = v_range.mid_pt();
        if (per > 0.0) {
            while (fabs(v + per - mid) < fabs(v - mid))
                v += per;
            while (fabs(v - per - mid) < fabs(v - mid))
                v -= per;
        }
    }
    if (!periodic_v() && v_range.finite()) {
        if (v <= v_range.start_pt()) {
            v = v_range.start_pt();
            if (!cper)
                side = 1;
        } else if (v >= v_range.end_pt()) {
            v = v_range.end_pt();
            if (!cper)
                side = -1;
        }
    }
    // The evaluator must stand at the final v, since the centre, tangent and contacts below are
    // all read from it.
    if (v != v0)
        cv.overwrite(v, side);
    // The order follows what was asked for: 3 for curvatures, 2 for a normal and 1 for the foot
    // alone. The contacts are taken one order lower and only their points are used here.
    int const ns = !is_null_ref(curv) ? 3 : !is_null_ref(normal) ? 2 : 1;
    cv.prepare_data(ns);
    position const K = cv.P();
    unit_vector const T = cv.T();
    position L, R;
    vector scratch[4];
    left_support->evaluate(cv, left_offset, L, scratch, ns - 1);
    if (right_support != left_support)
        right_support->evaluate(cv, right_offset, R, scratch, ns - 1);
    else
        R = L;
    vector const f = L - K, g = R - K;
    double const theta = blend_total_angle(K, T, f, g);
    double const r = fabs(left_offset);
    vector const w = P - K;
    // P is projected radially onto the circle. On the centre itself no direction is preferred, and
    // the left contact is taken.
    vector const d = w.len() < resnor ? f : (r / w.len()) * w;
    double const phi = blend_angle(T, f, d);
    double const u0 = section_range.start_pt(), u1 = section_range.end_pt();
    double u;
    position F;
    if (theta > resnor) {
        // A point beyond the arc goes to the nearer end, the divide lying opposite the arc's
        // middle. For θ = 90° it is at 225°: a φ of 300° goes to the left contact and 200° to the
        // right. For a full circle the divide is at 360°, so neither end is forced.
        if (phi > theta / 2.0 + PI) {
            F = L;
            u = u0;
        } else if (phi > theta) {
            F = R;
            u = u1;
        } else {
            F = K + d;
            u = u0 + (phi / theta) * (u1 - u0);
        }
    } else {
        // With no turn the whole section is one point and any u fits it, so the guess's u is kept.
        F = L;
        u = !is_null_ref(guess) ? guess.u : u0;
    }
    // Any whole number of periods names the same point; the one closest to the guess keeps
    // successive calls continuous.
    if (periodic_u() && !is_null_ref(guess)) {
        double const per = param_period_u();
        if (per > 0.0) {
            while (fabs(u + per - guess.u) < fabs(u - guess.u))
                u += per;
            while (fabs(u - per - guess.u) < fabs(u - guess.u))
                u -= per;
        }
    }
    par_pos const uv(u, v);
    if (!is_null_ref(foot))
        foot = F;
    if (!is_null_ref(param_out))
        param_out = uv;
    if (!is_null_ref(normal))
        normal = eval_normal(uv);
    if (!is_null_ref(curv)) {
        unit_vector d1, d2;
        double c1 = 0.0, c2 = 0.0;
        eval_prin_curv(uv, d1, c1, d2, c2);
        curv = surf_princurv(d1, c1, d2, c2);
    }
}

par_pos rb_blend_spl_sur::param(position const &P, par_pos const &guess_in) const {
    par_pos guess_val(0.0, 0.0);
    bool has_guess = !is_null_ref(guess_in);
    if (has_guess)
        guess_val = guess_in;
    else if (sur_data != nullptr) {
        // Without a guess from the caller, the approximating surface supplies a starting point if
        // there is one.
        guess_val = bs3_surface_estimate_param(P, sur_data);
        has_guess = true;
    }
    par_pos uv(0.0, 0.0);
    position F;
    point_perp(P, F, NULL_REF, NULL_REF, has_guess ? guess_val : NULL_REF, uv);
    // A foot within the distance tolerance of P means the direct inversion was good enough, and
    // the costlier search is avoided.
    if ((F - P).len() <= resabs)
        return uv;
    // Refine on the true surface; everything made here is freed on every path, and an error or
    // interrupt met on the way is raised again afterwards.
    par_pos found = uv;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
    {
        std::unique_ptr<spline> sp(new spline(static_cast<spl_sur *>(copy())));
        std::unique_ptr<BOUNDED_SURFACE> bs(BSF_make_bounded_surface(sp.get(), param_range()));
        SVEC sv(bs.get(), null, null);
        if (has_guess)
            sv.overwrite(guess_val);
        sv.parametrise(P);
        found = sv.uv();
    }
    EXCEPTION_CATCH(false)
    EXCEPTION_END
    return found;
}
