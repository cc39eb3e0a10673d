/*
 * Cuts a chain of curve pieces down to the parts where a scalar function of the curve point is not
 * positive. A plane or cylinder trim folds its tolerance into the plane's position or the
 * cylinder's radius, builds the matching distance function and hands it to trim_with_fn, which
 * seeks roots over the chords in turn. A root after which the function is positive ends a piece,
 * and one before which it was positive starts a piece, so a chord may shrink, split or vanish.
 */
#include "kernel/bounded/chord.h"

#include <math.h>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/curve_function.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// (P - R).N
class PLANE_TRIM_FUNCTION : public CURVE_FUNCTION {
    position R_;
    unit_vector N_;

public:
    PLANE_TRIM_FUNCTION(BOUNDED_CURVE *bc, position const &R, unit_vector const &N)
        : CURVE_FUNCTION(bc, resnor), R_(R), N_(N) {}
    CURVE_FVAL *curve_fval(CVEC &P) override {
        P.prepare_data(2);
        // R_ and N_ are constant, so each derivative of the value is the matching derivative of P
        // dotted with N_.
        cval_.overwrite_cvec(P, (P.P() - R_) % N_, P.Pt() % N_, P.Ptt() % N_, FVAL_OTHER);
        return &cval_;
    }
};

// Distance from the axis less the radius.
class CYLINDER_TRIM_FUNCTION : public CURVE_FUNCTION {
    curve_boundcyl const &cyl_;

    // The parts of the first and second derivatives across the axis.
    void across(CVEC &P, vector &d1, vector &d2) const {
        unit_vector const &A = cyl_.axis();
        d1 = P.Pt() - (P.Pt() % A) * A;
        d2 = P.Ptt() - (P.Ptt() % A) * A;
    }
    // One-sided slopes where the curve crosses the axis.
    void one_sided(FVAL &v, double sign) const {
        if (v.derivative() != null)
            return;
        CVEC &P = static_cast<CURVE_FVAL &>(v).cvec();
        P.prepare_data(2);
        vector d1, d2;
        across(P, d1, d2);
        // Near the axis the distance grows in proportion to how far the curve has moved on either
        // side. A curve crossing at 3 units per parameter has slope -3 arriving and +3 leaving.
        double const s = d1.len();
        double const ddf = s > resnor ? (d2 % d1) / s : null;
        v.overwrite(v.value(), sign * s, ddf, v.t(), v.type());
    }

public:
    CYLINDER_TRIM_FUNCTION(BOUNDED_CURVE *bc, curve_boundcyl const &cyl) : CURVE_FUNCTION(bc, resnor), cyl_(cyl) {}
    CURVE_FVAL *curve_fval(CVEC &P) override {
        P.prepare_data(2);
        unit_vector const &A = cyl_.axis();
        vector D = P.P() - cyl_.root_point();
        double const s = D % A;
        vector Q = D - s * A;
        double const rho = Q.len();
        double const f = rho - cyl_.radius();
        double df = null, ddf = null;
        // On the axis, within rounding that grows with the distance s along it, Q has no
        // meaningful direction. The derivatives then stay null and one_sided supplies them.
        if (rho > fabs(s) * resnor && rho > 0.0) {
            vector d1, d2;
            across(P, d1, d2);
            df = (d1 % Q) / rho;
            // Follows from differentiating rho * rho twice. A straight line passing the axis at
            // distance 2 with unit speed has df 0 and ddf 1/2 at its nearest point.
            ddf = (d1 % d1 + d2 % Q - df * df) / rho;
        }
        cval_.overwrite_cvec(P, f, df, ddf, FVAL_OTHER);
        return &cval_;
    }
    void fval_above(FVAL &v) override { one_sided(v, 1.0); }
    void fval_below(FVAL &v) override { one_sided(v, -1.0); }
};

// The reference lives inside the root, so callers copy it before the roots are stripped.
CVEC const &root_point(ROOT *r) { return static_cast<CURVE_FVAL *>(r->fval())->cvec(); }

}  // namespace

CHORD::CHORD() : A_(), B_(), next_(nullptr) {}

// The sides 1 and -1 make both ends face into the range.
CHORD::CHORD(BOUNDED_CURVE *bc, interval range)
    : A_(bc, range.start_pt(), 1), B_(bc, range.end_pt(), -1), next_(nullptr) {}

CHORD::CHORD(CVEC const &a, CVEC const &b) : A_(a), B_(b), next_(nullptr) {}

CHORD::CHORD(CHORD const &other) : A_(other.A_), B_(other.B_), next_(nullptr) {}

// Frees the chain behind this chord and takes over the ends only, so two chords never own the same
// chain.
CHORD CHORD::operator=(CHORD const &other) {
    if (this != &other) {
        delete next_;
        next_ = nullptr;
        A_ = other.A_;
        B_ = other.B_;
    }
    return *this;
}

// Deletes the whole chain behind, which is why a chord taken out of a chain must have next_
// cleared before it is deleted.
CHORD::~CHORD() { delete next_; }

