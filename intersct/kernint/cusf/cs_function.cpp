/*
 * Evaluates a function along a bounded curve through the foot of each curve point on a bounded
 * surface, and keeps a short history of feet so that the next search starts close to its answer.
 * prepare_interval seeds that history from the ends of an interval, and curve_fval then reads and
 * updates it before handing point and foot to the deriving class through cs_fval. Evaluations
 * share the one working value cs_val_, so a result that must outlast the next evaluation has to be
 * copied. Here null is a reserved double that marks an unset parameter, not a null pointer.
 */
#include "intersct/kernint/cusf/cs_function.h"

#include <math.h>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/root.h"

TUV::TUV() : t(null), uv(null, null) {}

// ---- CS_FVAL

CS_FVAL::CS_FVAL(CS_FUNCTION *fn) : CURVE_FVAL(fn), svec_() {}

CS_FVAL::CS_FVAL(CS_FUNCTION *fn, BOUNDED_CURVE *bc, BOUNDED_SURFACE *bs)
    : CURVE_FVAL(fn, bc), svec_(bs, null, null, 99, 99) {}

CS_FVAL::CS_FVAL(CS_FVAL const &other) : CURVE_FVAL(other), svec_(other.svec_) {}

CS_FVAL &CS_FVAL::operator=(CS_FVAL const &other) {
    if (this != &other) {
        CURVE_FVAL::operator=(other);
        svec_ = other.svec_;
    }
    return *this;
}

// The foot is copied only when the other value has one. From any other kind of value just the
// curve part is taken, and the foot held here stays as it was.
FVAL &CS_FVAL::operator=(FVAL const &other) {
    if (this == &other)
        return *this;
    CURVE_FVAL::operator=(other);
    if (CS_FVAL const *c = dynamic_cast<CS_FVAL const *>(&other))
        svec_ = c->svec_;
    return *this;
}

CS_FVAL::~CS_FVAL() {}

CS_FUNCTION *CS_FVAL::csfn() const { return static_cast<CS_FUNCTION *>(fn_); }

FVAL *CS_FVAL::copy() const { return new CS_FVAL(*this); }

FVAL *CS_FVAL::periodic_copy() const {
    double const p = fn_ ? fn_->period() : null;
    if (p == null)
        return nullptr;
    CS_FVAL *c = new CS_FVAL(*this);
    // The curve point moves on by +p in either case, while t_ moves by -p when the function runs
    // backwards. With p = 2 a curve parameter of 0.5 becomes 2.5, and a backwards t_ drops by 2.
    c->cvec().overwrite((double)cvec().t() + p, 0);
    // Set from this value directly, so that a backwards value keeps its signs.
    c->overwrite(value_, d1_, d2_, t_ + (csfn()->backwards() ? -p : p), type_);
    return c;
}

// Moves the foot of this value, not that of the other. Nothing happens when either foot is unset,
// since there is then no parameter to measure periods from.
void CS_FVAL::make_compatible(FVAL &other) {
    CS_FVAL *c = dynamic_cast<CS_FVAL *>(&other);
    if (!c || c == this || c->svec_.uv_unset() || svec_.uv_unset())
        return;
    svec_.adjust_period(c->svec_.uv());
}

void CS_FVAL::overwrite_cs(CVEC &c, SVEC &s, double f, double f1, double f2, FVAL_TYPE kind) {
    if (&s != &svec_)
        svec_ = s;
    overwrite_cvec(c, f, f1, f2, kind);
}

template <>
CS_FVAL &null_ref_object<CS_FVAL>() {
    static CS_FVAL sentinel(nullptr);
    return sentinel;
}

// ---- CS_FUNCTION

CS_FUNCTION::CS_FUNCTION()
    : CURVE_FUNCTION(), cs_val_(this, nullptr, nullptr), param_tol_(null), abort_out_of_bounds_(0) {}

CS_FUNCTION::CS_FUNCTION(BOUNDED_CURVE *bc, BOUNDED_SURFACE *bs, double tol)
    : CURVE_FUNCTION(bc, tol), cs_val_(this, bc, bs), param_tol_(null), abort_out_of_bounds_(0) {
    initialise();
}

