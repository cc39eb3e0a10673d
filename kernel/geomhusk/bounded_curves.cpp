/*
 * Wraps a curve with a start and an end parameter, so that a line, an arc, a point or a general
 * curve can be handled as one bounded piece. The object owns its curve, and a curve handed to a
 * constructor is copied. Ranges given by callers go through set_parameter_range, which puts them
 * in increasing order and may negate the curve to do so. Parameters found by param, point_perp and
 * test_point_tol come back through adjust_parameter, which moves them by whole periods towards the
 * range. Replacing the curve with set_obri_curve leaves the range alone, so a new range has to
 * follow.
 */
#include "kernel/geomhusk/bounded_curves.h"

#include <math.h>

#include <memory>

#include "kernel/geomhusk/geometric_functions.h"
#include "kernel/geomhusk/geomhusk_errmod.h"
#include "kernel/geomhusk/pick_ray.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/kind_predicates.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/degenerate_curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

bool zero_mch(double d) { return fabs(d) <= resmch; }

// t reduced into [lo, lo + p) by whole periods at once; fmod is exact, so any distance ends
// and the result is the one single steps would reach.
double into_period(double t, double lo, double p) {
    // fmod of an infinity is NaN, so a value that is not finite goes back unchanged.
    if (!isfinite(t))
        return t;
    // fmod keeps the sign of its first argument: with lo 0 and p 6, t = -1 gives -1, and adding
    // the period gives 5.
    double r = fmod(t - lo, p);
    if (r < 0.0)
        r += p;
    double v = lo + r;
    // A tiny negative remainder plus p can round to p itself, which would land on the excluded
    // upper end; it is the same point as lo.
    if (v >= lo + p)
        v = lo;
    return v;
}

}  // namespace

// ---- bounded_curve

bounded_curve::bounded_curve() : curve_(nullptr), start_(0.0), end_(1.0) {}

bounded_curve::bounded_curve(bounded_curve const &other)
    : curve_(other.curve_ ? other.curve_->make_copy() : nullptr), start_(0.0), end_(1.0) {
    set_parameter_range(other.start_, other.end_);
}

bounded_curve &bounded_curve::operator=(bounded_curve const &other) {
    if (this != &other) {
        // The copy is made before the old curve is deleted, so if make_copy raises an error this
        // object still has its curve.
        curve *c = other.curve_ ? other.curve_->make_copy() : nullptr;
        delete curve_;
        curve_ = c;
        start_ = other.start_;
        end_ = other.end_;
    }
    return *this;
}

bounded_curve::bounded_curve(curve const *c, double t0, double t1)
    : curve_(c ? c->make_copy() : nullptr), start_(0.0), end_(1.0) {
    set_parameter_range(t0, t1);
    make_valid(0);
}

bounded_curve::bounded_curve(curve const *c, position const &p0, position const &p1)
    : curve_(c ? c->make_copy() : nullptr), start_(0.0), end_(1.0) {
    // On a periodic curve the end is moved up by whole periods until it is not below the start:
    // with period 6, a start at 5 and an end at 1 give 5 to 7.
    if (curve_) {
        double s = curve_->param(p0);
        double e = curve_->param(p1);
        double p = curve_->param_period();
        if (p > 0.0) {
            // Coincident points on a periodic curve mean one whole period, not an empty range.
            if (same_point(p0, p1, resabs))
                e = s + p;
            if (e < s)
                e += ceil((s - e) / p) * p;
            // Makes up for rounding in the division above, which can leave e just under s.
            while (e < s)
                e += p;
        }
        set_parameter_range(s, e);
    }
    make_valid(0);
}

bounded_curve::bounded_curve(EDGE *edge, transf const *t) : curve_(nullptr), start_(0.0), end_(1.0) {
    if (edge && edge->geometry()) {
        // The curve is taken with the sense of the edge and the transform already applied, so the
        // range of the edge can be used on it directly. With no edge or no geometry curve_ stays
        // null and make_valid supplies a stand-by line.
        curve_ = edge->geometry()->trans_curve(t ? *t : NULL_REF, edge->sense());
        interval r = static_cast<EDGE const *>(edge)->param_range();
        if (curve_ && r.finite() && !r.empty())
            set_parameter_range(r.start_pt(), r.end_pt());
    }
    make_valid(0);
}

bounded_curve::~bounded_curve() { delete curve_; }

