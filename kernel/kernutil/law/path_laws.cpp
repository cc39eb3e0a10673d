/*
 * Implements laws that carry directions along paths and surfaces, plus a piecewise law. The twist
 * law builds an equivalent expression once and forwards evaluation and differentiation to it,
 * while the surface law solves for a parameter direction at each evaluation. The minimum rotation
 * law fills a table of vectors in its constructor, each from the one before, and evaluates by one
 * further step from a table entry. Instances built without sub-laws serve as prototypes, so the
 * evaluators test for missing parts first.
 */
#include "kernel/kernutil/law/path_laws.h"

#include <math.h>

#include <memory>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/derivative_law.h"
#include "kernel/kernutil/law/elementary_laws.h"
#include "kernel/kernutil/law/geometric_laws.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law_domain.h"
#include "kernel/kernutil/law/law_errmod.h"
#include "kernel/kernutil/law/law_extremes.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The unit vector of v, or the zero vector when v is shorter than resnor.
vector unit(vector const &v) {
    double const l = v.len();
    if (l < resnor)
        return vector(0, 0, 0);
    return vector(v.x() / l, v.y() / l, v.z() / l);
}

// A law's value at one input (the others zero), into a vector of its three values.
vector at_input(law *l, double x) {
    law_values in(l->tdim() > 1 ? l->tdim() : 1);
    in[0] = x;
    // At least three slots are needed because three values are read below, even from a law that
    // returns fewer.
    law_values out(l->rdim() > 3 ? l->rdim() : 3);
    l->evaluate(in.data(), out.data());
    return vector(out[0], out[1], out[2]);
}

double scalar_at(law *l, double x) {
    law_values in(l->tdim() > 1 ? l->tdim() : 1);
    in[0] = x;
    return l->evaluateS(in.data());
}

}  // namespace

// Form 1 gives the law's own key; other forms give the placeholder text. Each class using this
// still defines its own evaluation and derivative.
#define LAW_PATH_COMMON(cls, key)                                                                \
    LAW_TYPE_DEFS(cls, multiple_law)                                                             \
    char const *cls::symbol(int form) { return form == 1 ? key : "no_maple"; }                   \
    char *cls::string(int form) { return cstring(symbol(form), form); }

// ---- TWIST

twist_path_law::twist_path_law(law **laws, int n) : multiple_law(laws, n), expansion_(nullptr) {}

// Builds sin(angle) * (unit tangent x rail) + cos(angle) * rail. This turns the rail about the
// path tangent, and is a pure rotation when the rail is perpendicular to that tangent. With
// tangent (0, 0, 1), rail (1, 0, 0) and a quarter turn the result is (0, 1, 0).
twist_path_law::twist_path_law(law *rail, law *path, law *angle) : multiple_law(nullptr, 0), expansion_(nullptr) {
    if (!rail || !path || !angle)
        sys_error(LAW_TWIST_NUM);
    law *parts[3] = {rail, path, angle};
    set_subs(parts, 3);
    law_use t(path->derivative(0));
    law_use unit_t(new norm_law(t.get()));
    law_use across(new cross_law(unit_t.get(), rail));
    law_use sine(new sin_law(angle));
    law_use left(new times_law(sine.get(), across.get()));
    law_use cosine(new cos_law(angle));
    law_use right(new times_law(cosine.get(), rail));
    expansion_ = new plus_law(left.get(), right.get());
}

twist_path_law::~twist_path_law() {
    if (expansion_)
        expansion_->remove();
}

LAW_PATH_COMMON(twist_path_law, "TWIST")

law *twist_path_law::make_one(law **laws, int n) {
    if (n != 3 || !laws)
        sys_error(LAW_TWIST_NUM);
    return new twist_path_law(laws[0], laws[1], laws[2]);
}

// Without an expansion nothing is written to out.
void twist_path_law::evaluate(double *in, double *out) {
    if (expansion_)
        expansion_->evaluate(in, out);
}

law *twist_path_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    if (!expansion_)
        return cache_derivative(which, law_constant(0.0));
    return cache_derivative(which, expansion_->derivative(which));
}

// Hands the simplifier a further use of the expansion, so the twist can be replaced by plain
// arithmetic laws.
law *twist_path_law::sub_simplify() { return expansion_ ? law_share(expansion_) : nullptr; }

// ---- SURFVEC

surfvec_law::surfvec_law(law **laws, int n) : multiple_law(laws, n) {
    // Null laws or a count of 0 pass, which allows a prototype; otherwise there must be three, the
    // last returning a (u, v) pair.
    if (laws && n > 0 && (n != 3 || !laws[2] || laws[2]->return_dim() != 2))
        sys_error(LAW_SYNTAX);
}

