/*
 * Implements a curve traced as centre + cos t * major + sin t * minor, t in radians, over an
 * optional finite range. Evaluation follows that formula; point queries go the other way,
 * projecting onto the plane and turning the result into an angle that principal_param or
 * nearest_param brings to the wanted turn. Boxes join the range ends with what find_extrema
 * returns, and the point test on a true ellipse goes through point_perp. Arc lengths are sums of
 * chords, and length and length_param share a kept half perimeter at file scope, so their order of
 * calls matters.
 */
#include "kernel/kerngeom/curve/ellipse.h"

#include <math.h>
#include <string.h>

#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/intcur/intcur_errmod.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/elementary_laws.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/vector/constants.h"

namespace {

// The number 2 and the name equal what type() and type_name() return and save() writes, so the
// three places have to change together.
restore_cu_def ellipse_def(2, "ellipse", restore_ellipse);

constexpr double EIGHTH_PI = 0.392699081698725;
// The chord step of arc lengths: π/1000, 500 steps to a quarter turn.
constexpr double ARC_STEP = 0.0031415926535898;
constexpr int ARC_STEPS = 500;

// The sentinels' addresses, taken at load before the ordinary initialisers (which may
// evaluate). is_null_ref keeps its copy in a guarded local whose first-call path is a call:
// the evaluators would spill every live register around it, on the chain from the angle to
// the point.
struct sentinel_addresses {
    position const *P = &null_ref_object<position>();
    vector const *V = &null_ref_object<vector>();
};
sentinel_addresses const omitted __attribute__((init_priority(101)));


// The half perimeter of the unit-major ellipse of the kept ratio, and whether the next
// length must march the whole quarter turn to refresh it.
constinit double kept_half_perimeter = 2.0;
// The starting pair is consistent: at ratio 0 the shape is flat, and half a turn runs from 1 to
// -1, a length of 2.
constinit double kept_ratio = 0.0;
constinit int force_full_march = 0;

bool tracing(unsigned level) { return curve_module_header.level >= level && debug_file_ptr != nullptr; }

void trace_text(char const *text) { obri_fprintf(debug_file_ptr, "%s", text); }

template <class V>
void trace_value(V const &v) {
    v.debug(debug_file_ptr);
}

void trace_real(double d) { debug_real(d, debug_file_ptr); }

// Position and two derivatives at t from the axes.
void ellipse_point(ellipse const &e, vector const &minor, double t, position &Q, vector &D1, vector &D2) {
    double const c = cos(t), s = sin(t);
    vector offset = c * e.major_axis + s * minor;
    Q = e.centre + offset;
    D1 = c * minor - s * e.major_axis;
    D2 = -offset;
}

// Straight distance between parameters a and b on the ellipse with major half axis 1. Callers
// scale by the real axis at the end, so one sum serves each size of the same shape.
double chord(double ratio, double a, double b) {
    double dx = cos(b) - cos(a);
    double dy = ratio * (sin(b) - sin(a));
    return sqrt(dx * dx + dy * dy);
}

double clamp_unit(double x) { return x > 1.0 ? 1.0 : x < -1.0 ? -1.0 : x; }

// The parameter of the nearest point of x = a cos t, y = b sin t (a > 0, b of either sign,
// either the longer) to (px, py). Solved in the frame of the longer axis, in the first quadrant, where the nearest
// point is the one root of a monotone function (found by bisection), then reflected back.
double ellipse_nearest_param(double a, double b_signed, double px, double py) {
    // The nearest point is found on the shape, whose half axes are lengths; a negative minor
    // half axis only runs the parameter the other way.
    double const b = fabs(b_signed);
    // From here index 0 means the longer axis and index 1 the shorter, so e0 >= e1 and r0 >= 1.
    // The bisection bounds below depend on that order.
    bool swap = b > a;
    double e0 = swap ? b : a, e1 = swap ? a : b;
    double y0 = fabs(swap ? py : px), y1 = fabs(swap ? px : py);
    double x0, x1;
    if (y1 > 0.0) {
        if (y0 > 0.0) {
            double z0 = y0 / e0, z1 = y1 / e1, r0 = (e0 / e1) * (e0 / e1);
            double g = z0 * z0 + z1 * z1 - 1.0;
            if (g != 0.0) {
                // The root s of (r0 z0 / (s + r0))^2 + (z1 / (s + 1))^2 = 1 with s > -1.
                double n0 = r0 * z0;
                // The left side of the equation falls as s grows. At s0 the second term alone is
                // already 1, so the root is not below it. Inside the ellipse the value at 0 is g <
                // 0, so 0 is an upper bound; outside, hypot(n0, z1) - 1 is one because r0 >= 1.
                double s0 = z1 - 1.0, s1 = g < 0.0 ? 0.0 : hypot(n0, z1) - 1.0, sm = 0.0;
                // The loop normally ends when the midpoint can no longer be told apart from a
                // bound, which is the full precision of a double. The count is only a cap.
                for (int it = 0; it < 1100; ++it) {
                    sm = 0.5 * (s0 + s1);
                    if (sm == s0 || sm == s1)
                        break;
                    double q0 = n0 / (sm + r0), q1 = z1 / (sm + 1.0);
                    double h = q0 * q0 + q1 * q1 - 1.0;
                    if (h > 0.0)
                        s0 = sm;
                    else if (h < 0.0)
                        s1 = sm;
                    else
                        break;
                }
                x0 = r0 * y0 / (sm + r0);
                x1 = y1 / (sm + 1.0);
            } else {
                x0 = y0;
                x1 = y1;
            }
        } else {
            // A point on the shorter axis has the end of that axis as its nearest point, however
            // far in or out it lies.
            x0 = 0.0;
            x1 = e1;
        }
    } else {
        // On the longer axis: inside its evolute the nearest points are off the axis (two, by
        // symmetry; the one on the positive side is taken).
        double num = e0 * y0, den = e0 * e0 - e1 * e1;
        if (num < den) {
            double q = num / den;
            x0 = e0 * q;
            double r = 1.0 - q * q;
            x1 = e1 * sqrt(r > 0.0 ? r : 0.0);
        } else {
            x0 = e0;
            x1 = 0.0;
        }
    }
    // The solution was found for absolute coordinates. The signs of the point itself put it back
    // into the right quadrant, and only then are the axes swapped back.
    double sx = swap ? py : px, sy = swap ? px : py;
    if (sx < 0.0)
        x0 = -x0;
    if (sy < 0.0)
        x1 = -x1;
    double X = swap ? x1 : x0, Y = swap ? x0 : x1;
    // Dividing by the half axes turns the position into cos t and sin t. The signed minor axis is
    // used here so that a negative one reverses the parameter.
    return atan2(Y / b_signed, X / a);
}

}  // namespace