// Returns t unchanged when there is no curve, no period or no finite base range. The target is the
// base range of the curve, not start_ to end_; adjust_parameter does the latter.
double bounded_curve::map_parameter_into_range(double t) const {
    if (curve_ == nullptr)
        return t;
    double p = curve_->param_period();
    if (!(p > 0.0))
        return t;
    interval r = curve_->param_range();
    if (!r.finite() || r.empty())
        return t;
    return into_period(t, r.start_pt(), p);
}

// Keeps the rule that start_ is below end_. Both values are first brought into the base range of
// the curve, so the stored numbers can differ from those passed in.
void bounded_curve::set_parameter_range(double t0, double t1) {
    double s = map_parameter_into_range(t0);
    double e = map_parameter_into_range(t1);
    double p = curve_ ? curve_->param_period() : 0.0;
    if (p < 0.0)
        p = 0.0;
    // With a base range of 0 to 6 and period 6, the values 5 and 7 map to 5 and 1, and the added
    // period gives 5 to 7. The values 0 and 6 both map to 0 and become the whole turn 0 to 6.
    // Without a period this adds nothing.
    if (e <= s || zero_mch(e - s))
        e += p;
    bool reverse = false;
    // A backward range on a curve without a period is turned round by changing signs: 3 to 1
    // becomes -3 to -1 on the negated curve, so the piece still starts at the same point.
    if (e < s - resmch) {
        s = -s;
        e = -e;
        reverse = true;
    }
    // A range of no length is refused with a message. The negation waits until after this test, so
    // a refused call leaves both the curve and the old range as they were.
    if (zero_mch(e - s)) {
        obri_fprintf(stderr, "zero length curve in set_parameter_range\n");
        return;
    }
    start_ = s;
    end_ = e;
    if (reverse && curve_)
        curve_->negate();
}

void bounded_curve::make_valid(int report) {
    if (report && zero_mch(end_ - start_))
        obri_fprintf(stderr, "zero parameter range in bounded_curve\n");
    // Other methods use curve_ without testing it, so a missing curve is replaced by a line of
    // zero direction at the origin with range 0 to 1.
    if (curve_ == nullptr) {
        if (report)
            obri_fprintf(stderr, "invalid parameter range in bounded_curve\n");
        curve_ = new straight(position(0.0, 0.0, 0.0), unit_vector(0.0, 0.0, 0.0), 1.0);
        start_ = 0.0;
        end_ = 1.0;
    }
}

// Takes ownership of c and deletes the curve held before, unless it is the same one. A null c is
// refused with 0 and changes nothing.
int bounded_curve::set_obri_curve(curve *c) {
    if (c == nullptr)
        return 0;
    if (c != curve_)
        delete curve_;
    curve_ = c;
    return 1;
}

int bounded_curve::is_point() const { return 0; }
int bounded_curve::is_line() const { return 0; }
int bounded_curve::is_arc() const { return 0; }

void bounded_curve::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    if (leader == nullptr)
        leader = "";
    obri_fprintf(fp, "%sbounded_curve\n", leader);
    obri_fprintf(fp, "%sstart parameter: %.10g, end parameter: %.10g\n", leader, start_, end_);
    obri_fprintf(fp, "%s", leader);
    if (curve_)
        curve_->debug(leader, fp);
    obri_fprintf(fp, "\n");
}

// The unique_ptr frees the copy if the transform raises an error. Each subclass overrides this to
// build its own type, which get_full_curve relies on.
bounded_curve *bounded_curve::copy(transf const *t) const {
    std::unique_ptr<bounded_curve> made(new bounded_curve(*this));
    if (t)
        *made *= *t;
    return made.release();
}

// This and the evaluators below pass t on unchecked, so a parameter outside start_ to end_ is
// evaluated on the underlying curve.
void bounded_curve::eval(double t, position &P, vector &D1, vector &D2, int repeat, int approx_ok) const {
    curve_->eval(t, P, D1, D2, repeat, approx_ok);
}

position bounded_curve::eval_position(double t, int repeat, int approx_ok) const {
    return curve_->eval_position(t, repeat, approx_ok);
}

vector bounded_curve::eval_deriv(double t, int repeat, int approx_ok) const {
    return curve_->eval_deriv(t, repeat, approx_ok);
}

double bounded_curve::eval_deriv_len(double t, int repeat, int approx_ok) const {
    return curve_->eval_deriv_len(t, repeat, approx_ok);
}

vector bounded_curve::eval_curvature(double t, int repeat, int approx_ok) const {
    return curve_->eval_curvature(t, repeat, approx_ok);
}

unit_vector bounded_curve::eval_direction(double t, int repeat, int approx_ok) const {
    return curve_->eval_direction(t, repeat, approx_ok);
}

