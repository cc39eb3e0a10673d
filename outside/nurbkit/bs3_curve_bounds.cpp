// Containing shapes of a space curve: tangent cone, cylinder, distance bound, planarity. Each
// rests on the convex hull of positive-weight control points, so each contains.
#include <math.h>

#include <memory>
#include <vector>

#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs_curve_def.h"
#include "outside/nurbkit/nk_geom.h"
#include "outside/nurbkit/nk_services.h"

using namespace nk;

namespace {

struct rec_free {
    void operator()(curve_rec *c) const { free_rec(c); }
};

vector cpv(curve_rec const *c, int i) { return vector(c->cp[i * 3], c->cp[i * 3 + 1], c->cp[i * 3 + 2]); }

double clamped_acos(double x) {
    if (x > 1.0)
        x = 1.0;
    if (x < -1.0)
        x = -1.0;
    return acos(x);
}

}  // namespace

bs3_curve_tancone bs3_curve_tangent_cone(bs3_curve c, int) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    // Every tangent of a Bezier piece is a non-negative combination of the differences of its
    // control points, later minus earlier (all pairs when rational, neighbours otherwise).
    std::unique_ptr<curve_rec, rec_free> b(bezier_pieces(c->rec));
    int p = b->degree;
    bool rational = b->w != nullptr;
    std::vector<vector> dirs;
    for (int s = 0; s + p < b->ncp; s += p)
        for (int i = s; i < s + p; ++i)
            for (int j = i + 1; j <= (rational ? s + p : i + 1); ++j) {
                vector d = cpv(b.get(), j) - cpv(b.get(), i);
                double L = d.len();
                if (L > 0.0)
                    dirs.push_back(d / L);
            }
    bs3_curve_tancone cone;
    vector sum(0.0, 0.0, 0.0);
    for (vector const &d : dirs)
        sum += d;
    if (dirs.empty() || !(sum.len() > 1e-12 * (double)dirs.size())) {
        cone.axis = unit_of(1.0, 0.0, 0.0);
        cone.angle = 3.14159265358979323846;
        return cone;
    }
    cone.axis = unit_of(sum);
    double worst = 0.0;
    for (vector const &d : dirs) {
        double a = clamped_acos(d % cone.axis);
        if (a > worst)
            worst = a;
    }
    // A round cone wider than a half space is not convex: the combinations of its generators
    // may point anywhere.
    if (worst > 0.5 * 3.14159265358979323846) {
        cone.angle = 3.14159265358979323846;
        return cone;
    }
    // A hair more, for rounding in the directions.
    cone.angle = worst + 1e-12 < 3.14159265358979323846 ? worst + 1e-12 : 3.14159265358979323846;
    return cone;
}

bs3_cylinder bs3_curve_cylinder(bs3_curve c) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    curve_rec const *r = c->rec;
    bs3_cylinder cyl;
    cyl.root = position(r->cp[0], r->cp[1], r->cp[2]);
    cyl.axis = unit_of(0.0, 0.0, 1.0);
    cyl.radius = -1.0;
    // Axis along the far pair of control points; radius the largest distance from it.
    int a = 0;
    double best = -1.0;
    for (int i = 0; i < r->ncp; ++i) {
        double d = (cpv(r, i) - cpv(r, 0)).len_sq();
        if (d > best) {
            best = d;
            a = i;
        }
    }
    int b = a;
    best = -1.0;
    for (int i = 0; i < r->ncp; ++i) {
        double d = (cpv(r, i) - cpv(r, a)).len_sq();
        if (d > best) {
            best = d;
            b = i;
        }
    }
    vector ax = cpv(r, b) - cpv(r, a);
    if (!(ax.len() > 0.0))
        return cyl;
    unit_vector u = unit_of(ax);
    double rad = 0.0;
    for (int i = 0; i < r->ncp; ++i) {
        vector q = cpv(r, i) - cpv(r, a);
        vector perp = q - u * (q % u);
        double d = perp.len();
        if (d > rad)
            rad = d;
    }
    cyl.root = position(r->cp[a * 3], r->cp[a * 3 + 1], r->cp[a * 3 + 2]);
    cyl.axis = u;
    cyl.radius = rad * (1.0 + 1e-12) + 1e-14;
    return cyl;
}

double bs3_curve_max_dist_to_point_bound(position const &P, bs3_curve c) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    curve_rec const *r = c->rec;
    vector p(P.x(), P.y(), P.z());
    double worst = 0.0;
    for (int i = 0; i < r->ncp; ++i) {
        double d = (cpv(r, i) - p).len();
        if (d > worst)
            worst = d;
    }
    return worst * (1.0 + 1e-12);
}

int bs3_curve_planar(bs3_curve const &c, unit_vector &normal) {
    if (c == nullptr)
        raise(NK_NULL_CURVE);
    curve_rec const *r = c->rec;
    double tol = abs_tol();
    int a = 0;
    double best = 0.0;
    for (int i = 1; i < r->ncp; ++i) {
        double d = (cpv(r, i) - cpv(r, 0)).len();
        if (d > best) {
            best = d;
            a = i;
        }
    }
    if (best <= tol)
        return -2;
    unit_vector u = unit_of(cpv(r, a) - cpv(r, 0));
    int b = 0;
    best = 0.0;
    for (int i = 1; i < r->ncp; ++i) {
        vector q = cpv(r, i) - cpv(r, 0);
        double d = (q - u * (q % u)).len();
        if (d > best) {
            best = d;
            b = i;
        }
    }
    if (best <= tol)
        return -1;
    unit_vector n = unit_of((cpv(r, a) - cpv(r, 0)) * (cpv(r, b) - cpv(r, 0)));
    for (int i = 1; i < r->ncp; ++i)
        if (fabs((cpv(r, i) - cpv(r, 0)) % n) > tol)
            return 0;
    if (!omitted(normal))
        normal = n;
    return 1;
}
