/*
 * Holds a curve with a range, steps along it in points whose tangents turn by a limited angle, and
 * finds its nearest point to a position. The curve is borrowed, while the root span is owned and
 * built at the first call of root. The nearest-point search compares both ends with the roots of
 * (P - X).T between them, which POINT_PERP_FUNCTION supplies with two derivatives.
 */
#include "kernel/bounded/bounded_curve.h"

#include <math.h>

#include "kernel/bounded/curve_function.h"
#include "kernel/bounded/curve_predicates.h"
#include "kernel/bounded/span.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

// (P - X).T: zero where X lies on the normal plane of the curve.
class POINT_PERP_FUNCTION : public CURVE_FUNCTION {
    position X_;

public:
    POINT_PERP_FUNCTION(BOUNDED_CURVE *bc, position const &X, double tol) : CURVE_FUNCTION(bc, tol), X_(X) {}
    // The full second derivative also holds 2 Pt.Tt, which is zero because Pt lies along T and the
    // derivative of a unit tangent is square to it. The result sits in cval_, which the next call
    // overwrites, so a caller must copy what it keeps.
    CURVE_FVAL *curve_fval(CVEC &P) override {
        vector T[3];
        if (P.tangents(T, 2) < 2)
            return nullptr;
        vector D = P.P() - X_;
        double const f = D % T[0];
        double const df = P.Pt() % T[0] + D % T[1];
        double const ddf = P.Ptt() % T[0] + D % T[2];
        cval_.overwrite_cvec(P, f, df, ddf, FVAL_OTHER);
        return &cval_;
    }
    // Flat where X is the centre of curvature: there f' = |Pt|(1 + D.k) vanishes.
    bool flat(FVAL &v) const override {
        CVEC &P = static_cast<CURVE_FVAL &>(v).cvec();
        double const speed = P.Pt().len();
        if (speed <= resnor)
            return false;
        vector kappa = P.Tt() / speed;
        if (kappa.len() <= resnor)
            return false;
        // On a circle of radius 2 with X at the centre, kappa has length 1/2 towards X and P - X
        // has length 2 away from it, so the sum is 1 - 1 = 0.
        return fabs(1.0 + (P.P() - X_) % kappa) <= resnor;
    }
};

}  // namespace

BOUNDED_CURVE::BOUNDED_CURVE() : cu_(nullptr), range_(), root_(nullptr), periodic_(0), accurate_derivs_(-1) {}

BOUNDED_CURVE::BOUNDED_CURVE(curve const *c, interval range)
    : cu_(c), range_(range), root_(nullptr), periodic_(0), accurate_derivs_(-1) {
    if (cu_ == nullptr)
        return;
    if (range_.empty()) {
        double r = 10.0 * resabs / resnor;
        interval side(-r, r);
        range_ = cu_->param_range(box(side, side, side));
    }
    if (cu_->periodic() && range_.finite() && fabs(range_.length() - cu_->param_period()) < resabs)
        periodic_ = 1;
}

BOUNDED_CURVE &BOUNDED_CURVE::operator=(BOUNDED_CURVE const &other) {
    if (this == &other)
        return *this;
    // The spans were built for the old curve and range, so they are dropped and root makes new
    // ones when next asked. The curve pointer is shared, not copied.
    delete root_;
    root_ = nullptr;
    cu_ = other.cu_;
    range_ = other.range_;
    periodic_ = other.periodic_;
    accurate_derivs_ = -1;
    return *this;
}

BOUNDED_CURVE::~BOUNDED_CURVE() { delete root_; }

void BOUNDED_CURVE::make_root() {
    if (!CUR_is_intcurve(*cu_)) {
        root_ = new IMPL_SPAN(this, range_);
        return;
    }
    intcurve const &ic = *static_cast<intcurve const *>(cu_);
    bs3_curve whole = ic.cur();
    if (whole == nullptr) {
        // No approximation to work on: span the exact curve.
        root_ = new IMPL_SPAN(this, range_);
        return;
    }
    // A reversed intcurve runs against its bs3_curve, so a range of [2, 5] becomes [-5, -2] for
    // the cut. The piece is reversed afterwards to run with the curve again.
    interval r = range_;
    if (ic.reversed())
        r = -r;
    bs3_curve piece = bs3_curve_subset(whole, r, 0.0);
    if (piece == nullptr)
        piece = bs3_curve_copy(whole);
    if (ic.reversed())
        bs3_curve_reverse(piece);
    root_ = new PARA_SPAN(this, piece);
}

SPAN *BOUNDED_CURVE::root() {
    if (root_ == nullptr)
        make_root();
    return root_;
}

int BOUNDED_CURVE::accurate_derivs() {
    if (accurate_derivs_ < 0)
        accurate_derivs_ = cu_->accurate_derivs();
    return accurate_derivs_;
}

