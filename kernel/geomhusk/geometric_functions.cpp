/*
 * Measures and intersects points, lines, planes and circles. Between vectors % is the scalar
 * product and * the vector product, and most of the work is built from these two. The larger
 * constructions rest on the small ones: the intersection of two planes runs lines into planes, and
 * a line meets a circle through projections onto the plane. Tolerance tests come before the
 * divisions that near-zero values would spoil.
 */
#include "kernel/geomhusk/geometric_functions.h"

#include <math.h>

#include "kernel/geomhusk/pick_ray.h"
#include "kernel/geomhusk/wcs.h"
#include "kernel/kernapi/api/tolerance_compare.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

double distance_to_point(position const &p, position const &q) { return (p - q).len(); }

double distance_to_line(position const &p, position const &r, unit_vector const &d) {
    // Pythagoras on the part of v along the line: p = (3, 4, 0) against the x axis gives 25 - 9 =
    // 16, so 4. Near the line the difference can round below zero, which sqrt must not see.
    vector const v = p - r;
    double const along = v % d;
    double const sq = v % v - along * along;
    return sq > 0.0 ? sqrt(sq) : 0.0;
}

int is_on_line(position const &p, position const &r, unit_vector const &d) {
    return is_zero(distance_to_line(p, r, d));
}

position proj_pt_to_line(position const &p, position const &r, unit_vector const &d) {
    return r + ((p - r) % d) * d;
}

position proj_pt_to_plane(position const &p, position const &r, unit_vector const &n) {
    // Takes off the signed height along n: (1, 2, 5) on the plane z = 0 becomes (1, 2, 0). A
    // normal that is not of unit length would scale the step wrongly.
    return p - ((p - r) % n) * n;
}

double distance_to_plane(position const &p, position const &r, unit_vector const &n) {
    return fabs((p - r) % n);
}

int is_on_plane(position const &p, position const &r, unit_vector const &n) { return is_zero((p - r) % n); }

double side_of_plane(position const &r, unit_vector const &n, position const &p) { return n % (p - r); }

int find_best_pt(int count, position const *pts, position const &target) {
    if (count <= 0 || pts == nullptr)
        return 0;
    int best = 0;
    // Squared distances keep the same order as distances, so no root is needed.
    double best_sq = (pts[0] - target) % (pts[0] - target);
    for (int i = 1; i < count; ++i) {
        vector const v = pts[i] - target;
        double const sq = v % v;
        if (sq < best_sq) {
            best = i;
            best_sq = sq;
        }
    }
    return best;
}

int find_best_pt(int count, position const *pts, pick_ray const &ray) {
    if (count <= 0 || pts == nullptr)
        return 0;
    int best = 0;
    double best_d = ray.distance_to(pts[0]);
    for (int i = 1; i < count; ++i) {
        double const d = ray.distance_to(pts[i]);
        if (d < best_d) {
            best = i;
            best_d = d;
        }
    }
    return best;
}

double angle_between(unit_vector const &a, unit_vector const &b, unit_vector const &axis) {
    if (is_zero(a) || is_zero(b) || is_zero(axis))
        return -1.0;
    if (is_equal(a, b))
        return 0.0;
    // a and y span the plane of the turn, which is right only when a is perpendicular to axis; any
    // part of b along the axis then drops out. With a along x, b along -y and axis z, atan2(-1, 0)
    // gives -1.571, which becomes 4.712.
    unit_vector const y = normalise(axis * a);
    double angle = atan2(b % y, b % a);
    if (angle < 0.0)
        angle += TWO_PI;
    // A turn short of a rounding step is no turn: the result stays below a full one.
    if (angle >= TWO_PI)
        angle = 0.0;
    return angle;
}

double angle_between(vector const &a, vector const &b, unit_vector const &axis) {
    // A vector too short to normalise becomes the zero vector and so yields -1.
    return angle_between(normalise(a), normalise(b), axis);
}

int intersect_line_plane(position const &r, vector const &d, position const &q, unit_vector const &n, double &t,
                         position &p) {
    // d need not be of unit length, and t counts in its lengths: from (0, 0, 4) along (0, 0, -2)
    // to the plane z = 0, num is -4 and den -2, so t is 2.
    double const den = d % n;
    double const num = (q - r) % n;
    if (!is_zero_nor(den)) {
        t = num / den;
        p = r + t * d;
        return 1;
    }
    if (is_zero(num)) {
        t = 0.0;
        p = r;
        return -1;
    }
    return 0;
}