CS_FUNCTION::CS_FUNCTION(CS_FUNCTION const &other)
    : CURVE_FUNCTION(other), cs_val_(other.cs_val_), tuv_start_(other.tuv_start_), tuv_end_(other.tuv_end_),
      tuv_last_(other.tuv_last_), param_tol_(other.param_tol_), abort_out_of_bounds_(other.abort_out_of_bounds_) {
    // The copied value still points at the other function. Without this line csfn() would ask that
    // one for its period and direction, even after it was deleted.
    cs_val_.fn_ = this;
}

CS_FUNCTION &CS_FUNCTION::operator=(CS_FUNCTION const &other) {
    if (this == &other)
        return *this;
    CURVE_FUNCTION::operator=(other);
    cs_val_ = other.cs_val_;
    cs_val_.fn_ = this;
    tuv_start_ = other.tuv_start_;
    tuv_end_ = other.tuv_end_;
    tuv_last_ = other.tuv_last_;
    param_tol_ = other.param_tol_;
    abort_out_of_bounds_ = other.abort_out_of_bounds_;
    return *this;
}

CS_FUNCTION::~CS_FUNCTION() {}

void CS_FUNCTION::initialise() {
    tuv_start_.t = null;
    BOUNDED_CURVE *bc = bcu();
    // One ten-thousandth of the curve's parameter length: a range from 0 to 50 gives 0.005.
    // curve_fval uses it to keep history points away from the ends of an interval.
    param_tol_ = bc ? 1e-4 * bc->range().length() : null;
}

void CS_FUNCTION::make_svec_from_tuv(double t, TUV const &a, TUV const &b) {
    double const dt = b.t - a.t;
    // s is not clamped, so a t outside the two parameters extrapolates: with u = 1 at t = 0 and u
    // = 3 at t = 2, t = 3 gives s = 1.5 and u = 4. Two equal parameters would divide by zero, and
    // the foot of a is taken instead.
    double s = dt != 0 ? (t - a.t) / dt : 0.0;
    double const u = (1 - s) * a.uv.u + s * b.uv.u;
    double const v = (1 - s) * a.uv.v + s * b.uv.v;
    svec().overwrite(u, v, 99, 99);
}

CURVE_FVAL *CS_FUNCTION::curve_fval(CVEC &c) {
    double const t = c.t();
    c.prepare_data(2);
    SVEC &s = svec();

    // The starting guess from the history.
    if (tuv_end_.t == null) {
        // A null tuv_end_.t means that no far end is known, and a null tuv_last_.t that no second
        // foot is held yet. With neither, the guess is the start foot, or failing that the foot
        // left over from the previous evaluation.
        if (tuv_last_.t == null) {
            if (tuv_start_.t != null && tuv_start_.uv.u != null)
                s.overwrite(tuv_start_.uv, 99, 99);
        } else {
            make_svec_from_tuv(t, tuv_start_, tuv_last_);
        }
    } else if (tuv_last_.t == null) {
        make_svec_from_tuv(t, tuv_start_, tuv_end_);
    } else if (t < tuv_last_.t) {
        make_svec_from_tuv(t, tuv_start_, tuv_last_);
    } else {
        make_svec_from_tuv(t, tuv_last_, tuv_end_);
    }

    position const &X = c.P();
    // Relaxing from the guess comes first; the estimate from scratch is the fallback for a missing
    // or failed guess. The foot is cleared in between so that the failed one does not count as a
    // starting point.
    int ok = !s.uv_unset() && s.relax(X);
    if (!ok) {
        s.overwrite(null, null, 99, 99);
        ok = s.estimate_and_relax(X);
    }
    if (!ok) {
        BOUNDED_SURFACE *bs = bsf();
        // A search that failed with no foot, or with one inside the surface's range, asks for a
        // retry. A foot that ran out of the range stops the search.
        bool inside = s.uv_unset() || (bs && s.uv() << bs->range());
        abort(inside ? FUN_ABORT_RETRY : FUN_ABORT_STOP);
        return nullptr;
    }
    if (abort_out_of_bounds_ && bsf()->out_of_bounds(s, epsilon_)) {
        abort(FUN_ABORT_STOP);
        return nullptr;
    }

    // The history.
    TUV here;
    here.t = t;
    here.uv = s.uv();
    if (tuv_end_.t != null) {
        // Only a point clear of both ends replaces tuv_last_, which keeps the divisor in
        // make_svec_from_tuv from becoming tiny. With ends at 0 and 1 and a tolerance of 1e-4, t =
        // 0.5 is kept and t = 0.99995 is not.
        if (tuv_start_.t != null && t - tuv_start_.t > param_tol_ && tuv_end_.t - t > param_tol_)
            tuv_last_ = here;
    } else if (tuv_last_.t == null) {
        if (t != tuv_start_.t)
            tuv_last_ = here;
    } else if ((tuv_start_.t < tuv_last_.t && tuv_last_.t < t) || (tuv_start_.t > tuv_last_.t && tuv_last_.t > t)) {
        // The history advances only when t goes on past the last point in the same direction: 0
        // and 1 followed by 2 become 1 and 2. A step back to 0.5 leaves both as they are.
        tuv_start_ = tuv_last_;
        tuv_last_ = here;
    }

    CS_FVAL &v = cs_fval(c, s);
    if (is_null_ref(v))
        return nullptr;
    return &v;
}

