/*
 * Represents a torus in closed form: it evaluates points and derivatives at (u, v), finds the foot
 * and parameters of a point, bounds the surface and its normals, and reads and writes its data.
 * Evaluation works from a frame kept in the object; eval and evaluate call check_frame before
 * reading it, because the public fields it depends on can change between calls. Points depend on
 * |minor_radius|, while its sign only turns the normals. The ring, vortex, apple and lemon share
 * one set of formulas, with apex_dist and apex_angle giving the limits where the tube meets the
 * axis. param_range turns a box into u and v limits, which bound(box) passes on to bound(par_box).
 */
#include "kernel/kerngeom/surface/torus.h"

#include <math.h>
#include <string.h>

#include <string>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/revolved_box.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/constants.h"

option_header torus_param_range_option("torus_param_range", 1);

namespace {

restore_su_def torus_restore_def(4, "torus", restore_torus);

constexpr double THREE_HALF_PI = 4.7123889803847;

// The position sentinel's address, taken at load before the ordinary initialisers (which may
// evaluate). is_null_ref keeps its copy in a guarded local whose first-call path is a call:
// the evaluators would spill every live register around it.
struct sentinel_addresses {
    position const *P = &null_ref_object<position>();
};
sentinel_addresses const omitted __attribute__((init_priority(101)));

// s is the absolute tube radius, so points built from a frame are the same for a torus and its
// negated copy. Code that needs the sense of the normal has to ask hollow().
struct torus_frame {
    vector X, Y, N;
    double R, s;
};

torus_frame frame_of(torus const &t) {
    torus_frame f;
    f.N = t.normal;
    t.eval_frame(f.X, f.Y);
    f.R = t.major_radius;
    f.s = fabs(t.minor_radius);
    return f;
}


// Removes the part of w along the axis. This relies on N having unit length.
vector radial(vector const &w, vector const &N) { return w - (w % N) * N; }

bool is_null(vector const &v) { return v.x() == 0.0 && v.y() == 0.0 && v.z() == 0.0; }

// The clamp matters because a box may reach above or below the tube, which makes height / s fall
// outside [-1, 1], where asin has no value.
double asn(double t) { return t >= 1.0 ? HALF_PI : t <= -1.0 ? -HALF_PI : asin(t); }

interval empty_interval() { return interval(); }

// The box's eight corners, relative to c.
void corners_of(box const &b, position const &c, vector k[8]) {
    position lo = b.low(), hi = b.high();
    // The bits of n choose the low or high side in x, y and z: n = 5 gives high x, low y, high z.
    for (int n = 0; n < 8; ++n)
        k[n] = vector((n & 1) ? hi.x() : lo.x(), (n & 2) ? hi.y() : lo.y(), (n & 4) ? hi.z() : lo.z()) -
               vector(c.x(), c.y(), c.z());
}

// Whether the axis line c + tN meets the box.
bool axis_meets(box const &b, position const &c, vector const &N) {
    // The line is clipped against the three pairs of box planes in turn; [t_lo, t_hi] is the
    // stretch of the axis still inside.
    double t_lo = -d3_large_value, t_hi = d3_large_value;
    position lo = b.low(), hi = b.high();
    for (int i = 0; i < 3; ++i) {
        double Ni = N.component(i), ci = c.coordinate(i);
        // An axis almost parallel to this pair of planes cannot be clipped by division, so it is
        // enough that c lies between them to within resabs.
        if (fabs(Ni) > resnor) {
            double a = (lo.coordinate(i) - ci) / Ni, e = (hi.coordinate(i) - ci) / Ni;
            if (Ni < 0.0) {
                double w = a;
                a = e;
                e = w;
            }
            if (a > t_lo)
                t_lo = a;
            if (e < t_hi)
                t_hi = e;
            // The resabs slack lets an axis that just grazes an edge or corner count as meeting
            // the box.
            if (t_hi + resabs < t_lo)
                return false;
        } else if (ci - hi.coordinate(i) > resabs || lo.coordinate(i) - ci > resabs) {
            return false;
        }
    }
    return true;
}

// The least squared distance from the axis over the edges of the box through corner k0.
double edge_refinement(box const &b, vector const &k0, position const &c, vector const &N) {
    vector p = radial(k0, N);
    double E = p % p;
    position lo = b.low(), hi = b.high();
    for (int i = 0; i < 3; ++i) {
        double Ni = N.component(i);
        double w = 1.0 - Ni * Ni;
        // An edge parallel to the axis keeps the same distance from it along its whole length, and
        // w would be a near-zero divisor.
        if (w < resnor)
            continue;
        // Moving t along edge i adds t(ei - Ni N) to p, a step of squared length w t². As p is
        // perpendicular to N, p % (ei - Ni N) is just p_i, so the distance is least at t = -p_i /
        // w. With N = z and p = (3, -2, 0), the y edge gives t = 2 and the squared distance drops
        // from 13 to 9.
        double t = -p.component(i) / w;
        double at = k0.component(i) + c.coordinate(i);
        bool at_low = at == lo.coordinate(i);
        double extent = hi.coordinate(i) - lo.coordinate(i);
        bool inwards = at_low ? t > 0.0 : t <= 0.0;
        if (inwards && fabs(t) < extent) {
            vector ei(i == 0 ? 1.0 : 0.0, i == 1 ? 1.0 : 0.0, i == 2 ? 1.0 : 0.0);
            vector q = p + t * (ei - Ni * N);
            double d = q % q;
            if (d < E)
                E = d;
        }
    }
    return E;
}

// A range moved by whole turns against a bounded subset range, and cut down to it.
interval fit_to_subset(interval range, interval const &sub) {
    // Only finite ends can be compared after shifts by whole turns, so an unbounded subset leaves
    // the range as it is.
    if (!sub.finite() || range.empty() || !range.finite())
        return range;
    // For example, [-0.5, 0.5] against the subset [6, 7] moves up one turn to about [5.78, 6.78],
    // and the cut then gives [6, 6.78].
    while (range.end_pt() < sub.start_pt())
        range += TWO_PI;
    while (range.start_pt() > sub.end_pt())
        range -= TWO_PI;
    double hull = fmax(range.end_pt(), sub.end_pt()) - fmin(range.start_pt(), sub.start_pt());
    if (hull <= TWO_PI - resnor)
        return range & sub;
    // When the two together span more than a turn, two copies of the range can overlap the subset.
    // One interval is returned, so the longer overlap wins: [-3, 3] against [-5, -2] gives [-3,
    // -2] directly and about [-5, -3.28] one turn down, and the second is kept.
    interval a = range & sub;
    interval b = (range - TWO_PI) & sub;
    return a.length() > b.length() ? a : b;
}

}  // namespace

