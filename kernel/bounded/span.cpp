/*
 * Builds a binary tree of curve pieces and works out, on demand, bounds for each piece and a rough
 * parameter for a position. The base accessors look for an unset marker in the cached member and
 * then call the derived kind's make method, so that method has to fill what the accessor tests.
 * Subdivision cuts at mid_, and both children keep a pointer to that member. A parent must
 * therefore outlive its children, and mid_ must stay put once they exist. Analytic pieces always
 * split, whereas a spline piece can answer 0 and leave both children null.
 */
#include "kernel/bounded/span.h"

#include <math.h>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/curve_predicates.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/bounded/curve_function.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"

SPAN::SPAN(BOUNDED_CURVE *bc, interval const &range)
    : start_(new CVEC(bc, range.start_pt(), 1)),
      end_(new CVEC(bc, range.end_pt(), -1)),
      owns_ends_(1),
      mid_(bc, range.mid_pt(), 0),
      box_(),
      child_{nullptr, nullptr},
      cone_(),
      cyl_(position(0.0, 0.0, 0.0), null_unitvec, null) {}

// A child borrows its ends: one is an end of the parent, the other the parent's mid_. Its own
// middle is the mean of the two parameters, so ends at 2 and 5 give 3.5.
SPAN::SPAN(CVEC *a, CVEC *b)
    : start_(a),
      end_(b),
      owns_ends_(0),
      mid_(a->bcu(), 0.5 * ((double)a->t() + (double)b->t()), 0),
      box_(),
      child_{nullptr, nullptr},
      cone_(),
      cyl_(position(0.0, 0.0, 0.0), null_unitvec, null) {}

// Only a root frees its end points; if children did so too, points shared along the tree would be
// deleted more than once.
SPAN::~SPAN() {
    delete child_[0];
    delete child_[1];
    if (owns_ends_) {
        delete start_;
        delete end_;
    }
}

int SPAN::discontinuities() { return 0; }

interval SPAN::range() const { return interval(start_->t(), end_->t()); }

box const &SPAN::bx() {
    if (box_.empty())
        make_box();
    return box_;
}

curve_boundcyl const &SPAN::bounding_cylinder() {
    if (cyl_.radius() == null)
        make_cylinder();
    return cyl_;
}

unit_vector const &SPAN::cone_axis() {
    if (cone_.lower_angle == null)
        make_cone(1);
    return cone_.axis;
}

double SPAN::cone_angle_lower() {
    if (cone_.lower_angle == null)
        make_cone(1);
    return cone_.lower_angle;
}

double SPAN::cone_angle_upper() {
    if (cone_.upper_angle == null)
        make_cone(0);
    return cone_.upper_angle;
}

double SPAN::cone_rough_angle() {
    // Settles for whichever angle is at hand: an upper angle already made is returned, and
    // otherwise the lower one is used, so this never starts the computation of an upper angle.
    if (cone_.upper_angle != null)
        return cone_.upper_angle;
    return cone_angle_lower();
}

SPAN *SPAN::sub_span0() {
    if (child_[0] == nullptr)
        subdivide();
    // Still null when subdivide() answered 0, so callers have to test the result.
    return child_[0];
}

SPAN *SPAN::sub_span1() {
    if (child_[1] == nullptr)
        subdivide();
    return child_[1];
}

// ---- analytic spans

IMPL_SPAN::~IMPL_SPAN() {}

void IMPL_SPAN::make_box() { box_ = cu()->bound(range()); }

void IMPL_SPAN::make_cylinder() { cyl_ = cu()->enclosing_cylinder(range()); }

// One call can fill both angles: a request for the lower angle also sets the upper one, unless the
// curve reports approx_flag without other_flag. That spares cone_angle_upper() a second
// computation.
void IMPL_SPAN::make_cone(int lower) {
    curve_tancone tc = cu()->tangent_cone(range(), lower);
    cone_.axis = tc.axis;
    double angle = tc.angle;
    // Half angles are capped at a right angle, so a reported 2.0 is stored as about 1.5708.
    if (angle > 1.5707963267948966)
        angle = 1.5707963267948966;
    if (lower == 1)
        cone_.lower_angle = angle;
    if (!(tc.approx_flag != 0 && tc.other_flag == 0))
        cone_.upper_angle = angle;
}

int IMPL_SPAN::subdivide() {
    if (child_[0] != nullptr)
        return 1;
    child_[0] = new IMPL_SPAN(start_, &mid_);
    child_[1] = new IMPL_SPAN(&mid_, end_);
    return 1;
}

