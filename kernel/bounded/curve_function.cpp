/*
 * Walks a curve's parameter range in short pieces and searches each for roots or for the largest
 * value of a scalar function. A step is sized from the rate at which the tangent turns, then
 * shortened while the turn is too large or no value can be had, and the two end values go to the
 * base class's root or maximum finder. The end of one piece becomes the start of the next after
 * being turned to face onward. One search covers the stretch between two values; the other goes
 * from a value towards a parameter, up or down, and stops once it has a root to report.
 */
#include "kernel/bounded/curve_function.h"

#include <math.h>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/curve_predicates.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The cosine of the largest tangent turn accepted over one piece.
double const piece_turn_cos = 0.92;
// The search between two values counts only failed evaluations against this limit; the search
// towards a parameter counts every retry.
int const piece_attempts = 100;

double shrunk_step(double t0, double tn, double c) {
    if (c < 0.1)
        c = 0.1;
    return t0 + (tn - t0) * 0.95 * 0.4 / acos(c);
}

// A copy of the function's value at P, owned by the caller; null when there is none.
CURVE_FVAL *owned_fval(CURVE_FUNCTION &f, CVEC &P) {
    CURVE_FVAL *v = f.curve_fval(P);
    return v ? static_cast<CURVE_FVAL *>(v->copy()) : nullptr;
}

// The work on the piece from prev to cur sees their values from inside the piece: an end
// without a derivative is taken from the side facing the other end, and cur is turned back
// to face onward after.
template <class Work>
void within_piece(FUNCTION &f, FVAL &prev, FVAL &cur, Work work) {
    // Noted beforehand, because fval_below may fill in the derivative and hide that cur was open.
    bool const cur_open = cur.derivative() == null;
    if (prev.derivative() == null)
        f.fval_above(prev);
    if (cur_open)
        f.fval_below(cur);
    work();
    if (cur_open)
        f.fval_above(cur);
}

}  // namespace

// ---- CURVE_FVAL

CURVE_FVAL::CURVE_FVAL(CURVE_FUNCTION *fn) : FVAL(fn), cvec_() {}

CURVE_FVAL::CURVE_FVAL(CURVE_FUNCTION *fn, BOUNDED_CURVE *bc) : FVAL(fn), cvec_(bc, null, 0) {}

CURVE_FVAL::CURVE_FVAL(CURVE_FVAL const &other) : FVAL(other), cvec_(other.cvec_) {}

CURVE_FVAL &CURVE_FVAL::operator=(CURVE_FVAL const &other) {
    FVAL::operator=(other);
    cvec_ = other.cvec_;
    return *this;
}

FVAL &CURVE_FVAL::operator=(FVAL const &other) {
    FVAL::operator=(other);
    // A plain function value has no curve point, so the one held here is kept.
    if (CURVE_FVAL const *c = dynamic_cast<CURVE_FVAL const *>(&other))
        cvec_ = c->cvec_;
    return *this;
}

CURVE_FVAL::~CURVE_FVAL() {}

CURVE_FUNCTION *CURVE_FVAL::cfn() const { return static_cast<CURVE_FUNCTION *>(fn_); }

// A backwards walk runs in negated parameters so that the base class still sees them rise. A point
// at t = 3 with df 2 and ddf 5 is stored as t -3, df -2, ddf 5, since the second derivative
// changes sign twice. The curve point itself keeps the true parameter.
void CURVE_FVAL::overwrite_cvec(CVEC const &P, double f, double df, double ddf, FVAL_TYPE kind) {
    if (&P != &cvec_)
        cvec_ = P;
    double t = P.t();
    if (cfn() && cfn()->backwards()) {
        t = -t;
        if (df != null)
            df = -df;
    }
    overwrite(f, df, ddf, t, kind);
}

// Evaluates the same parameter again from the opposite side, so a value that ended one piece can
// start the next. Side 0 has no opposite and is left alone, and if no value can be had the old one
// stays.
void CURVE_FVAL::change_side() {
    int const side = cvec_.side();
    if (side == 0 || cfn() == nullptr)
        return;
    CVEC moved(cvec_);
    moved.overwrite(cvec_.t(), -side);
    CURVE_FVAL *v = cfn()->curve_fval(moved);
    if (v && v != this)
        *this = *v;
}

FVAL *CURVE_FVAL::copy() const { return new CURVE_FVAL(*this); }