torus::torus()
    : centre(0.0, 0.0, 0.0),
      normal(null_unitvec),
      major_radius(0.0),
      minor_radius(0.0),
      uv_origin(null_unitvec),
      reverse_v(0),
      frame_key_(),
      frame_x_(),
      frame_y_(),
      frame_valid_(0) {}

torus::torus(position const &c, unit_vector const &n, double major, double minor)
    : centre(c),
      normal(n),
      major_radius(major),
      minor_radius(minor),
      uv_origin(null_unitvec),
      reverse_v(0),
      frame_key_(),
      frame_x_(),
      frame_y_(),
      frame_valid_(0) {
    // With a null normal no frame can be formed, and origin_dir would raise ZERO_TORUS_NORM;
    // frame_valid_ then stays 0.
    if (normal.len() != 0.0) {
        uv_origin = origin_dir();
        make_frame();
    }
}

torus::torus(torus const &other)
    : surface(other),
      centre(other.centre),
      normal(other.normal),
      major_radius(other.major_radius),
      minor_radius(other.minor_radius),
      uv_origin(other.uv_origin),
      reverse_v(other.reverse_v),
      frame_key_(),
      frame_x_(),
      frame_y_(),
      frame_valid_(other.frame_valid_) {
    // The kept frame travels with its key and valid flag, so a copy can evaluate without remaking
    // it.
    memcpy(frame_key_, other.frame_key_, sizeof frame_key_);
    memcpy(frame_x_, other.frame_x_, sizeof frame_x_);
    memcpy(frame_y_, other.frame_y_, sizeof frame_y_);
}

torus &torus::operator=(torus const &other) {
    surface::operator=(other);
    centre = other.centre;
    normal = other.normal;
    major_radius = other.major_radius;
    minor_radius = other.minor_radius;
    uv_origin = other.uv_origin;
    reverse_v = other.reverse_v;
    memcpy(frame_key_, other.frame_key_, sizeof frame_key_);
    memcpy(frame_x_, other.frame_x_, sizeof frame_x_);
    memcpy(frame_y_, other.frame_y_, sizeof frame_y_);
    frame_valid_ = other.frame_valid_;
    return *this;
}

torus::~torus() {}

// Records the frame together with the seven values it came from, which check_frame later compares.
// It writes mutable members, so a const torus can have its kept frame replaced during evaluation.
void torus::make_frame() const {
    vector X = origin_dir();
    vector Y = normal * X;
    if (reverse_v)
        Y = -Y;
    frame_key_[0] = normal.x();
    frame_key_[1] = normal.y();
    frame_key_[2] = normal.z();
    frame_key_[3] = uv_origin.x();
    frame_key_[4] = uv_origin.y();
    frame_key_[5] = uv_origin.z();
    frame_key_[6] = reverse_v;
    frame_x_[0] = X.x();
    frame_x_[1] = X.y();
    frame_x_[2] = X.z();
    frame_y_[0] = Y.x();
    frame_y_[1] = Y.y();
    frame_y_[2] = Y.z();
    frame_valid_ = 1;
}

// eval and evaluate read frame_x_ and frame_y_ directly and must call this first. reverse_v is
// widened to double so that the key is a plain array of seven doubles with no padding for memcmp
// to trip over.
inline void torus::check_frame() const {
    // Bitwise equality of the key, so that any change (even of a zero's sign) remakes it.
    double key[7] = {normal.x(), normal.y(), normal.z(), uv_origin.x(), uv_origin.y(), uv_origin.z(),
                     (double)reverse_v};
    if (!frame_valid_ || memcmp(key, frame_key_, sizeof key) != 0)
        make_frame();
}

void torus::eval_frame(vector &X, vector &Y) const {
    check_frame();
    X = vector(frame_x_[0], frame_x_[1], frame_x_[2]);
    Y = vector(frame_y_[0], frame_y_[1], frame_y_[2]);
}

// The tube circle crosses the axis where R + s cos u = 0, which is at height s sin u = sqrt(s² -
// R²). With R = 3 and s = 5 the apexes lie 4 above and below the centre; R = -3 gives the same 4
// for a lemon.
double torus::apex_dist() const {
    double s = fabs(minor_radius), R = major_radius;
    if (R <= s - resabs)
        return sqrt(s * s - R * R);
    // Here R and s agree to within resabs, so s² - R² may round to zero or below. The substitute
    // is small but positive for a non-zero R, which keeps the apex angle just short of π.
    if (R < s + resabs)
        return sqrt(resabs * fabs(R) / 2.0);
    return 0.0;
}

// The angle whose cosine is -R/s at an apex. R = 3, s = 5 gives atan2(4, -3), about 2.214, and R =
// -3 gives about 0.927, so a lemon stays on the outer half of the tube. A doughnut has distance 0
// and gets π.
double torus::apex_angle() const { return atan2(apex_dist(), -major_radius); }

