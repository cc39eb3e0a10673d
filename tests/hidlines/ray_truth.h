#pragma once
// Independent truth for the hidden-line tests: whether the open ray from a point towards the eye
// runs through the inside of a box or a cylinder along z, in closed form; and of a sphere, a
// torus about the z axis, a box with a hole along z, a prism along z over a polygon with holes
// along z, or a tube along z, from the roots of the polynomials of their surfaces along the
// ray. A solid may be placed by a rigid motion (its frame).

#include <math.h>

#include <algorithm>
#include <vector>

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

namespace hidlines_test {

// The real roots in (lo, hi) of c[0] + c[1] t + ... + c[n] t^n, by bisection between the roots
// of its derivative (a root of even order, where the sign does not change, may be missed: a ray
// touching a surface does not enter it).
inline std::vector<double> real_roots(std::vector<double> c, double lo, double hi) {
    double big = 0;
    for (double x : c)
        big = std::max(big, fabs(x));
    while (c.size() > 1 && fabs(c.back()) <= 1e-14 * big)
        c.pop_back();
    std::vector<double> r;
    if (c.size() < 2)
        return r;
    auto f = [&](double t) {
        double v = 0;
        for (size_t i = c.size(); i-- > 0;)
            v = v * t + c[i];
        return v;
    };
    std::vector<double> d;
    for (size_t i = 1; i < c.size(); ++i)
        d.push_back(i * c[i]);
    std::vector<double> ends{lo};
    for (double x : real_roots(d, lo, hi))
        ends.push_back(x);
    ends.push_back(hi);
    for (size_t i = 0; i + 1 < ends.size(); ++i) {
        double a = ends[i], b = ends[i + 1];
        double fa = f(a), fb = f(b);
        if (fa == 0) {
            if (a > lo)
                r.push_back(a);
            continue;
        }
        if ((fa < 0) == (fb < 0))
            continue;
        for (int k = 0; k < 200 && b - a > 0; ++k) {
            double const m = 0.5 * (a + b);
            if (m <= a || m >= b)
                break;
            double const fm = f(m);
            if ((fm < 0) == (fa < 0))
                a = m, fa = fm;
            else
                b = m;
        }
        r.push_back(0.5 * (a + b));
    }
    return r;
}

// The open ray p + t e, t > 0, against solids: whether it runs through the inside of one.
struct solid {
    // A sphere about lo of the radius; a torus about the z axis through lo of major radius radius
    // and minor radius minor; a box from lo to hi with a hole along z of the radius about
    // (axis.x, axis.y).
    // A prism over the polygon profile (x, y; either turn) from lo.z to hi.z, less the holes
    // (x, y about, z the radius); a tube of the radius about (axis.x, axis.y) from lo.z to hi.z,
    // with a bore of radius minor.
    // A flat polygon (the corners in profile, in order, in space), or any solid made a sheet
    // (sheet: a box, a cylinder without ends, a torus), hides by its surface alone and has no
    // inside: a band, an open tube, a shell of double-sided faces.
    enum kind { box, cylinder, sphere, torus, holed_box, prism, tube, polygon } what;
    position lo, hi;         // the box's corners; the cylinder's axis ends (ax, ay, lo.z), (ax, ay, hi.z)
    double radius = 0;
    double minor = 0;
    position axis = position(0, 0, 0);
    std::vector<position> profile = {}, holes = {};
    // Placed: the solid's own axes ax, ay, az (orthonormal) at origin, in model space.
    bool placed = false;
    bool sheet = false;
    position origin = position(0, 0, 0);
    vector ax = vector(1, 0, 0), ay = vector(0, 1, 0), az = vector(0, 0, 1);

    position local(position const &q) const {
        vector const d = q - origin;
        return placed ? position(d % ax, d % ay, d % az) : q;
    }
    vector local(vector const &v) const { return placed ? vector(v % ax, v % ay, v % az) : v; }

