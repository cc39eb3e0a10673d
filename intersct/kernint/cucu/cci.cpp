/*
 * Intersects two curves by walking along one of them, the base, and looking for zeros of a
 * function of its parameter: the vector from the partner point on the other curve, taken along the
 * base tangent. d3_cu_cu_int builds a CCI, whose intersect() cuts both span trees down to close
 * regions, runs the root finder on each and then repairs or drops roots. Evaluations share state:
 * cci_val_ holds the latest result until the next one overwrites it, while ref_a_, ref_b_ and
 * ref_c_ carry the guesses for the partner point.
 */
#include "intersct/kernint/cucu/cci.h"

#include <math.h>

#include <memory>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/curve_predicates.h"
#include "kernel/bounded/span.h"
#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

constinit int span_pairs = 0;

// Each intersection keeps its own count: a nested one puts back what it found.
struct pairs_keeper {
    int saved;
    pairs_keeper() : saved(span_pairs) {}
    ~pairs_keeper() { span_pairs = saved; }
};

double base_t(FVAL const &v) { return static_cast<CCI_FVAL const &>(v).cvec().t(); }
CCI_FVAL &cv(FVAL &v) { return static_cast<CCI_FVAL &>(v); }

double const CONE_LIMIT = 0.3;
double const K = tan(2 * CONE_LIMIT);

bool span_is_flat(SPAN &X) {
    double const dt = X.range().length();
    if (dt <= 0)
        return true;
    // The tangent's rate of change times the range length must stay within K, about 0.684, at both
    // ends. For dt = 2 the rate may be at most about 0.342; comparing squares avoids the root.
    double const lim = K * K / (dt * dt);
    return X.start_cvec()->Tt().len_sq() <= lim && X.end_cvec()->Tt().len_sq() <= lim;
}

bool span_cones_narrow(SPAN &S, SPAN &O) {
    if (S.cone_angle_lower() > CONE_LIMIT || O.cone_angle_lower() > CONE_LIMIT)
        return false;
    return S.cone_angle_upper() < CONE_LIMIT && O.cone_angle_upper() < CONE_LIMIT;
}

}  // namespace

int cci_span_pairs() { return span_pairs; }

// ---- CCI_FVAL

CCI_FVAL::CCI_FVAL(CCI *fn) : CURVE_FVAL(fn), other_() {}
CCI_FVAL::CCI_FVAL(CCI_FVAL const &other) : CURVE_FVAL(other), other_(other.other_) {}
CCI_FVAL &CCI_FVAL::operator=(CCI_FVAL const &o) {
    if (this != &o) {
        CURVE_FVAL::operator=(o);
        other_ = o.other_;
    }
    return *this;
}
FVAL &CCI_FVAL::operator=(FVAL const &o) { return *this = static_cast<CCI_FVAL const &>(o); }
CCI_FVAL::~CCI_FVAL() {}
CCI *CCI_FVAL::cci() const { return static_cast<CCI *>(fn_); }
FVAL *CCI_FVAL::copy() const { return new CCI_FVAL(*this); }

// Gives the same value one period further along the base, or null when the period is unset. Just
// the two base parameters move: t = 0.2 with period 1 becomes 1.2. The caller owns the copy.
FVAL *CCI_FVAL::periodic_copy() const {
    double const p = cci()->period();
    if (p == null)
        return nullptr;
    std::unique_ptr<CCI_FVAL> c(new CCI_FVAL(*this));
    c->cvec().overwrite(cvec().t() + p, 0);
    c->overwrite(value_, d1_, d2_, t_ + p, type_);
    return c.release();
}

// ---- CCI