surfvec_law::surfvec_law(law *surface, law *vec, law *params) : multiple_law(nullptr, 0) {
    if (!surface || !vec || !params || params->return_dim() != 2)
        sys_error(LAW_SYNTAX);
    law *parts[3] = {surface, vec, params};
    set_subs(parts, 3);
}

surfvec_law::~surfvec_law() {}

LAW_PATH_COMMON(surfvec_law, "SURFVEC")

law *surfvec_law::make_one(law **laws, int n) {
    if (!laws || n != 3)
        sys_error(LAW_SYNTAX);
    return new surfvec_law(laws[0], laws[1], laws[2]);
}

int surfvec_law::return_dim() { return 4; }

// The surface is left out of the count because its inputs come from the third law, not from the
// caller.
int surfvec_law::take_dim() {
    if (count_ < 3)
        return 1;
    int const a = subs_[1]->tdim(), b = subs_[2]->tdim();
    return a > b ? a : b;
}

// Writes a unit direction in (u, v) in the first two slots and the surface parameters in the last
// two. The direction is the one whose tangent vector follows the projection of V onto the surface.
void surfvec_law::evaluate(double *in, double *out) {
    out[0] = out[1] = out[2] = out[3] = 0.0;
    if (count_ < 3)
        return;
    law *S = subs_[0], *V = subs_[1], *P = subs_[2];
    law_use Su(S->derivative(0));
    law_use Sv(S->derivative(1));
    double uv[2] = {0.0, 0.0};
    P->evaluate(in, uv);
    double const u = uv[0], v = uv[1];
    law_values sin_(S->tdim() > 2 ? S->tdim() : 2);
    sin_[0] = u;
    sin_[1] = v;
    vector du = Su->evaluateVM(sin_.data());
    vector dv = Sv->evaluateVM(sin_.data());
    vector const w = V->evaluateVM(in);
    out[2] = u;
    out[3] = v;
    double const lu = du.len(), lv = dv.len();
    // Both partials must be long enough to normalise; otherwise the surface is collapsed here and
    // the code after this block chooses a direction.
    if (lu >= resabs && lv >= resabs) {
        du = du / lu;
        dv = dv / lv;
        vector const n = du * dv;
        // Removes the part of w along the normal. With du = (1, 0, 0), dv = (0, 1, 0) and w = (3,
        // 4, 5), n is (0, 0, 1) and t is (3, 4, 0).
        vector const t = (n * w) * n;
        // Solving a * du + b * dv = t needs two of the three components. The one where n is
        // largest is dropped, because the determinant below equals that component of n up to sign;
        // dropping a small one would divide by nearly zero.
        int i = 1, j = 2;  // y and z
        if (fabs(n.y()) < fabs(n.z()) && fabs(n.x()) < fabs(n.z())) {
            i = 0;
            j = 1;
        } else if (fabs(n.x()) < fabs(n.y())) {
            i = 0;
            j = 2;
        }
        double const p1 = du.component(i), p2 = du.component(j);
        double const q1 = dv.component(i), q2 = dv.component(j);
        double const t1 = t.component(i), t2 = t.component(j);
        double const det = p1 * q2 - p2 * q1;
        if (det == 0.0)
            return;  // no direction: (0, 0, u, v)
        // Cramer's rule. In the example above det is 1, a is 3 and b is 4, so r is 5 and the
        // direction is (0.6, 0.8).
        double const a = (t1 * q2 - t2 * q1) / det;
        double const b = (p1 * t2 - t1 * p2) / det;
        double const r = sqrt(a * a + b * b);
        if (r == 0.0)
            return;  // V normal to the surface
        out[0] = a / r;
        out[1] = b / r;
        return;
    }
    // A collapsed end of one parameter: the direction comes from the nearby parameter line.
    law_domain *dom = S->domain();
    double const umin = dom->greatest_lower_bound(0), umax = dom->least_upper_bound(0);
    double const vmin = dom->greatest_lower_bound(1), vmax = dom->least_upper_bound(1);
    // A vanishing v partial means v hardly moves the point, so the way out is along u. If both
    // partials vanish, u is chosen.
    bool const along_u = lv < resabs;
    double const here = along_u ? u : v;
    double const lo = along_u ? umin : vmin, hi = along_u ? umax : vmax;
    double c, sign;
    // Steps just inside the nearer end of the range, where the parameter line is no longer a
    // point, and points the direction inwards. With u from 0 to 1 and u at 0, c is resabs and sign
    // is 1; a tie goes to the high end.
    if (fabs(lo - here) < fabs(hi - here)) {
        c = lo + resabs;
        sign = 1.0;
    } else {
        c = hi - resabs;
        sign = -1.0;
    }
    law_use cw(new vector_law(w));
    law_use cc(law_constant(c));
    law_use x(new identity_law(0, 'X'));
    // Fixes the collapsed direction's parameter at c and lets the other one vary with x, keeping
    // the surface's (u, v) order.
    law *inner[2] = {along_u ? cc.get() : x.get(), along_u ? x.get() : cc.get()};
    law_use line(new composite_law(S, inner, 2));
    law_use f(new dot_law(cw.get(), line.get()));
    if (along_u) {
        out[0] = sign;
        out[1] = 0.0;
        // The free parameter is replaced by the one where the nearby line reaches furthest along
        // w, since at the collapsed end its given value does not settle a direction.
        out[3] = Nmax(f.get(), vmin, vmax);
    } else {
        out[0] = 0.0;
        out[1] = sign;
        out[2] = Nmax(f.get(), umin, umax);
    }
}