double bounded_curve::approx_error() const { return curve_->approx_error(); }

double bounded_curve::param(position const &p, parameter const &guess) const {
    return adjust_parameter(curve_->param(p, guess));
}

double bounded_curve::param(position const &p, double const *guess) const {
    // A null pointer stands for no guess and is turned into the null reference that the curve
    // interface expects.
    return guess ? param(p, parameter(*guess)) : param(p, static_cast<parameter const &>(NULL_REF));
}

void bounded_curve::point_perp(position const &p, position &foot, unit_vector &tangent, parameter const &guess,
                               parameter &param) const {
    // The parameter is optional. It is tested first because the result is computed in a local and
    // then shifted, and a null reference cannot be assigned to.
    if (is_null_ref(param)) {
        curve_->point_perp(p, foot, tangent, guess, NULL_REF);
        return;
    }
    parameter t(0.0);
    curve_->point_perp(p, foot, tangent, guess, t);
    param = adjust_parameter(t);
}

bounded_curve &bounded_curve::operator*=(transf const &t) {
    *curve_ *= t;
    return *this;
}

bounded_curve &bounded_curve::negate() {
    curve_->negate();
    double s = start_;
    // Negating a curve maps t to -t, so the ends change sign and places: 1 to 3 becomes -3 to -1.
    start_ = -end_;
    end_ = -s;
    return *this;
}

double bounded_curve::length(double t0, double t1) const { return curve_->length(t0, t1); }

double bounded_curve::length_param(double base, double len) const { return curve_->length_param(base, len); }

curve_extremum *bounded_curve::find_extrema(unit_vector const &dir) const { return curve_->find_extrema(dir); }

int bounded_curve::test_point_tol(position const &p, double tol, parameter const &guess, parameter &param) const {
    if (is_null_ref(param))
        return curve_->test_point_tol(p, tol, guess, NULL_REF);
    parameter t(0.0);
    int on = curve_->test_point_tol(p, tol, guess, t);
    // Assigned whatever the answer is, so read param only when the result is nonzero.
    param = adjust_parameter(t);
    return on;
}

int bounded_curve::test_point(position const &p, parameter const &guess, parameter &param) const {
    return test_point_tol(p, resabs, guess, param);
}

// Both the curve and the bounded piece must close. Half a circle is not periodic here, although
// its curve is, and param_period then gives 0.
int bounded_curve::periodic() const { return curve_->periodic() && closed(); }

int bounded_curve::closed() const {
    return curve_->closed() && same_point(get_start_pt(), get_end_pt(), resabs);
}

double bounded_curve::param_period() const { return periodic() ? end_ - start_ : 0.0; }

// Cuts at t and returns the piece from the start to t, owned by the caller, while this object
// keeps the piece from t to the end. Null means that t is outside the range or that the curve gave
// no piece.
bounded_curve *bounded_curve::split(double t, position const &p) {
    if (t < start_ || t > end_)
        return nullptr;
    std::unique_ptr<curve> before(curve_->split(t, p));
    if (!before)
        return nullptr;
    // The constructor copies the curve, so before still owns the original and frees it on return.
    std::unique_ptr<bounded_curve> made(new bounded_curve(before.get(), start_, t));
    set_parameter_range(t, end_);
    return made.release();
}

// Answers with the normal of an ellipse or of a planar intcurve. A zero vector means no single
// plane, as for a straight line, and callers test for it.
unit_vector bounded_curve::get_normal() const {
    if (is_ellipse(curve_))
        return static_cast<ellipse const *>(curve_)->normal;
    if (is_intcurve(curve_)) {
        bs3_curve b = static_cast<intcurve const *>(curve_)->cur();
        unit_vector n(0.0, 0.0, 0.0);
        if (b && bs3_curve_planar(b, n) == 1)
            return n;
    }
    return unit_vector(0.0, 0.0, 0.0);
}

// When p falls strictly inside the range the curve itself is cut and the result is 1; otherwise
// only the range moves and the result is 0.
int bounded_curve::change_start_pt(position const &p) {
    double t = curve_->param(p);
    if (start_ < t && t < end_) {
        std::unique_ptr<curve> before(curve_->split(t, p));
        if (before) {
            before.reset();
            // The curve has changed through the split, so the parameter is looked up again with
            // the old one as the guess.
            t = curve_->param(p, parameter(t));
            set_start_param(t);
            return 1;
        }
    }
    set_start_param(t);
    return 0;
}

