/*
 * Implements a curve whose position, unit tangent and curvature are known at its two ends and
 * nowhere between. The evaluators match a parameter or point to the start or the end and return
 * that end's stored values, reporting MIDDLE_OF_UNDEFC for a place between; bounds and lengths use
 * the two end points or the straight chord. Transforming and negating rewrite the stored ends in
 * place, while saving and restoring pass them through in one fixed sequence, followed by the base
 * class's data.
 */
#include "kernel/kerngeom/curve/undefc.h"

#include "kernel/kerngeom/curve/curve_errmod.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/constants.h"

namespace {
// The number and the name must agree with type() and type_name(), because save() writes one or the
// other as the curve's tag.
restore_cu_def undefc_def(21, "undefc", restore_undefc);
}  // namespace

undefc::undefc()
    : start_point(0.0, 0.0, 0.0),
      start_dir(null_unitvec),
      start_curv(0.0, 0.0, 0.0),
      end_point(0.0, 0.0, 0.0),
      end_dir(null_unitvec),
      end_curv(0.0, 0.0, 0.0) {}

undefc::undefc(position const &sp, unit_vector const &sd, vector const &sc, position const &ep,
               unit_vector const &ed, vector const &ec)
    : start_point(sp), start_dir(sd), start_curv(sc), end_point(ep), end_dir(ed), end_curv(ec) {}

undefc::~undefc() {}

curve *undefc::make_copy() const { return new undefc(*this); }

curve &undefc::operator*=(transf const &t) {
    if (is_null_ref(t))
        return *this;
    double s = t.scaling();
    start_point *= t;
    end_point *= t;
    start_dir *= t;
    end_dir *= t;
    start_curv *= t;
    end_curv *= t;
    // A zero scale leaves nothing to divide by.
    if (s != 0.0) {
        // A scale s multiplies radii by s, so curvature must end up divided by s. The transform
        // has already multiplied the vector by s, hence the square: with s = 2 a curvature of
        // length 0.5 becomes 1.0 and then 0.25, matching a radius that grew from 2 to 4.
        start_curv /= s * s;
        end_curv /= s * s;
    }
    return *this;
}

curve &undefc::negate() {
    position p = start_point;
    start_point = end_point;
    end_point = p;
    unit_vector d = start_dir;
    start_dir = -end_dir;
    end_dir = -d;
    vector k = start_curv;
    // Curvature is a second derivative along the curve, so reversing travel changes its sign twice
    // and the vectors only trade places.
    start_curv = end_curv;
    end_curv = k;
    subset_range = -subset_range;
    return *this;
}

box undefc::bound(box const &region, transf const &t) const { return bound(start_point, end_point, t) & region; }

box undefc::bound(interval const &, transf const &t) const { return bound(start_point, end_point, t); }

box undefc::bound(position const &p0, position const &p1, transf const &t) const {
    if (is_null_ref(p0) || is_null_ref(p1))
        return box();
    return box(p0 * t, p1 * t);
}

curve_tancone undefc::tangent_cone(interval const &, int, transf const &) const {
    // A half angle of PI admits every direction, since nothing is known of the tangent between the
    // ends; the choice of axis is immaterial.
    return curve_tancone(x_axis, PI, 0, 0);
}

unit_vector undefc::point_direction(position const &P, parameter const &) const {
    if (VEC_equal(P, start_point))
        return start_dir;
    if (VEC_equal(P, end_point))
        return end_dir;
    sys_error(MIDDLE_OF_UNDEFC);
    return null_unitvec;
}

vector undefc::point_curvature(position const &P, parameter const &) const {
    if (VEC_equal(P, start_point))
        return start_curv;
    if (VEC_equal(P, end_point))
        return end_curv;
    sys_error(MIDDLE_OF_UNDEFC);
    return null_vector;
}

void undefc::point_perp(position const &P, position &foot, unit_vector &tangent, vector &curvature,
                        parameter const &, parameter &param_out) const {
    vector d0 = P - start_point, d1 = P - end_point;
    bool perp0 = fabs(d0 % start_dir) < resabs;
    bool perp1 = fabs(d1 % end_dir) < resabs;
    bool at_start;
    // An end whose perpendicular plane holds P is preferred even when the other end is nearer.
    // With both tangents along x, start (0,0,0), end (1,4,0) and P (0,5,0), the dot products are 0
    // and -1, so the start is chosen at distance 5 although the end is about 1.4 away. If both or
    // neither qualify, the nearer end wins and a tie goes to the start.
    if (perp0 != perp1)
        at_start = perp0;
    else
        at_start = d1.len() >= d0.len();
    bool perp = at_start ? perp0 : perp1;
    if (!is_null_ref(foot))
        foot = at_start ? start_point : end_point;
    if (!is_null_ref(tangent))
        tangent = perp ? (at_start ? start_dir : end_dir) : null_unitvec;
    if (!is_null_ref(curvature))
        curvature = perp ? (at_start ? start_curv : end_curv) : null_vector;
    if (!is_null_ref(param_out))
        param_out = at_start ? 0.0 : 1.0;
}

