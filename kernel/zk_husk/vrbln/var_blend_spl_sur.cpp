/*
 * Evaluates a blend surface whose v follows a defining curve and whose u crosses one section. For
 * a point, evaluate takes the contacts at v from get_slice, turns them into a rational Bezier
 * section and evaluates that at u; u_param_line takes the same path to a curve. One cached slice,
 * save_slice, is shared by these calls and the radius queries, so whatever moves or reparametrises
 * the surface has to empty it. get_slicing_plane gives the plane a section lies in, and
 * param_from_plane_point leads from a point in such a plane back to v.
 */
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"

#include <math.h>

#include <memory>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/function.h"
#include "kernel/zk_husk/vrbln/extended_curve.h"
#include "kernel/zk_husk/vrbln/var_cross_section.h"
#include "kernel/zk_husk/vrbln/var_radius.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

int var_blend_spl_sur_type = assign_subtype_number();

// ---- construction

var_blend_spl_sur::var_blend_spl_sur() : slicing_curve(nullptr), convex_flag(0), save_slice(nullptr) {}

// The copy gets a slicing curve and a slice of its own, because the destructor deletes both.
var_blend_spl_sur::var_blend_spl_sur(var_blend_spl_sur const &other)
    : blend_spl_sur(other), slicing_curve(nullptr), convex_flag(other.convex_flag), save_slice(nullptr) {
    slicing_curve = copy_curve(other.slicing_curve);
    if (other.save_slice != nullptr)
        save_slice = new v_bl_contacts(other.save_slice);
}

// Takes over the slicing curve, which the destructor deletes; it may be null, and the defining
// curve then supplies the slicing planes itself.
var_blend_spl_sur::var_blend_spl_sur(blend_support *left, blend_support *right, curve const &def,
                                     interval const &vr, double lo, double ro, var_radius *lrad, var_radius *rrad,
                                     var_cross_section const *xs, closed_forms uc, closed_forms vc, int convex,
                                     curve *slicing)
    : blend_spl_sur(left, right, def, vr, lo, ro, lrad, rrad, xs, uc, vc), slicing_curve(slicing),
      convex_flag(convex), save_slice(nullptr) {
    // The record must exist before the first evaluation: get_slice returns null while save_slice
    // is null.
    save_slice = new v_bl_contacts(this);
}

namespace {

// The face's surface, reversed by its sense; the caller owns it.
std::unique_ptr<surface> face_surface(FACE *f) {
    if (f == nullptr || f->geometry() == nullptr)
        return nullptr;
    return std::unique_ptr<surface>(f->geometry()->trans_surface(NULL_REF, f->sense() != 0));
}

// With a curve the contact is held to that curve on the face's surface, without one it may be
// anywhere on the surface. A face that is null or has no geometry gives a null support.
blend_support *make_support(FACE *f, curve *c) {
    std::unique_ptr<surface> s = face_surface(f);
    if (s == nullptr)
        return nullptr;
    if (c != nullptr)
        return new blend_support_curve_on_surface(*s, *c, nullptr);
    return new blend_support_surface(*s, nullptr);
}

}  // namespace

// Builds the supports from the faces and works out the v closure. The base starts with null
// supports, and they are filled in before the slice is made from this object.
var_blend_spl_sur::var_blend_spl_sur(FACE *lf, curve *lc, FACE *rf, curve *rc, int convex, curve *def,
                                     interval vr, var_radius *lrad, var_radius *rrad, var_cross_section *xs,
                                     curve *slicing)
    : blend_spl_sur(nullptr, nullptr, *def, vr, 0.0, 0.0, lrad, rrad, xs, CLOSURE_OPEN, CLOSURE_UNSET),
      slicing_curve(slicing), convex_flag(convex), save_slice(nullptr) {
    left_support = make_support(lf, lc);
    right_support = make_support(rf, rc);
    v_closure = CLOSURE_OPEN;
    // The blend closes in v only if its range covers the whole defining curve, within resnor. On a
    // closed curve over 0 to 10, a range of 0 to 10 closes, while 2 to 8 stays open.
    interval const whole = def_curve->param_range();
    if (whole.finite() && vr.finite() && vr.length() + resnor >= whole.length())
        v_closure = def_curve->periodic() ? CLOSURE_PERIODIC : def_curve->closed() ? CLOSURE_CLOSED : CLOSURE_OPEN;
    save_slice = new v_bl_contacts(this);
}

