// Curved faces (cones, spheres, tori): every mesh checked against the surface itself and the
// faces' closed-form areas, for one table of faces, each also reversed.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/buildkit/buildkit.h"
#include "tests/outside/tesskit/tesskit_test_support.h"
#include "tests/support/round_bodies.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace tesskit_test;

BODY *body_of_face(FACE *f) { return new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr)); }

struct curved_case {
    char const *name;
    std::function<BODY *()> build;
    // The curved face's exact area, the smallest radius of curvature on it, whether the body is
    // closed, and the apex (a point with no normal) when it has one.
    double area;
    double min_radius;
    bool closed;
    bool apex = false;
    position apex_at = position(0, 0, 0);
};

// The block's top face, 2 by 2 at z = 2, as a bilinear spline.
spline block_top_spline() {
    position P[4] = {position(0, 0, 2), position(0, 2, 2), position(2, 0, 2), position(2, 2, 2)};
    double kn[4] = {0, 0, 1, 1};
    return spline(bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 1e-9, 4, kn, 4, kn, 1e-10));
}

// A biquadratic fan from one point: its first row of control points is that point, and the
// next row lies level with it, so the limit of the normals there is the z axis.
spline fan_spline() {
    position P[9];
    for (int j = 0; j < 3; ++j) {
        P[j] = position(0, 0, 1);
        P[3 + j] = position(1, j - 1.0, 1);
        P[6 + j] = position(2, 2.0 * (j - 1), 0);
    }
    double kn[6] = {0, 0, 0, 1, 1, 1};
    return spline(bs3_surface_from_ctrlpts(2, 0, 0, 0, 3, 2, 0, 0, 0, 3, P, nullptr, 1e-9, 6, kn, 6, kn, 1e-10));
}

// A biquadratic dome over three arched rows of control points.
spline dome_spline() {
    position P[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            P[i * 3 + j] = position(2.0 * i, 2.0 * j, (i == 1 ? 1.5 : 0.0) + (j == 1 ? 1.5 : 0.0));
    double kn[6] = {0, 0, 0, 1, 1, 1};
    return spline(bs3_surface_from_ctrlpts(2, 0, 0, 0, 3, 2, 0, 0, 0, 3, P, nullptr, 1e-9, 6, kn, 6, kn, 1e-10));
}

// The area of a spline over its range by Gauss-Legendre quadrature, 5 points on 16 by 16 cells.
double spline_area(spline const &s) {
    double const x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
    double const w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                         0.2369268850561891};
    interval ru = s.param_range_u(), rv = s.param_range_v();
    int const n = 16;
    double hu = (ru.end_pt() - ru.start_pt()) / n, hv = (rv.end_pt() - rv.start_pt()) / n, sum = 0;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j < 5; ++j) {
                    par_pos uv(ru.start_pt() + hu * (a + 0.5 + 0.5 * x[i]), rv.start_pt() + hv * (b + 0.5 + 0.5 * x[j]));
                    position p;
                    vector d[2];
                    s.eval(uv, p, d, nullptr);
                    sum += w[i] * w[j] * (d[0] * d[1]).len() * 0.25 * hu * hv;
                }
    return sum;
}

double const slant_frustum = sqrt(9.0 + 1.0), slant_apex = sqrt(9.0 + 4.0);

// The side of the cone of radius r0 at z = 0 to its apex at height apex (0: a cylinder) below
// the plane z = c + m x: the area over the angle by the trapezoid rule (exact to rounding for
// this smooth periodic integrand at 4096 points).
double oblique_cone_area(double r0, double apex, double c, double m) {
    double const k = apex > 0 ? r0 / apex : 0.0, a = apex > 0 ? r0 * (1 - c / apex) : r0, b = k * m;
    int const n = 4096;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        double t = 2 * pi * i / n;
        double rho = a / (1 + b * cos(t)), top = c + m * rho * cos(t);
        sum += r0 * top - 0.5 * k * top * top;
    }
    return sqrt(1 + k * k) * sum * 2 * pi / n;
}

// The image on a surface of a curve in its parameters, for the fit of its approximation.
struct on_surface_curve : bs3_curve_evaluator {
    surface const &s;
    bs2_curve pc;
    on_surface_curve(surface const &sf, bs2_curve p) : s(sf), pc(p) {}
    void eval(double t, position &P, vector &D1, vector *D2) const override {
        par_pos uv;
        par_vec du;
        bs2_curve_eval(t, pc, uv, du);
        vector d[2];
        s.eval(uv, P, d, nullptr);
        D1 = d[0] * du.u + d[1] * du.v;
        if (D2)
            *D2 = vector(0, 0, 0);
    }
};

