/*
 * Counts how often the line of sight from a point meets the current sub-face's surface on its way
 * to the eye, with one test per kind of surface. The get_*_datas functions put frames,
 * coefficients or a sampled net into the shared state; the cone, torus and spline tests read them,
 * so they must run again after the surface changes and before a test. The per-point flags must be
 * set beforehand too. The plane, sphere and cone tests never look at the sub-face's loops, so
 * their answers hold only for a point whose projection was found inside it.
 */
#include <math.h>
#include <stdlib.h>

#include <vector>

#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_hdn_pts/hdn_pts.h"
#include "hidlines/phl_hdn_pts/hdn_state.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"

using phl_hdn::current;
using phl_hdn::level;

namespace {

constinit int div_net = 24;
// Bounds the array in hidden_by_the_spline. Once it is full, further hits are still counted but
// their cells are no longer remembered.
constexpr int max_net_cells_remembered = 20;

position to_local(transf const &frame, position const &p) { return p * frame.inverse(); }
vector to_local(transf const &frame, vector const &v) { return v * frame.inverse(); }

double cross(par_vec const &a, par_vec const &b) { return a.u * b.v - a.v * b.u; }

// pow gives NaN for a negative base with a fractional exponent, so the sign is taken out first: -8
// gives -2.
double sign_cbrt(double x) { return x < 0 ? -pow(-x, 1.0 / 3.0) : pow(x, 1.0 / 3.0); }

}  // namespace

// Affects only nets built afterwards: one already in the state keeps its steps until
// get_spline_datas runs again.
int set_div_net(int n) {
    div_net = n < 1 ? 1 : n;
    return 1;
}
int get_div_net() { return div_net; }

void spline_net_steps(int &nu, int &nv) {
    nu = current().nu;
    nv = current().nv;
}

// In this frame the base ellipse lies at z = 0 with its major axis along x, and the surface is x²
// + y²/rho2 = (R + k z)². So k is the change of radius per unit of z, and 0 for a cylinder.
int get_cone_datas(cone const &c) {
    phl_hdn::state &s = current();
    unit_vector const x = normalise(c.base.major_axis);
    unit_vector const y = normalise(c.base.normal * x);
    s.cone_frame = coordinate_transf(c.base.centre, x, y);
    s.k = c.sine_angle / c.cosine_angle;
    s.R = c.base.major_axis.len();
    s.rho2 = c.base.radius_ratio * c.base.radius_ratio;
    return 1;
}

int get_torus_datas(torus const &t) {
    phl_hdn::state &s = current();
    unit_vector const z = t.normal;
    // The helper axis must not be nearly parallel to the normal, or the cross product below would
    // have almost no length to normalise. A normal of (0, 1, 0) takes (0, 0, 1), giving y = (1, 0,
    // 0) and x = (0, 0, 1).
    unit_vector const w = fabs(z % unit_vector(0, 1, 0)) > 0.9 ? unit_vector(0, 0, 1) : unit_vector(0, 1, 0);
    unit_vector const y = normalise(z * w);
    unit_vector const x = normalise(y * z);
    s.torus_frame = coordinate_transf(t.centre, x, y);
    s.r = fabs(t.minor_radius);
    s.RR = fabs(t.major_radius);
    // The major radius is compared with its sign, so a negative one goes to the net as well as one
    // smaller than the tube. In that case four_R2, R2_r2 and R_r are not renewed, so
    // hidden_by_the_torus must not be used while torus_as_spline is set.
    if (s.r <= t.major_radius) {
        s.torus_as_spline = 0;
        s.four_R2 = 4 * s.RR * s.RR;
        s.R2_r2 = s.RR * s.RR - s.r * s.r;
        s.R_r = s.RR + s.r;
    } else {
        s.torus_as_spline = 1;
        get_spline_datas();
    }
    return 1;
}