namespace {

// Picks the curve to walk along. An intcurve is preferred to other kinds, an inexact intcurve to
// an exact one, and then the longer range, b on a tie. Without intcurves, a straight a gives way
// to b.
BOUNDED_CURVE *choose_base(BOUNDED_CURVE *a, BOUNDED_CURVE *b) {
    curve const &ca = *a->cu(), &cb = *b->cu();
    if (CUR_is_intcurve(ca)) {
        if (!CUR_is_intcurve(cb))
            return a;
        if (CUR_is_exact_intcurve(ca) && !CUR_is_exact_intcurve(cb))
            return b;
        if (CUR_is_exact_intcurve(cb) && !CUR_is_exact_intcurve(ca))
            return a;
        return a->range().length() > b->range().length() ? a : b;
    }
    if (CUR_is_intcurve(cb) || CUR_is_straight(ca))
        return b;
    return a;
}

}  // namespace

CCI::CCI(BOUNDED_CURVE *a, BOUNDED_CURVE *b, double tol)
    : CURVE_FUNCTION(choose_base(a, b), tol), bcu0_(a), bcu1_(b), cci_val_(this), regions_(nullptr) {
    BOUNDED_CURVE *base = bcu();
    cci_val_.cvec() = CVEC(base, null, 0);
    cci_val_.other() = CVEC(base == a ? b : a, null, 0);
    ref_a_.t = ref_b_.t = ref_c_.t = null;
    ref_a_.s = ref_b_.s = ref_c_.s = null;
}

CCI::~CCI() { CCI::strip(); }

void CCI::delete_regions() {
    while (regions_) {
        CCI_CLOSE_REGION *r = regions_;
        regions_ = r->next;
        delete r;
    }
}

void CCI::strip() {
    FUNCTION::strip();
    delete_regions();
}

curve const *CCI::other_cu() const { return other_bcu()->cu(); }
SPAN *CCI::base_root_span() { return base_bcu()->root(); }
SPAN *CCI::other_root_span() { return other_bcu()->root(); }

// Evaluates f = D . T and up to two derivatives, where D runs from o to b. The result is cci_val_
// itself, so a caller that needs two values must copy the first. The derivatives assume that o
// stays the foot of the perpendicular from b.
CCI_FVAL &CCI::cci_fval(CVEC &b, CVEC &o) {
    int const no = o.prepare_data(3);
    int const nb = b.prepare_data(3);
    int const n = no < nb ? no : nb;
    if (&o != &cci_val_.other())
        cci_val_.other() = o;
    CVEC &B = b;
    CVEC &O = cci_val_.other();
    vector const D = B.P() - O.P();
    vector const T = B.T();
    double const f = D % T;
    double const den = n >= 2 ? O.Pt() % O.Pt() - D % O.Ptt() : 0.0;
    // den vanishes where the foot point does not move smoothly, as at the centre of a circle: for
    // radius 1, both O.Pt . O.Pt and D . O.Ptt are 1. It is also 0 without second derivatives.
    // Then f goes out alone.
    if (fabs(den) <= resnor) {
        cci_val_.overwrite_cvec(B, f, null, null, FVAL_OTHER);
        return cci_val_;
    }
    vector const &Pb1 = B.Pt();
    vector const &Po1 = O.Pt();
    // Differentiating D . Po1 = 0 along the base gives the speed s1 of the foot point on the other
    // curve.
    double const s1 = (Pb1 % Po1) / den;
    vector const D1 = Pb1 - s1 * Po1;
    vector const T1 = B.Tt();
    double const f1 = D1 % T + D % T1;
    if (n < 3) {
        cci_val_.overwrite_cvec(B, f, f1, null, FVAL_OTHER);
        return cci_val_;
    }
    vector const &Pb2 = B.Ptt(), &Pb3 = B.Pttt();
    vector const &Po2 = O.Ptt(), &Po3 = O.Pttt();
    double const s2 = ((2 * (Pb1 % Po2) - (3 * (Po1 % Po2) - D % Po3) * s1) * s1 + Pb2 % Po1) / den;
    // Second derivative of the unit tangent, from Pb1 = speed * T differentiated twice and solved
    // for T2.
    vector const T2 = (Pb3 - ((T1 % Pb2) + (T % Pb3)) * T - 2 * (T % Pb2) * T1) / Pb1.len();
    vector const D2 = Pb2 - s2 * Po1 - (s1 * s1) * Po2;
    double const f2 = D2 % T + 2 * (D1 % T1) + D % T2;
    cci_val_.overwrite_cvec(B, f, f1, f2, FVAL_OTHER);
    return cci_val_;
}