void CHORD::overwrite(interval range) {
    A_.overwrite(range.start_pt(), 0);
    B_.overwrite(range.end_pt(), 0);
}

void CHORD::overwrite(CVEC const &a, CVEC const &b) {
    A_ = a;
    B_ = b;
}

// With f = 1 - t*t on [-3, 3], the root at -1 ends the first piece and the root at 1 starts a
// second, leaving [-3, -1] and [1, 3]. last is the chord before K that stays in the chain, null
// only while K is the head.
void CHORD::trim_with_fn(CURVE_FUNCTION &f) {
    EXCEPTION_BEGIN
        FVAL *volatile a = nullptr;
        FVAL *volatile b = nullptr;
    EXCEPTION_TRY
    CHORD *last = nullptr;
    CHORD *K = this;
    while (K) {
        CURVE_FVAL *va = f.curve_fval(K->A_);
        // curve_fval answers with the function's own reused value, so the start must be copied
        // before the end is evaluated.
        a = va ? va->copy() : nullptr;
        CURVE_FVAL *vb = f.curve_fval(K->B_);
        b = vb ? vb->copy() : nullptr;
        if (a == nullptr || b == nullptr) {
            // Nothing to judge by: keep the chord whole.
            delete a;
            delete b;
            a = nullptr;
            b = nullptr;
            last = K;
            K = last->next_;
            continue;
        }
        if (a->derivative() == null)
            f.fval_above(*a);
        if (b->derivative() == null)
            f.fval_below(*b);
        f.strip();
        f.seek(*static_cast<CURVE_FVAL *>(a), *static_cast<CURVE_FVAL *>(b), 0);
        ROOT *r = f.first_root();
        if (r == nullptr) {
            // Without a root the sign at the start holds for the whole chord.
            if (a->value() > 0.0) {
                if (last) {
                    last->next_ = K->next_;
                    K->next_ = nullptr;
                    delete K;
                } else {
                    // The head belongs to the caller and is only marked null. It still serves as
                    // last, so chords after it can be unlinked.
                    K->A_.overwrite(null, 0);
                    last = K;
                }
            } else {
                last = K;
            }
        } else {
            if (a->value() > 0.0 && r->entry_type() == ROOT_POSITIVE)
                K->A_ = root_point(r);
            // Each new piece runs to the original end until a later root shortens it, so that end
            // is saved before B_ is overwritten.
            CVEC E(K->B_);
            CHORD *follow = K->next_;
            CHORD *cur = K;
            for (;;) {
                while (r && r->leave_type() != ROOT_POSITIVE)
                    r = r->next();
                if (r == nullptr)
                    break;
                cur->B_ = root_point(r);
                r = r->next();
                while (r && r->entry_type() != ROOT_POSITIVE)
                    r = r->next();
                if (r == nullptr)
                    break;
                CHORD *piece = new CHORD(root_point(r), E);
                cur->next_ = piece;
                cur = piece;
                r = r->next();
            }
            cur->next_ = follow;
            // Going on from the last new piece keeps the pieces just made from being trimmed
            // again.
            last = cur;
        }
        delete a;
        delete b;
        a = nullptr;
            b = nullptr;
        K = last->next_;
    }
    EXCEPTION_CATCH(true)
        delete a;
        delete b;
        f.strip();
    EXCEPTION_END
    while (null_chord() && next_) {
        // Moves the next chord's ends into the null head and unlinks the emptied chord.
        CHORD *n = next_;
        A_ = n->A_;
        B_ = n->B_;
        next_ = n->next_;
        n->next_ = nullptr;
        delete n;
    }
}

void CHORD::trim_with_plane(position const &R, unit_vector const &N, double tol) {
    if (tol < resabs)
        tol = resabs;
    EXCEPTION_BEGIN
        PLANE_TRIM_FUNCTION *volatile f = nullptr;
    EXCEPTION_TRY
        f = new PLANE_TRIM_FUNCTION(bcu(), R + tol * N, N);
        trim_with_fn(*f);
    EXCEPTION_CATCH(true)
        delete f;
    EXCEPTION_END
}

void CHORD::trim_with_cylinder(curve_boundcyl &cyl, double tol) {
    if (tol < resabs)
        tol = resabs;
    double const r0 = cyl.radius();
    double r = r0 + tol;
    if (r < 10.0 * resabs)
        r = 10.0 * resabs;
    // The function reads the radius through a reference each time it is evaluated, so the cylinder
    // must stay widened until the trim is over.
    cyl.set_radius(r);
    EXCEPTION_BEGIN
        CYLINDER_TRIM_FUNCTION *volatile f = nullptr;
    EXCEPTION_TRY
        f = new CYLINDER_TRIM_FUNCTION(bcu(), cyl);
        trim_with_fn(*f);
    EXCEPTION_CATCH(true)
        delete f;
        // The caller's cylinder gets its radius back on every path.
        cyl.set_radius(r0);
    EXCEPTION_END
}