// Gives the caller an owned copy one period on, or null when the function has no period. With
// period 6, a value at t = 1 moves to 7; in a backwards walk, -1 moves to -7, which still matches
// the curve point at 7.
FVAL *CURVE_FVAL::periodic_copy() const {
    double const p = cfn() ? cfn()->period() : null;
    if (p == null)
        return nullptr;
    CURVE_FVAL *c = new CURVE_FVAL(*this);
    c->cvec_.overwrite((double)cvec_.t() + p, 0);
    // Set directly from this value, so a backwards value keeps its signs.
    c->overwrite(value_, d1_, d2_, t_ + (cfn()->backwards() ? -p : p), type_);
    return c;
}

// ---- CURVE_FUNCTION

CURVE_FUNCTION::CURVE_FUNCTION() : FUNCTION(resabs), cval_(this), backwards_(0) {}

CURVE_FUNCTION::CURVE_FUNCTION(BOUNDED_CURVE *bc, double eps) : FUNCTION(eps), cval_(this, bc), backwards_(0) {}

CURVE_FUNCTION::CURVE_FUNCTION(CURVE_FUNCTION const &other)
    : FUNCTION(other), cval_(other.cval_), backwards_(other.backwards_) {
    // cfn() reads the direction and the period from this pointer, so it must name the new function
    // and not the one copied from.
    cval_.fn_ = this;
}

CURVE_FUNCTION &CURVE_FUNCTION::operator=(CURVE_FUNCTION const &other) {
    if (this == &other)
        return *this;
    FUNCTION::operator=(other);
    cval_ = other.cval_;
    cval_.fn_ = this;
    backwards_ = other.backwards_;
    return *this;
}

CURVE_FUNCTION::~CURVE_FUNCTION() {}

// Evaluates from the side named by 'L' or 'R', or from neither for other characters. In a
// backwards walk the sides swap with the sign: t = -2 from 'L' is the curve at 2 seen from side 1.
FVAL &CURVE_FUNCTION::fval(double t, char side) {
    int s = side == 'L' ? -1 : side == 'R' ? 1 : 0;
    if (backwards_) {
        t = -t;
        s = -s;
    }
    cvec().overwrite(t, s);
    CURVE_FVAL *v = curve_fval(cvec());
    // Callers must test the result for a null reference before using it.
    if (v == nullptr)
        return NULL_REF;
    return *v;
}

double CURVE_FUNCTION::period() {
    BOUNDED_CURVE *bc = bcu();
    if (bc && bc->periodic())
        return bc->cu()->param_period();
    return null;
}

// Two distinct zeros bound a zero stretch only if the crawl from a gets all the way to b.
bool CURVE_FUNCTION::coincident_region(FVAL &a, FVAL &b) {
    if (!zero(a) || !zero(b) || fvals_equal(a, b))
        return false;
    FVAL *out = nullptr;
    return crawl(a, b, out) == FUN_CRAWL_REACHED;
}

// Expects b at or after a; a smaller parameter counts as equal.
bool CURVE_FUNCTION::fvals_equal(FVAL &a, FVAL &b) const {
    double const d = b.t() - a.t();
    if (d < resnor)
        return true;
    if (d > 1.0)
        return false;
    CVEC &pa = static_cast<CURVE_FVAL &>(a).cvec();
    CVEC &pb = static_cast<CURVE_FVAL &>(b).cvec();
    // Comparing positions is not enough: a closed curve can come back to the same point after a
    // real excursion. The step estimated from the derivative has to be negligible too.
    if (!(d * pa.Pt()).is_zero(resabs))
        return false;
    return (pa.P() - pb.P()).is_zero(resabs);
}

namespace {

// Both Taylor terms of the curve over a step of d are below resabs.
bool short_step(CVEC &p, double d) {
    if (d < resnor)
        return true;
    if (d > 1.0)
        return false;
    if (!(d * p.Pt()).is_zero(resabs))
        return false;
    // The second-order term catches a point where the first derivative vanishes but the curve
    // still moves away.
    return (0.5 * d * d * p.Ptt()).is_zero(resabs);
}

}  // namespace

bool CURVE_FUNCTION::fvals_equal(FVAL &a, double x) const {
    return short_step(static_cast<CURVE_FVAL &>(a).cvec(), x - a.t());
}

bool CURVE_FUNCTION::fvals_equal(double x, FVAL &a) const {
    return short_step(static_cast<CURVE_FVAL &>(a).cvec(), a.t() - x);
}

void CURVE_FUNCTION::seek(CURVE_FVAL &a, CURVE_FVAL &b, int n) { search_pieces(a, b, n, nullptr); }

FVAL *CURVE_FUNCTION::seek_maximum(CURVE_FVAL &a, CURVE_FVAL &b, int n) {
    FVAL *best = nullptr;
    search_pieces(a, b, n, &best);
    return best;
}