unit_vector torus::origin_dir() const {
    vector w = uv_origin - (uv_origin % normal) * normal;
    if (w.len() < resabs)
        w = y_axis * normal;
    // y × N is shorter than 0.5 when N lies within 30 degrees of y; x × N is then at least 0.866
    // long, so it gives a well-conditioned direction.
    if (w.len() < 0.5)
        w = x_axis * normal;
    double l = w.len();
    if (l == 0.0) {
        sys_error(ZERO_TORUS_NORM);
        return null_unitvec;
    }
    return normalise(w / l);
}

surface *torus::make_copy() const { return new torus(*this); }

// Positions and directions are compared within tolerance but the radii exactly, and subset ranges
// are not compared. The type test has to come first, since it is what makes the cast valid.
bool torus::operator==(surface const &other) const {
    if (other.type() != 4)
        return false;
    torus const &t = static_cast<torus const &>(other);
    return (centre - t.centre).len() <= resabs && (normal - t.normal).len() <= resnor &&
           major_radius == t.major_radius && minor_radius == t.minor_radius &&
           (uv_origin - t.uv_origin).len() <= resnor && reverse_v == t.reverse_v;
}

surface &torus::operator*=(transf const &t) {
    if (is_null_ref(t))
        return *this;
    if (t.shear()) {
        sys_error(SHEAR_TORUS);
        return *this;
    }
    centre *= t;
    uv_origin *= t;
    normal *= t;
    major_radius *= t.scaling();
    minor_radius *= t.scaling();
    // Y is rebuilt as N × X, and a cross product does not follow a reflection. Mirroring z turns N
    // = z, X = x into N = -z, X = x, whose product is -y although Y itself should still be y;
    // flipping reverse_v restores it.
    if (t.reflect())
        reverse_v = !reverse_v;
    if (normal.len() != 0.0)
        make_frame();
    return *this;
}

// Evaluation uses |minor_radius|, so changing the sign leaves every point and its parameters in
// place and only turns the normals over.
surface &torus::negate() {
    minor_radius = -minor_radius;
    return *this;
}

int torus::undef() const { return minor_radius == 0.0; }

box torus::bound(box const &b, transf const &t) const {
    torus c = *this * t;
    // The box is in the transformed space, so the range is taken from the moved copy c. For the
    // same reason the bound below gets no transform, or it would be applied twice.
    par_box r = c.torus::param_range(b);
    if (r.u_range().empty() || r.v_range().empty())
        return box();
    return c.bound(r, NULL_REF) & b;
}

// The box over the parameters: on the natural range R + s cos u >= 0 the extreme of a coordinate
// over v is at the extreme of D(v) = X_i cos v + Y_i sin v, and then over u.
box torus::bound(par_box const &r, transf const &t) const {
    torus c = *this * t;
    torus_frame f = frame_of(c);
    // With no parameters given, the box covers the whole tube and ignores any subset range. Adding
    // absolute components may overestimate a tilted torus; for X, Y, N along x, y, z with R = 3
    // and s = 1 the half sizes are exactly (4, 4, 1).
    if (is_null_ref(r)) {
        vector const XN = f.N * f.X;
        double e[3];
        for (int i = 0; i < 3; ++i)
            e[i] = fabs(f.X.component(i)) * fabs(f.s + f.R) + fabs(XN.component(i)) * fabs(f.s + f.R) +
                   fabs(f.N.component(i)) * f.s;
        vector ev(e[0], e[1], e[2]);
        return box(c.centre - ev, c.centre + ev);
    }
    auto extreme = [](revolved_terms const &k, double phi, int pass, revolved_rect const &l,
                      revolved_trig const &q) {
        // The direction of greatest D(v) lies inside the v range, so D reaches rho there. What
        // remains is the greatest value of rho cos u + N sin u, found at psi = atan2(N, rho); if
        // psi falls outside the u range, the larger end value is taken. The initial 1.0 is that
        // greatest value when (X, Y, N) has unit length.
        if (phi <= l.v_hi) {
            double rho = sqrt(k.X * k.X + k.Y * k.Y);
            double psi = wrap_angle(atan2(k.N, rho), l.u_lo, l.u_hi);
            double g = 1.0;
            if (psi > l.u_hi) {
                double a = rho * q.cu_lo + k.N * q.su_lo, b = rho * q.cu_hi + k.N * q.su_hi;
                g = a > b ? a : b;
            }
            return rho * k.R + g * k.s;
        }
        double D[2] = {k.X * q.cv_lo + k.Y * q.sv_lo, k.X * q.cv_hi + k.Y * q.sv_hi};
        // An end whose D is positive but no larger than the other's is dropped. D = {0.2, 0.9}
        // keeps only the second, while {-0.5, 0.9} keeps both. On a positive tie just the first
        // goes, so at least one end is left.
        bool keep[2] = {!(D[0] > 0.0 && D[0] <= D[1]), !(D[1] > 0.0 && D[1] < D[0])};
        double best = pass == 0 ? -fabs(k.R) - fabs(k.s) : fabs(k.R) + fabs(k.s);
        for (int j = 0; j < 2; ++j) {
            if (!keep[j])
                continue;
            double Dj = D[j];
            // With both terms near zero atan2 would return a direction made of rounding, so the
            // start of the u range is used.
            double psi = (fabs(k.N) < resnor && fabs(Dj) < resnor) ? l.u_lo : atan2(k.N, Dj);
            psi = wrap_angle(psi, l.u_lo, l.u_hi);
            double g;
            if (psi <= l.u_hi) {
                g = sqrt(Dj * Dj + k.N * k.N);
            } else {
                double a = Dj * q.cu_lo + k.N * q.su_lo, b = Dj * q.cu_hi + k.N * q.su_hi;
                g = a > b ? a : b;
            }
            double cand = Dj * k.R + g * k.s;
            if (pass == 0 ? cand > best : cand < best)
                best = cand;
        }
        return best;
    };
    return revolved_box(c.centre, f.X, f.Y, f.N, f.R, f.s, revolved_rect_of(r.u_range(), r.v_range(), c.apex_angle()),
                        extreme);
}