int intersect_plane_plane(position const &ra, unit_vector const &na, position const &rb, unit_vector const &nb,
                          position &p, unit_vector &d) {
    vector const c = na * nb;
    if (is_zero_nor(c.len()))
        return 0;
    // Already written if a later step answers 0.
    d = normalise(c);
    double t1 = 0.0, t2 = 0.0;
    position p1, p2;
    // The line from ra along na x d stays in the first plane and runs square to the common line,
    // so it meets the second plane on that line. With z = 0 through the origin and x = 3 through
    // (3, 0, 5), both searches end at (3, 0, 0).
    if (intersect_line_plane(ra, na * d, rb, nb, t1, p1) == 0)
        return 0;
    int const second = intersect_line_plane(rb, d * nb, ra, na, t2, p2);
    // Each point comes from one plane's reference point; the midpoint favours neither.
    if (second != 0)
        p = interpolate(0.5, p1, p2);
    return second;
}

int closest_points(position const &r1, unit_vector const &d1, position const &r2, unit_vector const &d2,
                   double &t1, position &p1, double &t2, position &p2) {
    if (are_parallel(d1, d2)) {
        t1 = 0.0;
        p1 = r1;
        t2 = (r1 - r2) % d2;
        p2 = r2 + t2 * d2;
        return 0;
    }
    vector const w = r1 - r2;
    double const b = d1 % d2;
    // Not zero here, since parallel lines have left above. For the x axis and the line through (2,
    // 3, 5) along y, b is 0, t1 is 2 and t2 is -3, giving (2, 0, 0) and (2, 0, 5).
    double const den = 1.0 - b * b;
    t1 = (b * (d2 % w) - d1 % w) / den;
    t2 = (d2 % w - b * (d1 % w)) / den;
    p1 = r1 + t1 * d1;
    p2 = r2 + t2 * d2;
    return 1;
}

int intersect_line_circle(position const &r, unit_vector const &d, position const &centre, unit_vector const &n,
                          double radius, position *out) {
    // A steep line meets the circle only where it pierces the plane. So does one running
    // against the normal, whose direction within the plane would be the zero vector.
    if (d % n > 0.707 || is_zero_nor((d * n).len())) {
        double t = 0.0;
        position p;
        if (intersect_line_plane(r, d, centre, n, t, p) == 0)
            return 0;
        if (!is_equal(distance_to_point(centre, p), radius))
            return 0;
        out[0] = p;
        return 1;
    }
    position const b = proj_pt_to_plane(r, centre, n);
    // The part of d within the circle's plane: the line is first treated as if projected there.
    unit_vector const u = normalise(n * (d * n));
    position const f = proj_pt_to_line(centre, b, u);
    // With radius 5 and h0 3, the half chord h is 4 and the candidates lie 4 either side of f. A
    // line within resabs of touching gives f alone.
    double const h0 = distance_to_point(centre, f);
    position candidates[2];
    int found = 0;
    if (radius - resabs > h0) {
        double const sq = radius * radius - h0 * h0;
        double const h = is_zero_mch(sq) || sq < 0.0 ? 0.0 : sqrt(sq);
        candidates[found++] = f - h * u;
        candidates[found++] = f + h * u;
    } else if (radius + resabs > h0) {
        candidates[found++] = f;
    }
    // The candidates belong to the projected line, so those off the real line are dropped: a line
    // parallel to the plane but 1 above it keeps none.
    int kept = 0;
    for (int i = 0; i < found; ++i)
        if (is_equal(candidates[i], proj_pt_to_line(candidates[i], r, d)))
            out[kept++] = candidates[i];
    return kept;
}

void compute_axes_from_z(unit_vector const &z, unit_vector &x, unit_vector &y) {
    unit_vector const wx = wcs_x_axis();
    if (are_parallel(z, wx)) {
        // For z equal to the WCS x axis this gives x as minus its z axis and y as its y axis. Both
        // branches yield a right-handed set.
        x = normalise(wcs_y_axis() * z);
        y = normalise(z * x);
    } else {
        y = normalise(z * wx);
        x = normalise(y * z);
    }
}

int circle_3_pos(position const &p1, position const &p2, position const &p3, position &centre, unit_vector &normal,
                 double &radius) {
    vector const a = p2 - p1;
    vector const b = p3 - p1;
    vector const c = a * b;
    // The vector product also vanishes when two of the points coincide, so those are refused as
    // well.
    if (is_zero(c))
        return 0;
    double const aa = a % a, ab = a % b, bb = b % b;
    // w runs from p1 to the centre, fixed by being equally far from all three points. For (0, 0,
    // 0), (2, 0, 0) and (0, 2, 0), aa and bb are 4, ab is 0 and w is (1, 1, 0). The normal follows
    // the order of the points.
    vector const w = ((aa - ab) * bb * a + (bb - ab) * aa * b) / (2.0 * (c % c));
    normal = normalise(c);
    centre = p1 + w;
    radius = w.len();
    return 1;
}