// Samples the surface over the sub-face's parameter box into a net of points, each with its
// projection. The steps are zeroed first, so every early return leaves no net and
// hidden_by_the_spline then answers 0.
int get_spline_datas() {
    phl_hdn::state &s = current();
    s.nu = s.nv = 0;
    s.net.clear();
    if (!s.sface || !s.surf)
        return 1;
    par_box const &b = s.sface->uv_box;
    double const u0 = b.low().u, v0 = b.low().v, u1 = b.high().u, v1 = b.high().v;
    double du = (u1 - u0) / 8, dv = (v1 - v0) / 8;
    auto too_small = [&] {
        if (level(30))
            obri_fprintf(debug_file_ptr, "sface %d is so small, that the spline data aren't being set! \n",
                         s.hface ? s.hface->number : -1);
    };
    // Written as a negated comparison so that a NaN step is refused too.
    if (!(du >= resabs) || !(dv >= resabs)) {
        too_small();
        return 1;
    }
    // Sums chord lengths in space over an 8 by 8 sampling. Only their ratio matters below, so the
    // parameters may be scaled quite differently in u and v.
    double Lu = 0, Lv = 0;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            double const u = u0 + i * du, v = v0 + j * dv;
            position const P = s.surf->eval_position(par_pos(u, v));
            Lv += (s.surf->eval_position(par_pos(u, v + dv)) - P).len();
            Lu += (s.surf->eval_position(par_pos(u + du, v)) - P).len();
        }
    // A patch collapsed to a point has no lengths to share the division by: it hides nothing.
    if (!(Lu + Lv >= resabs)) {
        too_small();
        return 1;
    }
    // The longer direction gets all N steps and the other its share, at least 1. With N = 24, Lu =
    // 10 and Lv = 30, nv is 24 and nu is 8. The divisor is the larger length, which the test above
    // keeps from being zero.
    int const N = div_net;
    if (Lu <= Lv) {
        s.nv = N;
        s.nu = (int)fmax(1.0, floor(N * Lu / Lv));
    } else {
        s.nu = N;
        s.nv = (int)fmax(1.0, floor(N * Lv / Lu));
    }
    s.du = (u1 - u0) / s.nu;
    s.dv = (v1 - v0) / s.nv;
    s.cell_area = s.du * s.dv / 16;
    s.cell_size = sqrt(s.cell_area);
    // One more point than cells each way, with v running fastest: 8 by 24 cells make 9 * 25 = 225
    // points, and point (i, j) is at i * 25 + j. The lambda in hidden_by_the_spline relies on this
    // layout.
    s.net.resize((size_t)(s.nu + 1) * (size_t)(s.nv + 1));
    for (int i = 0; i <= s.nu; ++i)
        for (int j = 0; j <= s.nv; ++j) {
            phl_hdn::net_point &n = s.net[(size_t)i * (size_t)(s.nv + 1) + (size_t)j];
            n.uv = par_pos(u0 + i * s.du, v0 + j * s.dv);
            n.xy = par_pos_on_projection_plane(s.surf->eval_position(n.uv));
        }
    return 1;
}

// The ray p + t e meets the plane at t = b / a, so it is hidden when both have the same sign. A
// plane seen edge-on or a point lying on it decides nothing: the coincident flag is raised and 0
// returned.
int hidden_by_the_plane(position p) {
    phl_hdn::state &s = current();
    plane const &pl = *static_cast<plane const *>(s.surf);
    unit_vector const e = direction_to_the_eye(p);
    double const a = e % pl.normal;
    double const b = (pl.root_point - p) % pl.normal;
    if (fabs(a) < resabs || fabs(b) < resabs) {
        s.coincident = 1;
        return 0;
    }
    return a * b > 0 ? 1 : 0;
}

// The ray meets the sphere where t² + 2 b t + c = 0. For radius 1, a point 3 behind the centre has
// b = -3 and c = 8, hence roots 2 and 4, both ahead.
int hidden_by_the_sphere(position p) {
    phl_hdn::state &s = current();
    sphere const &sp = *static_cast<sphere const *>(s.surf);
    unit_vector const e = direction_to_the_eye(p);
    vector const w = p - sp.centre;
    double const b = e % w;
    double const c = w % w - sp.radius * sp.radius;
    // Outside the sphere both roots have the same sign, that of -b. There is no test for a ray
    // that misses, since the projection is taken to be inside the sub-face.
    if (c > 1e-12)
        return b <= 0 ? 1 : 0;
    // On the sphere the roots are 0 and -2 b. This is the case where the root at the point itself
    // would matter for this orientation, so it is flagged, not counted.
    if (c > -1e-12 && s.orientation * b > 0) {
        s.coincident = 1;
        return 0;
    }
    // From inside, just one root is ahead and the ray leaves there, which counts only for a
    // sub-face of positive orientation.
    return s.orientation > 0 ? 1 : 0;
}