var_blend_spl_sur::~var_blend_spl_sur() {
    delete slicing_curve;
    // The chain is reached through the slice, so it goes first.
    if (save_slice != nullptr) {
        save_slice->delete_chain();
        delete save_slice;
    }
}

char const *var_blend_spl_sur::type_name() const { return "varblendsplsur"; }

// The qualified name is needed because the member function radius hides the base's field of that
// name; the same holds for left_radius and right_radius below.
int var_blend_spl_sur::explicit_radius() const {
    return blend_spl_sur::radius != nullptr && blend_spl_sur::radius->explicit_var_radius();
}
int var_blend_spl_sur::implicit_radius() const {
    return blend_spl_sur::radius != nullptr && blend_spl_sur::radius->implicit_var_radius();
}

// ---- radii

namespace {

void clear_outputs(double *out[4]) {
    for (int k = 0; k < 4; ++k)
        if (out[k] != nullptr)
            *out[k] = 0.0;
}

// The highest order with a receiver: r and r_vv without r_v give 2, and no receiver at all gives
// -1.
int requested_level(double *out[4]) {
    for (int k = 3; k >= 0; --k)
        if (out[k] != nullptr)
            return k;
    return -1;
}

// The values arrive by value, so all four are read before the first receiver is written, even if a
// receiver is one of the source fields.
void copy_out(double *out[4], double a, double b, double c, double d) {
    double const in[4] = {a, b, c, d};
    for (int k = 0; k < 4; ++k)
        if (out[k] != nullptr)
            *out[k] = in[k];
}

}  // namespace

// Where the sides differ, the radius of the blend as a whole is the left one.
void var_blend_spl_sur::radius(double v, double *r, double *r_v, double *r_vv, double *r_vvv) const {
    left_radius(v, r, r_v, r_vv, r_vvv);
}

void var_blend_spl_sur::left_radius(double v, double *r, double *r_v, double *r_vv, double *r_vvv) const {
    side_radius(1, v, r, r_v, r_vv, r_vvv);
}

void var_blend_spl_sur::right_radius(double v, double *r, double *r_v, double *r_vv, double *r_vvv) const {
    side_radius(0, v, r, r_v, r_vv, r_vvv);
}

// Tries the cheapest source first: the cached slice at this v, then the radius function where it
// is known in v alone, and last a slice solved for the purpose. Receivers that are null are
// skipped.
void var_blend_spl_sur::side_radius(int left, double v, double *r, double *r_v, double *r_vv, double *r_vvv) const {
    double *out[4] = {r, r_v, r_vv, r_vvv};
    int const c = requested_level(out);
    if (c < 0)
        return;
    auto copy_side = [&](v_bl_contacts const *x) {
        if (left)
            copy_out(out, x->left_rad, x->left_rad_v, x->left_rad_vv, x->left_rad_vvv);
        else
            copy_out(out, x->right_rad, x->right_rad_v, x->right_rad_vv, x->right_rad_vvv);
    };
    v_bl_contacts const *s = save_slice;
    // Before clearing: the receivers may be the cached slice's own radii.
    if (s != nullptr && s->num_derivs >= c && fabs(v - s->v) <= resmch) {
        copy_side(s);
        return;
    }
    // From here on a missing radius function or a slice that cannot be solved leaves zeros in the
    // receivers.
    clear_outputs(out);
    var_radius const *f = left ? blend_spl_sur::left_radius : blend_spl_sur::right_radius;
    if (f == nullptr)
        return;
    // One elliptical radius object serves both sides, so it has to be told which side is meant.
    if (f->form() == VAR_RAD_ELLIPTICAL) {
        static_cast<var_rad_rot_ellipse const *>(f)->eval(v, left, r, r_v, r_vv, r_vvv);
        return;
    }
    if (f->explicit_var_radius()) {
        f->eval(v, r, r_v, r_vv, r_vvv);
        return;
    }
    // The radius follows from the contacts here, so a slice has to be solved. The cached one
    // serves as a starting guess only if it has been filled, that is, if its num_derivs is not
    // negative.
    v_bl_contacts *g = save_slice != nullptr && save_slice->num_derivs >= 0 ? save_slice : nullptr;
    if (v_bl_contacts const *got = get_slice(v, c, g, 0, 0))
        copy_side(got);
}