surf_normcone torus::normal_cone(par_box const &r, int approx_ok, transf const &t) const {
    surface_evaluator_poll();
    interval ur = is_null_ref(r) ? unbounded_interval() : r.u_range();
    interval vr = is_null_ref(r) ? unbounded_interval() : r.v_range();
    unit_vector const N = normal;
    unit_vector axis = x_axis;
    double angle = TWO_PI;
    int half = 0;  // 1 outer half, -1 inner half of the tube
    double u_lo = 0.0, u_hi = 0.0;
    // The range is shifted by whole turns until u_lo lies in [-3π/2, π/2). That leaves few cases:
    // within the outer half, within the inner half, across the top only, across the bottom only,
    // or more. The last case, like an unbounded range, keeps the angle of 2π, which excludes no
    // direction.
    if (ur.finite()) {
        u_lo = ur.start_pt();
        u_hi = ur.end_pt();
        while (u_lo < -THREE_HALF_PI) {
            u_lo += TWO_PI;
            u_hi += TWO_PI;
        }
        while (u_lo >= HALF_PI) {
            u_lo -= TWO_PI;
            u_hi -= TWO_PI;
        }
        if (u_lo >= -HALF_PI) {
            if (u_hi <= HALF_PI) {
                half = 1;
            } else if (u_hi < THREE_HALF_PI) {
                // The angle between the normal and the axis depends on u alone, so a range across
                // the top has its cone about N, opened to the farther end. For u in [1, 2] that is
                // max(0.571, 0.429) = 0.571. A hollow torus has the opposite normals and so the
                // opposite axis.
                axis = hollow() ? -N : N;
                angle = fmax(HALF_PI - u_lo, u_hi - HALF_PI);
            }
        } else {
            if (u_hi <= -HALF_PI) {
                half = -1;
            } else if (u_hi < HALF_PI) {
                axis = hollow() ? N : -N;
                angle = fmax(-HALF_PI - u_lo, u_hi + HALF_PI);
            }
        }
    }
    // On half of the tube the normals are those of a sphere of the same radius, so the sphere does
    // the work. An inner point maps by u' = -u - π, v' = v + π, which leaves cos u d + sin u N
    // unchanged: u in [-3, -2] becomes about [-1.14, -0.14]. The ends swap because u changes sign.
    if (half != 0) {
        sphere sp(centre, minor_radius);
        sp.uv_origin = origin_dir();
        sp.pole_dir = normal;
        sp.reverse_v = reverse_v;
        par_box rect = half > 0 ? par_box(interval(u_lo, u_hi), vr)
                                : par_box(interval(-u_hi - PI, -u_lo - PI),
                                          vr.finite() ? interval(vr.start_pt() + PI, vr.end_pt() + PI) : vr);
        return sp.normal_cone(rect, approx_ok, t);
    }
    double ul = ur.finite() ? ur.length() : HUGE_VAL;
    double vl = vr.finite() ? vr.length() : HUGE_VAL;
    surface_vardir dir = (vl >= ul) ? surface_vardir_v : surface_vardir_u;
    unit_vector moved = is_null_ref(t) ? axis : axis * t;
    return surf_normcone(moved, angle, dir, 0, 0);
}


// The normal runs from the spine point in p's half-plane to p, so p need not lie on the surface.
// For R = 3, N = z and p = (5, 0, 1) about the origin, the spine point is (3, 0, 0) and the
// direction (2, 0, 1). Within resabs of the axis the half-plane is undetermined and the result is
// null_unitvec, which callers must allow for.
unit_vector torus::point_normal(position const &p, par_pos const &) const {
    surface_evaluator_poll();
    vector w = p - centre;
    vector rho = radial(w, normal);
    double l = rho.len();
    if (l < resabs)
        return null_unitvec;
    vector q = rho * (major_radius / l);
    unit_vector n = normalise(w - q);
    return hollow() ? -n : n;
}

unit_vector torus::point_outdir(position const &p, par_pos const &guess) const {
    surface_evaluator_poll();
    unit_vector n = point_normal(p, guess);
    if (!is_null(n))
        return n;
    // Near the axis point_normal gives nothing; at an apex the direction from the centre is along
    // the axis and still points outwards.
    n = normalise(p - centre);
    return hollow() ? -n : n;
}

void torus::point_prin_curv(position const &p, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                            par_pos const &guess) const {
    surface_evaluator_poll();
    unit_vector n = point_normal(p, guess);
    // d2 runs round the axis and d1 round the tube. Both become unreliable as p nears the axis,
    // where the cross product vanishes.
    unit_vector d2 = normalise(normal * (p - centre));
    unit_vector d1 = normalise(d2 * n);
    vector w = radial(centre - p, normal);
    double ww = w % w;
    if (!is_null_ref(dir1))
        dir1 = d1;
    if (!is_null_ref(dir2))
        dir2 = d2;
    if (!is_null_ref(cur1))
        cur1 = 1.0 / minor_radius;
    // w runs from p to the axis. With R = 3 and r = 1, the outer equator has w of length 4 against
    // n and gives 1/4, and the inner one has length 2 along n and gives -1/2. A hollow torus
    // changes the sign of both curvatures, through n here and through minor_radius for cur1.
    if (!is_null_ref(cur2))
        cur2 = ww != 0.0 ? -(w % n) / ww : HUGE_VAL;
}