int hidden_by_the_cone(position p) {
    phl_hdn::state &s = current();
    vector const d = to_local(s.cone_frame, vector(direction_to_the_eye(p)));
    position const Q = to_local(s.cone_frame, p);
    double const k = fabs(s.k) < resabs ? 0.0 : s.k;
    double const R = s.R, r2 = s.rho2;
    // Coefficients of alpha t² + 2 beta t + gamma, from putting the ray into the equation of the
    // cone's frame; beta is half the linear term. Dividing by alpha below makes gamma the product
    // of the roots.
    double alpha = d.x() * d.x() + d.y() * d.y() / r2 - k * k * d.z() * d.z();
    double beta = Q.x() * d.x() + Q.y() * d.y() / r2 - (k * Q.z() + R) * k * d.z();
    double gamma = Q.x() * Q.x() + Q.y() * Q.y() / r2 - (2 * R + k * Q.z()) * k * Q.z() - R * R;
    // The quadratic term vanishes, as for a ray along a cylinder's axis; such a ray counts as not
    // hidden, and the division is avoided.
    if (fabs(alpha) < resabs)
        return 0;
    beta /= alpha;
    gamma /= alpha;
    if (gamma > 1e-12)
        return beta <= 0 ? 1 : 0;
    if (gamma > -1e-12 && s.orientation * beta > 0) {
        s.coincident = 1;
        return 0;
    }
    // One root is ahead, but it may be an exit or an entry. At the height of the apex the
    // undivided quadratic is x² + y²/rho2, never negative, so the divided one has the sign of
    // alpha there: positive means that the point is inside and the ray leaves. With k = R = 1, the
    // point at the origin and d = (0.8, 0, 0.6), ta is about -1.67 and the value about 6.35, so
    // positive orientation gives 1.
    if (fabs(k) >= 1e-12 && fabs(d.z()) >= resabs) {
        double const za = -R / k, ta = (za - Q.z()) / d.z();
        return ((2 * beta + ta) * ta + gamma) * s.orientation > 0 ? 1 : 0;
    }
    return s.orientation > 0 ? 1 : 0;
}