double IMPL_SPAN::estimate_parm(position const &X) {
    curve const *c = cu();
    // On a straight, the distance along the direction is divided by the parameter scale: 6 units
    // from the root point at scale 2 gives 3.
    if (CUR_is_straight(*c)) {
        straight const &s = *static_cast<straight const *>(c);
        return ((X - s.root_point) % s.direction) / s.param_scale;
    }
    // Whatever is not straight is cast to an ellipse unchecked, so an IMPL_SPAN may only be built
    // on those two kinds of curve.
    ellipse const &el = *static_cast<ellipse const *>(c);
    vector D = X - el.centre;
    // For a point on the ellipse both arguments carry the same factor, radius_ratio times the
    // squared major axis length, which leaves the sine and cosine of the parameter.
    double a = atan2(D % (el.normal * el.major_axis), el.radius_ratio * (D % el.major_axis));
    double m = range().mid_pt();
    // atan2 answers within half a turn of zero, so whole turns are added until the angle is within
    // half a turn of the range's middle. For a range of 4 to 6, -1.2 becomes about 5.08.
    while (a > m + 3.1415926535898)
        a -= 6.2831853071796;
    while (a < m - 3.1415926535898)
        a += 6.2831853071796;
    return a;
}

// ---- B-spline spans

PARA_SPAN::PARA_SPAN(BOUNDED_CURVE *bc, bs3_curve piece) : SPAN(bc, bs3_curve_range(piece)), bs3_(piece) {}

PARA_SPAN::PARA_SPAN(bs3_curve piece, CVEC *a, CVEC *b) : SPAN(a, b), bs3_(piece) {}

PARA_SPAN::~PARA_SPAN() { bs3_curve_delete(bs3_); }

// The cast is unchecked: a PARA_SPAN must lie on an intcurve.
double PARA_SPAN::fitol() const { return static_cast<intcurve const *>(cu())->fitol(); }

void PARA_SPAN::make_box() { box_ = bs3_curve_box(bs3_, fitol()); }

void PARA_SPAN::make_cylinder() {
    bs3_cylinder c = bs3_curve_cylinder(bs3_);
    // The cylinder encloses the spline, which may stray from the true curve by the fit tolerance,
    // so the radius grows by that much.
    cyl_ = curve_boundcyl(c.root, c.axis, c.radius + fitol());
}

void PARA_SPAN::make_cone(int lower) {
    bs3_curve_tancone c = bs3_curve_tangent_cone(bs3_, lower);
    cone_.axis = c.axis;
    if (lower == 1)
        cone_.lower_angle = c.angle;
    else
        cone_.upper_angle = c.angle;
}

double PARA_SPAN::estimate_parm(position const &X) { return bs3_curve_estimate_param(bs3_, X); }

int PARA_SPAN::discontinuities() { return bs3_curve_nspans(bs3_) > 1 ? 1 : 0; }

// Splits a copy, so this node keeps its whole piece for later bounds and estimates. Children are
// set only after both halves exist.
int PARA_SPAN::subdivide() {
    if (child_[0] != nullptr)
        return 1;
    int const n = bs3_curve_nspans(bs3_);
    if (n > 1) {
        // Split on a knot, never inside a polynomial span.
        double const m = mid_.t();
        for (int i = 0; i < n; ++i) {
            interval s = bs3_curve_span_range(i, bs3_);
            // The slack of resabs lets a middle lying on a knot match a span despite rounding; the
            // first match wins.
            if (m < s.start_pt() - resabs || m > s.end_pt() + resabs)
                continue;
            double knot;
            if (i == 0)
                knot = s.end_pt();
            else if (i == n - 1)
                knot = s.start_pt();
            else
                knot = m < s.mid_pt() ? s.start_pt() : s.end_pt();
            // The first and last spans offer only their inner knot, since cutting at an end of the
            // piece would leave an empty half. With spans 0-2, 2-7 and 7-10 the middle 5 falls in
            // the second, past its midpoint 4.5, and moves to 7. This must precede the evaluation
            // below and the children, which share mid_.
            mid_.overwrite(knot, 0);
            break;
        }
    }
    mid_.prepare_data(1);
    bs3_curve upper = bs3_curve_copy(bs3_);
    bs3_curve lower = nullptr;
    if (upper) {
        if (n == 1) {
            // The pieces meet in the curve's point and derivative (not its unit tangent: the
            // inner control points are placed by the derivative's length).
            lower = bs3_curve_split(upper, mid_.t(), mid_.P(), mid_.Pt());
        } else {
            lower = bs3_curve_split(upper, mid_.t());
        }
    }
    // Frees whichever half was made. The children stay null, so a later request tries the split
    // again.
    if (lower == nullptr || upper == nullptr) {
        bs3_curve_delete(lower);
        bs3_curve_delete(upper);
        return 0;
    }
    double const tol = fitol();
    // Compares squares to avoid a root: the chord counts as short below ten fit tolerances, for
    // example under 0.01 at a tolerance of 0.001.
    bool const short_piece = (start_->P() - end_->P()).len_sq() < 100.0 * tol * tol;
    // Exact intersection curves would never be inexact; their kind is not told apart yet.
    if (n == 1 && short_piece) {
        child_[0] = new INEXACT_PARA_SPAN(lower, start_, &mid_);
        child_[1] = new INEXACT_PARA_SPAN(upper, &mid_, end_);
    } else {
        child_[0] = new PARA_SPAN(lower, start_, &mid_);
        child_[1] = new PARA_SPAN(upper, &mid_, end_);
    }
    return 1;
}