CVEC_ARRAY *BOUNDED_CURVE::march(int &n) {
    n = 0;
    CVEC_ARRAY *volatile arr = nullptr;
    int volatile count = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        arr = new CVEC_ARRAY(100);
        int const first_side = CUR_is_intcurve(*cu_) ? 1 : 0;
        int m = 0;
        (*arr)[0] = CVEC(this, start(), first_side);
        double t = start();
        double const e = end();
        while (t < e) {
            // Slot m + 1 is filled below, so at m = 99 the array grows from 100 to 200. This must
            // happen before the reference here is taken, because the old array is deleted.
            if (m % 100 == 99) {
                CVEC_ARRAY *grown = new CVEC_ARRAY(m + 101);
                *grown = *arr;
                delete arr;
                arr = grown;
            }
            CVEC &here = (*arr)[m];
            double h = e - t;
            double k = here.Tt().len();
            // |Tt| is the turn of the tangent per unit of parameter, so 0.4 / |Tt| is a step that
            // turns it by about 0.4 radians. A straight stretch tries to reach the end at once.
            if (k > resnor)
                h = 0.4 / k;
            double tn = t + h;
            if (tn > e - resnor)
                tn = e;
            int pulled = 0;
            if (first_side)
                pulled = CUR_pull_back_to_knot(*static_cast<intcurve const *>(cu_), t, tn);
            CVEC &next = (*arr)[m + 1];
            next = CVEC(this, tn, 0);
            for (;;) {
                if (tn - t < resnor)
                    break;
                next.overwrite(tn, pulled ? -1 : 0);
                double c = here.T() % next.T();
                // The cosine of 0.4 is about 0.921, so a turn of little more than 0.4 is accepted.
                if (c >= 0.92 || (here.P() - next.P()).len() <= resabs)
                    break;
                if (c < 0.1)
                    c = 0.1;
                // A turn of 0.8 scales the step by 0.95 * 0.4 / 0.8 = 0.475. The floor of 0.1 on c
                // keeps one cut from going below about a quarter of the step.
                tn = t + (tn - t) * 0.95 * 0.4 / acos(c);
                pulled = 0;
            }
            // A step that ends on a knot was tested from the lower side; the next step starts
            // there and needs the derivatives of the upper side.
            if (pulled && (double)next.t() < e)
                next.overwrite(tn, 1);
            ++m;
            count = m;
            t = tn;
        }
        count = m + 1;
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            delete arr;
            arr = nullptr;
        }
    EXCEPTION_END
    n = count;
    return arr;
}

// Answers 1 when a root between the ends is strictly nearer than both ends, and 0 when an end is
// kept.
int BOUNDED_CURVE::distance(position const &X, double &dist, double &t, double tol) {
    int volatile result = 0;
    double volatile best_d = 0.0, best_t = 0.0;
    EXCEPTION_BEGIN
        POINT_PERP_FUNCTION *volatile f = nullptr;
        FVAL *volatile fa = nullptr;
        FVAL *volatile fb = nullptr;
    EXCEPTION_TRY
        f = new POINT_PERP_FUNCTION(this, X, tol);
        int const ic = CUR_is_intcurve(*cu_);
        CVEC A(this, start(), ic ? 1 : 0), B(this, end(), ic ? -1 : 0);
        double const dA = (A.P() - X).len(), dB = (B.P() - X).len();
        if (dB < dA) {
            best_d = dB;
            best_t = end();
        } else {
            best_d = dA;
            best_t = start();
        }
        CURVE_FVAL *va = f->curve_fval(A);
        if (va)
            fa = va->copy();
        CURVE_FVAL *vb = f->curve_fval(B);
        if (vb)
            fb = vb->copy();
        if (fa && fb) {
            f->seek(*static_cast<CURVE_FVAL *>(fa), *static_cast<CURVE_FVAL *>(fb), 0);
            for (ROOT *r = f->first_root(); r; r = r->next()) {
                CVEC &p = static_cast<CURVE_FVAL *>(r->fval())->cvec();
                double const d = (p.P() - X).len();
                if (d < best_d) {
                    best_d = d;
                    best_t = p.t();
                    result = 1;
                }
            }
        }
    EXCEPTION_CATCH(true)
        delete fa;
        delete fb;
        delete f;
    EXCEPTION_END
    dist = best_d;
    t = best_t;
    return result;
}

// The foot comes from the curve itself, which is not told the range. The answer is 0 when the
// foot's parameter falls within resabs of either range end, and 1 otherwise.
int _BCU_point_min_distance(BOUNDED_CURVE const &bc, position const &X, double *dist, double *t) {
    position foot;
    parameter tp;
    bc.cu()->point_perp(X, foot, NULL_REF, tp);
    *dist = (foot - X).len();
    *t = tp;
    if (fabs(tp - bc.start()) < resabs || fabs(tp - bc.end()) < resabs)
        return 0;
    return 1;
}