ellipse::ellipse()
    : centre(0.0, 0.0, 0.0), normal(null_unitvec), major_axis(0.0, 0.0, 0.0), radius_ratio(0.0), param_off(0.0) {}

ellipse::ellipse(position const &c, unit_vector const &n, vector const &major, double ratio, double offset)
    : centre(c), normal(n), major_axis(major), radius_ratio(ratio), param_off(offset) {}

ellipse::~ellipse() {}

curve *ellipse::make_copy() const { return new ellipse(*this); }

bool ellipse::operator==(curve const &other) const {
    if (other.type() != 2)
        return 0;
    ellipse const &e = static_cast<ellipse const &>(other);
    // Positions and axes are compared within tolerances, the ratio exactly. The range takes part
    // too, so two arcs of one ellipse differ; param_off does not.
    return VEC_equal(centre, e.centre) && (normal - e.normal).len() <= resnor &&
           (major_axis - e.major_axis).len() <= resabs && radius_ratio == e.radius_ratio &&
           subset_range == e.subset_range;
}

curve &ellipse::operator*=(transf const &t) {
    if (is_null_ref(t))
        return *this;
    centre *= t;
    normal *= t;
    major_axis *= t;
    // A reflection reverses the sense of a cross product. Flipping the normal makes normal *
    // major_axis the image of the old one, so each parameter still maps to the image of its old
    // point.
    if (t.reflect())
        normal = -normal;
    return *this;
}

curve &ellipse::negate() {
    // Flipping the normal turns the minor direction round, so the new curve at t is the old one at
    // -t. The range must be negated with it: [0.5, 1] becomes [-1, -0.5] and covers the same arc.
    normal = -normal;
    subset_range = -subset_range;
    return *this;
}

// A ratio of 0 is what the default constructor leaves. The point queries divide by the ratio, so
// such a curve cannot answer them.
int ellipse::undef() const { return radius_ratio == 0.0; }

// ---- angle wrapping

double ellipse::principal_param(double theta) const {
    double m = subset_range.finite() ? subset_range.mid_pt() : 0.0;
    // The window is one turn wide, centred on the middle of the range and half open. Shifting it
    // by resnor sends both ends of a turn to the lower one: without a range, PI becomes -PI, and
    // with [0, 2 PI] the value 2 PI becomes 0. The result can still lie outside a short range.
    double lo = m - PI - resnor, hi = m + PI - resnor;
    // Far-off angles are reduced first so the stepping below stays short.
    if (fabs(theta - m) > 1e6)
        theta = m + fmod(theta - m, TWO_PI);
    if (theta < lo) {
        while (theta < lo)
            theta += TWO_PI;
    } else {
        while (!(theta < hi))
            theta -= TWO_PI;
    }
    return theta;
}

double ellipse::nearest_param(double theta, double ref, double period) const {
    // A period that is 0, negative or not a number gives nothing to step by, and the loops below
    // might not end.
    if (!(period > 0.0))
        return theta;
    if (fabs(theta - ref) > 1e6 * period)
        theta = ref + fmod(theta - ref, period);
    double half = period / 2.0;
    if (theta >= ref) {
        while (theta > ref + half)
            theta -= period;
    } else {
        while (theta < ref - half)
            theta += period;
    }
    // Lying in the range takes precedence over being close to ref. With range [5, 7], ref 0 and
    // period 2 PI, 0.5 is nearest to ref but moves to 6.783. If no whole number of periods reaches
    // the range, the value near ref is kept.
    if (subset_range.finite() && !(subset_range >> theta)) {
        double moved = theta;
        if (moved < subset_range.start_pt()) {
            while (moved < subset_range.start_pt())
                moved += period;
        } else {
            while (moved > subset_range.end_pt())
                moved -= period;
        }
        if (subset_range >> moved)
            theta = moved;
    }
    return theta;
}

// ---- point queries

double ellipse::param(position const &P, parameter const &guess) const {
    curve_evaluator_poll();
    vector v = P - centre;
    // Only the part of the offset in the plane of the curve counts, so a point above the curve
    // gets the parameter of its projection.
    v -= (v % normal) * normal;
    vector w = normal * major_axis;
    // At the centre no angle is defined. Standing in w, which is at right angles to the major
    // axis, gives PI/2 for a positive ratio.
    if (VEC_zero(v, resabs))
        v = w;
    // Both arguments carry the squared length of the major axis, which cancels. With major length
    // 4, ratio 0.5 and the point 2 up the minor axis, they are 2 * 4 / 0.5 = 16 and 0, giving
    // PI/2. This is the parameter exactly for points on the curve, not that of the nearest point
    // for others.
    double theta = atan2((v % w) / radius_ratio, v % major_axis);
    // The guess selects the turn only on an unbounded curve; otherwise the window around the range
    // decides.
    if (!is_null_ref(guess) && subset_range.unbounded())
        return nearest_param(theta, guess, TWO_PI);
    return principal_param(theta);
}