// An explicit radius knows its end values. Otherwise the radius is evaluated at the end of the v
// range, which may mean solving a slice.
double var_blend_spl_sur::end_radius(int at_start) const {
    var_radius const *f = blend_spl_sur::radius;
    if (f != nullptr && f->explicit_var_radius())
        return at_start ? f->start_radius() : f->end_radius();
    interval const vr = param_range_v();
    double r = 0.0;
    radius(at_start ? vr.start_pt() : vr.end_pt(), &r);
    return r;
}

double var_blend_spl_sur::end_rad_slope(int at_start) const {
    var_radius const *f = blend_spl_sur::radius;
    if (f != nullptr && f->explicit_var_radius())
        return at_start ? f->start_deriv1() : f->end_deriv1();
    interval const vr = param_range_v();
    double r = 0.0, rv = 0.0;
    radius(at_start ? vr.start_pt() : vr.end_pt(), &r, &rv);
    return rv;
}

void var_blend_spl_sur::calibrate_radius(double start, double end) {
    if (blend_spl_sur::left_radius != nullptr)
        blend_spl_sur::left_radius->calibrate_radius(start, end);
    // Both sides may share one radius object, which must be calibrated only once.
    if (blend_spl_sur::right_radius != nullptr && blend_spl_sur::right_radius != blend_spl_sur::left_radius)
        blend_spl_sur::right_radius->calibrate_radius(start, end);
    if (cross_section != nullptr)
        cross_section->calibrate_v_params(start, end);
}

namespace {

// The negated radius of one side, whose maxima are the radius's minima.
class radius_function : public FUNCTION {
    // Adapts the radius of one side to the function solver, with the value and two derivatives all
    // negated.
    var_blend_spl_sur const *blend_;
    int left_;
    double r_ = 0, r_v_ = 0, r_vv_ = 0;
    FVAL value_;

public:
    radius_function(var_blend_spl_sur const *b, int left) : FUNCTION(resabs), blend_(b), left_(left), value_(this) {}
    FVAL &fval(double t, char) override {
        if (left_)
            blend_->left_radius(t, &r_, &r_v_, &r_vv_);
        else
            blend_->right_radius(t, &r_, &r_v_, &r_vv_);
        // The same value_ is handed out on each call, so a caller that needs several samples at
        // once must copy them, as minimum_radius does.
        value_.overwrite(-r_, -r_v_, -r_vv_, t, FVAL_OTHER);
        return value_;
    }
    bool flat(FVAL &v) const override {
        double const t = resabs * resnor;
        return v.derivative() > -t && v.derivative() < t;
    }
};

}  // namespace

double var_blend_spl_sur::minimum_radius() const {
    double best = 0.0;
    interval const vr = param_range_v();
    if (!vr.finite())
        return 0.0;
    double const a = vr.start_pt(), b = vr.end_pt(), m = 0.5 * (a + b);
    for (int side = 1; side >= 0; --side) {
        // With one radius object on both sides the second search would repeat the first.
        if (side == 0 && blend_spl_sur::right_radius == blend_spl_sur::left_radius)
            break;
        radius_function f(this, side);
        std::unique_ptr<FVAL> fa(f.fval(a, 'U').copy());
        std::unique_ptr<FVAL> fm(f.fval(m, 'U').copy());
        std::unique_ptr<FVAL> fb(f.fval(b, 'U').copy());
        // The two halves are searched separately, each from samples at its own ends, with the
        // middle sample shared.
        for (int half = 0; half < 2; ++half) {
            std::unique_ptr<FVAL> top(half == 0 ? f.find_maximum(*fa, *fm) : f.find_maximum(*fm, *fb));
            if (top != nullptr && top->value() > best)
                best = top->value();
        }
    }
    return -best;
}