// A hole in a round body's curved face about the surface point nearest `at`: its edge is the
// image of the ellipse in the surface's parameters with radii 0.5 / |S_u| and 0.5 / |S_v| there
// (a circle of radius 0.5 where the surface unrolls, as a cylinder does). The hole's area by
// quadrature of |S_u × S_v| over the ellipse goes to `hole_area`.
BODY *with_hole(obri_test::round_body b, position const &at, double *hole_area = nullptr) {
    surface const &sf = b.side->geometry()->equation();
    par_pos c = sf.param(at);
    position p;
    vector d[2];
    sf.eval(c, p, d, nullptr);
    double const ru = 0.5 / d[0].len(), rv = 0.5 / d[1].len(), w = sqrt(0.5);
    double const xs[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, ys[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    position P[9];
    double W[9];
    for (int i = 0; i < 9; ++i) {
        P[i] = position(c.u + ru * xs[i], c.v + rv * ys[i], 0);
        W[i] = (i & 1) ? w : 1.0;
    }
    double kn[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    bs2_curve pc = bs2_curve_from_ctrlpts(2, 1, 1, 0, 9, P, W, 1e-12, 12, kn, 1e-12);
    double achieved = 0;
    bs3_curve approx = bs3_curve_make_cur(on_surface_curve(sf, pc), 0, 1, 1e-4, achieved);
    intcurve rim(new par_int_cur(approx, achieved, sf, pc, 1));
    VERTEX *v = new VERTEX(new APOINT(rim.eval_position(0)));
    // Anticlockwise in (u, v) is anticlockwise seen from outside when S_u × S_v points out: the
    // hole then runs against its curve.
    int sense = (d[0] * d[1]) % sf.eval_normal(c) > 0 ? 1 : 0;
    EDGE *e = new EDGE(v, v, new INTCURVE(rim), 0);
    COEDGE *ce = new COEDGE(e, sense, nullptr, nullptr);
    ce->set_next(ce);
    ce->set_previous(ce);
    LOOP *hole = new LOOP(ce, nullptr);
    hole->set_face(b.side);
    if (LOOP *l = b.side->loop()) {
        while (l->next())
            l = l->next();
        l->set_next(hole);
    } else {
        b.side->set_loop(hole);
    }
    if (hole_area) {
        // Gauss-Legendre in the radius, the trapezoid rule round the angle.
        double const x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
        double const wt[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                              0.2369268850561891};
        int const n = 256, rings = 8;
        double sum = 0;
        for (int k = 0; k < n; ++k)
            for (int r = 0; r < rings; ++r)
                for (int i = 0; i < 5; ++i) {
                    double t = 2 * pi * k / n, rho = (r + 0.5 + 0.5 * x[i]) / rings;
                    par_pos uv(c.u + rho * ru * cos(t), c.v + rho * rv * sin(t));
                    position q;
                    vector dd[2];
                    sf.eval(uv, q, dd, nullptr);
                    sum += wt[i] * 0.5 / rings * rho * (dd[0] * dd[1]).len();
                }
        *hole_area = sum * ru * rv * 2 * pi / n;
    }
    return b.body;
}

obri_test::round_body dome_body() {
    obri_test::round_body b;
    b.side = make_face_spline(dome_spline());
    b.faces = {b.side};
    b.body = body_of_face(b.side);
    return b;
}

double hole_area_of(std::function<obri_test::round_body()> make, position const &at) {
    double area = 0;
    in_board([&] { with_hole(make(), at, &area); });
    return area;
}

// One cylinder face of radius 2 in two bands, z from 0 to 1 and from 3 to 5.
BODY *two_band_cylinder() {
    using namespace obri_test::round_detail;
    LOOP *first = nullptr, *last = nullptr;
    double const z[4] = {0, 1, 3, 5};
    for (int i = 0; i < 4; ++i) {
        VERTEX *v = nullptr;
        // Anticlockwise about z along each band's bottom, clockwise along its top.
        LOOP *l = ring_loop(circle_edge(z[i], 2, v), i % 2);
        if (last)
            last->set_next(l);
        else
            first = l;
        last = l;
    }
    return body_of_face(new FACE(first, nullptr, new CONE(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0, 0.0, 1.0), 0));
}

// A sphere of radius 10 bounded by circles of latitude at the heights given, the face above
// each circle (sense 0) or below it (1).
BODY *latitude_sphere(std::vector<std::pair<double, int>> const &circles) {
    LOOP *first = nullptr, *last = nullptr;
    for (auto [z, sense] : circles) {
        VERTEX *v = nullptr;
        LOOP *l = obri_test::round_detail::ring_loop(obri_test::round_detail::circle_edge(z, sqrt(100 - z * z), v), sense);
        if (last)
            last->set_next(l);
        else
            first = l;
        last = l;
    }
    return body_of_face(new FACE(first, nullptr, new SPHERE(position(0, 0, 0), 10), 0));
}

// The piece of the cone of radius 2 at z = 0 and apex (0, 0, 3) between the angles t0 and t1
// (t0 < t1 < t0 + 2π): the base arc, the ruling at t1 up to the apex and the one at t0 down, as
// a plane through the apex cuts it. One open face, or with `closed` the solid piece: the cut's
// triangle and the base's segment beside it.
BODY *cone_wedge(double t0, double t1, bool closed = false) {
    double const r0 = 2, h = 3, slant = sqrt(r0 * r0 + h * h);
    auto at = [](position const &p) { return new VERTEX(new APOINT(p)); };
    position const p0(r0 * cos(t0), r0 * sin(t0), 0), p1(r0 * cos(t1), r0 * sin(t1), 0), top(0, 0, h);
    VERTEX *a = at(p0), *b = at(p1), *tip = at(top);
    EDGE *arc = new EDGE(a, b, new ELLIPSE(position(0, 0, 0), z_axis, vector(r0, 0, 0), 1.0), 0);
    EDGE *up = new EDGE(b, tip, new STRAIGHT(p1, normalise(top - p1)), 0);
    EDGE *down = new EDGE(tip, a, new STRAIGHT(top, normalise(p0 - top)), 0);
    auto loop_of = [](std::vector<std::pair<EDGE *, int>> const &ring) {
        std::vector<COEDGE *> c;
        for (auto [e, sense] : ring)
            c.push_back(new COEDGE(e, sense, nullptr, nullptr));
        for (size_t i = 0; i < c.size(); ++i) {
            c[i]->set_next(c[(i + 1) % c.size()]);
            c[i]->set_previous(c[(i + c.size() - 1) % c.size()]);
        }
        return new LOOP(c[0], nullptr);
    };
    FACE *side = new FACE(loop_of({{arc, 0}, {up, 0}, {down, 0}}), nullptr,
                          new CONE(position(0, 0, 0), z_axis, vector(r0, 0, 0), 1.0, -r0 / slant, h / slant), 0);
    if (!closed)
        return body_of_face(side);
    EDGE *chord = new EDGE(a, b, new STRAIGHT(p0, normalise(p1 - p0)), 0);
    // The cut runs from the apex to p1 to p0: anticlockwise about its normal.
    unit_vector const n = normalise((p1 - top) * (p0 - p1));
    FACE *cut = new FACE(loop_of({{up, 1}, {chord, 1}, {down, 1}}), side, new PLANE(top, n), 0);
    FACE *base = new FACE(loop_of({{arc, 1}, {chord, 0}}), cut, new PLANE(position(0, 0, 0), -z_axis), 0);
    return body_of_face(base);
}

// The torus R 3, r 1 between two of its Villarceau circles (circles of radius 3 in planes
// tangent to it twice, each round the axis once and round the tube once), the second turned
// about the axis by alpha; the senses pick the band.
BODY *villarceau_band(double alpha, int sense0, int sense1) {
    double const R = 3, r = 1, th = asin(r / R);
    LOOP *loops[2];
    for (int k = 0; k < 2; ++k) {
        double const a = k * alpha;
        position const centre(-r * sin(a), r * cos(a), 0);
        vector const major = R * vector(cos(th) * cos(a), cos(th) * sin(a), sin(th));
        unit_vector const normal = normalise(vector(-sin(th) * cos(a), -sin(th) * sin(a), cos(th)));
        VERTEX *v = new VERTEX(new APOINT(centre + major));
        EDGE *e = new EDGE(v, v, new ELLIPSE(centre, normal, major, 1.0), 0);
        loops[k] = obri_test::round_detail::ring_loop(e, k == 0 ? sense0 : sense1);
    }
    loops[0]->set_next(loops[1]);
    return body_of_face(new FACE(loops[0], nullptr, new TORUS(position(0, 0, 0), z_axis, R, r), 0));
}

unit_vector const side_normal = normalise(vector(1, 0.3, 0.2)), polar_normal = normalise(vector(0.3, 0.2, 1));

std::vector<curved_case> const &cases() {
    static std::vector<curved_case> const table = {
        {"sphere of radius 10", [] { return obri_test::make_sphere_body(10).body; }, 400 * pi, 10, true},
        {"cylinder body r 2 h 5", [] { return obri_test::make_cylinder_body(2, 5).body; }, 2 * pi * 2 * 5, 2, true},
        {"half cylinder",
         [] {
             return body_of_face(make_cnface(position(0, 0, 0), z_axis, vector(2, 0, 0), 1, 0, 1, 0, pi, 5));
         },
         pi * 2 * 5, 2, false},
        {"cone frustum body", [] { return obri_test::make_cone_body(2, 1, 3).body; }, pi * 3 * slant_frustum, 1,
         true},
        {"apex cone body", [] { return obri_test::make_cone_body(2, 0, 3).body; }, pi * 2 * slant_apex, 0.2, true,
         true, position(0, 0, 3)},
        {"torus R 3 r 1", [] { return obri_test::make_torus_body(3, 1).body; }, 4 * pi * pi * 3, 1, true},
        {"quarter torus round the axis",
         [] {
             return body_of_face(
                 make_trface(position(0, 0, 0), z_axis, 3, 1, position(4, 0, 0), 0, 2 * pi, 0, pi / 2));
         },
         pi * pi * 3, 1, false},
        {"torus patch",
         [] {
             return body_of_face(
                 make_trface(position(0, 0, 0), z_axis, 3, 1, position(4, 0, 0), 0, pi / 2, 0, pi / 2));
         },
         (pi / 2) * (3 * pi / 2 + 1), 1, false},
        {"hemisphere to the pole",
         [] { return body_of_face(make_spface(position(0, 0, 0), 10, x_axis, z_axis, 0, pi / 2, 0, 2 * pi)); },
         200 * pi, 10, false},
        {"half sphere pole to pole",
         [] { return body_of_face(make_spface(position(0, 0, 0), 10, x_axis, z_axis, -pi / 2, pi / 2, 0, pi)); },
         200 * pi, 10, false},
        {"spline block top", [] { return body_of_face(make_face_spline(block_top_spline())); }, 4.0, 1e6, false},
        {"spline dome", [] { return body_of_face(make_face_spline(dome_spline())); }, spline_area(dome_spline()), 1.0,
         false},
        // Trimmed otherwise: loops off the parameter lines, holes, cuts round a pole.
        {"sphere with a cap cut off its side", [] { return obri_test::make_cut_sphere_body(10, side_normal, 6).body; },
         2 * pi * 10 * 16, 10, true},
        {"sphere cap off its side", [] { return obri_test::make_cut_sphere_body(10, -side_normal, -6).body; },
         2 * pi * 10 * 4, 10, true},
        {"sphere cut across a pole", [] { return obri_test::make_cut_sphere_body(10, polar_normal, 4).body; },
         2 * pi * 10 * 14, 10, true},
        {"sphere cap round a pole", [] { return obri_test::make_cut_sphere_body(10, polar_normal, -4).body; },
         2 * pi * 10 * 6, 10, true},
        {"cylinder cut by an oblique plane", [] { return obri_test::make_oblique_cone_body(2, 0, 4, 0.5).body; },
         16 * pi, 2, true},
        {"cone cut by an oblique plane", [] { return obri_test::make_oblique_cone_body(2, 6, 2, 0.4).body; },
         oblique_cone_area(2, 6, 2, 0.4), 1, true},
        {"cone above an oblique cut, to its apex",
         [] { return obri_test::make_oblique_cone_body(2, 6, 2, 0.4, true).body; },
         pi * 2 * sqrt(40.0) - oblique_cone_area(2, 6, 2, 0.4), 0.2, true, true, position(0, 0, 6)},
        {"cylinder with a round hole drilled into its side",
         [] { return with_hole(obri_test::make_cylinder_body(2, 5), position(2 * cos(1.5), 2 * sin(1.5), 2.5)); },
         20 * pi - 0.25 * pi, 2, false},
        {"sphere with a round hole",
         [] { return with_hole(obri_test::make_sphere_body(10), position(6, 0, 8)); },
         400 * pi - hole_area_of([] { return obri_test::make_sphere_body(10); }, position(6, 0, 8)), 10, false},
        {"spline dome with a round hole",
         [] { return with_hole(dome_body(), dome_spline().eval_position(par_pos(0.5, 0.5))); },
         spline_area(dome_spline()) -
             hole_area_of([] { return dome_body(); }, dome_spline().eval_position(par_pos(0.5, 0.5))),
         1.0, false},
        {"torus with a round hole",
         [] { return with_hole(obri_test::make_torus_body(3, 1), position(-3, 3, 0.5)); },
         12 * pi * pi - hole_area_of([] { return obri_test::make_torus_body(3, 1); }, position(-3, 3, 0.5)), 1,
         false},
        {"cylinder face in two bands", two_band_cylinder, 2 * pi * 2 * 3, 2, false},
        // Loops through a pole or an apex, loops closed by the poles, loops round both periods.
        {"sphere cut through its pole",
         [] {
             position const pole(0, 0, 10);
             return obri_test::make_cut_sphere_body(10, polar_normal, 10 * polar_normal.z(), nullptr, &pole).body;
         },
         2 * pi * 10 * (10 + 10 * polar_normal.z()), 10, true},
        {"cone cut through its apex", [] { return cone_wedge(-1.0, 2.0, true); }, 1.5 * 2 * sqrt(13.0), 0.2, true,
         true, position(0, 0, 3)},
        {"sphere cap and band", [] { return latitude_sphere({{8, 0}, {2, 1}, {-3, 0}}); }, 20 * pi * 7, 10, false},
        {"torus between Villarceau circles", [] { return villarceau_band(pi, 0, 1); }, 6 * pi * pi, 1, false},
        {"cylinder with a window",
         [] { return obri_test::make_window_cylinder_body(2, 5, 1.0, 2.0, 2.0, 3.0).body; }, 20 * pi - 2, 2, false},
    };
    return table;
}

struct built {
    BODY *body;
    double tol;
};

// Builds the case (reversed when asked) and facets it at the override tolerance (0: the
// default).
built build(curved_case const &c, bool reversed, double chord = 0) {
    built b{nullptr, 0};
    set_facet_tolerance_override(chord, 0);
    in_board([&] {
        b.body = c.build();
        if (reversed)
            zk_reverse_body(b.body);
        FacetEntity(b.body, 0);
    });
    set_facet_tolerance_override(0, 0);
    return b;
}

bool is_curved(FACE *f) { return dynamic_cast<plane const *>(&f->geometry()->equation()) == nullptr; }

double tri_area(INDEXED_MESH const *m, int i) {
    position a = corner(m, i, 0), b = corner(m, i, 1), c = corner(m, i, 2);
    return 0.5 * ((b - a) * (c - a)).len();
}

par_pos uv_centroid(INDEXED_MESH const *m, int i) {
    indexed_polygon const *p = m->get_polygon(i);
    double u = 0, v = 0;
    for (int j = 0; j < 3; ++j) {
        u += p->get_vertex(j)->get_uv().u;
        v += p->get_vertex(j)->get_uv().v;
    }
    return par_pos(u / 3, v / 3);
}

unit_vector outward(FACE *f, par_pos const &uv) {
    unit_vector n = f->geometry()->equation().eval_normal(uv);
    return f->sense() ? -n : n;
}

class CurvedFaces : public TesskitTest {
protected:
    void SetUp() override {
        TesskitTest::SetUp();
        ASSERT_TRUE(initialize_constructors());
    }
    void TearDown() override {
        EXPECT_TRUE(terminate_constructors());
        TesskitTest::TearDown();
    }
};

// Vertices on the surface, triangles within the chord tolerance and the normal angle, unit
// outward normals (zero at an apex only) and anticlockwise winding about the outward normal.
TEST_F(CurvedFaces, MeshesLieOnTheirSurfacesWithinTheTolerance) {
    for (curved_case const &c : cases())
        for (bool reversed : {false, true})
            for (double chord : {0.0, 0.01, 0.001}) {
                SCOPED_TRACE(std::string(c.name) + (reversed ? " reversed" : "") + " chord " +
                             std::to_string(chord));
                built b = build(c, reversed, chord);
                for (FACE *f : faces_of(b.body)) {
                    if (!is_curved(f))
                        continue;
                    INDEXED_MESH const *m = GetMesh(f);
                    ASSERT_NE(m, nullptr);
                    ASSERT_GT(m->get_num_polygon(), 0);
                    surface const &s = f->geometry()->equation();
                    double tol = chord;
                    if (tol == 0) {
                        box bb = s.bound(s.param_range());
                        (void)bb;
                    }
                    int bad_pos = 0, bad_normal = 0, zero_normals = 0;
                    for (int i = 0; i < m->get_num_vertex(); ++i) {
                        polygon_vertex const *v = m->get_vertex(i);
                        position foot;
                        s.point_perp(v->get_position(), foot);
                        if ((foot - v->get_position()).len() > resabs ||
                            (s.eval_position(v->get_uv()) - v->get_position()).len() > resabs)
                            ++bad_pos;
                        vector n = v->get_normal();
                        if (n.len() == 0.0) {
                            ++zero_normals;
                            EXPECT_TRUE(c.apex);
                            EXPECT_LT((v->get_position() - c.apex_at).len(), resabs);
                            continue;
                        }
                        if (fabs(n.len() - 1) > 1e-9 || (n - outward(f, v->get_uv())).len() > 1e-6)
                            ++bad_normal;
                    }
                    EXPECT_EQ(bad_pos, 0);
                    EXPECT_EQ(bad_normal, 0);
                    if (c.apex) {
                        EXPECT_GT(zero_normals, 0);
                    }
                    int bad_chord = 0, bad_turn = 0, bad_wind = 0;
                    double worst = 0;
                    for (int i = 0; i < m->get_num_polygon(); ++i) {
                        indexed_polygon const *p = m->get_polygon(i);
                        ASSERT_EQ(p->num_vertex(), 3);
                        position a = corner(m, i, 0), bb = corner(m, i, 1), cc = corner(m, i, 2);
                        position centroid((a.x() + bb.x() + cc.x()) / 3, (a.y() + bb.y() + cc.y()) / 3,
                                          (a.z() + bb.z() + cc.z()) / 3);
                        par_pos uc = uv_centroid(m, i);
                        double d = (s.eval_position(uc) - centroid).len();
                        worst = std::max(worst, d);
                        if (chord > 0 && d > chord)
                            ++bad_chord;
                        if (((bb - a) * (cc - a)) % outward(f, uc) <= 0)
                            ++bad_wind;
                        for (int j = 0; j < 3; ++j) {
                            vector n1 = p->get_vertex(j)->get_normal(), n2 = p->get_vertex((j + 1) % 3)->get_normal();
                            if (n1.len() == 0 || n2.len() == 0)
                                continue;
                            if (acos(std::clamp(n1 % n2, -1.0, 1.0)) > 15.0 * pi / 180 + 1e-9)
                                ++bad_turn;
                        }
                    }
                    EXPECT_EQ(bad_chord, 0) << "worst " << worst;
                    EXPECT_EQ(bad_turn, 0);
                    EXPECT_EQ(bad_wind, 0);
                }
            }
}

// A spline's singular point is given the limit of the normals beside it, not the zero vector:
// here the z axis, outward as the face's normals next to it.
TEST_F(CurvedFaces, ASplinesSingularPointHasTheLimitNormal) {
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        curved_case c{"spline fan", [] { return body_of_face(make_face_spline(fan_spline())); }, 0, 1, false};
        BODY *body = build(c, reversed, 0.01).body;
        FACE *f = faces_of(body)[0];
        INDEXED_MESH const *m = GetMesh(f);
        ASSERT_NE(m, nullptr);
        double const up = outward(f, par_pos(0.5, 0.5)).z() > 0 ? 1.0 : -1.0;
        int at_point = 0, bad = 0;
        for (int i = 0; i < m->get_num_vertex(); ++i) {
            polygon_vertex const *v = m->get_vertex(i);
            if ((v->get_position() - position(0, 0, 1)).len() > resabs)
                continue;
            ++at_point;
            if ((v->get_normal() - vector(0, 0, up)).len() > 1e-6)
                ++bad;
        }
        EXPECT_GT(at_point, 0);
        EXPECT_EQ(bad, 0);
    }
}

double curved_area(BODY *b) {
    double sum = 0;
    for (FACE *f : faces_of(b)) {
        if (!is_curved(f))
            continue;
        INDEXED_MESH const *m = GetMesh(f);
        if (m == nullptr)
            return -1;
        for (int i = 0; i < m->get_num_polygon(); ++i)
            sum += tri_area(m, i);
    }
    return sum;
}

// The mesh's area comes within the tolerance's bound of the surface's and converges as the
// tolerance falls.
TEST_F(CurvedFaces, AreasMatchTheClosedFormsAndConverge) {
    for (curved_case const &c : cases())
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reversed ? " reversed" : ""));
            double e1 = fabs(curved_area(build(c, reversed, 0.01).body) - c.area);
            double e2 = fabs(curved_area(build(c, reversed, 0.001).body) - c.area);
            // A depth of at most the tolerance under a radius ρ loses at most 2 tol / ρ of the area.
            EXPECT_LE(e1, c.area * 4 * 0.01 / c.min_radius);
            // (A flat spline is exact at every tolerance.)
            if (e1 > 1e-9) {
                EXPECT_LE(e2 * 4, e1);
            }
        }
}