    bool in_profile(double x, double y) const {
        bool in = false;
        for (size_t i = 0, j = profile.size() - 1; i < profile.size(); j = i++) {
            position const &a = profile[i], &b = profile[j];
            if ((a.y() > y) != (b.y() > y) && x < a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y()))
                in = !in;
        }
        return in;
    }

    bool contains(position const &q) const {
        switch (what) {
        case sphere:
            return (q - lo).len_sq() < radius * radius;
        case torus: {
            vector const d = q - lo;
            double const rho = sqrt(d.x() * d.x() + d.y() * d.y()) - radius;
            return rho * rho + d.z() * d.z() < minor * minor;
        }
        case prism: {
            if (!(q.z() > lo.z() && q.z() < hi.z()) || !in_profile(q.x(), q.y()))
                return false;
            for (position const &h : holes) {
                double const x = q.x() - h.x(), y = q.y() - h.y();
                if (x * x + y * y < h.z() * h.z())
                    return false;
            }
            return true;
        }
        case tube: {
            double const x = q.x() - axis.x(), y = q.y() - axis.y(), rho2 = x * x + y * y;
            return q.z() > lo.z() && q.z() < hi.z() && rho2 < radius * radius && rho2 > minor * minor;
        }
        case holed_box: {
            for (int a = 0; a < 3; ++a)
                if (!(q.coordinate(a) > lo.coordinate(a) && q.coordinate(a) < hi.coordinate(a)))
                    return false;
            double const x = q.x() - axis.x(), y = q.y() - axis.y();
            return x * x + y * y > radius * radius;
        }
        default:
            return false;
        }
    }

    // Where the ray p + t e, 0 < t < limit, crosses the solid's surfaces.
    std::vector<double> crossings(position const &p, vector const &e, double limit) const {
        std::vector<double> t;
        vector const q = p - lo;
        if (what == sphere) {
            t = real_roots({q % q - radius * radius, 2 * (q % e), e % e}, 0, limit);
        } else if (what == torus) {
            double const a = e % e, b = 2 * (q % e), k = q % q + radius * radius - minor * minor;
            double const ax = e.x() * e.x() + e.y() * e.y(), bx = 2 * (q.x() * e.x() + q.y() * e.y()),
                         cx = q.x() * q.x() + q.y() * q.y(), R4 = 4 * radius * radius;
            t = real_roots({k * k - R4 * cx, 2 * b * k - R4 * bx, b * b + 2 * a * k - R4 * ax, 2 * a * b, a * a}, 0,
                           limit);
        } else if (what == prism || what == tube) {
            if (fabs(e.z()) > 0)
                for (double w : {lo.z(), hi.z()}) {
                    double const u = (w - p.z()) / e.z();
                    if (u > 0 && u < limit)
                        t.push_back(u);
                }
            // The sides' lines, unbounded: a crossing too many only splits a stretch.
            for (size_t i = 0; i < profile.size(); ++i) {
                position const &a = profile[i], &b = profile[(i + 1) % profile.size()];
                double const nx = b.y() - a.y(), ny = a.x() - b.x();
                double const den = nx * e.x() + ny * e.y();
                if (fabs(den) > 0) {
                    double const u = (nx * (a.x() - p.x()) + ny * (a.y() - p.y())) / den;
                    if (u > 0 && u < limit)
                        t.push_back(u);
                }
            }
            std::vector<position> circles = holes;
            if (what == tube) {
                circles.push_back(position(axis.x(), axis.y(), radius));
                circles.push_back(position(axis.x(), axis.y(), minor));
            }
            for (position const &h : circles) {
                double const x = p.x() - h.x(), y = p.y() - h.y();
                for (double u : real_roots({x * x + y * y - h.z() * h.z(), 2 * (x * e.x() + y * e.y()),
                                            e.x() * e.x() + e.y() * e.y()},
                                           0, limit))
                    t.push_back(u);
            }
        } else if (what == holed_box) {
            for (int a = 0; a < 3; ++a)
                if (fabs(e.component(a)) > 0)
                    for (double w : {lo.coordinate(a), hi.coordinate(a)}) {
                        double const u = (w - p.coordinate(a)) / e.component(a);
                        if (u > 0 && u < limit)
                            t.push_back(u);
                    }
            double const x = p.x() - axis.x(), y = p.y() - axis.y();
            for (double u : real_roots({x * x + y * y - radius * radius, 2 * (x * e.x() + y * e.y()),
                                        e.x() * e.x() + e.y() * e.y()},
                                       0, limit))
                t.push_back(u);
        }
        std::sort(t.begin(), t.end());
        return t;
    }

