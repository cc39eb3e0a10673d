/*
 * Implements a curve that is a single point, so queries answer from one stored position:
 * evaluation gives that point with null derivatives, lengths are 0, and directions and curvatures
 * are null vectors. The range is still kept and saved, and point_perp clamps its parameter to it.
 * A transform moves the point, while negate leaves the curve as it is.
 */
#include "kernel/kerngeom/curve/degenerate_curve.h"

#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/law/aggregate_laws.h"

namespace {
// The number 3 and the name equal what type() and type_name() return and save() writes, so the
// three places have to change together.
restore_cu_def degenerate_curve_def(3, "degenerate_curve", restore_degenerate_curve);
}  // namespace

degenerate_curve::degenerate_curve() : point(0.0, 0.0, 0.0) {}
degenerate_curve::degenerate_curve(position const &p) : point(p) {}
degenerate_curve::~degenerate_curve() {}

curve *degenerate_curve::make_copy() const { return new degenerate_curve(*this); }

bool degenerate_curve::operator==(curve const &other) const {
    // The type test comes first because the cast is only valid for this kind. The ranges are not
    // compared: two curves at the same point are equal whatever their ranges.
    return other.type() == 3 && VEC_equal(point, static_cast<degenerate_curve const &>(other).point);
}

curve &degenerate_curve::operator*=(transf const &t) {
    if (!is_null_ref(t))
        point *= t;
    return *this;
}

curve &degenerate_curve::negate() { return *this; }
int degenerate_curve::undef() const { return 0; }

box degenerate_curve::bound(box const &region, transf const &t) const { return box(point * t) & region; }

box degenerate_curve::bound(interval const &, transf const &t) const { return box(point * t); }

box degenerate_curve::bound(position const &p0, position const &p1, transf const &t) const {
    // Both points must be given. If either is omitted the default box comes back instead of a box
    // around the point.
    if (is_null_ref(p0) || is_null_ref(p1))
        return box();
    return box(point * t);
}

curve_tancone degenerate_curve::tangent_cone(interval const &, int, transf const &t) const {
    return curve_tancone(null_unitvec * t, 0.0, 0, 0);
}

unit_vector degenerate_curve::point_direction(position const &, parameter const &) const { return null_unitvec; }

vector degenerate_curve::point_curvature(position const &, parameter const &) const { return null_vector; }

void degenerate_curve::point_perp(position const &P, position &foot, unit_vector &tangent, vector &curvature,
                                  parameter const &, parameter &param_out) const {
    curve_evaluator_poll();
    // param gives 0 for any point, and that value is then moved to the nearer end of the range if
    // it lies outside. A range of [2, 5] therefore gives 2, and [-1, 1] gives 0.
    double t = param(P);
    if (t < subset_range)
        t = subset_range.start_pt();
    else if (t > subset_range)
        t = subset_range.end_pt();
    if (!is_null_ref(foot))
        foot = point;
    if (!is_null_ref(tangent))
        tangent = null_unitvec;
    if (!is_null_ref(curvature))
        curvature = null_vector;
    if (!is_null_ref(param_out))
        param_out = t;
}

double degenerate_curve::param(position const &, parameter const &) const {
    curve_evaluator_poll();
    return 0.0;
}

void degenerate_curve::eval(double, position &P, vector &D1, vector &D2, int, int) const {
    curve_evaluator_poll();
    if (!is_null_ref(P))
        P = point;
    if (!is_null_ref(D1))
        D1 = null_vector;
    if (!is_null_ref(D2))
        D2 = null_vector;
}

double degenerate_curve::eval_deriv_len(double, int, int) const { return 0.0; }
vector degenerate_curve::eval_curvature(double, int, int) const { return null_vector; }

int degenerate_curve::evaluate(double, position &P, vector **derivs, int nd, evaluate_curve_side) const {
    if (!is_null_ref(P))
        P = point;
    // No derivatives wanted means none delivered. Otherwise the result is the full nd, since null
    // vectors are exact for each order, and null slots in derivs are skipped.
    if (nd <= 0)
        return 0;
    if (derivs)
        for (int i = 0; i < nd; ++i)
            if (derivs[i])
                *derivs[i] = null_vector;
    return nd;
}

int degenerate_curve::accurate_derivs(interval const &) const { return 9999; }

curve_boundcyl degenerate_curve::enclosing_cylinder(interval const &) const {
    return curve_boundcyl(point, null_unitvec, 0.0);
}

int degenerate_curve::periodic() const { return 0; }
int degenerate_curve::closed() const { return 0; }
double degenerate_curve::param_period() const { return 0.0; }
interval degenerate_curve::param_range(box const &) const { return subset_range; }
double degenerate_curve::length(double, double) const { return 0.0; }
double degenerate_curve::length_param(double, double) const { return 0.0; }
// A single point has the same height in any direction, so there is no extreme to report.
curve_extremum *degenerate_curve::find_extrema(unit_vector const &) const { return nullptr; }

int degenerate_curve::test_point_tol(position const &P, double tol, parameter const &, parameter &param_out) const {
    if (tol < resabs)
        tol = resabs;
    // Written as a negated less-than so that a distance that is not a number also fails the test.
    if (!((P - point).len() < tol))
        return 0;
    if (!is_null_ref(param_out))
        param_out = 0.0;
    return 1;
}

law *degenerate_curve::law_form() const { return new vector_law(point); }

int degenerate_curve::type() const { return 3; }
char const *degenerate_curve::type_name() const { return "degenerate_curve"; }

void degenerate_curve::save() const {
    // Streams of version 103 and later name the kind by text, older ones by number.
    if (save_version_number >= 103)
        write_id(type_name());
    else
        write_int(type());
    save_data();
}

void degenerate_curve::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    if (leader == nullptr)
        leader = "";
    obri_fprintf(fp, "degenerate_curve:\n%s", leader);
    point.debug(fp);
    obri_fprintf(fp, "\n%srange ", leader);
    subset_range.debug(fp);
}

degenerate_curve degenerate_curve::operator-() const { return degenerate_curve(point); }

void degenerate_curve::save_data() const {
    // restore_data reads in this same order, the point and then the base class data, so the two
    // must be changed as a pair.
    write_position(point);
    curve::save_data();
}

void degenerate_curve::restore_data() {
    point = read_position();
    curve::restore_data();
}

degenerate_curve operator*(degenerate_curve const &d, transf const &t) {
    degenerate_curve r(d);
    r *= t;
    return r;
}

curve *restore_degenerate_curve() { return restore_curve_kind<degenerate_curve>(); }