// The direction is that of the concentric ellipse of the same ratio through the point, so no foot
// has to be found. Near the centre there is no such ellipse and the null direction is returned.
unit_vector ellipse::point_direction(position const &P, parameter const &) const {
    curve_evaluator_poll();
    unit_vector u = normalise(major_axis);
    vector w = normal * u;
    vector d = P - centre;
    double a = d % u, b = d % w;
    if (a * a + b * b < resabs * resabs)
        return null_unitvec;
    return normalise((a * radius_ratio) * w - (b / radius_ratio) * u);
}

// As in point_direction, the answer is for the similar ellipse through the point. With half axes 2
// and 1, the point (2, 0) gives e = 1, f = 1 and k = -2, a curvature of 2 towards the centre,
// while (4, 0) gives 1, as on the ellipse of half axes 4 and 2.
vector ellipse::point_curvature(position const &P, parameter const &) const {
    curve_evaluator_poll();
    unit_vector u = normalise(major_axis);
    vector w = normal * u;
    vector d = P - centre;
    double a = d % u, b = d % w;
    if (a * a + b * b < resabs * resabs)
        return null_vector;
    double A = major_axis.len(), B = A * radius_ratio;
    double m1 = a / A, m2 = b / B;
    double e = B * m1, dd = A * m2;
    double f = e * e + dd * dd;
    double k = -A * B * (m1 * m1 + m2 * m2) / (f * f);
    return k * (e * u + dd * w);
}