// With best_out null the roots are gathered; otherwise the largest value found is handed over for
// the caller to delete, or null. a and b remain the caller's, and b must not lie before a.
void CURVE_FUNCTION::search_pieces(CURVE_FVAL &a, CURVE_FVAL &b, int n, FVAL **best_out) {
    if (b.t() - a.t() < resnor) {
        if (best_out)
            *best_out = find_maximum(a, b);
        else
            find_roots(a, b);
        return;
    }
    CURVE_FVAL *volatile prev = &a;
    CURVE_FVAL *volatile cur = nullptr;
    FVAL *volatile best = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        double L = b.t() - a.t();
        // n limits the length of a step: over a range of 10 with n = 5, no step is longer than 2.
        if (n >= 1)
            L /= n;
        double k = null;
        prepare_interval(a, NULL_REF, 1);
        double t0 = a.t();
        double const tb = b.t();
        while (t0 < tb) {
            double h = tb - t0;
            if (prev)
                k = prev->cvec().Tt().len();
            // Aims for a turn of 0.4 radians, whose cosine of about 0.921 just meets
            // piece_turn_cos. With k = 2 the step is 0.2; a straight stretch keeps the full
            // remaining length.
            if (k > resnor)
                h = 0.4 / k;
            if (h > L)
                h = L;
            double tn = t0 + h;
            if (tn > tb)
                tn = tb;
            int pulled = 0;
            // May move tn back to a knot, so that a piece ends there and does not run across it.
            if (CUR_is_intcurve(*cu()))
                pulled = CUR_pull_back_to_knot(*static_cast<intcurve const *>(cu()), t0, tn);
            // The last piece ends on the caller's b itself, so each delete of cur or prev in this
            // method must spare a and b.
            cur = tn == tb ? &b : nullptr;
            int fails = 0;
            while (fails < piece_attempts) {
                CVEC *cand;
                if (cur) {
                    cand = &cur->cvec();
                } else {
                    // At a knot the value comes from the side of the piece that ends there.
                    cvec().overwrite(tn, pulled ? -1 : 0);
                    cand = &cvec();
                }
                cand->prepare_data(2);
                if (prev) {
                    double const c = prev->cvec().T() % cand->T();
                    if (c < piece_turn_cos) {
                        // At a corner the tangents differ however short the step, so the
                        // shortening has to stop here.
                        if (tn - t0 <= resnor)
                            break;
                        if (cur && cur != &b)
                            delete cur;
                        cur = nullptr;
                        tn = shrunk_step(t0, tn, c);
                        // The shortened step no longer ends at the knot, so its end needs no side.
                        pulled = 0;
                        continue;
                    }
                }
                if (cur == nullptr) {
                    cur = owned_fval(*this, *cand);
                }
                if (cur)
                    break;
                ++fails;
                tn = t0 + (tn - t0) / 2.0;
            }
            if (tn - t0 <= resnor) {
                // The step collapsed: step just past it and go on from there.
                if (prev != &a)
                    delete prev;
                prev = nullptr;
                if (cur && cur != &b)
                    delete cur;
                cur = nullptr;
                tn += 2.0 * resnor;
                cvec().overwrite(tn, 0);
                cvec().prepare_data(2);
                // If there is no value here either, prev stays null and the next step reuses the
                // last k without a turn test.
                prev = owned_fval(*this, cvec());
                t0 = tn;
                continue;
            }
            if (prev && cur) {
                within_piece(*this, *prev, *cur, [&] {
                    if (best_out) {
                        FVAL *m = find_maximum(*prev, *cur);
                        if (m) {
                            // On a tie the earlier maximum is kept.
                            if (best == nullptr || m->value() > best->value()) {
                                delete best;
                                best = m;
                            } else {
                                delete m;
                            }
                        }
                    } else {
                        find_roots(*prev, *cur);
                    }
                });
            }
            if (prev)
                prepare_interval(*prev, cur ? static_cast<FVAL &>(*cur) : static_cast<FVAL &>(NULL_REF), 1);
            if (prev != &a)
                delete prev;
            prev = cur;
            cur = nullptr;
            // At tb no piece follows, so b is not turned round.
            if (prev && tn < tb)
                prev->change_side();
            t0 = tn;
        }
        post_process();
    EXCEPTION_CATCH(true)
        if (prev != &a && prev != &b)
            delete prev;
        prev = nullptr;
        if (cur != &b)
            delete cur;
        cur = nullptr;
        // This cleanup also runs after success, when best must survive to be handed to the caller.
        if (error_no != 0) {
            delete best;
            best = nullptr;
        }
    EXCEPTION_END
    if (best_out)
        *best_out = best;
}

