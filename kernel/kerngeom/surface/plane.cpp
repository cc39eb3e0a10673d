#include "kernel/kerngeom/surface/plane.h"

#include <math.h>
#include <string.h>

#include <string>

#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"

namespace {

restore_su_def plane_restore_def(1, "plane", restore_plane);

// The range of c · [lo, hi] when c is not 0, looking only at the bounds the interval has;
// `has` says which ends of the result exist.
struct term {
    double lo = 0.0, hi = 0.0;
    bool has_lo = true, has_hi = true;
};

term scaled(interval const &r, double c) {
    term t;
    if (c == 0.0)
        return t;
    bool below = r.bounded_below(), above = r.bounded_above();
    if (c > 0.0) {
        t.has_lo = below;
        t.has_hi = above;
        if (below)
            t.lo = c * r.start_pt();
        if (above)
            t.hi = c * r.end_pt();
    } else {
        t.has_lo = above;
        t.has_hi = below;
        if (above)
            t.lo = c * r.end_pt();
        if (below)
            t.hi = c * r.start_pt();
    }
    return t;
}

}  // namespace

plane::plane() : root_point(0.0, 0.0, 0.0), normal(null_unitvec), u_deriv(null_vector), reverse_v(0) {}

plane::plane(position const &root, unit_vector const &norm)
    : root_point(root), normal(norm), u_deriv(null_vector), reverse_v(0) {
    if (normal.len() != 0.0)
        u_deriv = u_axis();
}

// Member by member.
plane::plane(plane const &) = default;
plane &plane::operator=(plane const &) = default;

plane::~plane() = default;

vector plane::u_axis() const {
    vector w = u_deriv - (u_deriv % normal) * normal;
    if (w.len() >= resabs)
        return w;
    w = y_axis * normal;
    if (w.len() < 0.5)
        w = x_axis * normal;
    double l = w.len();
    if (l == 0.0) {
        sys_error(ZERO_PLANE_NORM);
        return null_vector;
    }
    return w / l;
}

vector plane::v_axis() const {
    vector U = u_axis();
    return reverse_v ? U * normal : normal * U;
}

surface *plane::make_copy() const { return new plane(*this); }

bool plane::operator==(surface const &other) const {
    if (other.type() != 1)
        return false;
    plane const &p = static_cast<plane const &>(other);
    return (root_point - p.root_point).len() <= resabs && (normal - p.normal).len() <= resnor &&
           (u_deriv - p.u_deriv).len() <= resnor && reverse_v == p.reverse_v;
}

surface &plane::operator*=(transf const &t) {
    root_point *= t;
    normal *= t;
    u_deriv *= t;
    if (t.reflect())
        reverse_v = !reverse_v;
    return *this;
}

surface &plane::negate() {
    normal = -normal;
    reverse_v = !reverse_v;
    return *this;
}

int plane::undef() const { return normal.x() == 0.0 && normal.y() == 0.0 && normal.z() == 0.0; }

box plane::bound(box const &b, transf const &t) const {
    plane c = *this * t;
    par_box r = c.param_range(b);
    return c.bound(r, NULL_REF) & b;
}

// The rectangle's sides combine by sign, coordinate by coordinate. A side that is not bounded
// leaves the coordinates that it reaches unbounded on that side.
box plane::bound(par_box const &r, transf const &t) const {
    if (is_null_ref(r))
        return box();
    vector U = u_axis();
    vector V = v_axis();
    position root = root_point;
    if (!is_null_ref(t)) {
        U *= t;
        V *= t;
        root *= t;
    }
    interval ur = r.u_range(), vr = r.v_range();
    interval axes[3];
    for (int i = 0; i < 3; ++i) {
        term a = scaled(ur, U.component(i));
        term b = scaled(vr, V.component(i));
        double lo = root.coordinate(i) + a.lo + b.lo;
        double hi = root.coordinate(i) + a.hi + b.hi;
        bool has_lo = a.has_lo && b.has_lo, has_hi = a.has_hi && b.has_hi;
        if (has_lo && has_hi)
            axes[i] = interval(lo, hi);
        else if (has_lo)
            axes[i] = interval(finite_below_interval, lo, NULL_REF);
        else if (has_hi)
            axes[i] = interval(finite_above_interval, NULL_REF, hi);
        else
            axes[i] = unbounded_interval();
    }
    return box(axes[0], axes[1], axes[2]);
}

