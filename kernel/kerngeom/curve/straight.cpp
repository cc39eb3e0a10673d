/*
 * Implements a line whose scale is the distance covered per unit of parameter. param and
 * line_params go from space to parameter by projecting on the direction and dividing by the scale,
 * while eval and evaluate go back; these formulas rely on the direction having unit length.
 * Transforming, saving and restoring handle direction and scale as one vector and split it again
 * afterwards.
 */
#include "kernel/kerngeom/curve/straight.h"

#include <math.h>

#include "kernel/kerngeom/curve/curve_errmod.h"
#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/identity_law.h"

namespace {
// The number and name must agree with type() and type_name(): save writes one of those, and the
// registry looks it up on restore.
restore_cu_def straight_def(1, "straight", restore_straight);

// A line saved or transformed from a zero vector has a null direction and a scale below resnor
// (or none): its parameters would be divided by nothing. Raised, never answered as inf or NaN.
// Scale 1 divides safely (the default line's).
void check_scale(straight const &s) {
    if (s.param_scale != 1.0 && (s.param_scale == 0.0 || s.undef()))
        sys_error(ZERO_LINE_DIR);
}
}  // namespace

straight::straight() : root_point(0.0, 0.0, 0.0), direction(null_unitvec), param_scale(1.0) {}

straight::straight(position const &root, unit_vector const &dir, double scale)
    : root_point(root), direction(dir), param_scale(scale) {}

straight::~straight() {}

curve *straight::make_copy() const { return new straight(*this); }

// Compares the parametrisation, not just the points covered: the same line with its root slid
// along it, or with its direction reversed, is unequal. The type test must come first, as the cast
// depends on it.
bool straight::operator==(curve const &other) const {
    if (other.type() != 1)
        return 0;
    straight const &s = static_cast<straight const &>(other);
    return VEC_equal(root_point, s.root_point) && (direction - s.direction).len() <= resnor &&
           fabs(param_scale - s.param_scale) <= resnor && subset_range == s.subset_range;
}

curve &straight::operator*=(transf const &t) {
    if (is_null_ref(t))
        return *this;
    root_point *= t;
    // Stretching along the line ends up in the scale, so points keep their parameters and
    // subset_range needs no change. With scale 1 and a transform that doubles lengths, the scale
    // becomes 2 and the point at t = 3 goes from distance 3 to distance 6.
    vector v = (direction * param_scale) * t;
    direction = normalise(v);
    param_scale = v.len();
    return *this;
}

curve &straight::negate() {
    direction = -direction;
    // Each point's parameter changes sign with the direction, so a range [2, 5] must become [-5,
    // -2] to cover the same points.
    subset_range = -subset_range;
    return *this;
}

int straight::undef() const { return direction.x() == 0.0 && direction.y() == 0.0 && direction.z() == 0.0; }

box straight::bound(box const &region, transf const &t) const {
    // The region applies to the transformed line, so the line is moved before the two are
    // compared; subset_range still fits the moved copy.
    straight moved(*this);
    moved *= t;
    interval r = subset_range;
    if (!is_null_ref(region))
        r &= moved.line_params(region);
    // An unbounded piece of line has no finite box.
    if (r.empty() || !r.finite())
        return box();
    position a(0.0, 0.0, 0.0), b(0.0, 0.0, 0.0);
    moved.evaluate(r.start_pt(), a);
    moved.evaluate(r.end_pt(), b);
    // line_params projects the whole region, so the piece it gives can stick out of the region;
    // the intersection trims its box.
    return box(a, b) & region;
}

box straight::bound(interval const &range, transf const &t) const {
    interval r = subset_range;
    if (!is_null_ref(range))
        r &= range;
    if (!r.finite() || r.empty())
        return box();
    position a(0.0, 0.0, 0.0), b(0.0, 0.0, 0.0);
    // The ends are taken on the untransformed line because the overload called below applies t;
    // moving them here too would transform them twice.
    evaluate(r.start_pt(), a);
    evaluate(r.end_pt(), b);
    return bound(a, b, t);
}

box straight::bound(position const &p0, position const &p1, transf const &t) const {
    if (is_null_ref(p0) || is_null_ref(p1))
        return box();
    return box(p0 * t, p1 * t);
}

curve_tancone straight::tangent_cone(interval const &, int, transf const &t) const {
    return curve_tancone(direction * t, 0.0, 0, 0);
}

unit_vector straight::point_direction(position const &, parameter const &) const { return direction; }

vector straight::point_curvature(position const &, parameter const &) const { return null_vector; }

void straight::point_perp(position const &P, position &foot, unit_vector &tangent, vector &curvature,
                          parameter const &, parameter &param_out) const {
    curve_evaluator_poll();
    double t = param(P);
    // Beyond an end the foot is that end, and P - foot is then no longer perpendicular to the
    // line: with range [0, 10], t = 12 gives the point at 10.
    if (t < subset_range)
        t = subset_range.start_pt();
    else if (t > subset_range)
        t = subset_range.end_pt();
    if (!is_null_ref(foot))
        foot = root_point + (t * param_scale) * direction;
    if (!is_null_ref(tangent))
        tangent = direction;
    if (!is_null_ref(curvature))
        curvature = null_vector;
    if (!is_null_ref(param_out))
        param_out = t;
}