// Since x is on the torus, the quartic has no constant term, and dividing it by t leaves t³ + a t²
// + b t + c. This holds only for a unit d. Reads the silhouette and turning flags of the current
// point.
int point_on_torus(position x, vector d, double roots[3], int &check) {
    phl_hdn::state &st = current();
    double const R2 = st.RR * st.RR, r2 = st.r * st.r;
    double const s = x.x() * x.x() + x.y() * x.y() + x.z() * x.z() + R2 - r2;
    double const h = 2 * (x.x() * d.x() + x.y() * d.y() + x.z() * d.z());
    double const g = 2 * (x.x() * d.x() + x.y() * d.y());
    double const a = 2 * h;
    double const b = 2 * s + h * h - 4 * R2 * (d.x() * d.x() + d.y() * d.y());
    double const c = 2 * h * s - 4 * R2 * g;
    check = 0;
    double found[3];
    int n = 0;
    // On a silhouette the ray touches the torus, so t = 0 is a double root and another t is
    // divided out, leaving a quadratic. At a turning point it is a triple root and only -a
    // remains. The flags force this where rounding keeps c or b from vanishing.
    if (fabs(c) < 1e-12 || st.silhouette_point) {
        if (fabs(b) < 1e-12 || st.turning_point) {
            found[n++] = -a;
        } else if (a * a - 4 * b > 0) {
            double const q = sqrt(a * a - 4 * b);
            found[n++] = (-a - q) / 2;
            found[n++] = (-a + q) / 2;
        }
    } else {
        // Shifting t by a / 3 removes the square term, leaving y³ + p1 y + q1. A positive D means
        // one real root, otherwise there are three, found through a cosine.
        double const p1 = (3 * b - a * a) / 3;
        double const q1 = (2 * a * a - 9 * b) * a / 27 + c;
        double const D = q1 * q1 / 4 + p1 * p1 * p1 / 27;
        if (D > 0) {
            double const U = -q1 / 2 + sqrt(D);
            double const A = sign_cbrt(U);
            if (A != 0)
                found[n++] = A - p1 / (3 * A) - a / 3;
        } else {
            double const s1 = sqrt(q1 * q1 / 4 - D);
            double const m = 2 * sign_cbrt(s1);
            double cphi = s1 > 0 ? -q1 / (2 * s1) : 1.0;
            // Rounding can push the cosine just beyond 1, where acos would give NaN.
            cphi = cphi > 1 ? 1 : (cphi < -1 ? -1 : cphi);
            double const phi = acos(cphi);
            found[0] = m * cos(phi / 3) - a / 3;
            found[1] = m * cos((phi + 6.2831853071796) / 3) - a / 3;
            found[2] = m * cos((phi + 12.5663706143592) / 3) - a / 3;
            n = 3;
            // The formula does not yield the roots in order: for a = -6, b = 11, c = -6 it gives
            // 3, 1, 2. hidden_by_the_torus tells exits from entries by their places, farthest
            // first.
            for (int i = 0; i < 3; ++i)
                for (int j = i + 1; j < 3; ++j)
                    if (found[j] > found[i]) {
                        double const t = found[i];
                        found[i] = found[j];
                        found[j] = t;
                    }
            check = 1;
        }
    }
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (found[i] > 0)
            roots[kept++] = found[i];
    return kept;
}