void CS_FUNCTION::prepare_interval(FVAL &a, FVAL &b, int open) {
    CS_FVAL &ca = static_cast<CS_FVAL &>(a);
    tuv_start_.t = ca.cvec().t();
    tuv_start_.uv = ca.svec().uv_unset() ? par_pos(null, null) : ca.svec().uv();
    // Without a second, different value there is nothing to interpolate towards, so the history
    // holds the start alone.
    if (is_null_ref(b) || fvals_equal(a, b)) {
        tuv_last_.t = null;
        tuv_end_.t = null;
        return;
    }
    CS_FVAL &cb = static_cast<CS_FVAL &>(b);
    tuv_end_.t = cb.cvec().t();
    tuv_end_.uv = cb.svec().uv_unset() ? par_pos(null, null) : cb.svec().uv();
    BOUNDED_SURFACE *bs = bsf();
    // The end foot is brought within half a period of the start foot, so that interpolation takes
    // the short way across the seam. With a period of 6.283, a start u of 0.1 and an end u of 6.2,
    // the end becomes -0.083. The test P > 0 keeps the loops from running for ever.
    if (bs && tuv_start_.uv.u != null && tuv_end_.uv.u != null) {
        if (bs->periodic_u()) {
            double const P = bs->sf()->param_period_u();
            if (P > 0) {
                while (tuv_end_.uv.u - tuv_start_.uv.u > P / 2)
                    tuv_end_.uv.u -= P;
                while (tuv_start_.uv.u - tuv_end_.uv.u > P / 2)
                    tuv_end_.uv.u += P;
            }
        }
        if (bs->periodic_v()) {
            double const P = bs->sf()->param_period_v();
            if (P > 0) {
                while (tuv_end_.uv.v - tuv_start_.uv.v > P / 2)
                    tuv_end_.uv.v -= P;
                while (tuv_start_.uv.v - tuv_end_.uv.v > P / 2)
                    tuv_end_.uv.v += P;
            }
        }
    }
    // For an open interval the second value is not a limit but the second point of the history, so
    // that curve_fval extrapolates beyond it and lets the history move along.
    if (open) {
        tuv_last_ = tuv_end_;
        tuv_end_.t = null;
    } else {
        tuv_last_.t = null;
    }
}