surf_normcone plane::normal_cone(par_box const &, int, transf const &t) const {
    unit_vector axis = normal;
    if (!is_null_ref(t))
        axis *= t;
    return surf_normcone(axis, 0.0, surface_vardir_none, 0, 0);
}

unit_vector plane::point_normal(position const &, par_pos const &) const { return normal; }

void plane::point_prin_curv(position const &, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                            par_pos const &) const {
    vector U = u_axis();
    vector V = reverse_v ? U * normal : normal * U;
    if (!is_null_ref(dir1))
        dir1 = normalise(U);
    if (!is_null_ref(dir2))
        dir2 = normalise(V);
    if (!is_null_ref(cur1))
        cur1 = 0.0;
    if (!is_null_ref(cur2))
        cur2 = 0.0;
}

double plane::point_cross(position const &, unit_vector const &, par_pos const &) const {
    surface_evaluator_poll();
    return 0.0;
}

void plane::point_perp(position const &p, position &foot, unit_vector &norm, surf_princurv &curv,
                       par_pos const &, par_pos &param_out) const {
    surface_evaluator_poll();
    if (!is_null_ref(foot))
        foot = p + ((root_point - p) % normal) * normal;
    if (!is_null_ref(norm))
        norm = normal;
    if (!is_null_ref(curv))
        point_prin_curv(p, curv.dir1, curv.cur1, curv.dir2, curv.cur2, NULL_REF);
    if (!is_null_ref(param_out))
        param_out = param(p, NULL_REF);
}

par_pos plane::param(position const &p, par_pos const &) const {
    surface_evaluator_poll();
    vector U = u_axis();
    vector V = reverse_v ? U * normal : normal * U;
    vector w = p - root_point;
    double uu = U % U;
    return par_pos((w % U) / uu, (w % V) / uu);
}

par_vec plane::param_unitvec(unit_vector const &dir, par_pos const &) const {
    surface_evaluator_poll();
    vector U = u_axis();
    vector V = reverse_v ? U * normal : normal * U;
    double uu = U % U;
    return par_vec((dir % U) / uu, (dir % V) / uu);
}

void plane::eval(par_pos const &uv, position &pos, vector *first, vector *second) const {
    surface_evaluator_poll();
    bool want_pos = !is_null_ref(pos);
    if (want_pos || first) {
        vector U = u_axis();
        vector V = reverse_v ? U * normal : normal * U;
        if (want_pos)
            pos = root_point + uv.u * U + uv.v * V;
        if (first) {
            first[0] = U;
            first[1] = V;
        }
    }
    if (second)
        for (int j = 0; j < 3; ++j)
            second[j] = null_vector;
}

unit_vector plane::eval_normal(par_pos const &) const {
    surface_evaluator_poll();
    return normal;
}

void plane::eval_prin_curv(par_pos const &, unit_vector &dir1, double &cur1, unit_vector &dir2,
                           double &cur2) const {
    surface_evaluator_poll();
    point_prin_curv(NULL_REF, dir1, cur1, dir2, cur2, NULL_REF);
}

double plane::eval_cross(par_pos const &, unit_vector const &) const {
    surface_evaluator_poll();
    return 0.0;
}

