/*
 * Evaluates, inverts, bounds, transforms and saves a sphere held as a centre, a signed radius and
 * two axis directions. The parametric evaluators rebuild their frame from those fields at each
 * call, so nothing is cached and a changed field takes effect at once. Positions use the size of
 * the radius, while normals, curvatures and handedness use its sign. The methods that start from a
 * space point work on its vector from the centre, and several compare lengths with resabs to catch
 * the centre and the poles, where a direction or longitude is lost.
 */
#include "kernel/kerngeom/surface/sphere.h"

#include <math.h>

#include <string>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/revolved_box.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/constants.h"

namespace {

// The number and name must match what save writes and type() returns, or saved spheres can't be
// found again.
restore_su_def sphere_restore_def(3, "sphere", restore_sphere);

// The frame of the parameterisation.
struct sphere_frame {
    // Orthonormal as long as uv_origin is perpendicular to pole_dir, which the formulas below take
    // for granted.
    vector X, Y, Z;
    double R;
};

sphere_frame frame_of(sphere const &s) {
    sphere_frame f;
    f.X = s.uv_origin;
    f.Z = s.pole_dir;
    f.Y = f.Z * f.X;
    if (s.reverse_v)
        f.Y = -f.Y;
    f.R = fabs(s.radius);
    return f;
}

// The unit equatorial direction at longitude v; de_of is its derivative in v, also of unit length
// and perpendicular to it.
vector e_of(sphere_frame const &f, double v) { return cos(v) * f.X + sin(v) * f.Y; }
vector de_of(sphere_frame const &f, double v) { return -sin(v) * f.X + cos(v) * f.Y; }

}  // namespace

sphere::sphere() : centre(0.0, 0.0, 0.0), radius(0.0), uv_origin(x_axis), pole_dir(z_axis), reverse_v(0) {}

sphere::sphere(position const &c, double r) : centre(c), radius(r), uv_origin(x_axis), pole_dir(z_axis), reverse_v(0) {}

// Member by member.
sphere::sphere(sphere const &) = default;
sphere &sphere::operator=(sphere const &) = default;

sphere::~sphere() = default;

surface *sphere::make_copy() const { return new sphere(*this); }

bool sphere::operator==(surface const &other) const {
    // The type number guards the cast. After it the radius is compared exactly and with its sign,
    // so a hollow sphere never equals a solid one, while the centre and directions have
    // tolerances. The subset range is not compared.
    if (other.type() != 3)
        return false;
    sphere const &s = static_cast<sphere const &>(other);
    return (centre - s.centre).len() <= resabs && radius == s.radius && (uv_origin - s.uv_origin).len() <= resnor &&
           (pole_dir - s.pole_dir).len() <= resnor && reverse_v == s.reverse_v;
}

surface &sphere::operator*=(transf const &t) {
    if (is_null_ref(t))
        return *this;
    if (t.shear()) {
        sys_error(SHEAR_SPHERE);
        return *this;
    }
    centre *= t;
    radius *= t.scaling();
    uv_origin *= t;
    pole_dir *= t;
    // Y is rebuilt as a cross product, which doesn't follow a reflection. Mirroring z turns Z =
    // (0,0,1) into (0,0,-1) while X = (1,0,0) stays, so Z × X changes from (0,1,0) to (0,-1,0);
    // flipping the flag brings Y back to (0,1,0), its true image.
    if (t.reflect())
        reverse_v = !reverse_v;
    return *this;
}

surface &sphere::negate() {
    // The parameterisation takes |radius|, so each (u, v) keeps its point and just the normals,
    // curvature signs and handedness change.
    radius = -radius;
    return *this;
}

int sphere::undef() const { return radius == 0.0; }

box sphere::bound(box const &b, transf const &t) const {
    sphere s = *this * t;
    // param_range ignores b, so this is the box of the whole transformed sphere, cut down to b.
    par_box r = s.param_range(b);
    return s.bound(r, NULL_REF) & b;
}