// Cheap tests at the two ends turn down most false pairs before the costly crawl. An end is free
// when it is the curve's own end, when the curve is tangent to the surface there, or when its foot
// lies outside the boundary. A crossing at a foot inside the surface rules coincidence out. The
// tests expect a to have the lower parameter.
bool CS_FUNCTION::coincident_region(FVAL &a, FVAL &b) {
    if (!zero(a) || !zero(b) || fvals_equal(a, b))
        return false;
    CS_FVAL &ca = static_cast<CS_FVAL &>(a);
    CS_FVAL &cb = static_cast<CS_FVAL &>(b);
    BOUNDED_CURVE *bc = bcu();
    BOUNDED_SURFACE *bs = bsf();
    int a1 = -2, a2 = -2, b1 = -2, b2 = -2;

    bool free_a = ca.cvec().t() <= bc->start() + resnor || flat(a);
    if (!free_a) {
        BSF_enclosure e = bs->on_boundary(ca.svec(), a1, a2, resabs);
        if (e == BSF_INSIDE)
            return false;
        if (e == BSF_OUTSIDE)
            free_a = true;
    }
    bool free_b = cb.cvec().t() >= bc->end() - resnor || flat(b);
    if (!free_b) {
        BSF_enclosure e = bs->on_boundary(cb.svec(), b1, b2, resabs);
        if (e == BSF_INSIDE)
            return false;
        if (e == BSF_OUTSIDE)
            free_b = true;
    }
    if (!free_a || !free_b) {
        // Feet at one point (a pole) reached from different curve points.
        if ((ca.svec().P() - cb.svec().P()).len_sq() < 100 * resabs * resabs && !VEC_equal(ca.cvec().P(), cb.cvec().P()))
            return false;
        // An end that was free at once has not been located on the boundary; the index -2 marks
        // that, and it is located only when the comparison of sides needs it.
        auto classify = [&](CS_FVAL &v, int &i1, int &i2) {
            if (i1 == -2)
                bs->on_boundary(v.svec(), i1, i2, resabs);
        };
        auto among = [](int i, int j1, int j2) { return i >= 0 && (i == j1 || i == j2); };
        // Both ends on one side of the bounded surface, short of the curve's ends.
        if (!free_a && a1 >= 0 && a2 == -1) {
            classify(cb, b1, b2);
            if (among(a1, b1, b2))
                return false;
        }
        if (!free_b && b1 >= 0 && b2 == -1) {
            classify(ca, a1, a2);
            if (among(b1, a1, a2))
                return false;
        }
        // An end at a corner lies on two sides, and the pair is turned down only when the other
        // end lies on the same two.
        if (!free_a && a1 >= 0 && a2 >= 0) {
            classify(cb, b1, b2);
            if (among(a1, b1, b2) && among(a2, b1, b2))
                return false;
        }
    }
    FVAL *out = nullptr;
    // The ends alone prove nothing about what lies between them; the pair coincides only if the
    // crawl gets from a to b.
    return crawl(a, b, out) == FUN_CRAWL_REACHED;
}

ROOT *CS_FUNCTION::merge_roots(ROOT *first, ROOT *second) {
    CS_FVAL *v2 = static_cast<CS_FVAL *>(second->fval());
    // The second root joins on at the far end of the first, so when the first is a coincidence its
    // end value is the reference for the period, not its start.
    FVAL *ref = first->coi_region() ? first->coi_region() : first->fval();
    if (!v2->svec().uv_unset()) {
        par_pos const before = v2->svec().uv();
        v2->make_compatible(*ref);
        par_pos const after = v2->svec().uv();
        double const du = after.u - before.u, dv = after.v - before.v;
        CS_FVAL *e2 = static_cast<CS_FVAL *>(second->coi_region());
        // The end of the second root's coincidence moves by the same shift as its start, or the
        // stretch would change its length in parameter space. If the start goes from u = 6.2 to
        // -0.083, an end at 6.8 goes to 0.517.
        if (e2 && (du != 0 || dv != 0) && !e2->svec().uv_unset()) {
            par_pos const ep = e2->svec().uv();
            e2->svec().adjust_period(par_pos(ep.u + du, ep.v + dv));
        }
    }
    return FUNCTION::merge_roots(first, second);
}