    // Where the ray p + t e, 0 < t < limit, meets the surface of a sheet (a box's six faces, a
    // cylinder's wall between its ends, a torus, a polygon).
    std::vector<double> sheet_hits(position const &p, vector const &e, double limit) const {
        std::vector<double> t;
        // (Past the solid's reach nothing is met; the roots are bracketed within it.)
        double const extent = (hi - lo).len() + radius + minor;
        limit = std::min(limit, 2 * (sqrt((p - lo).len_sq()) + extent + 1) / e.len());
        if (what == polygon) {
            if (profile.size() < 3)
                return t;
            vector n(0, 0, 0);
            for (size_t i = 0; i < profile.size(); ++i)
                n = n + (profile[i] - profile[0]) * (profile[(i + 1) % profile.size()] - profile[0]);
            double const den = n % e;
            if (fabs(den) == 0)
                return t;
            double const u = ((profile[0] - p) % n) / den;
            if (!(u > 0 && u < limit))
                return t;
            // Inside the polygon (convex or not) by the turns of its sides about the point.
            position const q = p + u * e;
            double turn = 0;
            for (size_t i = 0; i < profile.size(); ++i) {
                vector const a = profile[i] - q, b = profile[(i + 1) % profile.size()] - q;
                turn += atan2((a * b) % n / sqrt(n % n), a % b);
            }
            if (fabs(turn) > 3.14159265358979)
                t.push_back(u);
            return t;
        }
        if (what == box) {
            for (int a = 0; a < 3; ++a) {
                if (fabs(e.component(a)) == 0)
                    continue;
                for (double w : {lo.coordinate(a), hi.coordinate(a)}) {
                    double const u = (w - p.coordinate(a)) / e.component(a);
                    if (!(u > 0 && u < limit))
                        continue;
                    position const q = p + u * e;
                    bool in = true;
                    for (int b = 0; b < 3; ++b)
                        if (b != a && !(q.coordinate(b) >= lo.coordinate(b) && q.coordinate(b) <= hi.coordinate(b)))
                            in = false;
                    if (in)
                        t.push_back(u);
                }
            }
        } else if (what == cylinder) {
            double const x = p.x() - axis.x(), y = p.y() - axis.y();
            for (double u : real_roots({x * x + y * y - radius * radius, 2 * (x * e.x() + y * e.y()),
                                        e.x() * e.x() + e.y() * e.y()},
                                       0, limit)) {
                double const z = p.z() + u * e.z();
                if (z >= lo.z() && z <= hi.z())
                    t.push_back(u);
            }
        } else if (what == torus) {
            // Crossings of a torus are its sign changes.
            t = crossings(p, e, limit);
        }
        std::sort(t.begin(), t.end());
        return t;
    }

    // A sheet met by the ray away from p (farther than resabs from it, as from a point on it
    // rounding leaves the ray on it over about 1e-8) before the limit.
    bool sheet_hides(position const &p, vector const &e, double limit) const {
        std::vector<double> const t = sheet_hits(p, e, limit);
        for (double u : t)
            if (u > past_the_start(e) && (limit > 1e299 || u < limit * (1 - 1e-12)))
                return true;
        return false;
    }