using edge_key = std::tuple<double, double, double, double, double, double>;

edge_key key_of(position const &a, position const &b) { return {a.x(), a.y(), a.z(), b.x(), b.y(), b.z()}; }

// Closed bodies: every mesh side (by its end positions) appears twice, once each way, across
// all the body's face meshes: along body edges, seams and poles alike.
TEST_F(CurvedFaces, ClosedBodiesAreWatertight) {
    for (curved_case const &c : cases()) {
        if (!c.closed)
            continue;
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reversed ? " reversed" : ""));
            built b = build(c, reversed);
            std::map<edge_key, int> sides;
            for (FACE *f : faces_of(b.body)) {
                INDEXED_MESH const *m = GetMesh(f);
                ASSERT_NE(m, nullptr);
                for (int i = 0; i < m->get_num_polygon(); ++i) {
                    int const n = m->get_polygon(i)->num_vertex();
                    for (int j = 0; j < n; ++j)
                        ++sides[key_of(corner(m, i, j), corner(m, i, (j + 1) % n))];
                }
            }
            int unmatched = 0, doubled = 0;
            for (auto const &[k, count] : sides) {
                auto [ax, ay, az, bx, by, bz] = k;
                auto back = sides.find(edge_key{bx, by, bz, ax, ay, az});
                if (back == sides.end() || back->second != 1)
                    ++unmatched;
                if (count != 1)
                    ++doubled;
            }
            EXPECT_EQ(unmatched, 0);
            EXPECT_EQ(doubled, 0);
        }
    }
}