double undefc::param(position const &P, parameter const &) const {
    if (VEC_equal(P, start_point))
        return 0.0;
    if (VEC_equal(P, end_point))
        return 1.0;
    sys_error(MIDDLE_OF_UNDEFC);
    return 0.0;
}

void undefc::eval(double t, position &P, vector &D1, vector &D2, int, int) const {
    // The comparison is exact, so a parameter that carries rounding error counts as interior and
    // leaves the outputs unwritten.
    bool at_start = t == 0.0;
    if (!at_start && t != 1.0) {
        sys_error(MIDDLE_OF_UNDEFC);
        return;
    }
    if (!is_null_ref(P))
        P = at_start ? start_point : end_point;
    // The unit tangent serves as first derivative, which makes the speed 1, as eval_deriv_len
    // reports, and lets the curvature vector stand as the second derivative.
    if (!is_null_ref(D1))
        D1 = at_start ? start_dir : end_dir;
    if (!is_null_ref(D2))
        D2 = at_start ? start_curv : end_curv;
}

double undefc::eval_deriv_len(double, int, int) const { return 1.0; }

vector undefc::eval_curvature(double t, int, int) const {
    if (t == 0.0)
        return start_curv;
    if (t == 1.0)
        return end_curv;
    sys_error(MIDDLE_OF_UNDEFC);
    return null_vector;
}

int undefc::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side) const {
    // A derivative that was not asked for, or has no slot, becomes a null reference, which eval
    // skips.
    vector &D1 = (nd > 0 && derivs && derivs[0]) ? *derivs[0] : null_ref_object<vector>();
    vector &D2 = (nd > 1 && derivs && derivs[1]) ? *derivs[1] : null_ref_object<vector>();
    eval(t, P, D1, D2);
    if (nd <= 0)
        return 0;
    // Orders from the third up come back as zero, yet count towards the returned nd.
    if (derivs)
        for (int i = 2; i < nd; ++i)
            if (derivs[i])
                *derivs[i] = null_vector;
    return nd;
}

int undefc::accurate_derivs(interval const &) const { return 9999; }

curve_boundcyl undefc::enclosing_cylinder(interval const &) const {
    return curve_boundcyl(start_point, start_dir, 0.0);
}

int undefc::periodic() const { return 0; }
int undefc::closed() const { return VEC_equal(start_point, end_point); }
double undefc::param_period() const { return 0.0; }
interval undefc::param_range(box const &) const { return interval(0.0, 1.0) & subset_range; }

double undefc::length(double t0, double t1) const { return (end_point - start_point).len() * (t1 - t0); }

double undefc::length_param(double base, double len) const {
    double chord = (end_point - start_point).len();
    // Coincident ends give no measure along the curve.
    if (chord == 0.0)
        return base;
    // Inverse of length(): with a chord of 10, base 0.25 and len 5 the result is 0.75. It is not
    // clamped to [0, 1].
    return base + len / chord;
}

curve_extremum *undefc::find_extrema(unit_vector const &) const { return nullptr; }

int undefc::test_point_tol(position const &P, double tol, parameter const &, parameter &param_out) const {
    // An end counts only while subset_range contains its parameter. The distance test is strict,
    // so a zero tolerance accepts nothing, not even the end point itself.
    if ((subset_range >> 0.0) && (P - start_point).len() < tol) {
        if (!is_null_ref(param_out))
            param_out = 0.0;
        return 1;
    }
    if ((subset_range >> 1.0) && (P - end_point).len() < tol) {
        if (!is_null_ref(param_out))
            param_out = 1.0;
        return 1;
    }
    return 0;
}

int undefc::type() const { return 21; }
char const *undefc::type_name() const { return "undefc"; }

void undefc::save() const {
    if (save_version_number >= 103)
        write_id(type_name());
    else
        write_int(type());
    save_data();
}

void undefc::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    if (leader == nullptr)
        leader = "";
    obri_fprintf(fp, "undefc:\n%s", leader);
    start_point.debug(fp);
    obri_fprintf(fp, "\n%s", leader);
    start_dir.debug(fp);
    obri_fprintf(fp, "\n%s", leader);
    start_curv.debug(fp);
    obri_fprintf(fp, "\n%s", leader);
    end_point.debug(fp);
    obri_fprintf(fp, "\n%s", leader);
    end_dir.debug(fp);
    obri_fprintf(fp, "\n%s", leader);
    end_curv.debug(fp);
    obri_fprintf(fp, "\n%srange ", leader);
    subset_range.debug(fp);
}

undefc undefc::operator-() const {
    undefc r(*this);
    r.negate();
    return r;
}

void undefc::save_data() const {
    // restore_data() reads in exactly this order, so a change here needs the same change there.
    write_position(start_point);
    write_vector(start_dir);
    write_vector(start_curv);
    write_position(end_point);
    write_vector(end_dir);
    write_vector(end_curv);
    curve::save_data();
}

void undefc::restore_data() {
    start_point = read_position();
    start_dir = read_unit_vector();
    start_curv = read_vector();
    end_point = read_position();
    end_dir = read_unit_vector();
    end_curv = read_vector();
    curve::restore_data();
}

undefc operator*(undefc const &u, transf const &t) {
    undefc r(u);
    r *= t;
    return r;
}

curve *restore_undefc() { return restore_curve_kind<undefc>(); }