int bounded_curve::change_end_pt(position const &p) {
    double t = curve_->param(p);
    if (start_ < t && t < end_) {
        curve *before = curve_->split(t, p);
        if (before) {
            // The part before the cut is kept here, and set_obri_curve deletes the part after it.
            set_obri_curve(before);
            t = curve_->param(p, parameter(t));
            set_end_param(t);
            return 1;
        }
    }
    set_end_param(t);
    return 0;
}

namespace {

// The work of make_edge, inside its bracket.
void edge_of(bounded_curve const &bc, int two_vertices, EDGE *&made) {
    position p0 = bc.get_start_pt();
    position p1 = bc.get_end_pt();
    VERTEX *v0 = new VERTEX(new APOINT(p0));
    // Coincident ends share one vertex, which makes the edge closed, unless the caller asks for
    // two.
    VERTEX *v1 = (!two_vertices && same_point(p0, p1, resabs)) ? v0 : new VERTEX(new APOINT(p1));
    CURVE *c = make_curve(*bc.get_obri_curve());
    made = new EDGE(v0, v1, c, 0);
}

EDGE *edge_in_bracket(bounded_curve const &bc, int two_vertices) {
    EDGE *made = nullptr;
    error_begin();
    api_bb_begin(1);
    API_FRAME_TRY_(1)
        edge_of(bc, two_vertices, made);
    API_FRAME_CATCH_(1)
    api_bb_end(result, 1);
    error_end();
    // An edge is handed out only if the whole bracket succeeded; any error caught inside it
    // becomes null.
    return result.ok() ? made : nullptr;
}

}  // namespace

EDGE *bounded_curve::make_edge() const { return edge_in_bracket(*this, 0); }

int bounded_curve::is_in_parallel_plane(unit_vector const &n) const {
    // A straight line has no normal of its own, so it is tested by its direction being
    // perpendicular to n.
    if (is_straight(curve_)) {
        unit_vector d = normalise(get_end_pt() - get_start_pt());
        return fabs(d % n) <= resnor;
    }
    unit_vector m = get_normal();
    if (m.is_zero(0.0))
        return 0;
    double c = m % n;
    // The two normals may point the same way or opposite ways, so a cosine near 1 or near -1 is
    // accepted.
    return fabs(1.0 - c) <= resnor || fabs(c + 1.0) <= resnor;
}

int bounded_curve::is_in_plane(position const &p, unit_vector const &n) const {
    // Once the piece is parallel to the plane, the distance of one point decides for all of it.
    return is_in_parallel_plane(n) && fabs((get_start_pt() - p) % n) <= resabs;
}

// Finds the parameter of the curve point nearest to the ray. A piece facing the ray squarely is
// solved directly; otherwise a starting point comes from a projection or from samples, and the
// loop at the end refines it unless the projection already gave the answer.
double bounded_curve::eval_t(pick_ray const &ray) const {
    position P = ray.point();
    unit_vector D = ray.direction();
    double t = 0.0;
    bool found = false;
    position current(0.0, 0.0, 0.0);
    if (is_in_parallel_plane(D)) {
        // The plane of the curve is perpendicular to the ray, so the point nearest to where the
        // ray meets that plane is also nearest to the ray.
        position q = proj_pt_to_plane(P, get_start_pt(), D);
        position foot;
        unit_vector tangent;
        parameter tp(0.0);
        point_perp(q, foot, tangent, NULL_REF, tp);
        return tp;
    }
    plane view(P, D);
    // Seen along the ray, the ray is just the point P, so the nearest point of the flattened curve
    // gives the place to look for on the real one.
    std::unique_ptr<bounded_curve> flat(project_to_plane(view));
    if (flat) {
        position foot;
        unit_vector tangent;
        parameter tp(0.0);
        flat->point_perp(P, foot, tangent, NULL_REF, tp);
        t = tp;
        flat.reset();
        unit_vector n = get_normal();
        if (!n.is_zero(resabs)) {
            double u = 0.0;
            position x;
            // For a planar curve, the line through the flat foot along the ray is carried back to
            // the plane of the curve, and the hit gives the parameter without iteration.
            if (intersect_line_plane(foot, D, get_start_pt(), n, u, x) == 1) {
                t = param(x, parameter(t));
                found = true;
            }
        }
        if (!found)
            current = eval_position(t);
    } else {
        // Without a projection, 20 evenly spaced points including both ends are tried, hence 19
        // steps, and the nearest one starts the refinement.
        double step = (end_ - start_) / 19.0;
        t = start_;
        current = eval_position(t);
        double best = ray.distance_to(current);
        for (int i = 1; i < 20; ++i) {
            double ti = start_ + i * step;
            position pi = eval_position(ti);
            double d = ray.distance_to(pi);
            if (d < best) {
                best = d;
                t = ti;
                current = pi;
            }
        }
    }
    // Alternates between the nearest point on the ray and the nearest point on the curve. It stops
    // once the line joining them is perpendicular to the ray, or after 20 rounds with the last
    // value reached.
    for (int i = 0; i < 20 && !found; ++i) {
        position q = proj_pt_to_line(current, P, D);
        position foot;
        unit_vector tangent;
        parameter tp(0.0);
        point_perp(q, foot, tangent, parameter(t), tp);
        t = tp;
        current = foot;
        unit_vector u = normalise(current - q);
        if (fabs(u % D) <= resnor)
            found = true;
    }
    return t;
}