TEST_F(CurvedFaces, FacetingTwiceGivesTheSameMesh) {
    for (curved_case const &c : cases()) {
        SCOPED_TRACE(c.name);
        built b = build(c, false);
        std::vector<std::vector<double>> first;
        auto dump = [](FACE *f) {
            INDEXED_MESH const *m = GetMesh(f);
            std::vector<double> d;
            for (int i = 0; i < m->get_num_vertex(); ++i) {
                polygon_vertex const *v = m->get_vertex(i);
                d.insert(d.end(), {v->get_position().x(), v->get_position().y(), v->get_position().z(),
                                   v->get_uv().u, v->get_uv().v});
            }
            for (int i = 0; i < m->get_num_polygon(); ++i)
                for (int j = 0; j < m->get_polygon(i)->num_vertex(); ++j)
                    d.push_back(m->get_vertex_index(m->get_polygon(i)->get_vertex(j)));
            return d;
        };
        for (FACE *f : faces_of(b.body))
            first.push_back(dump(f));
        in_board([&] { FacetEntity(b.body, 0); });
        size_t k = 0;
        for (FACE *f : faces_of(b.body))
            EXPECT_EQ(dump(f), first[k++]);
    }
}

// The drivers' reading: counts, vertices by index, then polygons with their vertices, each of
// which the mesh knows by index.
TEST_F(CurvedFaces, WholeSphereReadsAsTheDriversReadIt) {
    built b = build(cases()[0], false);
    INDEXED_MESH const *m = GetMesh(faces_of(b.body)[0]);
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < m->get_num_vertex(); ++i)
        EXPECT_NEAR((m->get_vertex(i)->get_position() - position(0, 0, 0)).len(), 10.0, resabs);
    for (int i = 0; i < m->get_num_polygon(); ++i) {
        indexed_polygon const *p = m->get_polygon(i);
        for (int j = 0; j < p->num_vertex(); ++j) {
            int k = m->get_vertex_index(p->get_vertex(j));
            ASSERT_GE(k, 0);
            ASSERT_LT(k, m->get_num_vertex());
            EXPECT_EQ(m->get_vertex(k), p->get_vertex(j));
        }
    }
}

}  // namespace