void torus::point_perp(position const &p, position &foot, unit_vector &normal_out, surf_princurv &curv,
                       par_pos const &, par_pos &param_out) const {
    surface_evaluator_poll();
    vector w = p - centre;
    vector rho = radial(w, normal);
    // From a point on the axis all half-planes are equally near, so one is picked from the fixed
    // axes; the second choice covers a normal close to x.
    if (rho.len() < resabs) {
        rho = x_axis * normal;
        if (rho.len() < 0.5)
            rho = y_axis * normal;
    }
    vector q = rho * (major_radius / rho.len());
    vector wp = w - q;
    // On the spine every tube point is as near; a spindle's spine is its centre.
    if (wp.len() < resabs)
        wp = q.len() < resabs ? rho : q;
    unit_vector n = normalise(wp);
    // The foot on the whole tube, in the half-plane of p through the axis. For an apple or a
    // lemon only the part of the tube on p's side of the axis is the surface: when the foot is
    // beyond the axis the nearest point is the nearer apex.
    bool at_apex = false;
    position F;
    double r = fabs(minor_radius);
    // The left side is the foot's signed distance from the axis, measured towards p. With R = 3, r
    // = 5 and p = (0.5, 0, 0), n is (-1, 0, 0) and the value is -2, so the foot becomes an apex;
    // the two are equally near here and the tie goes to the top. The test needs n before the
    // hollow flip below.
    if (!doughnut() && major_radius + r * (n % normalise(rho)) < 0.0) {
        double a = apex_dist();
        position top = centre + a * normal, bottom = centre - a * normal;
        F = (p - top).len_sq() <= (p - bottom).len_sq() ? top : bottom;
        // The normal of the tube at the apex, on p's side.
        n = normalise(F - (centre + q));
        at_apex = true;
    }
    // The flip must come before the foot is computed: minor_radius is negative for a hollow torus,
    // so its product with the flipped n points outwards again and the foot does not move.
    if (hollow())
        n = -n;
    if (!at_apex)
        F = centre + q + minor_radius * n;
    if (!is_null_ref(foot))
        foot = F;
    if (!is_null_ref(normal_out))
        normal_out = n;
    if (!is_null_ref(curv))
        curv = surface::point_prin_curv(F);
    // v is undetermined at an apex, so the parameters of p itself serve as the guess and the foot
    // takes its v from p's half-plane.
    if (!is_null_ref(param_out))
        param_out = at_apex ? param(F, param(p, NULL_REF)) : param(F, NULL_REF);
}

par_pos torus::param(position const &p, par_pos const &guess) const {
    surface_evaluator_poll();
    unit_vector X = origin_dir();
    vector w = p - centre;
    double h = w % normal;
    vector rho = radial(w, normal);
    // x and h are p's coordinates relative to the spine point in its half-plane. u is their angle
    // and the tube radius plays no part, so a point off the surface gets the u of its own
    // direction from the spine.
    double x = rho.len() - major_radius;
    double a = rho % X, b = rho % (normal * X);
    if (reverse_v)
        b = -b;
    double u, v;
    // On the spine u has no direction, and on the axis neither has v; each then comes from the
    // guess, or is -π without one.
    if (h * h + x * x < resabs * resabs)
        u = is_null_ref(guess) ? -PI : guess.u;
    else
        u = atan2(h, x);
    if (a * a + b * b < resabs * resabs)
        v = is_null_ref(guess) ? -PI : guess.v;
    else
        v = atan2(b, a);
    interval const su = subset_range.u_range(), sv = subset_range.v_range();
    // Brings u within half a turn of the middle of the subset. For [5, 7] the middle is 6, and u =
    // -0.5 becomes about 5.78. A point that lies outside the subset still gets a value outside it.
    if (subsetted_u() && !(su >> u)) {
        double m = su.mid_pt();
        while (u < m - PI)
            u += TWO_PI;
        while (u > m + PI)
            u -= TWO_PI;
    }
    if (subsetted_v() && !(sv >> v)) {
        double m = sv.mid_pt();
        while (v < m - PI)
            v += TWO_PI;
        while (v > m + PI)
            v -= TWO_PI;
    }
    return par_pos(u, v);
}

par_vec torus::param_unitvec(unit_vector const &dir, par_pos const &uv) const {
    surface_evaluator_poll();
    position P(0.0, 0.0, 0.0);
    vector first[2];
    eval(uv, P, first, nullptr);
    vector const &Pu = first[0], &Pv = first[1];
    // Pu and Pv are perpendicular, so each rate is a separate projection. On the axis Pv vanishes
    // and its quotient would divide by zero, so that case is handled by itself below.
    if (radial(P - centre, normal).len() >= resabs)
        return par_vec((dir % Pu) / (Pu % Pu), (dir % Pv) / (Pv % Pv));
    double s = fabs(minor_radius);
    // At a lemon's apex |u| is below π/2, so climbing along N increases u; on an apple it is above
    // π/2 and climbing decreases it. The rate is 1/s because the tube is traced at speed s.
    bool up = (dir % normal) > 0.0;
    return par_vec((lemon() != 0) == up ? 1.0 / s : -1.0 / s, 0.0);
}

