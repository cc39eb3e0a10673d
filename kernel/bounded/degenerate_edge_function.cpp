/*
 * Finds the zeros of a function along a degenerate surface side by stepping over the side's r
 * interval in equal pieces. Each value pairs the function's numbers with a surface point, and both
 * travel together when values are copied. The function holds one working value tied to itself, so
 * copying a function transfers the point and the numbers separately. Without a degenerate side the
 * range is empty and seek_roots does nothing.
 */
#include "kernel/bounded/degenerate_edge_function.h"

#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"

// ---- SVEC_FVAL

SVEC_FVAL::SVEC_FVAL(DEGENERATE_EDGE_FUNCTION *fn, SVEC const &sv) : FVAL(fn), svec_(sv) {}

SVEC_FVAL::SVEC_FVAL(SVEC_FVAL const &other) : FVAL(other), svec_(other.svec_) {}

SVEC_FVAL &SVEC_FVAL::operator=(SVEC_FVAL const &other) {
    FVAL::operator=(other);
    svec_ = other.svec_;
    return *this;
}

FVAL &SVEC_FVAL::operator=(FVAL const &other) {
    FVAL::operator=(other);
    // A value of another kind has no point to give; svec_ then keeps its old one beside the new
    // numbers.
    if (SVEC_FVAL const *s = dynamic_cast<SVEC_FVAL const *>(&other))
        svec_ = s->svec_;
    return *this;
}

SVEC_FVAL::~SVEC_FVAL() {}

FVAL *SVEC_FVAL::copy() const { return new SVEC_FVAL(*this); }

// ---- DEGENERATE_EDGE_FUNCTION

namespace {

// Transfers the numbers alone. The callers bring the point across themselves, through the
// constructor or svec().
void copy_value(SVEC_FVAL &to, SVEC_FVAL const &from) {
    to.overwrite(from.value(), from.derivative(), from.second_derivative(), from.t(), from.type());
}

}  // namespace

DEGENERATE_EDGE_FUNCTION::DEGENERATE_EDGE_FUNCTION(SVEC &point, double tolerance)
    : FUNCTION(tolerance), bdry_(point.degenerate_boundary()), value_(this, point) {}

// The working value stays this function's own.
DEGENERATE_EDGE_FUNCTION::DEGENERATE_EDGE_FUNCTION(DEGENERATE_EDGE_FUNCTION const &other)
    : FUNCTION(other), bdry_(other.bdry_), value_(this, other.value_.svec()) {
    copy_value(value_, other.value_);
}

DEGENERATE_EDGE_FUNCTION &DEGENERATE_EDGE_FUNCTION::operator=(DEGENERATE_EDGE_FUNCTION const &other) {
    if (this == &other)
        return *this;
    FUNCTION::operator=(other);
    bdry_ = other.bdry_;
    value_.svec() = other.value_.svec();
    copy_value(value_, other.value_);
    return *this;
}

DEGENERATE_EDGE_FUNCTION::~DEGENERATE_EDGE_FUNCTION() {}

double DEGENERATE_EDGE_FUNCTION::period() {
    if (!bdry_)
        return null;
    BOUNDED_SURFACE *bs = bdry_->bsf();
    surface const &s = bdry_->sf();
    // r runs along u on a u boundary and along v on a v boundary, so the period is taken from that
    // direction.
    if (bdry_->u_boundary() && bs && bs->periodic_u())
        return s.param_period_u();
    if (bdry_->v_boundary() && bs && bs->periodic_v())
        return s.param_period_v();
    return null;
}

interval DEGENERATE_EDGE_FUNCTION::range() const { return bdry_ ? bdry_->r_range() : interval(); }

// s = 0 is the side itself. Without a side both parameters are null.
par_pos DEGENERATE_EDGE_FUNCTION::uv(double r) const {
    return bdry_ ? bdry_->rs_to_uv(par_pos(r, 0.0)) : par_pos(null, null);
}

void DEGENERATE_EDGE_FUNCTION::seek_roots(int n) {
    interval const R = range();
    if (!bdry_ || n < 1 || R.empty())
        return;
    double const h = R.length() / n;
    double const end = R.end_pt();
    double const t0 = R.start_pt();
    // Two values by turns: the later of the pair is overwritten with the next evaluation.
    SVEC_FVAL a(this, svec()), b(this, svec());
    a = fval(t0, 'U');
    b = fval(t0 + h, 'U');
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        double t = t0 + h;
        SVEC_FVAL *lo = &a, *hi = &b;
        // Neighbouring pieces share an end, so each pass evaluates one new value. For a range 0 to
        // 6 and n = 3 the pairs are (0,2), (2,4) and (4,6).
        for (;;) {
            find_roots(*lo, *hi);
            t += h;
            // Adding h repeatedly gathers rounding error, so t may land slightly past end on the
            // last piece. The half step of margin keeps that piece; in the example the loop stops
            // at 8, beyond 7.
            if (t > end + h / 2.0)
                break;
            SVEC_FVAL *s = lo;
            lo = hi;
            hi = s;
            *hi = fval(t, 'U');
        }
        // Runs once, after the last piece, because a root at a shared end can be met from both
        // pieces.
        post_process();
    EXCEPTION_CATCH(false)
    EXCEPTION_END
}