namespace {

using namespace tesskit_test;

class CurvedFaceLayouts : public TesskitTest {};

// With incremental faceting a curved face whose surface and boundary are unchanged keeps its
// mesh object.
TEST_F(CurvedFaceLayouts, CurrentCurvedFacesKeepTheirMeshes) {
    BODY *body = nullptr;
    in_board([&] {
        body = obri_test::make_cone_body(2, 0, 3).body;
        FacetEntity(body, 0);
    });
    std::vector<INDEXED_MESH *> before;
    for (FACE *f : faces_of(body)) {
        ASSERT_NE(GetMesh(f), nullptr);
        before.push_back(GetMesh(f));
    }
    in_board([&] { FacetEntity(body, 1); });
    size_t k = 0;
    for (FACE *f : faces_of(body))
        EXPECT_EQ(GetMesh(f), before[k++]);
}

// A cylinder face bounded by one circle runs without end: it gets no mesh and raises nothing.
// Loops round a cylinder or a torus that close no band: one circle round a cylinder, three.
TEST_F(CurvedFaceLayouts, AFaceWithoutEndRaisesAndGetsNoMesh) {
    int const not_closed = obri_test::error_number("outside/tesskit", "TESS_FACE_NOT_CLOSED");
    ASSERT_NE(not_closed, 0);
    for (int circles : {1, 3}) {
        SCOPED_TRACE(circles);
        BODY *body = nullptr;
        FACE *side = nullptr;
        in_board([&] {
            obri_test::round_body b = obri_test::make_cylinder_body(2, 5);
            LOOP *first = b.side->loop();
            first->set_next(nullptr);
            if (circles == 3) {
                VERTEX *v1 = nullptr, *v2 = nullptr;
                LOOP *l1 = obri_test::round_detail::ring_loop(obri_test::round_detail::circle_edge(2, 2, v1), 1);
                LOOP *l2 = obri_test::round_detail::ring_loop(obri_test::round_detail::circle_edge(3, 2, v2), 0);
                first->set_next(l1);
                l1->set_next(l2);
            }
            body = b.body;
            side = b.side;
        });
        open_bulletin_board(0);
        int got = obri_test::trapped([&] { FacetEntity(side, 0); });
        close_bulletin_board(1, 0);
        EXPECT_EQ(got, not_closed);
        EXPECT_EQ(GetMesh(side), nullptr);
        (void)body;
    }
    // Three circles round a torus's tube: each bounds one band on its left, so one is left over.
    FACE *torus_face = nullptr;
    in_board([&] {
        obri_test::round_body b = obri_test::make_torus_body(3, 1);
        LOOP *loops = nullptr;
        for (int k = 2; k >= 0; --k) {
            double t = 2 * pi * k / 3;
            VERTEX *v = new VERTEX(new APOINT(position(3 * cos(t) + cos(t), 3 * sin(t) + sin(t), 0)));
            EDGE *e = new EDGE(v, v,
                               new ELLIPSE(position(3 * cos(t), 3 * sin(t), 0), unit_vector(-sin(t), cos(t), 0),
                                           vector(cos(t), sin(t), 0), 1.0),
                               0);
            LOOP *l = obri_test::round_detail::ring_loop(e, k == 1 ? 1 : 0);
            l->set_next(loops);
            loops = l;
        }
        b.side->set_loop(loops);
        torus_face = b.side;
    });
    open_bulletin_board(0);
    int got = obri_test::trapped([&] { FacetEntity(torus_face, 0); });
    close_bulletin_board(1, 0);
    EXPECT_EQ(got, not_closed);
    EXPECT_EQ(GetMesh(torus_face), nullptr);
}

}  // namespace