void CCI::make_other_from_tt(double t, TT const &p, TT const &q) {
    double const dt = q.t - p.t;
    // Equal parameters give p's value without a division by zero. From (t, s) = (0, 2) and (1, 4),
    // t = 0.25 gives 2.5; a t outside the pair extrapolates.
    double const lam = dt != 0 ? (t - p.t) / dt : 0.0;
    other().overwrite((1 - lam) * p.s + lam * q.s, 0);
}

// Finds the partner point for b by guessing from the references and relaxing the guess onto the
// other curve. The result is fed back into the references, so the next call can start from nearby.
void CCI::make_other(CVEC &b) {
    double const t = b.t();
    bool const bset = ref_b_.t != null, cset = ref_c_.t != null;
    if (!bset && !cset) {
        if (ref_a_.s != null)
            other().overwrite(ref_a_.s, 0);
    } else if (!bset) {
        make_other_from_tt(t, ref_a_, ref_c_);
    } else if (!cset) {
        make_other_from_tt(t, ref_a_, ref_b_);
    } else if (t < ref_c_.t) {
        make_other_from_tt(t, ref_a_, ref_c_);
    } else {
        make_other_from_tt(t, ref_c_, ref_b_);
    }
    position const X = b.P();
    int ok = !other().unset() && other().relax(X);
    if (!ok) {
        // The guess was missing or did not relax, so it is cleared and a new estimate is made from
        // X alone.
        other().overwrite(null, 0);
        ok = other().estimate_and_relax(X);
    }
    if (!ok) {
        abort(FUN_ABORT_RETRY);
        return;
    }
    TT here;
    here.t = t;
    here.s = other().t();
    // Without a far end, a and c trail the crawl as its last two points. With a at 0 and c at 0.1,
    // a point at 0.2 moves them to 0.1 and 0.2, while a step back changes nothing.
    if (ref_b_.t == null) {
        if (ref_c_.t == null) {
            if (ref_a_.t != t)
                ref_c_ = here;
        } else if ((ref_a_.t < ref_c_.t && ref_c_.t < t) || (ref_a_.t > ref_c_.t && ref_c_.t > t)) {
            ref_a_ = ref_c_;
            ref_c_ = here;
        }
    } else if (t - ref_a_.t > resabs && ref_b_.t - t > resabs) {
        ref_c_ = here;
    }
}

CURVE_FVAL *CCI::curve_fval(CVEC &b) {
    b.prepare_data(3);
    make_other(b);
    if (aborted())
        return nullptr;
    return &cci_fval(b, other());
}

// Tests the real distance, because f also vanishes where the gap is merely perpendicular to the
// base tangent.
bool CCI::zero(FVAL &v) const {
    CCI_FVAL &c = cv(v);
    return (c.base().P() - c.other().P()).len_sq() < epsilon_ * epsilon_;
}

bool CCI::flat(FVAL &v) const {
    CCI_FVAL &c = cv(v);
    return VEC_parallel(c.base().T(), c.other().T(), resnor);
}

// Sets the references for a run from A to B. Without a distinct B just a is known; with
// keep_running, B becomes the sliding point c and the far end is left open, so make_other can
// follow the curve past B.
void CCI::prepare_interval(FVAL &A, FVAL &B, int keep_running) {
    ref_a_.t = base_t(A);
    ref_a_.s = cv(A).other().t();
    if (is_null_ref(B) || fvals_equal(A, B)) {
        ref_c_.t = ref_b_.t = null;
        return;
    }
    ref_b_.t = base_t(B);
    ref_b_.s = cv(B).other().t();
    BOUNDED_CURVE *ob = other_bcu();
    if (ob->periodic()) {
        double const p = ob->cu()->param_period();
        if (p > 0) {
            // Brings B's partner within half a period of A's, so interpolation takes the short way
            // across the seam: with period 1, partners 0.9 and 0.1 become 0.9 and 1.1.
            while (ref_b_.s > ref_a_.s + p / 2)
                ref_b_.s -= p;
            while (ref_b_.s < ref_a_.s - p / 2)
                ref_b_.s += p;
        }
    }
    if (keep_running) {
        ref_c_ = ref_b_;
        ref_b_.t = null;
    } else {
        ref_c_.t = null;
    }
}