void torus::eval(par_pos const &uv, position &pos, vector *first, vector *second) const {
    // The calls that may come (the poll, remaking the frame) before the angles, and the frame
    // read after them, so that nothing is spilled on the chain from the angles to the point.
    surface_evaluator_poll();
    check_frame();
    double const cu = cos(uv.u), su = sin(uv.u), cv = cos(uv.v), sv = sin(uv.v);
    vector const X(frame_x_[0], frame_x_[1], frame_x_[2]), Y(frame_y_[0], frame_y_[1], frame_y_[2]), N = normal;
    double const s = fabs(minor_radius);
    vector d = cv * X + sv * Y, dd = -sv * X + cv * Y;
    double g = major_radius + s * cu;
    // pos may be a null reference when just the derivatives are wanted; it is recognised by
    // comparing its address with the one captured at load.
    if (&pos != omitted.P)
        pos = centre + g * d + (s * su) * N;
    if (first) {
        first[0] = s * (-su * d + cu * N);
        first[1] = g * dd;
    }
    // The order is uu, uv, vv, so second must have room for three vectors and first for two.
    if (second) {
        second[0] = s * (-cu * d - su * N);
        second[1] = (-s * su) * dd;
        second[2] = -g * d;
    }
}

// Goes by way of the point, so at an apex the result is null, as in point_normal.
unit_vector torus::eval_normal(par_pos const &uv) const {
    return point_normal(eval_position(uv), uv);
}

void torus::eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                           double &cur2) const {
    point_prin_curv(eval_position(uv), dir1, cur1, dir2, cur2, uv);
}

int torus::evaluate(par_pos const &uv, position &pos, vector **derivs, int nd, evaluate_surface_quadrant) const {
    surface_evaluator_poll();  // as in eval: the possible calls first
    check_frame();
    double const cu = cos(uv.u), su = sin(uv.u), cv = cos(uv.v), sv = sin(uv.v);
    torus_frame f;
    f.X = vector(frame_x_[0], frame_x_[1], frame_x_[2]);
    f.Y = vector(frame_y_[0], frame_y_[1], frame_y_[2]);
    f.N = normal;
    f.R = major_radius;
    f.s = fabs(minor_radius);
    vector d = cv * f.X + sv * f.Y, dd = -sv * f.X + cv * f.Y;
    if (&pos != omitted.P)
        pos = centre + (f.R + f.s * cu) * d + (f.s * su) * f.N;
    if (nd <= 0)
        return 0;
    if (!derivs)
        return nd;
    double a = f.s * su, b = f.s * cu;
    // T is the part of the point that turns with u, and Tp is its u derivative. Further
    // derivatives repeat with period four: Tp, -T, -Tp, T.
    vector T = b * d + a * f.N, Tp = -a * d + b * f.N;
    // derivs[i - 1] receives the i + 1 derivatives of order i, with row[j] taken j times in v and
    // i - j times in u. As the point depends on v only through g(u) d(v), a mixed entry is a
    // derivative of g times one of d. For i = 3, j = 1 that is -s cos u times dd. A null row is
    // skipped.
    for (int i = 1; i <= nd; ++i) {
        vector *row = derivs[i - 1];
        if (!row)
            continue;
        vector r0 = (i % 2 == 1) ? Tp : T;
        row[0] = ((i / 2) % 2 == 1) ? -r0 : r0;
        for (int j = 1; j <= i; ++j) {
            int k = i - j;
            double gk;
            // Only the undifferentiated g contains R; one u derivative removes it.
            if (k == 0) {
                gk = f.R + b;
            } else {
                gk = (k % 2 == 0) ? b : -a;
                if ((k / 2) % 2 == 1)
                    gk = -gk;
            }
            vector dj = (j % 2 == 0) ? d : dd;
            if ((j / 2) % 2 == 1)
                dj = -dj;
            row[j] = gk * dj;
        }
    }
    return nd;
}

int torus::accurate_derivs(par_box const &) const { return 9999; }

// Only a doughnut's tube closes on itself in u; the other forms run from apex to apex.
int torus::periodic_u() const { return doughnut() && !subsetted_u(); }
int torus::periodic_v() const { return !subsetted_v(); }

// A subset covering a full turn leaves the surface closed although periodic_u then reports it as
// not periodic.
int torus::closed_u() const {
    return doughnut() && (!subsetted_u() || subset_range.u_range().length() > TWO_PI - resnor);
}

int torus::closed_v() const { return !subsetted_v() || subset_range.v_range().length() > TWO_PI - resnor; }

double torus::param_period_u() const { return periodic_u() ? TWO_PI : 0.0; }
double torus::param_period_v() const { return periodic_v() ? TWO_PI : 0.0; }