// The box of a torus of major radius 0: for cos u >= 0 the extreme of a coordinate over v is at
// the extreme of D_i, then the extreme over u of rho cos u + Z_i sin u.
box sphere::bound(par_box const &r, transf const &t) const {
    if (is_null_ref(r)) {
        position c = is_null_ref(t) ? centre : centre * t;
        double R = fabs(radius) * (is_null_ref(t) ? 1.0 : t.scaling());
        return box(c - vector(R, R, R), c + vector(R, R, R));
    }
    sphere s = *this * t;
    sphere_frame f = frame_of(s);
    auto extreme = [](revolved_terms const &k, double phi, int, revolved_rect const &l, revolved_trig const &c) {
        double rho;
        // rho is the largest D_i over the v range: the full amplitude when its peak angle lies
        // inside, else the larger of the two end values, which may be negative.
        if (phi <= l.v_hi) {
            rho = sqrt(k.X * k.X + k.Y * k.Y);
        } else {
            double a = k.X * c.cv_lo + k.Y * c.sv_lo, b = k.X * c.cv_hi + k.Y * c.sv_hi;
            rho = a > b ? a : b;
        }
        // The peak over u is at atan2(N, rho) when rho is positive. Otherwise no interior peak
        // exists for cos u >= 0, and -π falls below u_lo on the natural range, which forces the
        // comparison of the ends.
        double psi = rho <= resnor ? -PI : atan2(k.N, rho);
        double g;
        if (psi < l.u_lo || psi > l.u_hi) {
            double a = rho * c.cu_lo + k.N * c.su_lo, b = rho * c.cu_hi + k.N * c.su_hi;
            g = a > b ? a : b;
        } else if (phi > l.v_hi) {
            g = sqrt(rho * rho + k.N * k.N);
        } else {
            // Both peaks are inside, and the i-th components of three orthonormal vectors have
            // squares that sum to 1.
            g = 1.0;
        }
        // On the second pass s is negative, so the maximum of the negated terms becomes the offset
        // of the minimum.
        return g * k.s;
    };
    return revolved_box(s.centre, f.X, f.Y, f.Z, 0.0, f.R, revolved_rect_of(r.u_range(), r.v_range(), HALF_PI),
                        extreme);
}

surf_normcone sphere::normal_cone(par_box const &r, int, transf const &t) const {
    surface_evaluator_poll();
    interval ur = is_null_ref(r) ? unbounded_interval() : r.u_range();
    interval vr = is_null_ref(r) ? unbounded_interval() : r.v_range();
    revolved_rect const l = revolved_rect_of(ur, vr, HALF_PI);
    double const u_lo = l.u_lo, u_hi = l.u_hi, v_lo = l.v_lo, v_hi = l.v_hi;
    double m = (v_lo + v_hi) * 0.5, h = (v_hi - v_lo) * 0.5;
    unit_vector Z = hollow() ? -pole_dir : pole_dir;
    unit_vector axis;
    double angle;
    // With v spanning half a turn or more, the candidates are an equatorial axis with angle h, the
    // pole axis with angle a, and the opposite pole with angle b; the smallest angle wins. For the
    // northern hemisphere over all v, h = π, a = π/2 and b = π, giving Z and π/2.
    if (h >= HALF_PI) {
        double a = HALF_PI - u_lo, b = HALF_PI + u_hi;
        if (h <= b && h <= a) {
            axis = eval_normal(par_pos(0.0, m));
            angle = h;
        } else if (h <= b) {
            axis = Z;
            angle = a;
        } else if (a <= b) {
            axis = Z;
            angle = a;
        } else {
            axis = -Z;
            angle = b;
        }
    } else {
        double s_lo = sin(u_lo), c_lo = cos(u_lo), s_hi = sin(u_hi), c_hi = cos(u_hi);
        double k = cos(h);
        double al = s_lo, be = c_lo;
        // For a narrow v range the axis lies in the middle meridian, with al and be the sine and
        // cosine of its latitude. They are chosen to make equal angles with the lower and upper
        // corners. When the latitudes coincide the quotient would be 0/0, so the starting values
        // stay.
        if (fabs(u_lo - u_hi) > resnor) {
            double x = (c_lo - c_hi) * k, y = s_hi - s_lo;
            double l = sqrt(x * x + y * y);
            al = x / l;
            be = y / l;
        }
        double tau = -1.0;
        double l0 = sqrt(s_lo * s_lo + (c_lo * k) * (c_lo * k));
        double a0 = s_lo / l0;
        // An equal-angle axis below the direction midway between the two lower corners gives a
        // needlessly wide cone. The axis moves to that midpoint, and tau, half the distance
        // between the corners, is the sine of the cone angle. The upper corners get the same
        // treatment below.
        if (al < a0) {
            al = a0;
            be = c_lo * k / l0;
            tau = sin(h) * c_lo;
        } else {
            double l1 = sqrt(s_hi * s_hi + (c_hi * k) * (c_hi * k));
            double a1 = s_hi / l1;
            if (al > a1) {
                al = a1;
                be = c_hi * k / l1;
                tau = sin(h) * c_hi;
            }
        }
        axis = eval_normal(par_pos(atan2(al, be), m));
        // A negative tau means neither pair took over, so the angle is measured to one corner; the
        // others are equally far. For u in [0, π/2] and h = π/4 the cosine is about 0.577, an
        // angle of about 54.7 degrees.
        if (tau < 0.0) {
            double d = axis % eval_normal(par_pos(u_lo, v_lo));
            double root = fabs(d) >= 1.0 ? 0.0 : sqrt(1.0 - d * d);
            angle = atan2(root, d);
        } else {
            double c2 = 1.0 - tau * tau;
            angle = atan2(tau, c2 > 0.0 ? sqrt(c2) : 0.0);
        }
        if (angle < 0.0)
            angle += TWO_PI;
    }
    double ul = ur.finite() ? ur.length() : u_hi - u_lo;
    double vl = vr.finite() ? vr.length() : v_hi - v_lo;
    surface_vardir dir = ul <= vl ? surface_vardir_v : surface_vardir_u;
    // Rotation, reflection and uniform scaling preserve angles, so the axis alone is moved.
    unit_vector moved = is_null_ref(t) ? axis : axis * t;
    return surf_normcone(moved, angle, dir, 0, 0);
}