// Three cases are handled in turn: points on the axis through the centre, circles in closed form,
// and true ellipses by iteration. A guess chooses among several perpendicular feet; without one
// the nearest point is wanted. Each output may be omitted and is tested before it is written.
void ellipse::point_perp(position const &P, position &foot, unit_vector &tangent, vector &curvature,
                         parameter const &guess, parameter &param_out) const {
    curve_evaluator_poll();
    if (tracing(DEBUG_DETAILS)) {
        trace_text("ellipse::point_perp: from ");
        trace_value(P);
        debug_newline(debug_file_ptr);
    }
    vector v = P - centre;
    v -= (v % normal) * normal;
    bool have_guess = !is_null_ref(guess);
    bool circle = radius_ratio == 1.0;
    bool ranged = subset_range.finite();

    if (VEC_zero(v, resabs)) {
        // On the axis through the centre: every point is as near, by symmetry a vertex is taken.
        double t;
        // The nearest points are the vertices of the shorter axis (the minor axis may be the
        // longer one when the ratio is above 1).
        double short_vertex = fabs(radius_ratio) > 1.0 ? 0.0 : HALF_PI;
        if (have_guess) {
            t = circle ? double(guess) : nearest_param(0.0, guess, HALF_PI);
        } else if (!ranged) {
            t = principal_param(short_vertex);
        } else {
            double m = subset_range.mid_pt();
            if (circle) {
                t = m;
            } else {
                // The shorter axis has a vertex every half turn, hence the period PI.
                // nearest_param starts near the middle of the range and moves the value into the
                // range if one of these vertices lies there.
                t = nearest_param(short_vertex, m, PI);
                if (!(subset_range >> t)) {
                    // The radius grows from a shorter vertex to a longer one: the nearer end.
                    double s0 = subset_range.start_pt(), s1 = subset_range.end_pt();
                    t = (eval_position(s0) - centre).len_sq() <= (eval_position(s1) - centre).len_sq() ? s0 : s1;
                }
            }
        }
        if (ranged) {
            if (t < subset_range.start_pt())
                t = subset_range.start_pt();
            else if (t > subset_range.end_pt())
                t = subset_range.end_pt();
        }
        if (!is_null_ref(foot))
            foot = eval_position(t);
        if (!is_null_ref(tangent))
            tangent = eval_direction(t);
        if (!is_null_ref(curvature))
            curvature = eval_curvature(t);
        if (!is_null_ref(param_out))
            param_out = t;
        return;
    }

    if (circle) {
        // v cannot be zero here, since points that near the axis have returned above. Scaled to
        // the radius, it is the offset of the near foot, and -v that of the far one.
        v *= major_axis.len() / v.len();
        double t = 0.0;
        if (have_guess || !is_null_ref(param_out) || ranged)
            t = param(centre + v);
        if (ranged) {
            // A line through the centre meets the circle twice at right angles. Both feet are
            // candidates, but the far one only counts when there is a guess.
            double t2 = param(centre - v);
            bool in1 = subset_range >> t, in2 = subset_range >> t2;
            // Without a guess the answer is the nearest point of the arc: the foot when it is on
            // the arc, else the nearer end (never the far foot).
            if (!have_guess)
                in2 = false;
            if (have_guess) {
                // A range of a whole turn holds both ends' parameters for one point: each foot
                // is taken at its value in the range nearest the guess.
                auto toward_guess = [&](double x) {
                    // With range [0, 2 PI], guess 6.2 and the foot at 0, the value 2 PI is also in
                    // the range and only 0.083 from the guess, so it replaces 0.
                    for (double y : {x - TWO_PI, x + TWO_PI})
                        if ((subset_range >> y) && fabs(y - guess) < fabs(x - guess))
                            x = y;
                    return x;
                };
                t = toward_guess(t);
                t2 = toward_guess(t2);
            }
            if (!in1 && in2) {
                t = t2;
                v = -v;
            } else {
                if (have_guess && fabs(t2 - guess) < fabs(t - guess)) {
                    t = t2;
                    v = -v;
                }
                if (!(subset_range >> t)) {
                    // The nearer end (the distance grows with the angle from the foot).
                    double s0 = subset_range.start_pt(), s1 = subset_range.end_pt();
                    t = (eval_position(s0) - P).len_sq() <= (eval_position(s1) - P).len_sq() ? s0 : s1;
                    // The offset has to follow the parameter, because foot, tangent and curvature
                    // below are all computed from v.
                    v = eval_position(t) - centre;
                }
            }
        } else if (have_guess) {
            // First the near foot is taken at its turn closest to the guess, then half turns are
            // allowed. A foot at 0.2 with guess 3.0 stays at 0.2 in the first step and goes to
            // 3.342 in the second; that change means the opposite foot, so v is flipped.
            double t1 = nearest_param(t, guess, TWO_PI);
            t = nearest_param(t1, guess, PI);
            if (t != t1)
                v = -v;
        }
        if (!is_null_ref(foot))
            foot = centre + v;
        if (!is_null_ref(tangent))
            tangent = normalise(normal * v);
        if (!is_null_ref(curvature)) {
            // The vector -v / (v % v) points to the centre with length 1 / radius. A circle of no
            // size gets the null vector instead of a division by zero.
            double vv = v % v;
            curvature = vv > 0.0 ? -v / vv : null_vector;
        }
        if (!is_null_ref(param_out))
            param_out = t;
        return;
    }

    // A true ellipse: Newton iteration from the guess and from an estimate, with bracketing and
    // a plainer step in the later attempts.
    double const tol = 0.001 * resabs;
    vector const minor = minor_axis();
    vector const w = normal * major_axis;
    position Q(0.0, 0.0, 0.0);
    vector D1(0.0, 0.0, 0.0), D2(0.0, 0.0, 0.0);
    double t = 0.0;
    double estimate = 0.0;
    bool have_estimate = false;
    bool converged = false;
    // f is the offset to the point along the tangent vector, zero at each perpendicular foot. It
    // is positive where a larger parameter brings the curve nearer to P.
    auto f = [&](double s) {
        position q(0.0, 0.0, 0.0);
        vector d1(0.0, 0.0, 0.0), d2(0.0, 0.0, 0.0);
        ellipse_point(*this, minor, s, q, d1, d2);
        return (P - q) % d1;
    };
    // Even attempts start from the guess and are skipped without one; odd attempts start from the
    // estimate. Attempts 0 and 1 are plain Newton, 2 and 3 bracket a root first, and 4 and 5 also
    // use the simpler divisor.
    for (int attempt = 0; !converged; ++attempt) {
        if (attempt == 6) {
            // Should this call return, the method leaves without writing any output.
            sys_error(ITER_LIMIT_CUR);
            return;
        }
        if (attempt % 2 == 0) {
            if (!have_guess)
                continue;
            t = guess;
        } else {
            if (!have_estimate && !have_guess) {
                // Without a guess the nearest point, from the closed form.
                double a = major_axis.len();
                double px = (v % major_axis) / a, py = (v % w) / a;
                estimate = principal_param(ellipse_nearest_param(a, a * radius_ratio, px, py));
                have_estimate = true;
            }
            if (!have_estimate) {
                double theta_c = atan2((v % w) / radius_ratio, v % major_axis);
                vector d = P - centre;
                double c = (d % major_axis) / (major_axis % major_axis);
                double r2 = radius_ratio * radius_ratio;
                // c is the coordinate along the major axis in units of that axis. Close to the
                // centre the plain angle is a poor start, so it is blended with the angle of the
                // curve point having the same c: at ratio 0.5 the weights are 0.75 and 0.25. With
                // a ratio above 1 this branch is never taken.
                if (1.0 - r2 > fabs(c)) {
                    double s = sqrt(1.0 - clamp_unit(c) * clamp_unit(c));
                    if (d % w < 0.0)
                        s = -s;
                    double theta_e = atan2(s, c);
                    estimate = (1.0 - r2) * theta_e + r2 * theta_c;
                } else {
                    estimate = theta_c;
                }
                estimate = principal_param(estimate);
                have_estimate = true;
            }
            t = estimate;
        }
        if (attempt >= 2) {
            // Bracket a root of f, stepping out both ways from t.
            double s = 0.1, tp = t, tm = t;
            // Only the sign of f at the start matters. The search walks away from t on both sides
            // until one side shows the other sign, and t then becomes the middle of the step that
            // crossed.
            double f0 = f(t);
            int sign0 = f0 >= 0.0;
            for (int step = 0; step < 10000; ++step) {
                tp += s;
                tm -= s;
                bool keep_p = (f(tp) >= 0.0) == sign0;
                bool keep_m = (f(tm) >= 0.0) == sign0;
                if (keep_p && !keep_m) {
                    t = tm + s / 2.0;
                    break;
                }
                if (keep_m && !keep_p) {
                    t = tp - s / 2.0;
                    break;
                }
                if (keep_p && keep_m)
                    continue;
                // Both sides changed sign in the same step, so neither is yet known to be nearer.
                // The step is undone and retried at a tenth of its size; below 0.0001 the
                // difference no longer matters and the lower side is taken.
                if (s < 0.0001) {
                    t = tm + s / 2.0;
                    break;
                }
                tp -= s;
                tm += s;
                s /= 10.0;
            }
        }
        for (int step = 0; step < 200; ++step) {
            ellipse_point(*this, minor, t, Q, D1, D2);
            if (tracing(35)) {
                trace_text("\tfoot (");
                trace_value(Q);
                trace_text("), param (");
                trace_real(t);
                trace_text(")\n");
            }
            vector d = P - Q;
            double h = d % D1;
            // |d · D1 / |D1|| < tol, without the division.
            if (fabs(h) < tol * D1.len()) {
                converged = true;
                break;
            }
            // The full divisor is minus the derivative of h, which makes this Newton's method,
            // able to settle on a farthest point as well. D1 % D1 alone is never negative, so the
            // last attempts step only towards smaller distance.
            double a = attempt < 4 ? D1 % D1 - d % D2 : D1 % D1;
            // The Newton step h / a is used only when shorter than PI/8, otherwise a fixed 0.1 in
            // its direction. Comparing products avoids dividing when a is 0.
            if (fabs(a) * EIGHTH_PI > fabs(h))
                t += h / a;
            else
                t += ((h >= 0.0) == (a >= 0.0)) ? 0.1 : -0.1;
        }
    }
    if (ranged) {
        double tp = principal_param(t);
        // With a guess, a foot outside the range gives the end on the side where its wrapped
        // parameter lies; the distances to the ends are not compared.
        if (!(subset_range >> tp) && have_guess) {
            t = tp < subset_range.start_pt() ? subset_range.start_pt() : subset_range.end_pt();
            ellipse_point(*this, minor, t, Q, D1, D2);
        } else if (!(subset_range >> tp)) {
            // The nearest point is outside the range: the nearest of the range is an end or a
            // minimum of the distance inside it (a change of sign of (Q - P).D1 from - to +).
            double s0 = subset_range.start_pt(), s1 = subset_range.end_pt();
            auto g_at = [&](double x) {
                position q(0.0, 0.0, 0.0);
                vector d1(0.0, 0.0, 0.0), d2(0.0, 0.0, 0.0);
                ellipse_point(*this, minor, x, q, d1, d2);
                return (q - P) % d1;
            };
            auto d_at = [&](double x) {
                position q(0.0, 0.0, 0.0);
                vector d1(0.0, 0.0, 0.0), d2(0.0, 0.0, 0.0);
                ellipse_point(*this, minor, x, q, d1, d2);
                return (q - P).len();
            };
            // The ends are the first candidates, and a minimum inside replaces them only if
            // strictly nearer.
            double best = d_at(s0);
            t = s0;
            if (d_at(s1) < best) {
                best = d_at(s1);
                t = s1;
            }
            int const n = 32;
            double lo = s0, glo = g_at(s0);
            for (int i = 1; i <= n; ++i) {
                double hi = i == n ? s1 : s0 + (s1 - s0) * i / n, ghi = g_at(hi);
                // Only a change from falling to rising distance is followed, since the opposite
                // change marks a maximum. The 32 pieces separate the candidates, and bisection
                // then refines each one.
                if (glo < 0.0 && ghi > 0.0) {
                    double a = lo, b = hi;
                    for (int it = 0; it < 200 && b - a > 1e-15 * (1.0 + fabs(a)); ++it) {
                        double m = 0.5 * (a + b);
                        if (g_at(m) < 0.0)
                            a = m;
                        else
                            b = m;
                    }
                    double m = 0.5 * (a + b);
                    if (d_at(m) < best) {
                        best = d_at(m);
                        t = m;
                    }
                }
                lo = hi;
                glo = ghi;
            }
            ellipse_point(*this, minor, t, Q, D1, D2);
        }
    }
    if (tracing(DEBUG_DETAILS)) {
        trace_text("ellipse::point_perp returning param ");
        trace_real(t);
        trace_text("\n\tfoot ");
        trace_value(Q);
        trace_text("\n\ttangent ");
        trace_value(normalise(D1));
        debug_newline(debug_file_ptr);
    }
    if (!is_null_ref(foot))
        foot = Q;
    if (!is_null_ref(tangent))
        tangent = normalise(D1);
    if (!is_null_ref(curvature)) {
        double dd = D1 % D1;
        // This is the curvature for any parametrisation. At the major vertex of half axes 2 and 1,
        // D1 has length 1 and D2 is -2 along the major axis, which gives 2 towards the centre, the
        // same as point_curvature.
        curvature = dd == 0.0 ? null_vector : ((D1 * D2) * D1) / (dd * dd);
    }
    // With a guess the turn reached by the iteration is kept; without one the parameter is wrapped
    // into the window of principal_param.
    if (!is_null_ref(param_out))
        param_out = have_guess ? t : principal_param(t);
}