// ---- slicing planes

void var_blend_spl_sur::get_slicing_plane(double v, int nderiv, position *P, vector **derivs) const {
    // Gives a point of the plane at v and the derivatives of that point along v, the first of them
    // being the plane's normal. Without a slicing curve the point runs along the defining curve;
    // with one it is the foot of the defining curve's point on the slicing curve.
    if (nderiv < 0)
        nderiv = 0;
    // A v on an end of the range, or a hair beyond it, is moved just inside, so that derivatives
    // at the end are those of the blend's own side. A v further out is left alone.
    if (v_range.bounded_below()) {
        double const a = v_range.start_pt();
        if (a - resnor < v && v < a + resmch)
            v = a + resmch;
    }
    if (v_range.bounded_above()) {
        double const b = v_range.end_pt();
        if (b - resmch < v && v < b + resnor)
            v = b - resmch;
    }
    // With a slicing curve the plane normal is the foot's first derivative: four orders serve
    // the normal and its three derivatives.
    if (slicing_curve != nullptr && nderiv > 4)
        nderiv = 4;
    double t = v;
    bool extended = false;
    // Past its own range a curve of this type is evaluated at the nearer end and continued along
    // its tangent. With a range of 0 to 10, v = 10.5 gives t = 10 and the point B(10) + 0.5
    // B'(10), and the derivatives above the first are zero.
    if (def_curve->type() == 11 && !def_curve->periodic()) {
        interval const R = def_curve->param_range();
        if (R.bounded_below() && v < R.start_pt()) {
            t = R.start_pt();
            extended = true;
        } else if (R.bounded_above() && v > R.end_pt()) {
            t = R.end_pt();
            extended = true;
        }
    }
    // The defining curve's point and derivatives, held here whatever the caller asked for.
    int const need = nderiv > 3 ? nderiv : 3;
    // On the stack for the orders the calculators ask (nothing to free should the curve raise).
    vector B_local[8];
    vector *slots_local[7];
    std::unique_ptr<vector[]> B_heap(need + 1 > 8 ? new vector[need + 1] : nullptr);
    std::unique_ptr<vector *[]> slots_heap(need > 7 ? new vector *[need] : nullptr);
    vector *const B = B_heap ? B_heap.get() : B_local;
    vector **const slots = slots_heap ? slots_heap.get() : slots_local;
    for (int i = 0; i < need; ++i) {
        B[i + 1] = vector(0, 0, 0);
        slots[i] = &B[i + 1];
    }
    int const eval_n = slicing_curve != nullptr ? nderiv : extended && nderiv < 1 ? 1 : nderiv;
    position Bp;
    def_curve->evaluate(t, Bp, slots, eval_n, evaluate_curve_unknown);
    if (extended) {
        Bp = Bp + (v - t) * B[1];
        for (int i = 2; i <= need; ++i)
            B[i] = vector(0, 0, 0);
    }
    // Any receiver may be null. d must hold at least nderiv vectors.
    auto write = [&](position const &X, vector const *d) {
        if (P != nullptr)
            *P = X;
        if (derivs != nullptr)
            for (int i = 0; i < nderiv; ++i)
                if (derivs[i] != nullptr)
                    *derivs[i] = d[i];
    };
    if (slicing_curve == nullptr) {
        write(Bp, &B[1]);
        return;
    }
    extended_curve ec(slicing_curve);
    position F;
    double s = 0.0;
    ec.point_perp(Bp, F, NULL_REF, s);
    if (nderiv < 1) {
        write(F, &B[1]);
        return;
    }
    vector D[6];
    vector *ds[5] = {&D[1], &D[2], &D[3], &D[4], &D[5]};
    for (int i = 1; i <= 5; ++i)
        D[i] = vector(0, 0, 0);
    position dummy;
    // One order more than asked for, because the foot condition already contains the first
    // derivative of the slicing curve: four orders of the foot need D[1] to D[5].
    ec.eval(s, nderiv + 1, dummy, ds);
    // The foot keeps D1(s).(B(v) - D(s)) = 0. Differentiating by v gives den s' = num. den
    // vanishes where B is at the centre of curvature of the slicing curve. On a circle of radius 2
    // at unit speed, a point halfway to the centre has den = 1 - 0.5 * 1 = 0.5, so the foot moves
    // twice as fast as the point.
    vector const BF = Bp - F;
    double const den = D[1] % D[1] - D[2] % BF;
    double const num = D[1] % B[1];
    // The foot equation is degenerate: also where num < 0 (the plain test would divide by 0).
    if (fabs(den) <= resnor * fabs(num)) {
        write(F, &B[1]);
        return;
    }
    vector Fd[4] = {vector(0, 0, 0), vector(0, 0, 0), vector(0, 0, 0), vector(0, 0, 0)};
    double const s1 = num / den;
    Fd[0] = s1 * D[1];
    if (nderiv >= 2) {
        // m and o are the v-derivatives of D1(s) and D2(s). den1 and num1 are those of den and
        // num, so den s' = num differentiated once more gives s2, and the chain rule gives the
        // foot's second derivative.
        vector const m = s1 * D[2];
        vector const o = s1 * D[3];
        double const den1 = 2.0 * (m % D[1]) - o % BF - D[2] % (B[1] - Fd[0]);
        double const num1 = m % B[1] + D[1] % B[2];
        double const s2 = (num1 - den1 * s1) / den;
        Fd[1] = s1 * m + s2 * D[1];
        if (nderiv >= 3) {
            // One order further: u and w are the rates of m and o, and den2 and num2 the second
            // derivatives of den and num. s3 needs s1 and s2, so the orders cannot be rearranged.
            vector const u = s1 * o + s2 * D[2];
            vector const w = s1 * (s1 * D[4]) + s2 * D[3];
            double const den2 = 2.0 * (m % m + u % D[1]) - w % BF - 2.0 * (o % (B[1] - Fd[0])) -
                                D[2] % (B[2] - Fd[1]);
            double const num2 = u % B[1] + 2.0 * (m % B[2]) + D[1] % B[3];
            double const s3 = (num2 - 2.0 * den1 * s2 - den2 * s1) / den;
            Fd[2] = s1 * u + 2.0 * s2 * m + s3 * D[1];
            if (nderiv >= 4) {
                // The fourth derivative of g = D1(s).(B - D(s)) = 0 is -den s4 plus what the
                // lower rates give: form the fourth derivatives of F and of D1(s) without s4,
                // then solve for it.
                double const c4 = 3.0 * s2 * s2 + 4.0 * s1 * s3;
                vector const G1 = s1 * D[2], G2 = s1 * s1 * D[3] + s2 * D[2];
                vector const G3 = s1 * s1 * s1 * D[4] + 3.0 * s1 * s2 * D[3] + s3 * D[2];
                vector const G4 = s1 * s1 * s1 * s1 * D[5] + 6.0 * s1 * s1 * s2 * D[4] + c4 * D[3];
                vector const F4 = s1 * s1 * s1 * s1 * D[4] + 6.0 * s1 * s1 * s2 * D[3] + c4 * D[2];
                double const rest = G4 % BF + 4.0 * (G3 % (B[1] - Fd[0])) + 6.0 * (G2 % (B[2] - Fd[1])) +
                                    4.0 * (G1 % (B[3] - Fd[2])) + D[1] % (B[4] - F4);
                // rest / den is the fourth derivative of s, whose only share in the foot's fourth
                // derivative is along D[1].
                Fd[3] = F4 + (rest / den) * D[1];
            }
        }
    }
    write(F, Fd);
}