bool CCI::coincident_region(FVAL &A, FVAL &B) {
    if (!zero(A) || !zero(B))
        return false;
    CCI_FVAL &a = cv(A), &b = cv(B);
    if (VEC_zero(((base_t(B) - base_t(A)) / 2) * a.base().Pt(), resabs))
        return false;
    BOUNDED_CURVE *bb = base_bcu(), *ob = other_bcu();
    // A coincident stretch may begin without parallel tangents where a curve begins. Inside the
    // base, the other curve must then be at its start if both run the same way, or at its end if
    // they run opposite ways.
    if (!flat(A) && (bb->periodic() || base_t(A) > bb->start() + resnor)) {
        bool const same = a.base().Pt() % a.other().Pt() > 0;
        if ((same && a.other().t() > ob->start() + resnor) || (!same && a.other().t() < ob->end() - resnor))
            return false;
    }
    if (!flat(B) && (ob->periodic() || base_t(B) < bb->end() - resnor)) {
        bool const same = b.base().Pt() % b.other().Pt() > 0;
        if ((!same && b.other().t() > ob->start() + resnor) || (same && b.other().t() < ob->end() - resnor))
            return false;
    }
    FVAL *out = nullptr;
    return crawl(A, B, out) == FUN_CRAWL_REACHED;
}

// True when one base point meets the other curve at its seam, where start and end are one point:
// with range [0, 1], partners 0 and 1 make such a pair, 0 and 0 do not.
int CCI::double_root(ROOT &r1, ROOT &r2) {
    BOUNDED_CURVE *ob = other_bcu();
    curve const &oc = *ob->cu();
    if (!oc.closed() || oc.periodic())
        return 0;
    if (!(ob->range().length() > oc.param_range().length() - resnor))
        return 0;
    if (!(base_t(*r2.fval()) < base_t(*r1.fval()) + resnor))
        return 0;
    double const s1 = cv(*r1.fval()).other().t(), s2 = cv(*r2.fval()).other().t();
    double const lo = ob->start() + resnor, hi = ob->end() - resnor;
    return (s1 < lo && s2 > hi) || (s2 < lo && s1 > hi);
}

bool CCI::in_order(ROOT &r1, ROOT &r2) {
    if (double_root(r1, r2))
        return cv(*r1.fval()).other().t() <= cv(*r2.fval()).other().t();
    return r1.t() <= r2.t();
}

ROOT *CCI::merge_roots(ROOT *r1, ROOT *r2) {
    // The two roots of a seam pair have different parameters on the other curve, so they bypass
    // the usual merging.
    if (double_root(*r1, *r2))
        return r2;
    return FUNCTION::merge_roots(r1, r2);
}

void CCI::intersect() {
    pairs_keeper keep;
    // 0 means that the curves coincide over the whole base and that root is already in place, so
    // no region needs searching.
    if (produce_close_regions())
        process_close_regions();
    process_roots();
}