// ---- evaluation

void ellipse::eval(double t, position &P, vector &D1, vector &D2, int repeat, int) const {
    vector minor;
    // These seven numbers are what the kept minor axis is checked against, so a change to the
    // normal, major axis or ratio needs no explicit reset. A bitwise mismatch such as 0.0 against
    // -0.0 only costs a new computation.
    double from[7] = {normal.x(), normal.y(), normal.z(), major_axis.x(), major_axis.y(), major_axis.z(),
                      radius_ratio};
    // The kept axis serves only the data it was made from (compared bit for bit).
    if (repeat && kept_valid_ && memcmp(from, kept_from_, sizeof from) == 0) {
        minor = vector(kept_minor_);
    } else {
        minor = minor_axis();
        kept_minor_[0] = minor.x();
        kept_minor_[1] = minor.y();
        kept_minor_[2] = minor.z();
        memcpy(kept_from_, from, sizeof from);
        // The flag is set after the axis and its source data are stored. Although the method is
        // const, it writes to the object here.
        kept_valid_ = 1;
    }
    double const c = cos(t), s = sin(t);
    if (&P != omitted.P)
        P = centre + (c * major_axis + s * minor);
    if (&D1 != omitted.V)
        D1 = c * minor - s * major_axis;
    if (&D2 != omitted.V)
        D2 = -(c * major_axis + s * minor);
}

int ellipse::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side) const {
    // The angle first: the axes are loaded and combined after it, so that none of them holds
    // a register through the library call.
    double const c = cos(t), s = sin(t);
    vector const minor = minor_axis();
    vector offset = c * major_axis + s * minor;
    if (&P != omitted.P)
        P = centre + offset;
    if (nd <= 0)
        return 0;
    if (derivs) {
        vector d1 = c * minor - s * major_axis;
        // The first two written directly (the common case); the rest repeat with period 4.
        if (derivs[0])
            *derivs[0] = d1;
        if (nd > 1 && derivs[1])
            *derivs[1] = -offset;
        // Slot i holds derivative i + 1. Slot 5 is the sixth derivative, and 5 % 4 = 1 gives
        // -offset, the same as the second.
        for (int i = 2; i < nd; ++i) {
            if (!derivs[i])
                continue;
            switch (i % 4) {
            case 0:
                *derivs[i] = d1;
                break;
            case 1:
                *derivs[i] = -offset;
                break;
            case 2:
                *derivs[i] = -d1;
                break;
            default:
                *derivs[i] = offset;
                break;
            }
        }
    }
    return nd;
}