void var_blend_spl_sur::get_slicing_plane(double v, position *P, vector *d1, vector *d2) const {
    // The highest receiver given sets the number of orders; with d2 alone two are computed and the
    // null d1 is skipped.
    vector *d[2] = {d1, d2};
    get_slicing_plane(v, d2 != nullptr ? 2 : d1 != nullptr ? 1 : 0, P, d);
}

void var_blend_spl_sur::param_from_plane_point(position X, double const &guess, double *v) const {
    BOUNDED_CURVE bc(def_curve, def_curve->param_range());
    CVEC cv(&bc, is_null_ref(guess) ? null : guess);
    // The planes are then normal to the defining curve itself, so the foot of X on that curve
    // gives v directly.
    if (slicing_curve == nullptr) {
        cv.estimate_and_relax(X);
        if (v != nullptr)
            *v = (double)cv.t();
        return;
    }
    BOUNDED_CURVE sc(slicing_curve, slicing_curve->param_range());
    // The plane through X is normal to the slicing curve at the foot of X. Its intersection with
    // the defining curve, started from the guess, has the wanted parameter.
    CVEC sv(&sc, null);
    sv.estimate_and_relax(X);
    unit_vector const T = sv.T();
    double got;
    if (cv.relax_to_plane(sv.P(), T)) {
        got = (double)cv.t();
    } else {
        // When no intersection is found, the point of the defining curve nearest to X stands in.
        position foot;
        unit_vector tan;
        parameter p(0.0);
        def_curve->point_perp(X, foot, tan, NULL_REF, NULL_REF, p);
        got = (double)p;
    }
    if (v != nullptr)
        *v = got;
}