void CCI::process_roots() {
    double const e = epsilon_;
    BOUNDED_CURVE *bb = base_bcu(), *ob = other_bcu();
    auto gap = [](CCI_FVAL &v) { return (v.base().P() - v.other().P()).len(); };
    for (ROOT *r = first_root(), *nx = nullptr; r; r = nx) {
        nx = r->next();
        if (r->coi_region() && gap(cv(*r->coi_region())) > e)
            r->remove_coi_region();
        CCI_FVAL &v = cv(*r->fval());
        if (gap(v) > e) {
            // The start is off but the far end passed the test above, so the region shrinks to
            // that end. The value is copied before its region is dropped.
            if (r->coi_region()) {
                v = cv(*r->coi_region());
                r->remove_coi_region();
            } else {
                remove_root(r);
                continue;
            }
        }
        if (!ob->periodic()) {
            double const s = v.other().t();
            // Relaxation can run past the end of the other curve. The root moves to that end if
            // the base has a point within e of it, and is removed otherwise.
            if (s < ob->start() || s > ob->end()) {
                bool const low = s < ob->start();
                CVEC o(ob, low ? ob->start() : ob->end(), low ? 1 : -1);
                CVEC b(v.base());
                if (b.relax(o.P()) && (b.P() - o.P()).len() < e) {
                    // cci_fval returns a value with a type of its own, so the root's type is saved
                    // across the assignment.
                    FVAL_TYPE const k = v.type();
                    v = cci_fval(b, o);
                    v.set_type(k);
                } else {
                    remove_root(r);
                    continue;
                }
            }
        }
    }
    if (calls_to_find_roots() > 1)
        post_process();

    ROOT *whole = nullptr;
    for (ROOT *r = first_root(); r; r = r->next()) {
        if (!r->coi_region())
            continue;
        // Ends of coincident stretches are pulled back too, first into the other curve's range and
        // then into the base's. An end without a close enough point there stays as it is.
        for (FVAL *end : {r->fval(), r->coi_region()}) {
            CCI_FVAL &v = cv(*end);
            if (!ob->periodic()) {
                double const s = v.other().t();
                if (s < ob->start() || s > ob->end()) {
                    CVEC o(ob, s < ob->start() ? ob->start() : ob->end(), 0);
                    CVEC b(v.base());
                    if (b.relax_to_plane(o.P(), o.T()) && (b.P() - o.P()).len() < e) {
                        FVAL_TYPE const k = v.type();
                        v = cci_fval(b, o);
                        v.set_type(k);
                    }
                }
            }
            if (!bb->periodic()) {
                double const t = v.base().t();
                if (t < bb->start() || t > bb->end()) {
                    CVEC b(bb, t < bb->start() ? bb->start() : bb->end(), 0);
                    CVEC o(v.other());
                    if (o.relax(b.P()) && (b.P() - o.P()).len() < e) {
                        FVAL_TYPE const k = v.type();
                        v = cci_fval(b, o);
                        v.set_type(k);
                    }
                }
            }
        }
        // A stretch that covers a closed base from end to end takes in the other roots on it, so
        // they are removed below.
        if (bb->cu()->closed() && base_t(*r->fval()) < bb->start() + resnor &&
            base_t(*r->coi_region()) > bb->end() - resnor)
            whole = r;
    }
    if (whole) {
        for (ROOT *r = first_root(), *nx = nullptr; r; r = nx) {
            nx = r->next();
            if (r != whole)
                remove_root(r);
        }
    }
}

// ---- close regions

CCI_CLOSE_REGION::CCI_CLOSE_REGION(CCI *owner, CHORD &piece, SPAN *span)
    : span_(span), base_chord_(piece), other_chord_(*span->start_cvec(), *span->end_cvec()), owner_(owner),
      next(nullptr) {}

CCI_CLOSE_REGION::~CCI_CLOSE_REGION() {}