namespace {

using namespace tesskit_test;

// Mesh sides (by end positions) not matched once the other way across the body's meshes.
int leaks(BODY *body) {
    std::map<edge_key, int> sides;
    for (FACE *f : faces_of(body)) {
        INDEXED_MESH const *m = GetMesh(f);
        if (m == nullptr)
            return -1;
        for (int i = 0; i < m->get_num_polygon(); ++i) {
            int const n = m->get_polygon(i)->num_vertex();
            for (int j = 0; j < n; ++j)
                ++sides[key_of(corner(m, i, j), corner(m, i, (j + 1) % n))];
        }
    }
    int bad = 0;
    for (auto const &[k, count] : sides) {
        auto [ax, ay, az, bx, by, bz] = k;
        auto back = sides.find(edge_key{bx, by, bz, ax, ay, az});
        if (count != 1 || back == sides.end() || back->second != 1)
            ++bad;
    }
    return bad;
}

// Vertices off the surface and triangles wound against the outward normal, over the body's
// curved faces.
int misplaced(BODY *body) {
    int bad = 0;
    for (FACE *f : faces_of(body)) {
        if (!is_curved(f))
            continue;
        INDEXED_MESH const *m = GetMesh(f);
        if (m == nullptr)
            return -1;
        surface const &s = f->geometry()->equation();
        for (int i = 0; i < m->get_num_vertex(); ++i)
            if ((s.eval_position(m->get_vertex(i)->get_uv()) - m->get_vertex(i)->get_position()).len() > resabs)
                ++bad;
        for (int i = 0; i < m->get_num_polygon(); ++i) {
            position a = corner(m, i, 0), b = corner(m, i, 1), c = corner(m, i, 2);
            if (((b - a) * (c - a)) % outward(f, uv_centroid(m, i)) <= 0)
                ++bad;
        }
    }
    return bad;
}

// Cuts and holes swept round the surfaces, past the seams and near the poles: every body gets
// sound meshes, closed bodies stay watertight, areas meet their closed forms.
TEST_F(CurvedFaces, CutsAndHolesAnywhereStaySound) {
    struct sweep_case {
        std::string name;
        std::function<BODY *()> build;
        double area, min_radius;
        bool closed;
    };
    std::vector<sweep_case> sweep;
    for (int k = 0; k < 8; ++k) {
        double t = 2 * pi * k / 8 + 0.01, tilt = 0.15 + 0.2 * k;
        unit_vector n = normalise(vector(sin(tilt) * cos(t), sin(tilt) * sin(t), cos(tilt)));
        for (double d : {-7.0, 2.5}) {
            sweep.push_back({"sphere cut " + std::to_string(k) + " at " + std::to_string(d),
                             [n, d] { return obri_test::make_cut_sphere_body(10, n, d).body; }, 2 * pi * 10 * (10 + d),
                             10, true});
        }
    }
    // Planes through a pole, the other pole, and both (a half sphere): the circle of the cut
    // meets the pole, where every meridian ends.
    for (int k = 0; k < 4; ++k) {
        double t = 0.4 + 1.7 * k, tilt = 0.3 + 0.35 * k;
        for (double pole : {1.0, -1.0}) {
            unit_vector n = normalise(vector(sin(tilt) * cos(t), sin(tilt) * sin(t), pole * cos(tilt)));
            double d = 10 * pole * n.z();
            // The circle's vertex at the pole, so that the pole is one of its faceted points.
            position at(0, 0, 10 * pole);
            sweep.push_back({"sphere cut through a pole " + std::to_string(k) + " " + std::to_string(pole),
                             [n, d, at] { return obri_test::make_cut_sphere_body(10, n, d, nullptr, &at).body; },
                             2 * pi * 10 * (10 + d), 10, true});
        }
        unit_vector n(cos(t), sin(t), 0);
        for (double z : {10.0, 0.0}) {
            // A meridian circle, starting at a pole or on the equator.
            position at = z > 0 ? position(0, 0, z) : position(-10 * sin(t), 10 * cos(t), 0);
            sweep.push_back({"half sphere " + std::to_string(k) + " from " + std::to_string(z),
                             [n, at] { return obri_test::make_cut_sphere_body(10, n, 0, nullptr, &at).body; },
                             200 * pi, 10, true});
        }
    }
    // Circles of latitude: a cap and a band (an odd count, the pole closing the cap), two caps,
    // in either loop order. A zone's area is 2π r h.
    sweep.push_back({"cap and band", [] { return latitude_sphere({{8, 0}, {2, 1}, {-3, 0}}); }, 20 * pi * 7, 10,
                     false});
    sweep.push_back({"band and cap", [] { return latitude_sphere({{-3, 0}, {-7, 1}, {2, 1}}); }, 20 * pi * 8, 10,
                     false});
    sweep.push_back({"two caps", [] { return latitude_sphere({{-6, 1}, {6, 0}}); }, 20 * pi * 8, 10, false});
    sweep.push_back({"two bands", [] { return latitude_sphere({{3, 0}, {-6, 0}, {7, 1}, {-2, 1}}); }, 20 * pi * 8,
                     10, false});
    // A cone cut by planes through its apex: the loop passes through the apex.
    for (auto [t0, t1] : std::vector<std::pair<double, double>>{{0.3, 2.0}, {-1.0, 1.0}, {1.0, 5.5}, {0.5, 6.5}, {3.0, 3.2}}) {
        sweep.push_back({"cone wedge " + std::to_string(t0) + " " + std::to_string(t1),
                         [t0, t1] { return cone_wedge(t0, t1, true); }, (t1 - t0) / 2 * 2 * sqrt(13.0), 0.2, true});
    }
    // Loops round both periods of a torus: the band between two Villarceau circles half a turn
    // apart, either half.
    for (int sense : {0, 1}) {
        sweep.push_back({"torus between Villarceau circles " + std::to_string(sense),
                         [sense] { return villarceau_band(pi, sense, 1 - sense); }, 6 * pi * pi, 1, false});
    }
    for (double m : {-0.8, -0.3, 0.2, 0.7}) {
        sweep.push_back({"oblique cylinder " + std::to_string(m),
                         [m] { return obri_test::make_oblique_cone_body(2, 0, 3, m).body; }, 2 * pi * 2 * 3, 2, true});
        sweep.push_back({"oblique cone " + std::to_string(m),
                         [m] { return obri_test::make_oblique_cone_body(2, 6, 3, m / 2).body; },
                         oblique_cone_area(2, 6, 3, m / 2), 0.5, true});
    }
    for (double t : {0.02, 3.1, 6.26}) {
        for (double z : {0.6, 4.4}) {
            position at(2 * cos(t), 2 * sin(t), z);
            sweep.push_back({"cylinder hole " + std::to_string(t) + " " + std::to_string(z),
                             [at] { return with_hole(obri_test::make_cylinder_body(2, 5), at); }, 20 * pi - 0.25 * pi,
                             2, false});
        }
        position on_torus((3 + cos(t)) * cos(2 * t), (3 + cos(t)) * sin(2 * t), sin(t));
        sweep.push_back({"torus hole " + std::to_string(t),
                         [on_torus] { return with_hole(obri_test::make_torus_body(3, 1), on_torus); },
                         12 * pi * pi - hole_area_of([] { return obri_test::make_torus_body(3, 1); }, on_torus), 1,
                         false});
        position on_sphere(10 * cos(1.3) * cos(t), 10 * cos(1.3) * sin(t), 10 * sin(1.3));
        sweep.push_back({"sphere hole near the pole " + std::to_string(t),
                         [on_sphere] { return with_hole(obri_test::make_sphere_body(10), on_sphere); },
                         400 * pi - hole_area_of([] { return obri_test::make_sphere_body(10); }, on_sphere), 10,
                         false});
    }
    for (sweep_case const &c : sweep)
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(c.name + (reversed ? " reversed" : ""));
            curved_case cc{c.name.c_str(), c.build, c.area, c.min_radius, c.closed};
            BODY *body = build(cc, reversed, 0.01).body;
            EXPECT_EQ(misplaced(body), 0);
            if (c.closed) {
                EXPECT_EQ(leaks(body), 0);
            }
            EXPECT_LE(fabs(curved_area(body) - c.area), c.area * 4 * 0.01 / c.min_radius);
        }
}

}  // namespace