double bounded_curve::param_to_01(double t) const {
    double r = end_ - start_;
    // Values outside the range are not clamped: for 2 to 6, t = 3 gives 0.25 and t = 8 gives 1.5.
    // A range of no length gives 0.
    return zero_mch(r) ? 0.0 : (t - start_) / r;
}

// Returns the start as stored, which can differ from t. On a curve without a period and a range of
// 0 to 5, passing 8 gives the range -8 to -5 on the negated curve and returns -8.
double bounded_curve::set_start_param(double t) {
    set_parameter_range(t, end_);
    return start_;
}

double bounded_curve::set_end_param(double t) {
    set_parameter_range(start_, t);
    return end_;
}

double bounded_curve::set_start_t(position const &p, parameter const &guess) {
    return set_start_param(param(p, guess));
}

double bounded_curve::set_end_t(position const &p, parameter const &guess) { return set_end_param(param(p, guess)); }

bounded_curve *bounded_curve::get_full_curve() const {
    std::unique_ptr<bounded_curve> made(copy());
    interval r = curve_->param_range();
    // An unbounded curve has no full range to set, so the copy keeps the present one.
    if (r.finite() && !r.empty())
        made->set_parameter_range(r.start_pt(), r.end_pt());
    return made.release();
}

box bounded_curve::bound() const { return curve_->bound(start_, end_); }

bs3_curve bounded_curve::make_bs3_curve() const {
    double achieved = 0.0;
    return bs3_curve_make_cur(*curve_, start_, end_, 0.0, achieved);
}

int bounded_curve::get_side(unit_vector const &n, position const &p) const {
    position foot;
    unit_vector tangent;
    point_perp(p, foot, tangent);
    // This is a cross product, so its sign depends on the order: with the tangent along x and p
    // off towards +y, it points along -z and n = +z gives -1. A point on the curve within resabs
    // gives 0.
    vector c = (p - foot) * tangent;
    if (c.is_zero(resabs))
        return 0;
    return c % n > 0.0 ? 1 : -1;
}

double bounded_curve::get_parameter_tolerance(double t, double tol) const {
    double d = eval_deriv_len(t);
    // Divides distance by speed: tol 0.001 at speed 2 gives 0.0005. Where the curve nearly stands
    // still this would blow up, so the average speed over the whole piece is used below.
    if (d >= tol)
        return tol / d;
    double L = length(start_, end_);
    if (L < tol)
        return resmch;
    return tol * fabs(end_ - start_) / L;
}

double bounded_curve::adjust_parameter(double t) const {
    double p = curve_ ? curve_->param_period() : 0.0;
    if (!(p > 0.0) || !isfinite(t))
        return t;
    t = into_period(t, start_, p);
    // In the gap between the end and the next start the nearer end wins. With range 0 to 2 and
    // period 6, t = 5 becomes -1, but t = 3 goes to -3 and back to 3, as it is 1 past the end and
    // 3 before the start. On a whole period the closing parameter comes back as the start.
    if (t >= end_)
        t -= p;
    if (t < start_ && t + p - end_ < start_ - t)
        t += p;
    return t;
}

int bounded_curve::obri_type() const { return curve_->type(); }

char const *bounded_curve::type_name() const { return curve_->type_name(); }

// ---- bounded_arc

namespace {

ellipse *unit_circle() {
    return new ellipse(position(0.0, 0.0, 0.0), unit_vector(0.0, 0.0, 1.0), vector(1.0, 0.0, 0.0), 1.0);
}

}  // namespace

bounded_arc::bounded_arc() {
    set_obri_curve(unit_circle());
    set_parameter_range(0.0, TWO_PI);
}

bounded_arc::bounded_arc(bounded_arc const &other) : bounded_curve(other) {}