namespace {

// Whether a box restricts the ranges: every side bounded and the option on.
bool restricting(box const &b) {
    if (is_null_ref(b) || !torus_param_range_option.on())
        return false;
    return b.x_range().finite() && b.y_range().finite() && b.z_range().finite();
}

// The u range of the torus within a finite box.
interval u_in_box(torus const &t, box const &b, bool meets) {
    unit_vector const &N = t.normal;
    double s = fabs(t.minor_radius), R = t.major_radius, A = t.apex_angle();
    vector k[8];
    corners_of(b, t.centre, k);
    double h_lo = HUGE_VAL, h_hi = -HUGE_VAL;
    for (vector const &c : k) {
        double h = c % N;
        h_lo = fmin(h_lo, h);
        h_hi = fmax(h_hi, h);
    }
    if (h_hi < -s || h_lo > s)
        return empty_interval();
    // A box that merely touches the top or bottom of the tube is reduced to that height, so
    // rounding there does not widen the range.
    if (h_lo > s - resabs)
        h_lo = h_hi = s;
    else if (h_hi < resabs - s)
        h_lo = h_hi = -s;
    double d2max = 0.0, d2min = meets ? 0.0 : d3_large_value;
    int nearest = 0;
    // k × N has the length of the corner's distance from the axis. The greatest distance over the
    // box occurs at a corner, but the least may lie partway along an edge, which is why
    // edge_refinement follows.
    for (int n = 0; n < 8; ++n) {
        double d2 = (k[n] * N).len_sq();
        d2max = fmax(d2max, d2);
        if (!meets && d2 < d2min) {
            d2min = d2;
            nearest = n;
        }
    }
    // The whole box sits inside the hole of a ring.
    if (d2max < (R - s) * (R - s) && R - s > 0.0)
        return empty_interval();
    bool have_E = false;
    double E = 0.0;
    if (d2min > (R + s) * (R + s)) {
        E = edge_refinement(b, k[nearest], t.centre, N);
        have_E = true;
        if (E > (R + s) * (R + s))
            return empty_interval();
    }
    double lo = -A, hi = A;
    double a_lo = asn(h_lo / s), a_hi = asn(h_hi / s);
    // A lemon has |u| at most π/2, where height rises steadily with u, so the height limits
    // translate directly into u limits.
    if (t.lemon()) {
        double l = fmax(lo, a_lo), h = fmin(hi, a_hi);
        return h < l ? empty_interval() : interval(l, h);
    }
    bool periodic = t.periodic_u();
    // The box is nearer the axis than the spine, so only the inner half can meet it, where height
    // h has u = π - asin(h / s). With s = 1 and heights 0 to 0.5 that is about [2.618, 3.142].
    if (d2max < R * R) {
        double w1 = PI - a_hi, w2 = PI - a_lo;
        if (periodic)
            return interval(w1, w2);
        // The natural range [-A, A] may hold the upper part of [w1, w2], the lower part seen one
        // turn down, both, or neither. Both need the full range, as one interval cannot leave out
        // the middle. With R = 3, s = 5 and heights 4.2 to 4.5, A is 2.214 and the result is about
        // [2.022, 2.144].
        double Lp = TWO_PI - A;
        if (A + resnor > w1)
            return Lp - resnor < w2 ? interval(-A, A) : interval(w1, fmin(A, w2));
        if (Lp - resnor >= w2)
            return empty_interval();
        return interval(fmax(Lp, w1) - TWO_PI, w2 - TWO_PI);
    }
    // Beyond the spine only the outer half can meet the box, and there u is asin(h / s) directly.
    bool outside = have_E ? E > R * R : (d2min > R * R && edge_refinement(b, k[nearest], t.centre, N) > R * R);
    if (outside)
        return interval(fmax(-A, a_lo), fmin(A, a_hi));
    // The box reaches both sides of the spine, so the inner and outer branches are joined through
    // whichever of top or bottom it comes closer to. Arcs from -0.2 to 0.9 give about [-0.2, 3.34]
    // over the top, while -0.9 to 0.2 give [-3.34, 0.2] through the bottom.
    if (periodic) {
        if (h_hi > s - resabs && h_lo < resabs - s)
            return interval(-PI, PI);
        if (h_hi > -h_lo)
            return interval(a_lo, PI - a_lo);
        return interval(-PI - a_hi, a_hi);
    }
    // The inner branch at the lowest height, π - a_lo, still lies below A, so the range over the
    // top fits without meeting an apex. The next test is its mirror image at the bottom.
    if (PI - A < a_lo)
        return interval(a_lo, PI - a_lo);
    if (A - PI > a_hi)
        return interval(-PI - a_hi, a_hi);
    // Otherwise each end stops at the apex if the inner branch is reached on that side, and at the
    // outer-half angle if it is not.
    double lo2 = A - PI < a_lo ? a_lo : -A;
    return PI - A > a_hi ? interval(lo2, a_hi) : interval(lo2, A);
}

// The v range of the torus within a finite box.
interval v_in_box(torus const &t, box const &b, bool meets) {
    // Around an axis that passes through the box, v can take any value.
    if (meets)
        return interval(-PI, PI);
    unit_vector const &N = t.normal;
    vector m = b.mid() - t.centre;
    // e1 points from the axis towards the middle of the box and e2 a quarter turn on, with equal
    // lengths. Measuring corner angles from e1 keeps them clear of the jump at ±π.
    vector e1 = (N * m) * N, e2 = N * m;
    vector k[8];
    corners_of(b, t.centre, k);
    double lo = PI, hi = -PI;
    for (vector const &c : k) {
        double a = atan2(c % e2, c % e1);
        lo = fmin(lo, a);
        hi = fmax(hi, a);
    }
    unit_vector X = t.origin_dir();
    // beta is the angle of X, where v = 0. With beta = 0.5 and corners from -0.1 to 0.2, v runs
    // over [-0.6, -0.3], or over [0.3, 0.6] when reverse_v is set.
    double beta = atan2(X % e2, X % e1);
    return t.reverse_v ? interval(beta - hi, beta - lo) : interval(lo - beta, hi - beta);
}

}  // namespace

par_box torus::param_range(box const &b) const {
    if (!restricting(b))
        return par_box(param_range_u(b), param_range_v(b));
    bool meets = axis_meets(b, centre, normal);
    return par_box(fit_to_subset(u_in_box(*this, b, meets), subset_range.u_range()),
                   fit_to_subset(v_in_box(*this, b, meets), subset_range.v_range()));
}

interval torus::param_range_u(box const &b) const {
    if (!restricting(b)) {
        if (subsetted_u())
            return subset_range.u_range();
        double A = apex_angle();
        return interval(-A, A);
    }
    bool meets = axis_meets(b, centre, normal);
    return fit_to_subset(u_in_box(*this, b, meets), subset_range.u_range());
}

interval torus::param_range_v(box const &b) const {
    if (!restricting(b))
        return subsetted_v() ? subset_range.v_range() : interval(-PI, PI);
    bool meets = axis_meets(b, centre, normal);
    return fit_to_subset(v_in_box(*this, b, meets), subset_range.v_range());
}

int torus::singular_u(double u) const {
    if (doughnut())
        return 0;
    return fabs(fabs(apex_angle()) - fabs(u)) < resmch;
}