int ellipse::accurate_derivs(interval const &) const { return 9999; }

curve_boundcyl ellipse::enclosing_cylinder(interval const &range) const {
    // A finite range from the caller is used as given, without cutting it to the curve's own
    // range. An omitted or unbounded one falls back on param_range, which is always finite.
    interval R = (is_null_ref(range) || !range.finite()) ? param_range() : range;
    if (!R.finite() || R.empty())
        return curve_boundcyl();
    double t0 = R.start_pt(), m = R.mid_pt();
    double s = sin(m), c = cos(m), ch = cos(m - t0);
    double q = sqrt(s * s + (c * radius_ratio) * (c * radius_ratio));
    double A = major_axis.len(), B = A * radius_ratio;
    if (q == 0.0 || A == 0.0)
        return curve_boundcyl();
    vector minor = minor_axis();
    // The axis runs along the tangent at the middle parameter, and across it the arc only spans
    // cosines from ch to 1. For a circle of radius 2 over [-PI/3, PI/3], ch is 0.5: the arc lies
    // between 1 and 2 from the centre, so the root is at 1.5 and the radius is 0.5.
    double radius = B * (1.0 - ch) / (2.0 * q);
    position root = centre + ((1.0 + ch) / 2.0) * (c * major_axis + s * minor);
    unit_vector axis = normalise((c * minor - s * major_axis) / (A * q));
    return curve_boundcyl(root, axis, radius);
}

// Any finite range ends the periodicity, even a whole turn: [0, 2 PI] is closed but not periodic,
// and its period is 0.
int ellipse::periodic() const { return !subset_range.finite(); }

int ellipse::closed() const { return !subset_range.finite() || subset_range.length() > TWO_PI - resnor; }

double ellipse::param_period() const { return subset_range.finite() ? 0.0 : TWO_PI; }

interval ellipse::param_range(box const &) const {
    return subset_range.finite() ? subset_range : interval(-PI, PI);
}

// ---- bounds and cones

box ellipse::bound(box const &region, transf const &t) const {
    // A null range reference tells the other overload to use the curve's whole range.
    interval const &whole = NULL_REF;
    return bound(whole, t) & region;
}

box ellipse::bound(interval const &range, transf const &t) const {
    interval r = subset_range;
    if (!is_null_ref(range))
        r &= range;
    if (tracing(DEBUG_DETAILS)) {
        trace_text("ellipse::bound(), given range ");
        range.debug(debug_file_ptr);
        trace_text("\n\tcurve range ");
        subset_range.debug(debug_file_ptr);
        trace_text("\n\tresultant range ");
        r.debug(debug_file_ptr);
        debug_newline(debug_file_ptr);
    }
    if (r.empty())
        return box();
    ellipse moved(*this);
    // The ellipse is transformed before the extremes are sought, because the box axes are those of
    // the target space. Boxing first and transforming the box afterwards would be looser.
    moved *= t;
    box result;
    // Only a finite range has ends that can stick out; a full ellipse is bounded by its extremes
    // alone.
    if (r.finite()) {
        result |= box(moved.eval_position(r.start_pt()));
        result |= box(moved.eval_position(r.end_pt()));
    }
    if (tracing(DEBUG_DETAILS))
        trace_text("ellipse::bound(), extrema found:\n");
    unit_vector const *axes[3] = {&x_axis, &y_axis, &z_axis};
    char const names[3] = {'x', 'y', 'z'};
    for (int k = 0; k < 3; ++k) {
        curve_extremum *list = moved.find_extrema(*axes[k]);
        if (tracing(DEBUG_DETAILS))
            obri_fprintf(debug_file_ptr, "\tin %c direction:\n", names[k]);
        while (list) {
            curve_extremum *next = list->next;
            double p = list->param;
            if (tracing(DEBUG_DETAILS)) {
                trace_text("\t\t");
                obri_fprintf(debug_file_ptr, "%s", list->type == extremum_minimum ? "minimum" : "maximum");
                trace_text(", parameter ");
                trace_real(p);
                debug_newline(debug_file_ptr);
            }
            bool use = true;
            if (r.finite()) {
                // On a periodic curve the extremes come back near 0 while the given range can be
                // on any turn. With range [3, 5] an extreme at -2 is moved to 4.283 and used; one
                // at 0 moves to 6.283 and is dropped.
                if (moved.periodic()) {
                    while (p < r.start_pt())
                        p += TWO_PI;
                    while (p >= r.start_pt() + TWO_PI)
                        p -= TWO_PI;
                    use = p < r.end_pt();
                } else {
                    // The ends were boxed above, so only extremes strictly between them can add
                    // anything.
                    use = r.start_pt() < p && p < r.end_pt();
                }
            }
            if (use)
                result |= box(moved.eval_position(p));
            // The list belongs to this loop, so each element is freed once used, with its
            // successor already saved.
            delete list;
            list = next;
        }
    }
    return result;
}

box ellipse::bound(position const &p0, position const &p1, transf const &t) const {
    double t0, t1;
    if (!is_null_ref(p0) && !is_null_ref(p1)) {
        t0 = param(p0);
        t1 = param(p1);
        // The points are taken in the direction of the curve, so a second parameter that is not
        // larger means passing the seam. Two equal points on a closed curve therefore give the
        // whole turn, not a single point.
        if (t1 <= t0) {
            if (periodic())
                t1 += param_period();
            else if (closed())
                t1 += param_range().length();
        }
    } else {
        interval whole = param_range();
        t0 = whole.start_pt();
        t1 = whole.end_pt();
    }
    return bound(interval(t0, t1), t);
}