int hidden_by_the_torus(position p, int turns, int own_silhouette) {
    phl_hdn::state &s = current();
    unit_vector const e = direction_to_the_eye(p);
    vector const d = to_local(s.torus_frame, vector(e));
    position const Q = to_local(s.torus_frame, p);
    double const r = s.r;
    // Bounds the search: the torus lies between z = -r and z = r and within the sphere of radius R
    // + r. A ray already past one of these and moving away returns 0 at once.
    double t_max = 1e33;
    if (d.z() > resabs) {
        if (Q.z() > r + resabs)
            return 0;
        t_max = (r - Q.z()) / d.z();
    } else if (d.z() < -resabs) {
        if (Q.z() < -r - resabs)
            return 0;
        t_max = (-r - Q.z()) / d.z();
    }
    vector const Qv = Q - position(0, 0, 0);
    double const b = Qv % d, c = Qv % Qv - s.R_r * s.R_r;
    if ((b > 0 && c > resabs) || b * b - c < 0)
        return 0;
    t_max = fmin(t_max, -b + sqrt(b * b - c));
    auto f = [&](double t) {
        position const X = Q + t * d;
        double const xx = X.x() * X.x() + X.y() * X.y();
        double const q = xx + X.z() * X.z() + s.R2_r2;
        return q * q - s.four_R2 * xx;
    };
    double roots[4];
    int n = 0;
    int check = 0;
    // A point off the surface has no known root to divide out, so the first change of sign along
    // the ray is searched in steps of a fiftieth of the range, the last one going a little past
    // its end.
    if (!s.on_hface) {
        double const step0 = (t_max + resabs) / 50;
        double t = 0, ft = f(0);
        bool changed = false;
        for (int i = 1; i <= 51; ++i) {
            double const f1 = f(i * step0);
            if ((f1 > 0) != (ft > 0)) {
                changed = true;
                t = (i - 1) * step0;
                break;
            }
            ft = f1;
        }
        if (!changed)
            return 0;
        // Halve the step, turning back whenever the sign changes.
        double step = step0;
        while (fabs(ft) > resabs && fabs(step) > resabs) {
            step *= 0.5;
            double const t1 = t + step;
            double const f1 = f(t1);
            if ((f1 > 0) != (ft > 0))
                step = -step;
            t = t1;
            ft = f1;
        }
        // X is now on the torus, so point_on_torus can give the crossings beyond it. They are
        // measured from X, hence the shift by t. The first crossing t goes last, as the nearest,
        // which keeps the farthest-first order.
        position const X = Q + t * d;
        double more[3];
        n = point_on_torus(X, d, more, check);
        for (int i = 0; i < n; ++i)
            roots[i] = more[i] + t;
        roots[n++] = t;
    } else {
        double more[3];
        n = point_on_torus(Q, d, more, check);
        for (int i = 0; i < n; ++i)
            roots[i] = more[i];
    }
    // From a point of the sub-face's own silhouette the roots come in either order: farthest
    // first, so that the exits (the farthest is one) take the even places; and each is asked
    // whether it lies in the sub-face, since no crossing count of the picture said so.
    if (own_silhouette)
        for (int i = 1; i < n; ++i)
            for (int j = i; j > 0 && roots[j] > roots[j - 1]; --j) {
                double const t = roots[j];
                roots[j] = roots[j - 1];
                roots[j - 1] = t;
            }
    // The eye side of the farthest crossing is outside the torus, so even places are exits and odd
    // ones entries. Roots 9, 7, 4, 2 leave 9 and 4 for positive orientation, 7 and 2 for negative.
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if ((i % 2 == 0 ? 1 : -1) * s.orientation > 0)
            roots[kept++] = roots[i];
    // (On a whole torus, a face without loops, every exit lies in it: near the other
    // silhouette the parameter test of the sub-face's loops would miss some.)
    bool const whole = s.hface && s.hface->face && s.hface->face->loop() == nullptr;
    if ((check || (own_silhouette && !whole)) && s.hface) {
        int inside = 0;
        for (int i = 0; i < kept; ++i) {
            par_pos const uv = s.hface->param(p + roots[i] * e, NULL_REF);
            if (uv_inside_the_face(s.sface, s.loops, uv))
                roots[inside++] = roots[i];
        }
        kept = inside;
    }
    // Only reports; the count is returned unchanged.
    if (kept > turns && level(30))
        obri_fprintf(debug_file_ptr, " Visibility of the node is undetermined \n");
    return kept;
}

// Solves q = xy[0] + a e1 + b e2 in the projected triangle and carries a and b over to the
// parameters. Returns 0 when q is outside. The arrays uv and xy are overwritten by the halving, so
// callers must pass copies.
int hit_point_on_spline(par_pos q, par_pos uv[3], par_pos xy[3], par_pos &uv_hit, double &depth) {
    phl_hdn::state &s = current();
    // Each halving shrinks the triangle: a bound keeps a degenerate surface from looping.
    for (int round = 0; round < 64; ++round) {
        par_vec const e1 = xy[1] - xy[0], e2 = xy[2] - xy[0], w = q - xy[0];
        double det = cross(e1, e2);
        // Keeps the division below finite for a triangle seen edge-on, without changing the sign
        // of the determinant.
        double const floor_det = resnor * resnor;
        if (det >= 0 && det < floor_det) {
            det = floor_det;
            if (level(30))
                obri_fprintf(debug_file_ptr, "hit_point_on_spline: determinant = %f\n", det);
        } else if (det < 0 && det > -floor_det) {
            det = -floor_det;
            if (level(30))
                obri_fprintf(debug_file_ptr, "hit_point_on_spline: determinant = %f\n", det);
        }
        double const a = cross(w, e2) / det, b = cross(e1, w) / det;
        if (a < 0 || b < 0 || a + b > 1)
            return 0;
        uv_hit = uv[0] + a * (uv[1] - uv[0]) + b * (uv[2] - uv[0]);
        par_pos const qh = par_pos_on_projection_plane(s.surf->eval_position(uv_hit), depth);
        par_vec const off = qh - q;
        if (off.u * off.u + off.v * off.v < s.cell_size * s.cell_size || fabs(det) < s.cell_area)
            return 1;
        par_pos const mid_xy = xy[1] + 0.5 * (xy[2] - xy[1]);
        par_pos const mid_uv = uv[1] + 0.5 * (uv[2] - uv[1]);
        // Halves the side between corners 1 and 2 and keeps the part holding q: a = 0.2, b = 0.5
        // keeps corner 2. The middle becomes corner 0, so the next round halves the side from the
        // old corner 0 to the kept one.
        if (a < b) {
            uv[1] = uv[2];
            xy[1] = xy[2];
        }
        // (mid, 0, 2) or (mid, 0, 1).
        par_pos const keep_uv = uv[1], keep_xy = xy[1];
        uv[2] = keep_uv;
        xy[2] = keep_xy;
        uv[1] = uv[0];
        xy[1] = xy[0];
        uv[0] = mid_uv;
        xy[0] = mid_xy;
    }
    return 1;
}