// Finds the partner Y of X on the span; a nonzero result means the pair is usable. Normally Y is
// what X relaxes to. If that is refused, Y becomes the nearer span end and X moves along the base
// to face it.
int CCI_CLOSE_REGION::fit_other_point(CVEC &X, CVEC &Y) {
    SPAN &O = *span_;
    double const o0 = O.start_cvec()->t(), o1 = O.end_cvec()->t();
    double const s = O.estimate_parm(X.P());
    if (s < o0 + resnor)
        Y = *O.start_cvec();
    else if (s <= o1 - resnor)
        Y.overwrite(s, 0);
    else
        Y = *O.end_cvec();
    Y.prepare_data(2);
    double const d0 = (X.P() - Y.P()).len();
    position const before = Y.P();
    if (Y.relax(X.P())) {
        double const moved = (Y.P() - before).len();
        bool const inside = Y.t() > o0 - resnor && Y.t() < o1 + resnor;
        if ((moved < owner_->epsilon() || inside) && (X.P() - Y.P()).len() < d0 + resabs)
            return 1;
    }
    double const ds = (O.start_cvec()->P() - X.P()).len(), de = (O.end_cvec()->P() - X.P()).len();
    Y = ds < de ? *O.start_cvec() : *O.end_cvec();
    Y.prepare_data(2);
    unit_vector const n = Y.T();
    double const a = (base_chord_.A().P() - Y.P()) % n;
    double const b = (base_chord_.B().P() - Y.P()) % n;
    interval const br = base_chord_.range();
    // a and b are the chord ends' signed distances from the plane across the span end. With a =
    // -1, b = 3 and range [0, 4], X starts at 0 + 4 * (-1) / (-4) = 1.
    if (a * b < 0)
        X.overwrite(br.start_pt() + br.length() * a / (a - b), 0);
    return X.relax_to_plane(Y.P(), n) && X.t() >= br.start_pt() && X.t() <= br.end_pt();
}

int CCI::produce_close_regions() {
    span_pairs = 0;
    SPAN *s = base_root_span(), *o = other_root_span();
    if (!s || !o)
        return 1;
    return process_spans(*s, *o);
}

// Recursive search over pairs of spans: distant pairs are dropped, flat and narrow ones become
// close regions, and the rest are split. 0 stops the whole recursion because the curves coincide;
// 1 means carry on, also when a pair is given up.
int CCI::process_spans(SPAN &S, SPAN &O) {
    if (++span_pairs > CCI_MAX_SPAN_PAIRS)
        return 1;
    double const e = epsilon_;
    if (!BOX_clash(S.bx(), O.bx(), e))
        return 1;
    bool const sflat = span_is_flat(S), oflat = span_is_flat(O);
    if (sflat && oflat && span_cones_narrow(S, O)) {
        // The chord of S is cut down to the part near O: by its bounding cylinder and by the
        // planes across its two ends, whose normals point outwards, each with margin e.
        CHORD chord(*S.start_cvec(), *S.end_cvec());
        curve_boundcyl cyl = O.bounding_cylinder();
        chord.trim_with_cylinder(cyl, e);
        if (!chord.null_chord()) {
            CVEC &os = *O.start_cvec();
            CVEC &oe = *O.end_cvec();
            chord.trim_with_plane(os.P(), -os.T(), e);
            if (!chord.null_chord())
                chord.trim_with_plane(oe.P(), oe.T(), e);
        }
        if (chord.null_chord())
            return 1;
        for (CHORD *piece = &chord; piece; piece = piece->next()) {
            if (piece->null_chord())
                continue;
            if (add_close_region(*piece, &O) == CCI_REGION_WHOLE)
                return 0;
        }
        return 1;
    }
    bool split_s;
    // Splits a span that is not flat, S first; then one whose rough cone angle exceeds a right
    // angle; then one already divided. Failing that, the wider cone is split, O on a tie.
    if (!sflat)
        split_s = true;
    else if (!oflat)
        split_s = false;
    else if (S.cone_rough_angle() > HALF_PI)
        split_s = true;
    else if (O.cone_rough_angle() > HALF_PI)
        split_s = false;
    else if (S.subdivided())
        split_s = true;
    else if (O.subdivided())
        split_s = false;
    else
        split_s = !(O.cone_angle_upper() >= S.cone_angle_upper());
    SPAN &X = split_s ? S : O;
    if (!X.subdivide())
        return 1;
    SPAN *x0 = X.sub_span0(), *x1 = X.sub_span1();
    if (!x0 || !x1)
        return 1;
    int const r0 = split_s ? process_spans(*x0, O) : process_spans(S, *x0);
    if (!r0)
        return 0;
    return split_s ? process_spans(*x1, O) : process_spans(S, *x1);
}