curve_tancone ellipse::tangent_cone(interval const &range, int, transf const &t) const {
    curve_evaluator_poll();
    interval r = subset_range;
    if (!is_null_ref(range))
        r &= range;
    if (r.empty())
        return curve_tancone(x_axis, 0.0, 0, 0);
    if (!r.finite() || (periodic() && r.length() >= param_period()))
        return curve_tancone(x_axis, PI, 0, 0);
    unit_vector T0 = eval_direction(r.start_pt());
    unit_vector T1 = eval_direction(r.end_pt());
    // The turn from the first end tangent to the last, measured about the normal and brought to 0
    // up to 2 PI. Unlike an arc cosine, it tells turns of more than PI from those of less.
    double phi = atan2((T0 * T1) % normal, T0 % T1);
    if (phi < 0.0)
        phi += TWO_PI;
    // Equal end tangents mean either no turn or a whole one, and rounding can land on either side.
    // The length of the range decides between 0 and 2 PI.
    bool big = closed() && r.length() > param_range().length() / 2.0;
    if (phi < resnor && big)
        phi = TWO_PI;
    if (phi > TWO_PI - resnor && !big)
        phi = 0.0;
    double half = phi / 2.0;
    // The first term fades as the turn nears PI, where T0 + T1 vanishes, and the second takes
    // over. For a circle over [0, PI] the tangents are y and -y, and the second term alone gives
    // -x, the tangent half way.
    vector along = 0.5 * ((T0 + T1) * cos(half) + (normal * (T0 - T1)) * sin(half));
    return curve_tancone(normalise(along) * t, half, 0, 0);
}

// ---- lengths

double ellipse::length(double t0, double t1) const {
    // The result is signed, negative when t1 is below t0. On a true ellipse one march over a
    // quarter turn measures both ends on the unit-major shape, symmetry supplies the rest, and the
    // major axis scales the result last.
    double A = major_axis.len();
    if (radius_ratio == 1.0)
        return (t1 - t0) * A;
    // Bring both ends into (-π/2, π/2] by half turns; the ellipse repeats every half turn.
    double turns0 = 0.0, turns1 = 0.0;
    // Far-off parameters are brought near first, whole half turns at a time.
    if (fabs(t0) > 1e6) {
        double rest = fmod(t0, PI);
        turns0 -= nearbyint((t0 - rest) / PI);
        t0 = rest;
    }
    if (fabs(t1) > 1e6) {
        double rest = fmod(t1, PI);
        turns1 -= nearbyint((t1 - rest) / PI);
        t1 = rest;
    }
    while (t0 > HALF_PI) {
        t0 -= PI;
        --turns0;
    }
    while (!(t0 > -HALF_PI)) {
        t0 += PI;
        ++turns0;
    }
    while (t1 > HALF_PI) {
        t1 -= PI;
        --turns1;
    }
    while (!(t1 > -HALF_PI)) {
        t1 += PI;
        ++turns1;
    }
    // The number of half turns still to be added between the reduced ends. From 0 to 2 PI the
    // second end drops to 0 with turns1 = -2, so n = 2 and the result is two half perimeters.
    double n = turns0 - turns1;
    double sign0 = t0 < 0.0 ? -1.0 : 1.0, sign1 = t1 < 0.0 ? -1.0 : 1.0;
    double a0 = fabs(t0), a1 = fabs(t1);
    bool found0 = false, found1 = false;
    double L0 = 0.0, L1 = 0.0, sum = 0.0;
    bool full = true;
    double theta = 0.0;
    for (int k = 1; k <= ARC_STEPS; ++k) {
        double next = k * ARC_STEP;
        double ch = chord(radius_ratio, theta, next);
        sum += ch;
        theta = next;
        if (!found0 && theta > a0) {
            // The march has gone past the end by theta - a0, so that share of the last chord is
            // taken off. For an end at 0, the whole first chord goes and the length is 0.
            L0 = sum - (theta - a0) * ch / ARC_STEP;
            found0 = true;
        }
        if (!found1 && theta > a1) {
            L1 = sum - (theta - a1) * ch / ARC_STEP;
            found1 = true;
        }
        // Stopping early is allowed only when neither the half turns nor length_param need the
        // full quarter sum.
        if (found0 && found1 && n == 0.0 && !force_full_march && k < ARC_STEPS) {
            full = false;
            break;
        }
    }
    if (!found0)
        L0 = sum;
    if (!found1)
        L1 = sum;
    double v = sign1 * L1 - sign0 * L0;
    if (full) {
        // Four equal quarters make the perimeter, so half of it is twice the sum. The ratio is
        // stored with it so that length_param can tell whether the value fits its own ellipse.
        kept_half_perimeter = 2.0 * sum;
        kept_ratio = radius_ratio;
        v += n * 2.0 * sum;
    }
    force_full_march = 0;
    return A * v;
}

double ellipse::length_param(double base, double len) const {
    double A = major_axis.len();
    // A curve of no size has no arc length to measure.
    if (A == 0.0)
        return base;
    if (radius_ratio == 1.0)
        return base + len / A;
    if (kept_ratio != radius_ratio)
        force_full_march = 1;
    // This call must come before kept_half_perimeter is read. If the kept ratio differs, the flag
    // set above makes it march the whole quarter and refresh the value, even when base is 0.
    double L0 = length(0.0, base);
    double H = kept_half_perimeter;
    double l = (len + L0) / A;
    int g = 0;
    // Whole half perimeters are traded for half turns, leaving at most a quarter either way. A
    // length of 1.25 H leaves 0.25 H and g = 1. Without the test for H > 0 the loops could run for
    // ever.
    if (H > 0.0) {
        while (l > H / 2.0) {
            l -= H;
            ++g;
        }
        while (l < -H / 2.0) {
            l += H;
            --g;
        }
    }
    double target = fabs(l);
    double sum = 0.0, theta = 0.0, last = 0.0;
    for (int k = 1; k <= ARC_STEPS && sum < target; ++k) {
        double next = k * ARC_STEP;
        last = chord(radius_ratio, theta, next);
        sum += last;
        theta = next;
    }
    // The last chord overshoots the target, and the excess is taken back in proportion, the
    // reverse of the interpolation in length. For a target of 0 no chord was added and theta stays
    // 0.
    if (last > 0.0)
        theta -= (sum - target) * ARC_STEP / last;
    if (l < 0.0)
        theta = -theta;
    return g * PI + theta;
}