unit_vector sphere::point_normal(position const &p, par_pos const &) const {
    surface_evaluator_poll();
    unit_vector n = normalise(p - centre);
    return hollow() ? -n : n;
}

void sphere::point_prin_curv(position const &p, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                             par_pos const &) const {
    surface_evaluator_poll();
    vector const Z = pole_dir;
    vector w = p - centre;
    vector t = Z * w;
    // On the polar axis Z × w vanishes. The longitude 0 tangent stands in, and w loses its
    // sideways remnant so that d stays perpendicular to t.
    if (t.len() < resabs) {
        t = Z * static_cast<vector const &>(uv_origin);
        w = (w % Z) * Z;
    }
    vector d = w * t;
    if (d.len() < resabs)
        d = Z * t;
    if (reverse_v)
        t = -t;
    if (!is_null_ref(dir1))
        dir1 = normalise(d);
    if (!is_null_ref(dir2))
        dir2 = normalise(t);
    if (!is_null_ref(cur1))
        cur1 = 1.0 / radius;
    if (!is_null_ref(cur2))
        cur2 = 1.0 / radius;
}

double sphere::point_cross(position const &, unit_vector const &, par_pos const &) const {
    surface_evaluator_poll();
    // The same in all directions; the sign is kept, so a radius of -2 gives -0.5.
    return 1.0 / radius;
}

void sphere::point_perp(position const &p, position &foot, unit_vector &normal_out, surf_princurv &curv,
                        par_pos const &guess, par_pos &param_out) const {
    surface_evaluator_poll();
    vector w = p - centre;
    // The centre is equally far from every surface point, so the guess picks the foot, or the x
    // direction when there is none.
    if (w.len() < resabs)
        w = is_null_ref(guess) ? vector(1.0, 0.0, 0.0) : eval_position(guess) - centre;
    unit_vector n = normalise(w);
    if (hollow())
        n = -n;
    // For a hollow sphere the two negative signs cancel and the foot stays on p's side: radius -2
    // and w = (5,0,0) give n = (-1,0,0) and a foot at centre + (2,0,0).
    position F = centre + radius * n;
    if (!is_null_ref(foot))
        foot = F;
    if (!is_null_ref(normal_out))
        normal_out = n;
    if (!is_null_ref(curv))
        curv = point_prin_curv(F);
    if (!is_null_ref(param_out))
        param_out = param(F, NULL_REF);
}

par_pos sphere::param(position const &p, par_pos const &guess) const {
    surface_evaluator_poll();
    vector w = p - centre;
    if (w.len() < resabs)
        return is_null_ref(guess) ? par_pos(0.0, 0.0) : guess;
    vector const Z = pole_dir;
    double y = w % Z;
    vector wp = w - y * Z;
    double x = wp.len();
    // x is a length and never negative, which keeps u within [-π/2, π/2]. The radius plays no
    // part, so a point off the surface gets the parameters of its radial projection.
    double u = atan2(y, x);
    double v;
    if (x >= resabs) {
        double b = wp % (Z * static_cast<vector const &>(uv_origin));
        if (reverse_v)
            b = -b;
        // With the default axes, w = (0,2,0) gives b = 2 and v = π/2, or -π/2 when reverse_v is
        // set.
        v = atan2(b, wp % uv_origin);
    } else {
        v = is_null_ref(guess) ? -PI : guess.v;
    }
    return par_pos(u, v);
}