int hidden_by_the_spline(position p) {
    phl_hdn::state &s = current();
    if (s.nu <= 0 || s.nv <= 0 || s.net.empty())
        return 0;
    double z = 0;
    par_pos const q = par_pos_on_projection_plane(p, z);
    par_pos const low = s.sface->uv_box.low();
    int remembered[max_net_cells_remembered][2];
    int nrem = 0;
    // A point on the surface would be hidden by its own patch, so its cell is remembered before
    // the search. This needs hface to be set. The clamp comes before the cast because converting
    // an out-of-range double to int is undefined.
    if (s.on_sface) {
        par_pos const uv = s.hface->param(p, NULL_REF);
        remembered[0][0] = (int)fmax(-1e6, fmin(1e6, floor((uv.u - low.u) / s.du)));
        remembered[0][1] = (int)fmax(-1e6, fmin(1e6, floor((uv.v - low.v) / s.dv)));
        nrem = 1;
    }
    auto at = [&](int i, int j) -> phl_hdn::net_point const & {
        return s.net[(size_t)i * (size_t)(s.nv + 1) + (size_t)j];
    };
    int count = 0;
    for (int i = 0; i < s.nu; ++i)
        for (int j = 0; j < s.nv; ++j) {
            phl_hdn::net_point const *c[4] = {&at(i, j), &at(i + 1, j), &at(i + 1, j + 1), &at(i, j + 1)};
            par_box b(c[0]->xy, c[1]->xy);
            b |= par_box(c[2]->xy);
            b |= par_box(c[3]->xy);
            if (q.u < b.low().u || q.u > b.high().u || q.v < b.low().v || q.v > b.high().v)
                continue;
            par_pos uv_hit;
            double depth = 0;
            bool hit = false;
            // The corners run round the cell, so both triangles share the diagonal 0-2. The search
            // stops at the first hit, and a cell counts at most once.
            int const tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (auto const &t : tri) {
                par_pos uv[3] = {c[t[0]]->uv, c[t[1]]->uv, c[t[2]]->uv};
                par_pos xy[3] = {c[t[0]]->xy, c[t[1]]->xy, c[t[2]]->xy};
                // Only a hit at least as deep as the point, in the projection's depth, can hide
                // it.
                if (hit_point_on_spline(q, uv, xy, uv_hit, depth) && depth >= z) {
                    hit = true;
                    break;
                }
            }
            if (!hit)
                continue;
            if (s.on_sface) {
                bool near = false;
                // Cells touching a remembered one, diagonally too, are skipped: (5, 7) rules out i
                // from 4 to 6 with j from 6 to 8. This also keeps one crossing near a shared side
                // from counting twice.
                for (int m = 0; m < nrem && !near; ++m)
                    near = abs(remembered[m][0] - i) <= 1 && abs(remembered[m][1] - j) <= 1;
                if (near)
                    continue;
                if (nrem < max_net_cells_remembered) {
                    remembered[nrem][0] = i;
                    remembered[nrem][1] = j;
                    ++nrem;
                }
            }
            // The net covers the whole parameter box, so a hit may still lie outside the loops or
            // in a hole.
            if (uv_inside_the_face(s.sface, s.loops, uv_hit))
                ++count;
        }
    return count;
}