int plane::evaluate(par_pos const &uv, position &pos, vector **derivs, int nd, evaluate_surface_quadrant) const {
    surface_evaluator_poll();
    bool want_pos = !is_null_ref(pos);
    bool want_first = nd >= 1 && derivs && derivs[0];
    if (want_pos || want_first) {
        vector U = u_axis();
        vector V = reverse_v ? U * normal : normal * U;
        if (want_pos)
            pos = root_point + uv.u * U + uv.v * V;
        if (want_first) {
            derivs[0][0] = U;
            derivs[0][1] = V;
        }
    }
    if (nd <= 0)
        return 0;
    if (derivs)
        for (int i = 2; i <= nd; ++i)
            if (derivs[i - 1])
                for (int j = 0; j <= i; ++j)
                    derivs[i - 1][j] = null_vector;
    return nd;
}

int plane::accurate_derivs(par_box const &) const { return 9999; }

int plane::planar(position &root, unit_vector &norm) const {
    if (!is_null_ref(root))
        root = root_point;
    if (!is_null_ref(norm))
        norm = normal;
    return 1;
}

par_box plane::param_range(box const &b) const { return par_box(param_range_u(b), param_range_v(b)); }

interval plane::param_range_u(box const &b) const {
    if (is_null_ref(b))
        return subset_range.u_range();
    vector U = u_axis();
    unit_vector dir = normalise(U);
    return ((b % dir) - (root_point % static_cast<vector const &>(dir))) / U.len() & subset_range.u_range();
}

interval plane::param_range_v(box const &b) const {
    if (is_null_ref(b))
        return subset_range.v_range();
    vector V = v_axis();
    unit_vector dir = normalise(V);
    return ((b % dir) - (root_point % static_cast<vector const &>(dir))) / V.len() & subset_range.v_range();
}

int plane::left_handed_uv() const { return reverse_v; }

curve *plane::u_param_line(double v) const {
    vector U = u_axis();
    vector V = reverse_v ? U * normal : normal * U;
    return new straight(root_point + v * V, normalise(U), U.len());
}

curve *plane::v_param_line(double u) const {
    vector U = u_axis();
    vector V = reverse_v ? U * normal : normal * U;
    return new straight(root_point + u * U, normalise(V), V.len());
}

int plane::test_point_tol(position const &p, double tol, par_pos const &, par_pos &param_out) const {
    if (!is_null_ref(param_out))
        param_out = param(p, NULL_REF);
    return fabs((p - root_point) % normal) < D3_max(tol, resabs);
}

int plane::type() const { return 1; }
char const *plane::type_name() const { return "plane"; }

void plane::save() const {
    if (save_version_number >= 103)
        write_id("plane");
    else
        write_int(1);
    save_data();
}

void plane::save_data() const {
    // Below 103 the u direction is not written and the reader derives it from the normal: a
    // plane whose normal gives none would be refused there, so it is refused here.
    if (save_version_number < 103) {
        plane as_read(*this);
        as_read.u_deriv = null_vector;
        as_read.u_axis();
    }
    write_position(root_point);
    write_vector(normal);
    if (save_version_number >= 103) {
        write_vector(u_deriv);
        write_logical(reverse_v, 200, "forward_v", "reverse_v");
    }
    surface::save_data();
}

void plane::restore_data() {
    root_point = read_position();
    normal = read_unit_vector();
    if (restore_version_number >= 103) {
        u_deriv = read_vector();
        reverse_v = read_logical("forward_v", "reverse_v");
        vector U = u_axis();
        if (!same_vector(U, u_deriv, resabs)) {
            u_deriv = U;
            sys_warning(CHANGE_PLANE_U_DERIV);
        }
    } else {
        u_deriv = u_axis();
        reverse_v = 0;
    }
    surface::restore_data();
}

void plane::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "plane:\n%s", lead);
    root_point.debug(fp);
    obri_fprintf(fp, "\n%s", lead);
    normal.debug(fp);
    obri_fprintf(fp, "\n%su direction ", lead);
    u_deriv.debug(fp);
    if (reverse_v)
        obri_fprintf(fp, ", reversed v");
    debug_range(lead, fp);
}

plane plane::operator-() const { return negated_copy(*this); }

plane operator*(plane const &p, transf const &t) { return transformed_copy(p, t); }

surface *restore_plane() { return restore_surface_kind<plane>(); }