// Going down from a at 5 to x = 2 is walked as -5 up to -2, and a itself is rewritten in that
// form. With skip set, a root at the start is passed over and the search continues to the next.
void CURVE_FUNCTION::seek(CURVE_FVAL &a, double x, int skip) {
    backwards_ = 0;
    if (a.t() > x) {
        backwards_ = 1;
        // backwards_ must be set before this call, since that is what makes overwrite_cvec negate
        // the parameter and the derivative.
        a.overwrite_cvec(a.cvec(), a.value(), a.derivative(), a.second_derivative(), FVAL_OTHER);
        x = -x;
    }
    if (x - a.t() < resnor) {
        cvec().overwrite(backwards_ ? -x : x, 0);
        if (!skip) {
            CURVE_FVAL *v = curve_fval(cvec());
            if (v)
                find_roots(a, *v);
        }
    } else {
        CURVE_FVAL *volatile prev = &a;
        CURVE_FVAL *volatile cur = nullptr;
        int volatile skipping = skip;
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            prepare_interval(a, NULL_REF, 1);
            double t0 = a.t();
            double k = null;
            while (t0 < x) {
                double h = x - t0;
                if (prev) {
                    k = prev->cvec().Tt().len();
                    if (k > resnor)
                        h = 0.4 / k;
                }
                double tn = t0 + h;
                if (tn > x)
                    tn = x;
                cur = nullptr;
                for (int pass = 0; pass < piece_attempts; ++pass) {
                    // tn rises along the walk, so the true parameter is its negative when going
                    // backwards.
                    cvec().overwrite(backwards_ ? -tn : tn, 0);
                    cvec().prepare_data(2);
                    if (prev) {
                        double const c = prev->cvec().T() % cvec().T();
                        if (c < piece_turn_cos) {
                            if (tn - t0 <= resnor)
                                break;
                            tn = shrunk_step(t0, tn, c);
                            continue;
                        }
                    }
                    cur = owned_fval(*this, cvec());
                    if (cur)
                        break;
                    tn = t0 + (tn - t0) / 2.0;
                }
                if (cur == nullptr && tn - t0 <= resnor) {
                    // A collapsed step would leave no start for the next piece and lose its
                    // roots: step just past it, as the search between two values does.
                    if (prev != &a)
                        delete prev;
                    prev = nullptr;
                    tn += 2.0 * resnor;
                    cvec().overwrite(backwards_ ? -tn : tn, 0);
                    cvec().prepare_data(2);
                    prev = owned_fval(*this, cvec());
                    t0 = tn;
                    continue;
                }
                if (prev && cur)
                    within_piece(*this, *prev, *cur, [&] { find_roots(*prev, *cur); });
                if (skipping && prev) {
                    // A start that is not zero leaves nothing to skip. Otherwise skipping lasts
                    // until the function has left zero, and the root found at the start is then
                    // removed.
                    if (!zero(*prev)) {
                        skipping = 0;
                    } else if (first_root() && cur && !zero(*cur)) {
                        if (first_root()->next())
                            post_process();
                        remove_root(first_root());
                        skipping = 0;
                    }
                }
                // Only a change of type across the root counts; one with the same type before and
                // after, as where the function touches zero and turns back, is dropped.
                while (first_root() && first_root()->entry_type() == first_root()->leave_type())
                    remove_root(first_root());
                if (prev)
                    prepare_interval(*prev, cur ? static_cast<FVAL &>(*cur) : static_cast<FVAL &>(NULL_REF), 1);
                if (prev != &a)
                    delete prev;
                prev = cur;
                cur = nullptr;
                // The first root that remains ends the walk, and the rest of the range is not
                // searched.
                if (first_root() && !skipping)
                    break;
                if (prev)
                    prev->change_side();
                t0 = tn;
            }
        EXCEPTION_CATCH(true)
            if (prev != &a)
                delete prev;
            prev = nullptr;
            delete cur;
            cur = nullptr;
            // On success the direction is still needed below to put the root's types in order, so
            // only an error clears it here.
            if (error_no != 0)
                backwards_ = 0;
        EXCEPTION_END
    }
    if (backwards_ && first_root()) {
        ROOT *r = first_root();
        // The types were found in walking order. Going down, positive then negative means negative
        // then positive in rising parameter, so the two are exchanged.
        r->set_types(r->leave_type(), r->entry_type());
    }
    backwards_ = 0;
}