law *surfvec_law::derivative(int which) { return new derivative_law(this, which, 1); }

// ---- STEP

step_law::step_law(law **laws, int n) : multiple_law(laws, n) {
    if (!laws)
        return;
    if (n % 2 == 0)
        sys_error(LAW_STEP_NUM);
    double prev = 0.0;
    for (int j = 1; j < n; j += 2) {
        if (!laws[j] || !laws[j]->isa(constant_law::id()))
            sys_error(LAW_STEP_ODD);
        double const b = scalar_at(laws[j], 1.0);
        if (j > 1 && b < prev)
            sys_error(LAW_STEP_ORDER);
        prev = b;
    }
}

step_law::~step_law() {}

LAW_PATH_COMMON(step_law, "STEP")
law *step_law::make_one(law **laws, int n) { return new step_law(laws, n); }
int step_law::take_dim() { return 1; }

void step_law::evaluate(double *in, double *out) {
    if (count_ == 0)
        return;
    double const x = in[0];
    law *piece = subs_[count_ - 1];
    // The first bound strictly above x decides, so a bound belongs to the piece on its right. For
    // A, 1, B, 2, C an input of 0.5 uses A, 1 uses B and 2 uses C.
    for (int j = 1; j < count_; j += 2)
        if (scalar_at(subs_[j], 1.0) > x) {
            piece = subs_[j - 1];
            break;
        }
    // Pieces read the first input only and write no more than the first piece's values.
    law_values pin(piece->tdim() > 1 ? piece->tdim() : 1);
    pin[0] = x;
    // The width comes from the whole law rather than the chosen piece, and the buffer fits the
    // larger of the two, so a wider piece cannot overrun out.
    int const want = rdim() > 0 ? rdim() : 1;
    law_values got(piece->rdim() > want ? piece->rdim() : want);
    piece->evaluate(pin.data(), got.data());
    for (int i = 0; i < want; ++i)
        out[i] = got[i];
}

law *step_law::derivative(int which) {
    if (law *d = cached_derivative(which))
        return d;
    // Only the pieces at even places are differentiated; the bounds are shared as they are, so the
    // result switches at the same inputs. Jumps at the bounds add nothing to it.
    law_uses parts(count_);
    for (int j = 0; j < count_; ++j)
        parts.put(j, j % 2 == 0 ? subs_[j]->derivative(which) : law_share(subs_[j]));
    return cache_derivative(which, new step_law(parts.data(), count_));
}

// ---- MINROT

vector min_rotation_step(law *P, vector const &prev, double t0, double t1) {
    vector const p0 = at_input(P, t0), p1 = at_input(P, t1);
    vector const K = unit(p1 - p0);
    vector const B = unit(prev * K);
    vector const N = K * B;
    auto M = [&](vector const &v) { return vector(N % v, K % v, B % v); };
    law_use dP(P->derivative(0));
    vector const D0 = at_input(dP.get(), t0), D1 = at_input(dP.get(), t1);
    vector const T0 = unit(M(D0)), T1 = unit(M(D1));
    // The simple answer: prev with its part along the end tangent removed, at unit length. It
    // serves as the fallback and as the check on the refined result.
    vector const G = unit((D1 * prev) * D1);
    double const det = T0.x() * T1.z() - T1.x() * T0.z();
    // The determinant vanishes when both tangents and the chord lie in one plane, as on straight
    // or planar paths. It also does when t0 equals t1, because the chord and the frame are then
    // zero.
    if (fabs(det) <= 1e-12)
        return G;
    double const a = (T0.y() * T1.z() + T1.y() * T0.z()) / det;
    double const b = (T0.x() * T1.y() + T1.x() * T0.y()) / det;
    // This s gives H unit length, and Hm is H with its component along the chord reversed.
    double const s = -sqrt(a * a + 1.0 + b * b);
    vector const H(-a / s, 1.0 / s, b / s);
    vector const Hm = H - vector(0.0, 2.0 / s, 0.0);
    auto MT = [&](vector const &h) { return h.x() * N + h.y() * K + h.z() * B; };
    vector const U1 = MT(H), U2 = MT(Hm);
    vector const W = unit(D1 * U2);
    double const c1 = prev % U1;
    vector const E = U1 * prev;
    double c2 = E.len();
    if (E % T0 < 0.0)
        c2 = -c2;
    // Rebuilds at t1 the components prev had against U1, now against U2 and W. The result is used
    // only if it stays close to G.
    vector const R = c1 * U2 + c2 * W;
    return R % G >= 0.9998476952 ? R : G;
}