par_vec sphere::param_unitvec(unit_vector const &dir, par_pos const &uv) const {
    surface_evaluator_poll();
    vector first[2];
    eval(uv, NULL_REF, first, nullptr);
    vector const &Pu = first[0], &Pv = first[1];
    // Pu and Pv are perpendicular, so each rate is a separate projection. At a pole Pv vanishes
    // and the division would fail; the result there ignores dir and steps along u towards the
    // equator at unit speed.
    if (Pv.len() >= resabs)
        return par_vec((dir % Pu) / (Pu % Pu), (dir % Pv) / (Pv % Pv));
    double R = fabs(radius);
    return par_vec(uv.u < 0.0 ? 1.0 / R : -1.0 / R, 0.0);
}

void sphere::eval(par_pos const &uv, position &pos, vector *first, vector *second) const {
    surface_evaluator_poll();
    sphere_frame f = frame_of(*this);
    double cu = cos(uv.u), su = sin(uv.u);
    vector e = e_of(f, uv.v), de = de_of(f, uv.v);
    vector w = f.R * cu * e + f.R * su * f.Z;
    if (!is_null_ref(pos))
        pos = centre + w;
    if (first) {
        first[0] = -f.R * su * e + f.R * cu * f.Z;
        first[1] = f.R * cu * de;
    }
    if (second) {
        second[0] = -w;
        second[1] = -f.R * su * de;
        second[2] = -f.R * cu * e;
    }
}

unit_vector sphere::eval_normal(par_pos const &uv) const {
    surface_evaluator_poll();
    sphere_frame f = frame_of(*this);
    // Built from the frame rather than from Pu × Pv, so it stays defined at the poles, where Pv is
    // zero.
    unit_vector n = normalise(cos(uv.u) * e_of(f, uv.v) + sin(uv.u) * f.Z);
    return radius < 0.0 ? -n : n;
}

void sphere::eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                            double &cur2) const {
    surface_evaluator_poll();
    vector first[2];
    eval(uv, NULL_REF, first, nullptr);
    unit_vector d2 = normalise(first[1]);
    if (left_handed_uv())
        d2 = -d2;
    if (!is_null_ref(dir1))
        dir1 = normalise(first[0]);
    if (!is_null_ref(dir2))
        dir2 = d2;
    if (!is_null_ref(cur1))
        cur1 = 1.0 / radius;
    if (!is_null_ref(cur2))
        cur2 = 1.0 / radius;
}

double sphere::eval_cross(par_pos const &, unit_vector const &) const {
    surface_evaluator_poll();
    return 1.0 / radius;
}

int sphere::evaluate(par_pos const &uv, position &pos, vector **derivs, int nd, evaluate_surface_quadrant) const {
    surface_evaluator_poll();
    sphere_frame f = frame_of(*this);
    double cu = cos(uv.u), su = sin(uv.u);
    vector e = e_of(f, uv.v), de = de_of(f, uv.v);
    vector w = f.R * cu * e + f.R * su * f.Z;
    if (!is_null_ref(pos))
        pos = centre + w;
    if (nd <= 0)
        return 0;
    if (!derivs)
        return nd;
    vector Pu = -f.R * su * e + f.R * cu * f.Z;
    // Row i - 1 needs room for i + 1 vectors; entry j is differentiated i - j times in u and j
    // times in v. Sine and cosine repeat after four derivatives, hence the parity and sign tests.
    // For i = 3, j = 2, fk = -R sin u and ej = -e, giving R sin u e.
    for (int i = 1; i <= nd; ++i) {
        vector *row = derivs[i - 1];
        if (!row)
            continue;
        vector r0 = (i % 2 == 0) ? w : Pu;
        row[0] = ((i / 2) % 2 == 1) ? -r0 : r0;
        // The Z term doesn't depend on v, so it drops out of all mixed and pure v derivatives.
        for (int j = 1; j <= i; ++j) {
            int k = i - j;
            double fk = (k % 2 == 0) ? f.R * cu : -f.R * su;
            if ((k / 2) % 2 == 1)
                fk = -fk;
            vector ej = (j % 2 == 0) ? e : de;
            if ((j / 2) % 2 == 1)
                ej = -ej;
            row[j] = fk * ej;
        }
    }
    return nd;
}

int sphere::accurate_derivs(par_box const &) const { return 9999; }