namespace {

// Two Villarceau circles a quarter turn apart cut the torus into bands of a quarter and three
// quarters of its area; turning both loops round gives the other band.
TEST_F(CurvedFaces, BandsBetweenLoopsRoundBothPeriodsAreComplements) {
    double area[2];
    for (int sense : {0, 1}) {
        curved_case c{"quarter Villarceau band", [sense] { return villarceau_band(pi / 2, sense, 1 - sense); }, 0, 1,
                      false};
        BODY *body = build(c, false, 0.01).body;
        EXPECT_EQ(misplaced(body), 0);
        area[sense] = curved_area(body);
    }
    double const whole = 12 * pi * pi, bound = whole * 4 * 0.01;
    EXPECT_NEAR(std::min(area[0], area[1]), whole / 4, bound);
    EXPECT_NEAR(std::max(area[0], area[1]), 3 * whole / 4, bound);
}

}  // namespace

namespace {

// The whole torus R 3 r 1 cut open along two closed curves crossing once: the face's one loop
// runs along the first, the second, the first back and the second back (order 0), or the
// first, the second back, the first back and the second (order 1). Cuts: 0 the top circle
// (round the axis) and the meridian (round the tube) through (√8, 1, 1); 1 a Villarceau circle
// (round both periods) and that meridian; 2 the Villarceau circle and the outer equator (round
// the axis), crossing at (0, 4, 0).
obri_test::round_body cut_torus(int cut, int order) {
    double const R = 3, r = 1, th = asin(r / R);
    position const V = cut == 2 ? position(0, R + r, 0) : position(R * cos(th), r, r);
    VERTEX *v = new VERTEX(new APOINT(V));
    unit_vector const tilted = normalise(vector(-sin(th), 0, cos(th)));
    ELLIPSE *a = cut == 0 ? new ELLIPSE(position(0, 0, r), z_axis, vector(V.x(), V.y(), 0), 1.0)
                          : new ELLIPSE(position(0, r, 0), tilted, V - position(0, r, 0), 1.0);
    ELLIPSE *b = cut == 2 ? new ELLIPSE(position(0, 0, 0), z_axis, V - position(0, 0, 0), 1.0)
                          : new ELLIPSE(position(V.x(), V.y(), 0), normalise(vector(-V.y(), V.x(), 0)),
                                        vector(0, 0, r), 1.0);
    EDGE *ea = new EDGE(v, v, a, 0), *eb = new EDGE(v, v, b, 0);
    EDGE *es[4] = {ea, eb, ea, eb};
    int const senses[2][4] = {{0, 0, 1, 1}, {0, 1, 1, 0}};
    COEDGE *cs[4];
    for (int k = 0; k < 4; ++k)
        cs[k] = new COEDGE(es[k], senses[order][k], nullptr, nullptr);
    for (int k = 0; k < 4; ++k) {
        cs[k]->set_next(cs[(k + 1) % 4]);
        cs[(k + 1) % 4]->set_previous(cs[k]);
    }
    for (int k = 0; k < 2; ++k) {
        cs[k]->set_partner(cs[k + 2]);
        cs[k + 2]->set_partner(cs[k]);
    }
    obri_test::round_body out;
    out.side = new FACE(new LOOP(cs[0], nullptr), nullptr, new TORUS(position(0, 0, 0), z_axis, R, r), 0);
    out.faces = {out.side};
    out.body = body_of_face(out.side);
    return out;
}

// A cut round both periods mixed with one round one period: the face is the whole torus, its
// mesh covers it once (watertight along the cuts), with holes anywhere on it as well.
TEST_F(CurvedFaces, ACutRoundBothPeriodsMixedWithOneRoundOnePeriod) {
    double const whole = 12 * pi * pi;
    struct cut_case {
        std::string name;
        std::function<BODY *()> build;
        double area;
        bool closed;
    };
    std::vector<cut_case> table;
    for (int cut : {0, 1, 2})
        for (int order : {0, 1})
            table.push_back({"cut " + std::to_string(cut) + " order " + std::to_string(order),
                             [cut, order] { return cut_torus(cut, order).body; }, whole, true});
    // Holes away from the cuts, round the torus.
    int n = 0;
    for (position const at : {position(-4, 0, 0), position(0, 2.2, -0.8), position(-2.5, -2.5, 0.6)}) {
        ++n;
        for (int order : {0, 1})
            table.push_back({"hole " + std::to_string(n) + " in cut order " + std::to_string(order),
                             [at, order] { return with_hole(cut_torus(1, order), at); },
                             whole - hole_area_of([order] { return cut_torus(1, order); }, at), false});
    }
    for (cut_case const &c : table)
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(c.name + (reversed ? " reversed" : ""));
            curved_case cc{c.name.c_str(), c.build, c.area, 1, c.closed};
            BODY *body = build(cc, reversed, 0.01).body;
            ASSERT_NE(GetMesh(body->lump()->shell()->face()), nullptr) << "no mesh";
            EXPECT_EQ(misplaced(body), 0);
            if (c.closed) {
                EXPECT_EQ(leaks(body), 0);
            }
            EXPECT_LE(fabs(curved_area(body) - c.area), c.area * 4 * 0.01);
        }
}

}  // namespace