// ---- evaluation

int var_blend_spl_sur::evaluate(par_pos const &uv, position &P, vector **derivs, int nderiv,
                                evaluate_surface_quadrant) const {
    // Returns the number of orders really filled, or -1 if there is no slice or no section.
    surface_evaluator_poll();
    if (!is_null_ref(P))
        P = position(0, 0, 0);
    // Cleared before anything can fail, so a failed call leaves zeros, as do orders that cannot be
    // supplied. Entry k - 1 points to k + 1 vectors: two for the first order, three for the
    // second, four for the third.
    for (int k = 1; k <= nderiv && derivs != nullptr; ++k)
        if (derivs[k - 1] != nullptr)
            for (int i = 0; i <= k; ++i)
                derivs[k - 1][i] = vector(0, 0, 0);
    if (nderiv > 3)
        nderiv = 3;
    if (nderiv < 0)
        nderiv = 0;
    // The slice remains the blend's own and is overwritten by a request at another v, so it must
    // not be deleted or kept.
    v_bl_contacts *slice = get_slice(uv.v, nderiv, nullptr, 0, 0);
    if (slice == nullptr)
        return -1;
    // The slice may carry fewer orders than asked for, and the section may too. A request for 2 on
    // a slice filled to 1 returns 1.
    if (slice->num_derivs < nderiv)
        nderiv = slice->num_derivs;
    std::unique_ptr<ratBez_section> sec(get_section(slice, nderiv));
    if (sec == nullptr)
        return -1;
    if (sec->nd < nderiv)
        nderiv = sec->nd;
    vector *d[3] = {nullptr, nullptr, nullptr};
    for (int k = 1; k <= nderiv && derivs != nullptr; ++k)
        d[k - 1] = derivs[k - 1];
    eval_section(sec.get(), uv.u, nderiv, P, d[0], d[1], d[2]);
    return nderiv;
}

int var_blend_spl_sur::accurate_derivs(par_box const &) const {
    int n = 3;
    // The blend is good for one order less than its weakest ingredient, and for three at most. An
    // ingredient accurate to 3 brings n down to 2; one accurate to 4 or more leaves it at 3.
    auto take = [&n](int a) {
        if (a < n + 1)
            n = a - 1;
    };
    blend_support const *sides[2] = {left_support, right_support};
    for (blend_support const *s : sides)
        if (s != nullptr && s->support_surf() != nullptr)
            take(s->support_surf()->accurate_derivs(NULL_REF));
    for (blend_support const *s : sides)
        if (s != nullptr && s->support_cur() != nullptr)
            take(s->support_cur()->accurate_derivs(NULL_REF));
    if (def_curve != nullptr)
        take(def_curve->accurate_derivs(NULL_REF));
    return n;
}

void var_blend_spl_sur::point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                                   par_pos const &guess, par_pos &param) const {
    surface_evaluator_poll();
    blend_spl_sur::point_perp(P, foot, normal, curv, guess, param);
}