// With both flags clear, Pu × Pv at u = 0 is along N × (N × X) = -X, against the outward normal.
// Either flag alone reverses this and both together cancel, so reverse_v must hold exactly 0 or 1
// for the comparison.
int torus::left_handed_uv() const { return hollow() == reverse_v; }

curve *torus::u_param_line(double v) const {
    unit_vector d = normalise(eval_position(par_pos(0.0, v)) - centre);
    double s = fabs(minor_radius);
    // (d × N) × d = N, so turning about this normal carries d towards N, the way u increases. The
    // caller receives a newly allocated curve.
    return new ellipse(centre + major_radius * d, normalise(d * normal), s * d, 1.0, 0.0);
}

curve *torus::v_param_line(double u) const {
    vector w = eval_position(par_pos(u, 0.0)) - centre;
    double h = w % normal;
    vector rho = w - h * normal;
    if (rho.len() < resabs)
        return nullptr;
    // rho is taken at v = 0, so the circle starts where v does, and the reversed normal makes it
    // run the way v runs.
    return new ellipse(centre + h * normal, reverse_v ? -normal : normal, rho, 1.0, 0.0);
}

int torus::test_point_tol(position const &p, double tol, par_pos const &guess, par_pos &param_out) const {
    double const t = tol > resabs ? tol : resabs;
    // The quick rejections return no parameters, so they are tried only when none were asked for.
    if (is_null_ref(param_out)) {
        // The foot lies on the whole tube swept about the axis, both sides of it, so the
        // distance to that tube's nearer meridian circle bounds the answer from below: a point
        // plainly off it needs no foot.
        surface_evaluator_poll();
        vector const w = p - centre;
        double const z = w % normal;
        vector const rw = radial(w, normal);
        double const R = fabs(major_radius), r = fabs(minor_radius);
        // Plainly off, without a square root: beyond the tube's slab, or outside the cylinder
        // about its outer equator or inside the one about its inner circle, by more than the
        // margin below (taken with a size no smaller than its own) and a rounding.
        double const far = 2.0 * t + 1e-10 * (1.0 + fabs(w.x()) + fabs(w.y()) + fabs(w.z()) + R + r);
        double const m = far + 1e-12 * (R + r + fabs(z) + far);
        double const rho2 = rw % rw, outer = R + r + m, inner = R - r - m;
        if (fabs(z) > r + m || rho2 > outer * outer * (1.0 + 1e-12) ||
            (inner > 0.0 && rho2 < inner * inner * (1.0 - 1e-12)))
            return 0;
        double const rho = rw.len();
        double const d0 = fabs(sqrt((rho - R) * (rho - R) + z * z) - r);
        // The tube's other meridian circle, centred at -R in p's half-plane. For a form that
        // crosses the axis it can be the nearer one, and leaving it out would overstate the
        // distance.
        double const d1 = fabs(sqrt((rho + R) * (rho + R) + z * z) - r);
        double const scale = 1.0 + w.len() + R + r;
        // The margin is wider than the final test needs, so rounding here cannot reject a point
        // that the foot would accept.
        if ((d0 < d1 ? d0 : d1) > 2.0 * t + 1e-10 * scale)
            return 0;
    }
    position foot(0.0, 0.0, 0.0);
    point_perp(p, foot, NULL_REF, NULL_REF, guess, param_out);
    return (p - foot).len() < t;
}

int torus::type() const { return 4; }
char const *torus::type_name() const { return "torus"; }

void torus::save() const {
    if (save_version_number > 102)
        write_id("torus");
    else
        write_int(4);
    save_data();
}

void torus::save_data() const {
    // Up to 102 the uv origin is not written and the reader derives it from the normal: a
    // torus whose normal gives none would be refused there, so it is refused here.
    if (save_version_number <= 102) {
        // A copy is used so that this torus keeps its uv origin; origin_dir is called only for the
        // error it raises.
        torus as_read(*this);
        as_read.uv_origin = null_unitvec;
        as_read.origin_dir();
    }
    write_position(centre);
    write_vector(normal);
    write_real(major_radius);
    write_real(minor_radius);
    if (save_version_number > 102) {
        write_vector(uv_origin);
        write_logical(reverse_v, "forward_v", "reverse_v");
    }
    surface::save_data();
}

void torus::restore_data() {
    // The reading order has to match save_data field by field, with the base class data last.
    centre = read_position();
    normal = read_unit_vector();
    major_radius = read_real();
    minor_radius = read_real();
    if (restore_version_number > 102) {
        uv_origin = read_unit_vector();
        reverse_v = read_logical("forward_v", "reverse_v");
        unit_vector X = origin_dir();
        // A saved origin that is not unit and perpendicular to the normal would disagree with the
        // frame, so it is replaced and a warning given.
        if (!same_vector(X, uv_origin, resabs)) {
            uv_origin = X;
            sys_warning(CHANGE_TORUS_UV_ORIGIN);
        }
    } else {
        uv_origin = origin_dir();
        reverse_v = 0;
    }
    // The frame depends on the normal, uv origin and sense, so it is made once all three have been
    // read.
    make_frame();
    surface::restore_data();
}

void torus::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "torus:\n%s", lead);
    centre.debug(fp);
    obri_fprintf(fp, "\n%s", lead);
    normal.debug(fp);
    obri_fprintf(fp, "\n%s", lead);
    debug_real(major_radius, fp);
    obri_fprintf(fp, ", ");
    debug_real(minor_radius, fp);
    if (reverse_v)
        obri_fprintf(fp, ", reversed v");
    debug_range(lead, fp);
}

torus torus::operator-() const { return negated_copy(*this); }

torus operator*(torus const &t, transf const &tr) { return transformed_copy(t, tr); }

surface *restore_torus() { return restore_surface_kind<torus>(); }