// ---- extremes and point test

curve_extremum *ellipse::find_extrema(unit_vector const &d) const {
    // Along the normal the whole curve has one height, so no point is an extreme.
    if ((d * normal).len() < resnor)
        return nullptr;
    vector w = normal * major_axis;
    vector c = d * normal;
    double e = -(major_axis % c) * radius_ratio;
    double x = w % c;
    double g = sqrt(e * e + x * x);
    if (g == 0.0)
        return nullptr;
    // The extremes are where the tangent is at right angles to d, and the two are half a turn
    // apart. For d along the major axis of an unbounded ellipse, t1 is -PI, the minimum, and t2 is
    // 0, the maximum.
    double t1 = principal_param(atan2(e, x));
    double t2 = principal_param(t1 + PI);
    // x / g and e / g are the cosine and sine of t1, so the offset of that point from the centre
    // is had without evaluating the curve.
    vector offset = (x / g) * major_axis + (radius_ratio * e / g) * w;
    if (t1 > t2) {
        double s = t1;
        t1 = t2;
        t2 = s;
        // The offset has to stay with t1, and the opposite point has the opposite offset. The test
        // for minimum or maximum below relies on this.
        offset = -offset;
    }
    extremum_type first = offset % d >= 0.0 ? extremum_maximum : extremum_minimum;
    extremum_type second = first == extremum_maximum ? extremum_minimum : extremum_maximum;
    curve_extremum *list = nullptr;
    // The later parameter is added first, so the list runs in ascending order. Extremes outside
    // the range are left out, so zero, one or two elements come back, and the caller frees them.
    if (subset_range >> t2)
        list = new curve_extremum(list, t2, second);
    if (subset_range >> t1)
        list = new curve_extremum(list, t1, first);
    return list;
}

int ellipse::test_point_tol(position const &P, double tol, parameter const &guess, parameter &param_out) const {
    if (tol < resabs)
        tol = resabs;
    vector d = P - centre;
    // The distance from the plane is the cheapest test and spares the search for a foot when it
    // already fails.
    if (!(fabs(d % normal) < tol))
        return 0;
    if (radius_ratio == 1.0) {
        unit_vector u = normalise(major_axis);
        vector w = normal * u;
        double a = d % u, b = d % w;
        if (!(fabs(sqrt(a * a + b * b) - major_axis.len()) < tol))
            return 0;
    } else {
        position foot(0.0, 0.0, 0.0);
        point_perp(P, foot, guess);
        if ((foot - P).len() > tol)
            return 0;
    }
    double t = param(P, guess);
    if (subset_range.finite()) {
        // The tolerance is a length, and dividing by the speed turns it into a parameter margin at
        // the range ends. On a circle of radius 10 with tolerance 0.01 the margin is 0.001.
        double speed = eval_deriv_len(t);
        double dt = speed > 0.0 ? tol / speed : 0.0;
        if (!(subset_range.start_pt() - dt < t && t < subset_range.end_pt() + dt))
            return 0;
    }
    if (!is_null_ref(param_out))
        param_out = t;
    return 1;
}

// ---- laws, kinds, saving

law *ellipse::law_form() const {
    law *x = new identity_law(0, 'X');
    law *c = new vector_law(centre);
    law *major = new vector_law(major_axis);
    law *minor = new vector_law(minor_axis());
    law *cs = new cos_law(x);
    law *sn = new sin_law(x);
    law *along_major = new times_law(cs, major);
    law *along_minor = new times_law(sn, minor);
    law *partial = new plus_law(c, along_major);
    law *result = new plus_law(partial, along_minor);
    // Each intermediate law is released only after the complete sum has been built from it, and x
    // is listed once although both cos and sin use it. The caller receives the result.
    law *used[] = {x, c, major, minor, cs, sn, along_major, along_minor, partial};
    for (law *l : used)
        l->remove();
    return result;
}

int ellipse::type() const { return 2; }
char const *ellipse::type_name() const { return "ellipse"; }

void ellipse::save() const {
    // The stream version decides whether the kind is written by name or by number; the data after
    // it is the same in both forms.
    if (save_version_number >= 103)
        write_id(type_name());
    else
        write_int(type());
    save_data();
}

void ellipse::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    if (leader == nullptr)
        leader = "";
    obri_fprintf(fp, "ellipse:\n%s", leader);
    centre.debug(fp);
    obri_fprintf(fp, "\n%s", leader);
    normal.debug(fp);
    obri_fprintf(fp, "\n%s", leader);
    major_axis.debug(fp);
    obri_fprintf(fp, "\n%s", leader);
    debug_real(radius_ratio, fp);
    obri_fprintf(fp, "\n%srange ", leader);
    subset_range.debug(fp);
}

ellipse ellipse::operator-() const {
    ellipse r(*this);
    r.negate();
    return r;
}

void ellipse::save_data() const {
    // restore_data reads these fields in exactly this order, so a change here needs the same one
    // there. param_off is not written.
    write_position(centre);
    write_vector(normal);
    write_vector(major_axis);
    write_real(radius_ratio);
    curve::save_data();
}

void ellipse::restore_data() {
    centre = read_position();
    normal = read_unit_vector();
    major_axis = read_vector();
    radius_ratio = read_real();
    curve::restore_data();
}

ellipse operator*(ellipse const &e, transf const &t) {
    ellipse r(e);
    r *= t;
    return r;
}

curve *restore_ellipse() { return restore_curve_kind<ellipse>(); }