    // Whether the ray p + t e, 0 < t < limit, runs through the inside of a sphere, torus or
    // holed box over more than 1e-9 of t (from p itself, over more than resabs: see
    // past_the_start).
    bool runs_inside(position const &p, vector const &e, double limit) const {
        double const extent = what == sphere || what == torus ? radius + minor : (hi - lo).len() + radius;
        double const reach = 2 * (sqrt((p - lo).len_sq()) + extent + 1) / e.len();
        double const end = std::min(limit, reach);
        std::vector<double> t = crossings(p, e, end);
        t.insert(t.begin(), 0.0);
        t.push_back(end);
        for (size_t i = 0; i + 1 < t.size(); ++i)
            if (t[i + 1] - t[i] > (i == 0 ? past_the_start(e) : 1e-9) && contains(p + 0.5 * (t[i] + t[i + 1]) * e))
                return true;
        return false;
    }

    // From p on a surface along it (a point of an outline), rounding puts p inside by about
    // 1e-16 and the ray inside over about 1e-8 from it: a stretch from p hides only when longer
    // than resabs.
    static double past_the_start(vector const &e) { return 1e-6 / e.len(); }

    // The stretch of t inside the solid.
    bool inside(position const &p, vector const &e, double &t0, double &t1) const {
        t0 = -1e300;
        t1 = 1e300;
        auto slab = [&](double pc, double ec, double a, double b) {
            if (fabs(ec) < 1e-15)
                return pc >= a && pc <= b;
            double u = (a - pc) / ec, v = (b - pc) / ec;
            if (u > v)
                std::swap(u, v);
            t0 = std::max(t0, u);
            t1 = std::min(t1, v);
            return true;
        };
        if (what == box) {
            for (int a = 0; a < 3; ++a)
                if (!slab(p.coordinate(a), e.component(a), lo.coordinate(a), hi.coordinate(a)))
                    return false;
            return t0 <= t1;
        }
        if (!slab(p.z(), e.z(), lo.z(), hi.z()))
            return false;
        double const px = p.x() - axis.x(), py = p.y() - axis.y();
        double const A = e.x() * e.x() + e.y() * e.y();
        double const B = 2 * (px * e.x() + py * e.y());
        double const C = px * px + py * py - radius * radius;
        if (A < 1e-15)
            return C <= 0 && t0 <= t1;
        double const D = B * B - 4 * A * C;
        if (D < 0)
            return false;
        t0 = std::max(t0, (-B - sqrt(D)) / (2 * A));
        t1 = std::min(t1, (-B + sqrt(D)) / (2 * A));
        return t0 <= t1;
    }
};

// The ray ends at limit (1 for a ray to the eye itself, which nothing behind the eye hides).
inline bool hidden_by(std::vector<solid> const &solids, position const &p, vector const &e, double limit = 1e300) {
    for (solid const &s : solids) {
        position const q = s.local(p);
        vector const d = s.local(e);
        if (s.sheet || s.what == solid::polygon) {
            if (s.sheet_hides(q, d, limit))
                return true;
            continue;
        }
        if (s.what != solid::box && s.what != solid::cylinder) {
            if (s.runs_inside(q, d, limit))
                return true;
            continue;
        }
        double t0, t1;
        if (s.inside(q, d, t0, t1) &&
            std::min(t1, limit) - std::max(t0, 0.0) > (t0 <= 0 ? solid::past_the_start(d) : 1e-9))
            return true;
    }
    return false;
}

// From an eye at a point only the half-space in front of its eye plane is seen: how far p lies
// past that plane, as the sine of its angle to it (positive behind the plane).
inline double past_the_eye_plane(position const &p, position const &eye, position const &target) {
    vector const d = p - eye;
    return d.len() > 0 ? (d % normalise(eye - target)) / d.len() : 1.0;
}

}  // namespace hidlines_test