double straight::param(position const &P, parameter const &) const {
    curve_evaluator_poll();
    // The % is a dot product, so this is the signed distance from the root. With the root at the
    // origin, direction (1, 0, 0) and scale 2, P = (6, 3, 0) gives 6 and the parameter 3.
    double const along = (P - root_point) % direction;
    // A division by 1 gives its dividend: most lines have that scale, and the division is the
    // slow step.
    if (param_scale == 1.0)
        return along;
    check_scale(*this);
    return along / param_scale;
}

void straight::eval(double t, position &P, vector &D1, vector &D2, int, int) const {
    curve_evaluator_poll();
    if (!is_null_ref(P))
        P = root_point + (t * param_scale) * direction;
    if (!is_null_ref(D1))
        D1 = param_scale * direction;
    if (!is_null_ref(D2))
        D2 = null_vector;
}

double straight::eval_deriv_len(double, int, int) const { return param_scale; }

vector straight::eval_curvature(double, int, int) const { return null_vector; }

// derivs[0] receives the first derivative, and null entries are skipped. The full nd is returned
// because everything above the first derivative is exactly zero.
int straight::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side) const {
    if (!is_null_ref(P))
        P = root_point + (t * param_scale) * direction;
    if (nd <= 0)
        return 0;
    if (derivs) {
        if (derivs[0])
            *derivs[0] = param_scale * direction;
        for (int i = 1; i < nd; ++i)
            if (derivs[i])
                *derivs[i] = null_vector;
    }
    return nd;
}

int straight::accurate_derivs(interval const &) const { return 9999; }
int straight::periodic() const { return 0; }
int straight::closed() const { return 0; }
double straight::param_period() const { return 0.0; }

interval straight::param_range(box const &region) const {
    interval r = subset_range;
    if (!is_null_ref(region))
        r &= line_params(region);
    return r;
}

interval straight::line_params(box const &region) const {
    vector const &dir = direction;
    // Distances along the direction are shifted to start at the root, then scaled to parameters: a
    // projection [4, 10] with the root at 2 and scale 2 becomes [2, 8], then [1, 4].
    interval r = region % direction;
    r -= root_point % dir;
    check_scale(*this);
    r /= param_scale;
    return r;
}

// The result is signed, and length_param inverts it: with scale 2, going from 5 to 2 gives -6, and
// -6 from base 5 leads back to 2.
double straight::length(double t0, double t1) const { return (t1 - t0) * param_scale; }

double straight::length_param(double base, double len) const {
    check_scale(*this);
    return base + len / param_scale;
}

// Distance along any direction changes linearly with the parameter, so a line has no isolated
// extremum between its ends.
curve_extremum *straight::find_extrema(unit_vector const &) const { return nullptr; }

int straight::test_point_tol(position const &P, double tol, parameter const &, parameter &param_out) const {
    if (tol < resabs)
        tol = resabs;
    // The * is a cross product with a unit vector, so its length is the distance from P to the
    // infinite line. The negated test also rejects a NaN distance.
    if (!(((P - root_point) * direction).len() < tol))
        return 0;
    double t = param(P);
    // Turns the tolerance into parameter units, so a point may overshoot an end by up to tol: tol
    // 0.01 with scale 2 allows 0.005. param has already run check_scale, so it must stay ahead of
    // this division.
    double dt = tol / param_scale;
    if (t + dt < subset_range || t - dt > subset_range)
        return 0;
    if (!is_null_ref(param_out))
        param_out = t;
    return 1;
}

curve_boundcyl straight::enclosing_cylinder(interval const &) const {
    return curve_boundcyl(root_point, direction, 0.0);
}

// Builds root + (scale · direction) · X as a tree of laws. The parts are removed only once the
// tree is complete; the result is not removed here, which leaves that to the caller.
law *straight::law_form() const {
    law *root = new vector_law(root_point);
    law *scale = new constant_law(param_scale);
    law *dir = new vector_law(direction);
    law *velocity = new times_law(scale, dir);
    law *x = new identity_law(0, 'X');
    law *along = new times_law(velocity, x);
    law *result = new plus_law(root, along);
    root->remove();
    scale->remove();
    dir->remove();
    velocity->remove();
    x->remove();
    along->remove();
    return result;
}

int straight::type() const { return 1; }
char const *straight::type_name() const { return "straight"; }

void straight::save() const {
    if (save_version_number >= 103)
        write_id(type_name());
    else
        write_int(type());
    save_data();
}

void straight::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    if (leader == nullptr)
        leader = "";
    obri_fprintf(fp, "straight:\n%s", leader);
    root_point.debug(fp);
    obri_fprintf(fp, "\n%s", leader);
    (direction * param_scale).debug(fp);
    obri_fprintf(fp, "\n%srange ", leader);
    subset_range.debug(fp);
}

straight straight::operator-() const {
    straight r(*this);
    r.negate();
    return r;
}

void straight::save_data() const {
    write_position(root_point);
    // One vector carries both direction and scale: (1, 0, 0) with scale 2 is written as (2, 0, 0),
    // and restore_data splits it by normalising and taking the length. Both methods must keep the
    // same order of root, vector and base data.
    write_vector(direction * param_scale);
    curve::save_data();
}

void straight::restore_data() {
    root_point = read_position();
    vector v = read_vector();
    direction = normalise(v);
    param_scale = v.len();
    curve::restore_data();
}

straight operator*(straight const &s, transf const &t) {
    straight r(s);
    r *= t;
    return r;
}

curve *restore_straight() { return restore_curve_kind<straight>(); }