namespace {

// The torus R 3, r 1 between two closed curves each round the axis p times and round the tube
// q times (p and q without common factor): θ = p t, φ = q t + c, where θ is the angle about
// the axis and φ the angle round the tube. Such a curve is the level set p φ - q θ = p c (mod
// 2π), so two of them bound the bands where that level lies between theirs; the face is the
// band above the first level, up to the second.
struct knot_band {
    int p, q;
    double c0, c1;
};

double const knot_R = 3, knot_r = 1;

// The level p φ - q θ of a point near the torus, in [0, 2π).
double knot_level(knot_band const &k, position const &x) {
    double const th = atan2(x.y(), x.x()), ph = atan2(x.z(), sqrt(x.x() * x.x() + x.y() * x.y()) - knot_R);
    double g = fmod(k.p * ph - k.q * th, 2 * pi);
    return g < 0 ? g + 2 * pi : g;
}

double level_of(knot_band const &k, double c) {
    double g = fmod(k.p * c, 2 * pi);
    return g < 0 ? g + 2 * pi : g;
}

BODY *knot_band_body(knot_band const &k) {
    TORUS *tor = new TORUS(position(0, 0, 0), z_axis, knot_R, knot_r);
    surface const &sf = tor->equation();
    // The surface's u runs round the tube and v round the axis, v = 0 on the x axis.
    vector X, Y;
    static_cast<torus const &>(sf).eval_frame(X, Y);
    double const v0 = atan2(X.y(), X.x());
    LOOP *loops[2];
    for (int j = 0; j < 2; ++j) {
        double const c = j == 0 ? k.c0 : k.c1;
        // Straight in the parameters, cut into pieces so that the fit follows it.
        int const n = 8 * (abs(k.p) + abs(k.q)) + 1;
        std::vector<position> P(n);
        std::vector<double> kn(n + 2);
        for (int i = 0; i < n; ++i) {
            double t = 2 * pi * i / (n - 1);
            P[i] = position(k.q * t + c, k.p * t - v0, 0);
            kn[i + 1] = (double)i / (n - 1);
        }
        kn[0] = 0;
        kn[n + 1] = 1;
        bs2_curve pc = bs2_curve_from_ctrlpts(1, 0, 0, 0, n, P.data(), nullptr, 1e-12, n + 2, kn.data(), 1e-12);
        double achieved = 0;
        bs3_curve approx = bs3_curve_make_cur(on_surface_curve(sf, pc), 0, 1, 1e-6, achieved);
        intcurve ic(new par_int_cur(approx, achieved, sf, pc, 1));
        VERTEX *v = new VERTEX(new APOINT(ic.eval_position(0)));
        EDGE *e = new EDGE(v, v, new INTCURVE(ic), 0);
        // (θ, φ) turns as the outward normal does, so the face lies on the side of rising level
        // from a curve run forwards: the first forwards, the second back.
        loops[j] = obri_test::round_detail::ring_loop(e, j);
    }
    loops[0]->set_next(loops[1]);
    return body_of_face(new FACE(loops[0], nullptr, tor, 0));
}

// Loops round the axis twice for once round the tube and the like: the band's mesh lies on the
// torus and inside the band, covers its area (2π R r times the levels' difference) without a
// fold, and its open sides lie on the two loops and nowhere else.
TEST_F(CurvedFaces, BandsBetweenLoopsWindingSeveralTimesRoundAPeriod) {
    std::vector<knot_band> const table = {
        {2, 1, 0.3, 0.3 + pi / 2}, {2, 1, 0.3 + pi / 2, 0.3}, {1, 2, 0.2, 1.9}, {1, 2, 2.5, 0.1},
        {3, 1, 0.1, 0.1 + pi / 3}, {1, 3, 0.4, 4.0},         {3, 2, 0.5, 1.2}, {2, -1, 0.3, 1.1},
        {2, 3, 0.7, 1.5},
    };
    double const chord = 0.01;
    for (knot_band const &k : table)
        for (bool reversed : {false, true}) {
            std::string const name = "(" + std::to_string(k.p) + ", " + std::to_string(k.q) + ") from " +
                                     std::to_string(k.c0) + " to " + std::to_string(k.c1);
            SCOPED_TRACE(name + (reversed ? " reversed" : ""));
            double const L0 = level_of(k, k.c0), L1 = level_of(k, k.c1);
            double const width = L1 > L0 ? L1 - L0 : L1 - L0 + 2 * pi;
            double const area = 2 * pi * knot_R * knot_r * width;
            curved_case cc{name.c_str(), [k] { return knot_band_body(k); }, area, knot_r, false};
            BODY *body = build(cc, reversed, chord).body;
            FACE *f = faces_of(body)[0];
            INDEXED_MESH const *m = GetMesh(f);
            ASSERT_NE(m, nullptr) << "no mesh";
            ASSERT_GT(m->get_num_polygon(), 0);
            EXPECT_EQ(misplaced(body), 0);
            // On the torus, by its implicit form.
            int off = 0;
            for (int i = 0; i < m->get_num_vertex(); ++i) {
                position x = m->get_vertex(i)->get_position();
                double rho = sqrt(x.x() * x.x() + x.y() * x.y());
                if (fabs(sqrt((rho - knot_R) * (rho - knot_R) + x.z() * x.z()) - knot_r) > resabs)
                    ++off;
            }
            EXPECT_EQ(off, 0);
            // Inside the band and unfolded: each triangle's centroid at a level between the
            // loops', its normal along the torus's outward (inward when reversed) normal there.
            // (A centroid by a loop may lie beyond it by up to the chord tolerance, a change of
            // level of at most |p| / r + |q| / (R - r) a unit of length.)
            double const slack = chord * (abs(k.p) / knot_r + abs(k.q) / (knot_R - knot_r));
            int outside = 0, folded = 0;
            for (int i = 0; i < m->get_num_polygon(); ++i) {
                position a = corner(m, i, 0), b = corner(m, i, 1), c = corner(m, i, 2);
                position g((a.x() + b.x() + c.x()) / 3, (a.y() + b.y() + c.y()) / 3, (a.z() + b.z() + c.z()) / 3);
                double rise = knot_level(k, g) - L0;
                if (rise < -slack)
                    rise += 2 * pi;
                if (!(rise > -slack && rise < width + slack))
                    ++outside;
                vector const radial = normalise(vector(g.x(), g.y(), 0));
                vector const n = normalise(vector(g.x(), g.y(), g.z()) - knot_R * radial);
                if (((b - a) * (c - a)) % n * (reversed ? -1 : 1) <= 0)
                    ++folded;
            }
            EXPECT_EQ(outside, 0);
            EXPECT_EQ(folded, 0);
            EXPECT_LE(fabs(curved_area(body) - area), area * 4 * chord / knot_r) << curved_area(body);
            // Sides not matched the other way are the mesh's boundary: each on one loop, with
            // both loops covered along their whole lengths (a curve (p, q) is as long as
            // ∫ sqrt(p² (R + r cos φ)² + q² r²) dt).
            std::map<edge_key, int> sides;
            for (int i = 0; i < m->get_num_polygon(); ++i)
                for (int j = 0; j < 3; ++j)
                    ++sides[key_of(corner(m, i, j), corner(m, i, (j + 1) % 3))];
            double along[2] = {0, 0};
            int stray = 0, doubled = 0;
            for (auto const &[key, count] : sides) {
                auto [ax, ay, az, bx, by, bz] = key;
                if (count != 1)
                    ++doubled;
                if (sides.count(edge_key{bx, by, bz, ax, ay, az}))
                    continue;
                position const pa(ax, ay, az), pb(bx, by, bz);
                auto near = [&](double L, position const &x) {
                    double d = fabs(knot_level(k, x) - L);
                    return std::min(d, 2 * pi - d) < 1e-4;
                };
                if (near(L0, pa) && near(L0, pb))
                    along[0] += (pb - pa).len();
                else if (near(L1, pa) && near(L1, pb))
                    along[1] += (pb - pa).len();
                else
                    ++stray;
            }
            EXPECT_EQ(stray, 0);
            EXPECT_EQ(doubled, 0);
            for (int j = 0; j < 2; ++j) {
                double const c = j == 0 ? k.c0 : k.c1;
                int const n = 4096;
                double len = 0;
                for (int i = 0; i < n; ++i) {
                    double ph = k.q * 2 * pi * (i + 0.5) / n + c;
                    len += sqrt(k.p * k.p * (knot_R + knot_r * cos(ph)) * (knot_R + knot_r * cos(ph)) +
                                k.q * k.q * knot_r * knot_r) *
                           2 * pi / n;
                }
                // Chords of a curve of curvature at most 1 / r within the chord tolerance.
                EXPECT_LE(along[j], len * (1 + 1e-9)) << "loop " << j;
                EXPECT_GE(along[j], len * (1 - 2 * chord / knot_r)) << "loop " << j;
            }
        }
}

}  // namespace