bounded_arc::bounded_arc(position const &centre, double radius, unit_vector const &normal) {
    unit_vector x, y;
    compute_axes_from_z(normal, x, y);
    // The major axis is the radius vector at parameter 0 and its length is the radius; ratio 1.0
    // makes the ellipse a circle.
    set_obri_curve(new ellipse(centre, normal, x * radius, 1.0));
    set_parameter_range(0.0, TWO_PI);
}

bounded_arc::bounded_arc(position const &centre, unit_vector const &normal, vector const &major_axis, double ratio,
                         double start, double end) {
    set_obri_curve(new ellipse(centre, normal, major_axis, ratio));
    set_parameter_range(start, end);
}

bounded_arc::bounded_arc(position const &p1, position const &p2, position const &p3, int full) {
    position centre;
    unit_vector normal;
    double radius = 0.0;
    // Collinear points have no circle and raise COLLINEAR_POINTS.
    if (!circle_3_pos(p1, p2, p3, centre, normal, radius)) {
        make_valid(0);
        sys_error(COLLINEAR_POINTS);
        return;
    }
    // With the major axis towards p1, parameter 0 lies at p1 and the angle to p3 is the end
    // parameter.
    set_obri_curve(new ellipse(centre, normal, p1 - centre, 1.0));
    if (full)
        set_parameter_range(0.0, TWO_PI);
    else
        set_parameter_range(0.0, angle_between(p1 - centre, p3 - centre, normal));
}

bounded_arc::bounded_arc(position const &centre, position const &start, position const &end,
                         unit_vector const &normal) {
    vector a = start - centre;
    vector b = end - centre;
    vector c = a * b;
    unit_vector n = normal;
    // The given normal is replaced only when it is not perpendicular to both radii. One pointing
    // against a x b is kept, so the caller can choose which way round the arc runs.
    if (!c.is_zero(resabs) && !biparallel(normal, c, resnor))
        n = normalise(c);
    double angle = angle_between(a, b, n);
    // Start and end in the same direction from the centre mean a full circle. The radius comes
    // from start alone; end only gives a direction.
    if (fabs(angle) <= resabs)
        angle = TWO_PI;
    set_obri_curve(new ellipse(centre, n, a, 1.0));
    set_parameter_range(0.0, angle);
}

bounded_arc::bounded_arc(position const &p1, position const &p2, unit_vector const &normal, int full) {
    // p1 and p2 are the ends of a diameter, so the arc is half a turn unless full is set. The
    // normal should be perpendicular to the line between them, as it is used as given.
    position centre = interpolate(0.5, p1, p2);
    set_obri_curve(new ellipse(centre, normal, p1 - centre, 1.0));
    set_parameter_range(0.0, full ? TWO_PI : PI);
}

bounded_arc::bounded_arc(EDGE *edge, transf const *t) : bounded_curve(edge, t) {}

bounded_arc::~bounded_arc() {}

int bounded_arc::is_arc() const { return 1; }

bounded_curve *bounded_arc::copy(transf const *t) const {
    std::unique_ptr<bounded_curve> made(new bounded_arc(*this));
    if (t)
        *made *= *t;
    return made.release();
}

namespace {

// Casts without a test, so the accessors below need the curve of the arc to be an ellipse.
ellipse &ellipse_of(bounded_curve const &bc) { return *static_cast<ellipse *>(bc.get_obri_curve()); }

}  // namespace

unit_vector bounded_arc::get_normal() const { return ellipse_of(*this).normal; }

// Moves only the range and leaves the ellipse whole, so the answer is 0, as in the base class when
// nothing is cut.
int bounded_arc::change_start_pt(position const &p) {
    set_start_t(p);
    return 0;
}

int bounded_arc::change_end_pt(position const &p) {
    set_end_t(p);
    return 0;
}

position bounded_arc::get_center() const { return ellipse_of(*this).centre; }
double bounded_arc::get_radius() const { return ellipse_of(*this).major_axis.len(); }
double bounded_arc::get_radius_ratio() const { return ellipse_of(*this).radius_ratio; }
vector bounded_arc::get_major_axis() const { return ellipse_of(*this).major_axis; }
// A normal lying in the xy plane has z = 0 and counts as 1, together with those pointing down.
int bounded_arc::get_sense() const { return ellipse_of(*this).normal.z() > 0.0 ? 0 : 1; }
void bounded_arc::set_center(position const &c) { ellipse_of(*this).centre = c; }
void bounded_arc::set_normal(unit_vector const &n) { ellipse_of(*this).normal = n; }