par_pos var_blend_spl_sur::param(position const &P, par_pos const &guess) const {
    surface_evaluator_poll();
    par_pos got;
    // The null references tell the search that only the parameters are wanted.
    point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, got);
    return got;
}

// The curve of constant v. It needs only the points of the slice, so level 0 is enough. The caller
// owns the result, which is null where the section cannot be built.
curve *var_blend_spl_sur::u_param_line(double v, spline const &owner) const {
    v_bl_contacts *slice = get_slice(v, 0, nullptr, 0, 0);
    if (slice == nullptr)
        return nullptr;
    std::unique_ptr<ratBez_section> sec(get_section(slice, 0));
    if (sec == nullptr)
        return nullptr;
    bs3_curve b3 = make_cross_curve(sec.get());
    if (b3 == nullptr)
        return nullptr;
    bs2_curve b2 = make_cross_pcurve(v);
    std::unique_ptr<par_int_cur> pic(new par_int_cur(b3, 0.0, owner, b2, 1, NULL_REF));
    // pic lets go only after the intcurve has been made, so that a failure in its constructor does
    // not leak the par_int_cur.
    curve *made = new intcurve(pic.get());
    pic.release();
    return made;
}

// ---- changes

int var_blend_spl_sur::operator==(subtype_object const &other) const {
    var_blend_spl_sur const *o = dynamic_cast<var_blend_spl_sur const *>(&other);
    // Comparing the type names keeps a derived kind with a name of its own from matching.
    if (o == nullptr || type_name() != o->type_name())
        return 0;
    if (slicing_curve != o->slicing_curve || convex_flag != o->convex_flag)
        return 0;
    return blend_spl_sur::operator==(other);
}

void var_blend_spl_sur::operator*=(transf const &t) {
    blend_spl_sur::operator*=(t);
    if (slicing_curve != nullptr)
        *slicing_curve *= t;
    // The cached contacts belong to the untransformed geometry, so a new record is made once the
    // curves have moved. The pointer is null in between, so that a failing allocation cannot lead
    // to a second delete in the destructor.
    if (save_slice != nullptr) {
        save_slice->delete_chain();
        delete save_slice;
        save_slice = nullptr;
        save_slice = new v_bl_contacts(this);
    }
}

void var_blend_spl_sur::shift_v(double d) {
    blend_spl_sur::shift_v(d);
    // The contacts were stored under the old parameter and would answer for the wrong v. A
    // num_derivs of -1 marks the record as empty, and get_slice then solves again into the same
    // record.
    if (save_slice != nullptr) {
        save_slice->delete_chain();
        save_slice->num_derivs = -1;
    }
}

void var_blend_spl_sur::split_v(double v, spl_sur *pieces[2]) {
    // Read first, because the ranges of the pieces are set below and a piece may be this very
    // object.
    interval const old = v_range;
    std::unique_ptr<spl_sur> made(static_cast<spl_sur *>(copy()));
    // A successful split takes over the copy; otherwise it is freed here.
    if (split_spl_sur_v(v, made.get(), pieces))
        made.release();
    // Each piece keeps its part of the old range: 0 to 10 split at 4 gives 0 to 4 and 4 to 10. A
    // piece may be null.
    if (pieces[0] != nullptr)
        static_cast<var_blend_spl_sur *>(pieces[0])->v_range = interval(old.start_pt(), v);
    if (pieces[1] != nullptr)
        static_cast<var_blend_spl_sur *>(pieces[1])->v_range = interval(v, old.end_pt());
}

double var_blend_spl_sur::blend_total_angle(position const &, unit_vector const &, vector const &, vector const &,
                                            double &, double &) const {
    // Not supported for this kind of blend: the message is printed, -1 is returned, and the two
    // reference outputs are not written. The same goes for blend_angle.
    obri_printf("ERROR: var_blend_spl_sur::blend_total_angle() was called\n");
    return -1.0;
}

double var_blend_spl_sur::blend_angle(unit_vector const &, vector const &, vector const &, double &,
                                      double &) const {
    obri_printf("ERROR: var_blend_spl_sur::blend_angle() was called\n");
    return -1.0;
}