CCI_region CCI::add_close_region(CHORD &piece, SPAN *span) {
    std::unique_ptr<CCI_CLOSE_REGION> region(new CCI_CLOSE_REGION(this, piece, span));
    if (!region->fit_start() || !region->fit_end())
        return CCI_REGION_DISCARDED;
    // Whole coincidence is tried while no region has been kept; once one has, that test has
    // already failed.
    if (!regions_ && coincident(*region))
        return CCI_REGION_WHOLE;
    double const t = region->base_start().t();
    CCI_CLOSE_REGION **at = &regions_;
    // Regions stay sorted by base start, equal ones in order of arrival.
    while (*at && !((*at)->base_start().t() > t))
        at = &(*at)->next;
    region->next = *at;
    *at = region.release();
    return CCI_REGION_ADDED;
}

int CCI::coincident(CCI_CLOSE_REGION &region) {
    double const e2 = epsilon_ * epsilon_;
    if (!((region.base_start().P() - region.other_start().P()).len_sq() < e2) ||
        !((region.base_end().P() - region.other_end().P()).len_sq() < e2))
        return 0;
    // Copied, because the second cci_fval call overwrites the value of the first.
    std::unique_ptr<FVAL> VA(cci_fval(region.base_start(), region.other_start()).copy());
    std::unique_ptr<FVAL> VB(cci_fval(region.base_end(), region.other_end()).copy());
    BOUNDED_CURVE *bb = base_bcu(), *ob = other_bcu();
    std::unique_ptr<FVAL> L, H;
    for (int k = 0; k < 2; ++k) {
        // Set again for each direction, since evaluations during the crawl move the references.
        prepare_interval(*VA, *VB, 1);
        FVAL *out = nullptr;
        FUN_CRAWL_CODE const c = crawl(*VA, k == 0 ? bb->start() : bb->end(), out);
        if (c != FUN_CRAWL_REACHED) {
            // An abort here just rules out whole coincidence; the flag is cleared so the ordinary
            // search can go on.
            if (c == FUN_CRAWL_ABORTED)
                reset_abort();
            return 0;
        }
        FVAL *reached = out ? out : &cci_val_;
        (k == 0 ? L : H).reset(reached->copy());
    }
    if (!ob->periodic()) {
        for (FVAL *end : {L.get(), H.get()}) {
            CCI_FVAL &v = cv(*end);
            double const s = v.other().t();
            if (s >= ob->start() && s <= ob->end())
                continue;
            CVEC o(ob, s < ob->start() ? ob->start() : ob->end(), 0);
            CVEC b(v.base());
            if (!b.relax_to_plane(o.P(), o.T()) || (b.P() - o.P()).len() > epsilon_)
                return 0;
            v = cci_fval(b, o);
        }
    }
    CCI_FVAL &l = cv(*L), &h = cv(*H);
    // Both parameters have to increase from the low to the high end, so curves that run opposite
    // ways are left to the ordinary regions.
    if (!(h.base().t() - l.base().t() >= resnor && h.other().t() - l.other().t() >= resnor &&
          l.base().t() >= bb->start() && h.base().t() <= bb->end()))
        return 0;
    ROOT *root = new_root(L.release(), H.release());
    root->set_types(ROOT_ZERO, ROOT_ZERO);
    // Clears the list before the new root goes in, so that root stands alone.
    FUNCTION::strip();
    add_root(nullptr, root);
    return 1;
}

void CCI::process_close_regions() {
    BOUNDED_CURVE *bb = base_bcu(), *ob = other_bcu();
    while (regions_) {
        CCI_CLOSE_REGION *region = regions_;
        std::unique_ptr<FVAL> VA(cci_fval(region->base_start(), region->other_start()).copy());
        std::unique_ptr<FVAL> VB(cci_fval(region->base_end(), region->other_end()).copy());
        if (!bb->periodic()) {
            if (base_t(*VA) == bb->start())
                VA->set_type(FVAL_BOUND);
            if (base_t(*VB) == bb->end())
                VB->set_type(FVAL_BOUND);
        }
        if (!ob->periodic()) {
            for (FVAL *v : {VA.get(), VB.get()}) {
                double const s = cv(*v).other().t();
                if (s == ob->start() || s == ob->end())
                    v->set_type(FVAL_BOUND);
            }
        }
        find_roots(*VA, *VB);
        if (aborted())
            reset_abort();
        // The region stays in the list while it is searched, so strip() can still free it if an
        // error is raised.
        regions_ = region->next;
        delete region;
    }
}