min_rotation_law::min_rotation_law(law **laws, int n)
    : multiple_law(laws, n == 4 ? 4 : 0), sample_count_(0), samples_(nullptr), s0_(0.0), s1_(0.0) {
    if (!laws || n == 0)
        return;  // the prototype
    // Given just a path and a start vector, the range is read from the path's domain, which must
    // therefore be finite. The base received no laws in this case, so all four are set here.
    if (n == 2 && laws[0] && laws[1]) {
        law_domain *d = laws[0]->domain();
        if (!d->finite())
            sys_error(LAW_MR_NUM);
        law_use lo(law_constant(d->greatest_lower_bound(0)));
        law_use hi(law_constant(d->least_upper_bound(0)));
        law *parts[4] = {laws[0], laws[1], lo.get(), hi.get()};
        set_subs(parts, 4);
    } else if (n != 4) {
        sys_error(LAW_MR_NUM);
    }
    for (int i = 0; i < 4; ++i)
        if (!subs_[i])
            sys_error(LAW_MR_NUM);
    law *P = subs_[0], *V = subs_[1];
    if (V->rdim() != 3 || P->rdim() != 3)
        sys_error(LAW_MR_NUM);
    // V supplies a single start vector, its value at input 0.
    vector const V0 = at_input(V, 0.0);
    s0_ = scalar_at(subs_[2], 1.0);
    s1_ = scalar_at(subs_[3], 1.0);
    int const count = 1000;
    // Held by a smart pointer until complete, because an evaluation that raises in the loop would
    // skip this class's destructor.
    std::unique_ptr<vector[]> table(new vector[count]);
    table[0] = V0;
    double const span = s1_ - s0_;
    // Each entry needs the one before it, so the table must be filled in order from the start. The
    // 1000 entries span 999 equal steps, with both ends of the range included.
    for (int i = 1; i < count; ++i)
        table[i] = min_rotation_step(P, table[i - 1], s0_ + span * ((i - 1) / 999.0), s0_ + span * (i / 999.0));
    samples_ = table.release();
    sample_count_ = count;
}

min_rotation_law::~min_rotation_law() { delete[] samples_; }

LAW_PATH_COMMON(min_rotation_law, "MINROT")
law *min_rotation_law::make_one(law **laws, int n) { return new min_rotation_law(laws, n); }
int min_rotation_law::return_dim() { return 3; }

// Makes one step from the table entry at or before x. With a range of 0 to 9.99 the spacing is
// 0.01, so x = 0.057 gives q = 5.7 and a step from entry 5 at 0.05.
void min_rotation_law::evaluate(double *in, double *out) {
    if (!samples_) {
        out[0] = out[1] = out[2] = 0.0;
        return;
    }
    double const x = in[0];
    double const span = s1_ - s0_;
    int k = 0;
    // An empty range keeps k at 0 and avoids dividing by zero.
    if (span != 0.0) {
        double const q = (x - s0_) / (span / 999.0);
        // Not-a-number and out-of-range values are handled before the cast, which would be
        // undefined for values an int cannot hold. An x outside the range steps from the nearest
        // end entry.
        if (isnan(q) || q < 0.0)
            k = 0;
        else if (q > 999.0)
            k = 999;
        else
            k = (int)q;
    }
    vector const r = min_rotation_step(subs_[0], samples_[k], s0_ + k * span / 999.0, x);
    out[0] = r.x();
    out[1] = r.y();
    out[2] = r.z();
}

// The law has one input, so the requested index is ignored and input 0 is passed on.
law *min_rotation_law::derivative(int) { return new derivative_law(this, 0, 1); }

// Built on the first request and then held, so later calls return the same object.
law_domain *min_rotation_law::domain() {
    if (!held_domain()) {
        law_domain *d = new law_domain(interval(s0_, s1_), 2);
        d->set_dim(1);
        hold_domain(d);
    }
    return held_domain();
}

int min_rotation_law::term_domain(int, interval &range) {
    range = interval(s0_, s1_);
    return 1;
}

#undef LAW_PATH_COMMON