void bounded_arc::set_major_axis(vector const &v) {
    // An axis of almost no length is ignored without a message; set_radius and set_radius_ratio
    // treat values that are too small the same way.
    if (v.len() > resmch)
        ellipse_of(*this).major_axis = v;
}

void bounded_arc::set_radius(double r) {
    if (r > resmch) {
        ellipse &e = ellipse_of(*this);
        // Only the length changes, so parameter 0 stays in the same direction from the centre.
        e.major_axis = normalise(e.major_axis) * r;
    }
}

void bounded_arc::set_radius_ratio(double r) {
    if (r > resmch)
        ellipse_of(*this).radius_ratio = r;
}

// ---- bounded_line

bounded_line::bounded_line() {
    set_obri_curve(new straight(position(0.0, 0.0, 0.0), unit_vector(1.0, 0.0, 0.0), 1.0));
    set_parameter_range(0.0, 1.0);
}

bounded_line::bounded_line(bounded_line const &other) : bounded_curve(other) {}

bounded_line::bounded_line(position const &p1, position const &p2) {
    vector v = p2 - p1;
    // With a unit direction and scale 1.0, the parameter is the distance from p1: (0,0,0) to
    // (3,4,0) gives the range 0 to 5.
    set_obri_curve(new straight(p1, normalise(v), 1.0));
    set_parameter_range(0.0, v.len());
}

bounded_line::bounded_line(straight &s, double t0, double t1) {
    set_obri_curve(s.make_copy());
    set_parameter_range(t0, t1);
    make_valid(0);
}

bounded_line::bounded_line(position const &root, unit_vector const &dir, double length) {
    set_obri_curve(new straight(root, dir, 1.0));
    // A negative length turns the line round: -2 gives the range 0 to 2 along the opposite
    // direction.
    set_parameter_range(0.0, length);
}

bounded_line::bounded_line(EDGE *edge, transf const *t) : bounded_curve(edge, t) {}

bounded_line::~bounded_line() {}

int bounded_line::is_line() const { return 1; }

bounded_curve *bounded_line::copy(transf const *t) const {
    std::unique_ptr<bounded_curve> made(new bounded_line(*this));
    if (t)
        *made *= *t;
    return made.release();
}

double bounded_line::eval_t(pick_ray const &ray) const {
    straight const &s = *static_cast<straight const *>(get_obri_curve());
    position P = ray.point();
    unit_vector D = ray.direction();
    // On a line parallel to the ray all points are equally far from it, so an end is chosen by its
    // distance along the ray: the nearer one if both lie ahead, the end if the start lies behind,
    // or the start if only the end does.
    if (biparallel(s.direction, D, resnor)) {
        double s0 = D % (get_start_pt() - P);
        double s1 = D % (get_end_pt() - P);
        if (s0 < 0.0)
            return get_end_param();
        if (s1 < 0.0)
            return get_start_param();
        return s0 > s1 ? get_end_param() : get_start_param();
    }
    double t1 = 0.0, t2 = 0.0;
    position p1, p2;
    closest_points(s.root_point, s.direction, P, D, t1, p1, t2, p2);
    double u = (p1 - s.root_point) % s.direction;
    // The distance along the line is divided by its scale to give a parameter: 6 at scale 2 gives
    // 3. The result is not limited to the range.
    return s.param_scale != 0.0 ? u / s.param_scale : u;
}

// Builds a new line from p to the old end, so parameters restart at 0 and earlier ones no longer
// apply. A p within resabs of the end changes nothing and returns 0.
int bounded_line::change_start_pt(position const &p) {
    vector v = get_end_pt() - p;
    double len = v.len();
    if (len <= resabs)
        return 0;
    set_obri_curve(new straight(p, normalise(v), 1.0));
    set_parameter_range(0.0, len);
    return 1;
}

int bounded_line::change_end_pt(position const &p) {
    position start = get_start_pt();
    vector v = p - start;
    double len = v.len();
    if (len <= resabs)
        return 0;
    set_obri_curve(new straight(start, normalise(v), 1.0));
    set_parameter_range(0.0, len);
    return 1;
}

EDGE *bounded_line::make_edge() const {
    // A line with coincident ends makes no edge, so the two separate vertices asked for below are
    // at different points.
    if (same_point(get_start_pt(), get_end_pt(), resabs))
        return nullptr;
    return edge_in_bracket(*this, 1);
}

// ---- bounded_point

bounded_point::bounded_point() {
    set_obri_curve(new degenerate_curve(position(0.0, 0.0, 0.0)));
    // All parameters give the same point, but the range still needs a length, or
    // set_parameter_range would refuse it.
    set_parameter_range(0.0, 1.0);
}