int sphere::periodic_v() const { return 1; }
int sphere::closed_v() const { return 1; }
double sphere::param_period_v() const { return TWO_PI; }

par_box sphere::param_range(box const &) const { return par_box(interval(-HALF_PI, HALF_PI), interval(-PI, PI)); }
interval sphere::param_range_u(box const &) const { return interval(-HALF_PI, HALF_PI); }
interval sphere::param_range_v(box const &) const { return interval(-PI, PI); }

// Exact comparison with the ends that param_range_u gives: a u one rounding step inside is not
// singular.
int sphere::singular_u(double u) const { return u == -HALF_PI || u == HALF_PI; }
// With Y = Z × X, Pu × Pv points towards the centre, against the normal of a solid sphere.
// Hollowness and reverse_v each flip that once, so both together leave it left-handed. The test
// relies on reverse_v being 0 or 1.
int sphere::left_handed_uv() const { return hollow() == reverse_v; }

curve *sphere::u_param_line(double v) const {
    vector w = eval_position(par_pos(0.0, v)) - centre;
    // (w × Z) × w points along Z, so a turn about this normal starts at the equator and heads for
    // pole_dir, as u does.
    return new ellipse(centre, normalise(w * static_cast<vector const &>(pole_dir)), w, 1.0, 0.0);
}

curve *sphere::v_param_line(double u) const {
    vector w = eval_position(par_pos(u, 0.0)) - centre;
    vector h = (w % pole_dir) * pole_dir;
    vector wp = w - h;
    if (wp.len() < resabs)
        return nullptr;
    // Reversing the normal makes the turn follow the negated Y. At radius 2 and u = π/6 the centre
    // rises by 1 and the circle's radius is about 1.732.
    return new ellipse(centre + h, reverse_v ? -pole_dir : pole_dir, wp, 1.0, 0.0);
}

int sphere::test_point_tol(position const &p, double tol, par_pos const &, par_pos &) const {
    surface_evaluator_poll();
    double t = tol > resabs ? tol : resabs;
    double const r = fabs(radius);
    double const d2 = (p - centre).len_sq();
    // Points plainly beyond the band about the sphere are decided by squares, without the root:
    // the margins are far wider than the rounding of either form.
    double const out = r + t, in = r - t;
    if (d2 > 1.0000001 * (out * out))
        return 0;
    // Skipped for a large t, as a negative in would square to a positive bound: with r = 2 and t =
    // 3 the centre is within tolerance, yet in² = 1 would reject it.
    if (t < 0.5 * r && d2 < 0.9999999 * (in * in))
        return 0;
    return fabs(sqrt(d2) - r) < t;
}

int sphere::type() const { return 3; }
char const *sphere::type_name() const { return "sphere"; }

void sphere::save() const {
    if (save_version_number >= 103)
        write_id("sphere");
    else
        write_int(3);
    save_data();
}

void sphere::save_data() const {
    write_position(centre);
    write_real(radius);
    // Older formats have no place for the axes, so a sphere saved that way comes back with the
    // default ones. restore_data must read in this same order and under the same version test.
    if (save_version_number >= 103) {
        write_vector(uv_origin);
        write_vector(pole_dir);
        write_logical(reverse_v, 200, "forward_v", "reverse_v");
    }
    surface::save_data();
}

void sphere::restore_data() {
    centre = read_position();
    radius = read_real();
    if (restore_version_number >= 103) {
        uv_origin = read_unit_vector();
        pole_dir = read_unit_vector();
        reverse_v = read_logical("forward_v", "reverse_v");
    } else {
        uv_origin = x_axis;
        pole_dir = z_axis;
        reverse_v = 0;
    }
    surface::restore_data();
}

void sphere::debug(char const *leader, FILE *fp) const {
    // A null stream prints nothing, and a null leader counts as an empty one.
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "sphere:\n%s", lead);
    centre.debug(fp);
    obri_fprintf(fp, "\n%s", lead);
    debug_real(radius, fp);
    obri_fprintf(fp, "\n%suv origin ", lead);
    uv_origin.debug(fp);
    obri_fprintf(fp, "\n%spole direction ", lead);
    pole_dir.debug(fp);
    if (reverse_v)
        obri_fprintf(fp, ", reversed v");
    debug_range(lead, fp);
}

sphere sphere::operator-() const { return negated_copy(*this); }

sphere operator*(sphere const &s, transf const &t) { return transformed_copy(s, t); }

surface *restore_sphere() { return restore_surface_kind<sphere>(); }