namespace {

// One coordinate of the curve point, negated when the sign flag is 0.
class COORD_EXTREME_FUNCTION : public CURVE_FUNCTION {
    int axis_;
    int sign_;

public:
    COORD_EXTREME_FUNCTION(BOUNDED_CURVE *bc, int axis, int sign) : CURVE_FUNCTION(bc, resabs), axis_(axis), sign_(sign) {}
    CURVE_FVAL *curve_fval(CVEC &P) override {
        // The second derivative is handed over too, so two orders of curve data are needed at P.
        P.prepare_data(2);
        double const s = sign_ ? 1.0 : -1.0;
        cval_.overwrite_cvec(P, s * P.P().coordinate(axis_), s * P.Pt().component(axis_),
                             s * P.Ptt().component(axis_), FVAL_OTHER);
        return &cval_;
    }
};

}  // namespace

INEXACT_PARA_SPAN::~INEXACT_PARA_SPAN() {}

int INEXACT_PARA_SPAN::discontinuities() { return 0; }

// Finds each side of the box as a maximum on the true curve, so no fit tolerance is added. The low
// sides come from maximising the negated coordinate: a least z of -3 gives best = 3, and lo is -3.
void INEXACT_PARA_SPAN::make_box() {
    double hi[3] = {0, 0, 0}, lo[3] = {0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = 0; sign < 2; ++sign) {
            double volatile best = 0.0;
            EXCEPTION_BEGIN
                COORD_EXTREME_FUNCTION *volatile f = nullptr;
                FVAL *volatile a = nullptr;
                FVAL *volatile b = nullptr;
                FVAL *volatile m = nullptr;
            EXCEPTION_TRY
                f = new COORD_EXTREME_FUNCTION(bcu(), axis, sign);
                CVEC s(*start_), e(*end_);
                // curve_fval answers the address of one member that it overwrites on each call, so
                // the values at both ends must be copied before the next call.
                a = f->curve_fval(s)->copy();
                b = f->curve_fval(e)->copy();
                m = f->find_maximum(*a, *b);
                // The larger end value is the starting bound, because the search may return null
                // or a lower maximum than an end has.
                double v = a->value() > b->value() ? a->value() : b->value();
                if (m && m->value() > v)
                    v = m->value();
                best = v;
            EXCEPTION_CATCH(true)
                delete m;
                delete a;
                delete b;
                delete f;
            EXCEPTION_END
            if (sign)
                hi[axis] = best;
            else
                lo[axis] = -best;
        }
    }
    box_ = box(interval(lo[0], hi[0]), interval(lo[1], hi[1]), interval(lo[2], hi[2]));
}

// Cuts at the middle parameter without looking for knots, fitting both halves to the exact point
// and derivative there. The children are of this same kind, so their boxes come from the exact
// curve too.
int INEXACT_PARA_SPAN::subdivide() {
    if (child_[0] != nullptr)
        return 1;
    mid_.prepare_data(1);
    bs3_curve upper = bs3_curve_copy(bs3_);
    bs3_curve lower = nullptr;
    if (upper) {
        lower = bs3_curve_split(upper, mid_.t(), mid_.P(), mid_.Pt());
    }
    if (lower == nullptr || upper == nullptr) {
        bs3_curve_delete(lower);
        bs3_curve_delete(upper);
        return 0;
    }
    child_[0] = new INEXACT_PARA_SPAN(lower, start_, &mid_);
    child_[1] = new INEXACT_PARA_SPAN(upper, &mid_, end_);
    return 1;
}