// ---- the entry

namespace {

curve_curve_int *make_cci_record(CCI &cci, CCI_FVAL &v, int lo, int hi) {
    double const tb = v.base().t(), to = v.other().t();
    // The base may be the caller's second curve; the swap puts the parameters back in the caller's
    // order.
    bool const rev = cci.reversed();
    curve_curve_int *r = new curve_curve_int(nullptr, v.base().P(), rev ? to : tb, rev ? tb : to);
    r->low_rel = lo;
    r->high_rel = hi;
    return r;
}

}  // namespace

curve_curve_int *d3_cu_cu_int(curve const &cu0, interval const &r0, curve const &cu1, interval const &r1,
                              double tol) {
    if (tol < resabs)
        tol = resabs;
    auto range_of = [](curve const &c, interval const &r) {
        return !is_null_ref(r) && !r.empty() && r.start_pt() <= r.end_pt() ? r : c.param_range();
    };
    interval const ra = range_of(cu0, r0), rb = range_of(cu1, r1);
    curve_curve_int *volatile head = nullptr;
    EXCEPTION_BEGIN
        std::unique_ptr<BOUNDED_CURVE> b0;
        std::unique_ptr<BOUNDED_CURVE> b1;
        std::unique_ptr<CCI> cci;
    EXCEPTION_TRY
        b0.reset(new BOUNDED_CURVE(&cu0, ra));
        b1.reset(new BOUNDED_CURVE(&cu1, rb));
        cci.reset(new CCI(b0.get(), b1.get(), tol));
        cci->intersect();
        curve_curve_int *last = nullptr;
        auto append = [&](curve_curve_int *rec) {
            // Linking each record at once lets the cleanup reach the ones made so far when an
            // error cuts the loop short.
            if (last)
                last->next = rec;
            else
                head = rec;
            last = rec;
        };
        for (ROOT *root = cci->first_root(); root; root = root->next()) {
            CCI_FVAL &v = cv(*root->fval());
            if (!root->coi_region()) {
                int const rel = v.is_tangent() || cci->flat(v) ? cur_cur_tangent : cur_cur_normal;
                append(make_cci_record(*cci, v, rel, rel));
            } else {
                // A stretch gives two records, unknown to coincident at its start and coincident
                // to unknown at its end.
                append(make_cci_record(*cci, v, cur_cur_unknown, cur_cur_coincident));
                append(make_cci_record(*cci, cv(*root->coi_region()), cur_cur_coincident, cur_cur_unknown));
            }
        }
        if (head && cci->reversed()) {
            CCI_FVAL &v = cv(*cci->first_root()->fval());
            // The records follow the base, here the caller's second curve. If the first runs
            // against it, low and high change places: coincident to unknown becomes unknown to
            // coincident. Sorting comes afterwards.
            if (v.base().T() % v.other().T() < 0) {
                for (curve_curve_int *r = head; r; r = r->next) {
                    int32_t const k = r->low_rel;
                    r->low_rel = r->high_rel;
                    r->high_rel = k;
                }
            }
            curve_curve_int *h = head;
            zk_sort_cci(h);
            head = h;
        }
    EXCEPTION_CATCH(true)
        cci.reset();
        b1.reset();
        b0.reset();
        // On an error, or an interrupt that is about to be raised, the caller gets nothing.
        if (error_no != 0 || obri_interrupted()) {
            curve_curve_int *h = head;
            zk_delete_cci(h);
            head = nullptr;
        }
    EXCEPTION_END
    return head;
}