bounded_point::bounded_point(bounded_point const &other) : bounded_curve(other) {}

bounded_point::bounded_point(position const &p) {
    set_obri_curve(new degenerate_curve(p));
    set_parameter_range(0.0, 1.0);
}

bounded_point::bounded_point(degenerate_curve const &d) {
    set_obri_curve(d.make_copy());
    set_parameter_range(0.0, 1.0);
    make_valid(0);
}

// Does not use the edge constructor of the base, as the edge may have no curve; the position comes
// from the start vertex, or is the origin if there is none.
bounded_point::bounded_point(EDGE *edge, transf const *t) {
    position p(0.0, 0.0, 0.0);
    if (edge && edge->start() && edge->start()->geometry())
        p = edge->start()->geometry()->coords();
    if (t)
        p = p * *t;
    set_obri_curve(new degenerate_curve(p));
    if (edge) {
        // An edge without a curve has no range of its own: the point keeps 0 to 1.
        interval r = static_cast<EDGE const *>(edge)->param_range();
        if (r.finite() && !r.empty())
            set_parameter_range(r.start_pt(), r.end_pt());
    }
    make_valid(0);
}

bounded_point::~bounded_point() {}

int bounded_point::is_point() const { return 1; }

bounded_curve *bounded_point::copy(transf const *t) const {
    std::unique_ptr<bounded_curve> made(new bounded_point(*this));
    if (t)
        *made *= *t;
    return made.release();
}

// ---- free functions

namespace {

void bounded_of(EDGE *edge, int model, bounded_curve *&made) {
    transf const *t = model ? get_owner_transf_ptr(edge) : nullptr;
    // Tested first because the branches inside read the geometry of the edge. With model set, the
    // transform of the owner is applied to whichever type is made.
    if (is_curve_edge(edge)) {
        if (is_straight(&edge->geometry()->equation()))
            made = new bounded_line(edge, t);
        else if (is_circular_edge(edge))
            made = new bounded_arc(edge, t);
        else
            made = new bounded_curve(edge, t);
    } else {
        made = new bounded_point(edge, t);
    }
}

}  // namespace

bounded_curve *get_bounded_curve(EDGE *edge, int model) {
    if (edge == nullptr)
        return nullptr;
    bounded_curve *made = nullptr;
    error_begin();
    api_bb_begin(1);
    API_FRAME_TRY_(1)
        bounded_of(edge, model, made);
    API_FRAME_CATCH_(1)
    api_bb_end(result, 1);
    error_end();
    if (!result.ok()) {
        // made is filled by reference, so an object finished before a later failure is still
        // reachable here and is freed. On success the caller owns the result.
        delete made;
        return nullptr;
    }
    return made;
}

bounded_curve *new_ellipse(position const &centre, unit_vector const &normal, vector const &major_axis,
                           double ratio, double start, double end) {
    ellipse e(centre, normal, major_axis, ratio);
    // The local ellipse is copied. The result is a plain bounded_curve, so is_arc gives 0 for it.
    return new bounded_curve(&e, start, end);
}

bounded_curve *new_line(position const &p1, position const &p2) { return new bounded_line(p1, p2); }

bounded_curve *new_point(position const &p) { return new bounded_point(p); }

bounded_line *create_line_offset(bounded_line *line, double distance, unit_vector const &n) {
    if (line == nullptr)
        return nullptr;
    position s = line->get_start_pt();
    position e = line->get_end_pt();
    unit_vector d = normalise(e - s);
    double c = d % n;
    // Along n either way gives no offset direction.
    if (1.0 - c < 1e-6 || 1.0 + c < 1e-6)
        return nullptr;
    // The offset runs along the line direction crossed with n: a line along +x with n = +z moves
    // towards -y, and a negative distance moves it the other way.
    vector offset = normalise((e - s) * n) * distance;
    return new bounded_line(s + offset, e + offset);
}

double degrees_to_radians(double x) { return x * PI / 180.0; }

double radians_to_degrees(double x) { return x * 180.0 / PI; }

// Shifts t by whole periods and tells whether it then lies between s and e. With range 0 to 3 and
// period 4, t = 9 becomes 1 and passes, while 7.5 becomes 3.5 and fails; t keeps the shifted value
// either way. Without a period only the test is made.
bool fold_into_range(double &t, double s, double e, double p) {
    if (p > 0.0) {
        if (t >= e)
            t -= (floor((t - e) / p) + 1.0) * p;
        if (t < s)
            t += ceil((s - t) / p) * p;
    }
    return t >= s && t <= e;
}
