// Skins through sections that lie on a plane, a cone, a sphere or a torus: the faces are
// checked against the closed forms of their surfaces and areas.

#include <gtest/gtest.h>

#include <math.h>

#include <memory>

#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/kernbody/faceprop/area_props.h"
#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerngeom/curve/degenerate_curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "tests/lofter/lofter_test_support.h"

namespace {

using namespace lofter_test;

double face_area(FACE *f) {
    double achieved = 0.0;
    return ent_area_prop(f, 1e-7, achieved).area();
}

size_t loop_size(FACE *f) {
    size_t n = 0;
    COEDGE *first = f->loop()->start();
    for (COEDGE *c = first; c && n < 50; c = c->next() == first ? nullptr : c->next())
        ++n;
    return n;
}

surface const &surf_of(FACE *f) { return f->geometry()->equation(); }

// Owned section curves handed on as the array zk_skin_simplify takes.
struct sections {
    std::vector<std::unique_ptr<curve>> held;
    std::vector<curve *> ptrs;
    sections &add(curve *c) {
        held.emplace_back(c);
        ptrs.push_back(c);
        return *this;
    }
    int n() const { return (int)ptrs.size(); }
    curve **data() { return ptrs.data(); }
};

ellipse *circle_at(position const &c, double r, unit_vector const &n = unit_vector(0, 0, 1),
                   vector const &major_dir = vector(1, 0, 0), double ratio = 1.0) {
    return new ellipse(c, n, r * normalise(major_dir), ratio);
}

// Section property flags in the order no_circles, all_circles, equal_circles, same_ellipses,
// coaxial, concentric, parallel, aligned.
TEST_F(LofterTest, EllipseSectionProperties) {
    struct props_case {
        char const *name;
        // second ellipse against the first: circle r 2 at the origin, normal +z, major +x
        position c;
        double r, ratio;
        unit_vector n;
        vector major;
        double first_ratio;
        int flags[8];
    } const cases[] = {
        {"equal coaxial circles", position(0, 0, 3), 2, 1.0, unit_vector(0, 0, 1), vector(1, 0, 0), 1.0,
         {0, 1, 1, 1, 1, 0, 1, 1}},
        {"ratio 0.99999999", position(0, 0, 3), 2, 0.99999999, unit_vector(0, 0, 1), vector(1, 0, 0), 1.0,
         {0, 0, 0, 0, 1, 0, 1, 1}},
        {"two equal ellipses", position(0, 0, 3), 2, 0.5, unit_vector(0, 0, 1), vector(1, 0, 0), 0.5,
         {1, 0, 0, 1, 1, 0, 1, 1}},
        {"radii one bit apart", position(0, 0, 3), nextafter(2.0, 3.0), 1.0, unit_vector(0, 0, 1), vector(1, 0, 0),
         1.0, {0, 1, 0, 0, 1, 0, 1, 1}},
        {"opposite normals", position(0, 0, 3), 2, 1.0, unit_vector(0, 0, -1), vector(1, 0, 0), 1.0,
         {0, 1, 1, 1, 1, 0, 0, 1}},
        {"concentric", position(0, 0, 0), 3, 1.0, unit_vector(0, 0, 1), vector(1, 0, 0), 1.0,
         {0, 1, 0, 0, 1, 1, 1, 1}},
        {"off the axis", position(1e-3, 0, 3), 2, 1.0, unit_vector(0, 0, 1), vector(1, 0, 0), 1.0,
         {0, 1, 1, 1, 0, 0, 1, 1}},
        {"major axis turned", position(0, 0, 3), 2, 1.0, unit_vector(0, 0, 1), vector(0, 1, 0), 1.0,
         {0, 1, 1, 1, 1, 0, 1, 0}},
    };
    for (auto const &k : cases) {
        SCOPED_TRACE(k.name);
        sections s;
        s.add(circle_at(position(0, 0, 0), 2, unit_vector(0, 0, 1), vector(1, 0, 0), k.first_ratio));
        s.add(circle_at(k.c, k.r, k.n, k.major, k.ratio));
        ellipse_section_props const p = zk_ellipse_section_properties(s.n(), s.data());
        int const got[8] = {p.no_circles, p.all_circles, p.equal_circles, p.same_ellipses,
                            p.coaxial,    p.concentric,  p.parallel,      p.aligned};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(got[i], k.flags[i]) << "flag " << i;
    }
}

FACE *simplify(sections &s, int minimize_twist = 0) {
    FACE *f = reinterpret_cast<FACE *>(1);
    int const made = zk_skin_simplify(s.n(), s.data(), f, minimize_twist);
    EXPECT_EQ(made, f != nullptr);
    return f;
}

TEST_F(LofterTest, SimplifyClosedCylinders) {
    trial([&] {
        sections s;
        s.add(circle_at(position(0, 0, 0), 2)).add(circle_at(position(0, 0, 3), 2));
        FACE *f = simplify(s);
        ASSERT_NE(f, nullptr);
        auto const &c = dynamic_cast<cone const &>(surf_of(f));
        EXPECT_EQ(c.sine_angle, 0.0);
        EXPECT_EQ(c.cosine_angle, 1.0);
        EXPECT_NEAR(c.base.major_axis.len(), 2.0, 1e-12);
        EXPECT_NEAR(fabs(face_area(f)), 2 * pi * 2 * 3, 1e-5);
        // The second circle lies on the face.
        EXPECT_NE(point_in_face(position(-2, 0, 2), f), point_face_outside);
        f->lose();

        // Starts not lined up: only with twist minimisation.
        sections t;
        t.add(circle_at(position(0, 0, 0), 2)).add(circle_at(position(0, 0, 3), 2, unit_vector(0, 0, 1), vector(0, 1, 0)));
        EXPECT_EQ(simplify(t, 0), nullptr);
        FACE *g = simplify(t, 1);
        ASSERT_NE(g, nullptr);
        g->lose();

        // Equal ellipses: an elliptic cylinder.
        sections e;
        e.add(circle_at(position(0, 0, 0), 2, unit_vector(0, 0, 1), vector(1, 0, 0), 0.5))
            .add(circle_at(position(0, 0, 4), 2, unit_vector(0, 0, 1), vector(1, 0, 0), 0.5));
        FACE *h = simplify(e);
        ASSERT_NE(h, nullptr);
        auto const &ec = dynamic_cast<cone const &>(surf_of(h));
        EXPECT_EQ(ec.sine_angle, 0.0);
        EXPECT_EQ(ec.base.radius_ratio, 0.5);
        EXPECT_NE(point_in_face(position(0, 1, 4), h), point_face_outside);
        h->lose();
    });
}

TEST_F(LofterTest, SimplifyClosedCones) {
    trial([&] {
        // Radii 1, 2, 3 at heights 0, 1, 2: half-angle atan(1).
        sections s;
        s.add(circle_at(position(0, 0, 0), 1)).add(circle_at(position(0, 0, 1), 2)).add(circle_at(position(0, 0, 2), 3));
        FACE *f = simplify(s);
        ASSERT_NE(f, nullptr);
        auto const &c = dynamic_cast<cone const &>(surf_of(f));
        EXPECT_NEAR(c.sine_angle, sin(atan(1.0)), 1e-12);
        EXPECT_NEAR(c.cosine_angle, cos(atan(1.0)), 1e-12);
        EXPECT_NEAR(fabs(face_area(f)), pi * (1 + 3) * sqrt(8.0), 1e-5);
        EXPECT_NE(point_in_face(position(0, 2, 1), f), point_face_outside);
        f->lose();

        // Ellipses of one ratio growing at the same slope: an elliptic cone.
        sections oval;
        for (int k = 0; k < 3; ++k)
            oval.add(circle_at(position(0, 0, k), 1 + k, unit_vector(0, 0, 1), vector(1, 0, 0), 0.5));
        FACE *e = simplify(oval);
        ASSERT_NE(e, nullptr);
        auto const &ec = dynamic_cast<cone const &>(surf_of(e));
        EXPECT_EQ(ec.base.radius_ratio, 0.5);
        EXPECT_NEAR(ec.sine_angle, sin(atan(1.0)), 1e-12);
        EXPECT_NE(point_in_face(position(0, 1, 1), e), point_face_outside);
        e->lose();

        // The slope changes: no face.
        sections bent;
        bent.add(circle_at(position(0, 0, 0), 1)).add(circle_at(position(0, 0, 1), 2)).add(circle_at(position(0, 0, 2), 4));
        EXPECT_EQ(simplify(bent), nullptr);
        // Two equal centres among three: no slope to compare, no face.
        sections same_centre;
        same_centre.add(circle_at(position(0, 0, 0), 1))
            .add(circle_at(position(0, 0, 0), 2))
            .add(circle_at(position(0, 0, 2), 3));
        EXPECT_EQ(zk_sections_constant_slope(same_centre.n(), same_centre.data()), 0);
        EXPECT_EQ(simplify(same_centre), nullptr);
        // Equal concentric circles pass the cylinder row with no height: no face.
        sections flat;
        flat.add(circle_at(position(0, 0, 1), 2)).add(circle_at(position(0, 0, 1), 2));
        EXPECT_EQ(simplify(flat), nullptr);
    });
}

TEST_F(LofterTest, SimplifyApexCones) {
    struct apex_case {
        char const *name;
        position apex;
        bool point_first;
        bool face;
    } const cases[] = {{"point last", position(0, 0, 3), false, true},
                       {"point first", position(0, 0, -3), true, true},
                       {"point off the axis", position(0.5, 0, 3), false, false},
                       {"point at the centre", position(0, 0, 0), false, false}};
    for (auto const &k : cases) {
        SCOPED_TRACE(k.name);
        trial([&] {
            sections s;
            if (k.point_first)
                s.add(new degenerate_curve(k.apex)).add(circle_at(position(0, 0, 0), 2));
            else
                s.add(circle_at(position(0, 0, 0), 2)).add(new degenerate_curve(k.apex));
            FACE *f = simplify(s);
            ASSERT_EQ(f != nullptr, k.face);
            if (!f)
                return;
            double const h = 3.0;
            EXPECT_NEAR(fabs(face_area(f)), pi * 2 * sqrt(h * h + 4), 1e-5);
            auto const &c = dynamic_cast<cone const &>(surf_of(f));
            EXPECT_NEAR(fabs(c.sine_angle), 2 / sqrt(13.0), 1e-12);
            EXPECT_NE(point_in_face(position(1, 0, k.apex.z() / 2), f), point_face_outside);
            f->lose();
        });
    }
}

// Circle k of radius 1 with its centre at angle a on the circle of radius 5 about the z axis,
// its normal along that circle, its major axis pointing out from the axis.
ellipse *tube_circle(double a) {
    return circle_at(position(5 * cos(a), 5 * sin(a), 0), 1, unit_vector(-sin(a), cos(a), 0),
                     vector(cos(a), sin(a), 0));
}

TEST_F(LofterTest, SimplifyClosedTorus) {
    trial([&] {
        sections s;
        s.add(tube_circle(0)).add(tube_circle(pi / 4)).add(tube_circle(pi / 2));
        FACE *f = simplify(s);
        ASSERT_NE(f, nullptr);
        auto const &t = dynamic_cast<torus const &>(surf_of(f));
        EXPECT_NEAR(t.major_radius, 5.0, 1e-9);
        EXPECT_NEAR(t.minor_radius, 1.0, 1e-12);
        EXPECT_NEAR((t.centre - position(0, 0, 0)).len(), 0.0, 1e-9);
        EXPECT_NEAR(fabs(t.normal.z()), 1.0, 1e-12);
        // Each section circle lies on the face: its outer and top points.
        for (double a : {0.0, pi / 8, pi / 4, 3 * pi / 8, pi / 2}) {
            EXPECT_NE(point_in_face(position(6 * cos(a), 6 * sin(a), 0), f), point_face_outside) << a;
            EXPECT_NE(point_in_face(position(5 * cos(a), 5 * sin(a), 1), f), point_face_outside) << a;
        }
        EXPECT_EQ(point_in_face(position(6 * cos(pi), 6 * sin(pi), 0), f), point_face_outside);
        // A quarter of the ring: a quarter of 4 pi^2 R r.
        EXPECT_NEAR(fabs(face_area(f)), pi * pi * 5, 1e-5);
        f->lose();
        // The middle circle's major axis turned about its normal: only with twist minimisation.
        sections turned;
        ellipse *mid = tube_circle(pi / 4);
        mid->major_axis = vector(0, 0, 1);
        turned.add(tube_circle(0)).add(mid).add(tube_circle(pi / 2));
        EXPECT_EQ(simplify(turned, 0), nullptr);
        FACE *g2 = simplify(turned, 1);
        ASSERT_NE(g2, nullptr);
        g2->lose();
        // A fourth centre off the circle of the first, second and last: no torus.
        sections off;
        ellipse *stray = tube_circle(pi / 3);
        stray->centre = stray->centre + vector(0, 0, 0.01);
        off.add(tube_circle(0)).add(tube_circle(pi / 6)).add(stray).add(tube_circle(pi / 2));
        EXPECT_EQ(simplify(off, 1), nullptr);
        // Centres on a line: the three-point circle has none.
        sections line;
        line.add(circle_at(position(0, 0, 0), 1, unit_vector(0, 0, 1)))
            .add(circle_at(position(3, 0, 0), 1, unit_vector(0, 1, 0)))
            .add(circle_at(position(6, 0, 0), 1, unit_vector(1, 0, 0)));
        FACE *g = nullptr;
        int const err = trapped([&] { zk_skin_simplify(line.n(), line.data(), g, 0); });
        EXPECT_EQ(err, obri_test::error_number("kernel/geomhusk", "COLLINEAR_POINTS"));
        EXPECT_NE(err, 0);
    });
}

// A quarter arc of radius r about c in the plane with that normal, from the major axis on.
ellipse *arc(position const &c, double r, unit_vector const &n, vector const &major, double t0, double t1) {
    ellipse *e = circle_at(c, r, n, major);
    e->limit(interval(t0, t1));
    return e;
}

TEST_F(LofterTest, SimplifyOpenArcs) {
    trial([&] {
        // Concentric quarter arcs in one plane: a quarter annulus.
        sections flat;
        for (double r : {1.0, 2.0, 3.0})
            flat.add(arc(position(0, 0, 0), r, unit_vector(0, 0, 1), vector(1, 0, 0), 0, pi / 2));
        FACE *f = simplify(flat);
        ASSERT_NE(f, nullptr);
        EXPECT_NE(dynamic_cast<plane const *>(&surf_of(f)), nullptr);
        EXPECT_NEAR(face_area(f), pi / 4 * (9 - 1), 1e-5);
        f->lose();

        // A point at the centre and two arcs: a quarter disc whose loop starts on the end side.
        sections sector;
        sector.add(new degenerate_curve(position(0, 0, 0)));
        for (double r : {1.0, 2.0})
            sector.add(arc(position(0, 0, 0), r, unit_vector(0, 0, 1), vector(1, 0, 0), 0, pi / 2));
        FACE *q = simplify(sector);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(loop_size(q), 3u);
        EXPECT_NEAR(face_area(q), pi, 1e-5);
        q->lose();

        // Meridians of a sphere of radius 2 from the equator to the pole, 30 degrees apart.
        auto meridian = [](double phi) {
            return arc(position(0, 0, 0), 2, unit_vector(sin(phi), -cos(phi), 0), vector(cos(phi), sin(phi), 0), 0,
                       pi / 2);
        };
        sections ball;
        ball.add(meridian(0)).add(meridian(pi / 6)).add(meridian(pi / 3));
        FACE *g = simplify(ball);
        ASSERT_NE(g, nullptr);
        auto const &sp = dynamic_cast<sphere const &>(surf_of(g));
        EXPECT_NEAR(sp.radius, 2.0, 1e-12);
        EXPECT_NEAR((sp.centre - position(0, 0, 0)).len(), 0.0, 1e-12);
        // Latitudes 0 to pi/2 over a longitude of pi/3.
        EXPECT_NEAR(fabs(face_area(g)), 4.0 * pi / 3, 1e-5);
        // Every meridian lies on the face (the last on its side).
        for (double phi : {0.0, pi / 6, pi / 3})
            EXPECT_NE(point_in_face(position(sqrt(2.0) * cos(phi), sqrt(2.0) * sin(phi), sqrt(2.0)), g),
                      point_face_outside)
                << phi;
        g->lose();

        // Two meridians are not enough.
        sections two;
        two.add(meridian(0)).add(meridian(pi / 3));
        EXPECT_EQ(simplify(two), nullptr);
        // Open and closed mixed.
        sections mixed;
        mixed.add(meridian(0)).add(circle_at(position(0, 0, 0), 2));
        EXPECT_EQ(simplify(mixed), nullptr);
    });
}

// The bodies the current board has made and still holds.
int live_bodies() {
    int n = 0;
    for (BULLETIN *b = current_bb()->start_bulletin(); b; b = b->next())
        if (b->type() == CREATE_BULLETIN && dynamic_cast<BODY *>(b->new_entity_ptr()))
            ++n;
    return n;
}

FACE *only_face(BODY *b) {
    if (!b || !b->lump() || !b->lump()->shell())
        return nullptr;
    FACE *f = b->lump()->shell()->face();
    return f && f->next() == nullptr ? f : nullptr;
}

TEST_F(LofterTest, SimplifyPlanarSections) {
    trial([&] {
        BODY *w[3] = {polyline({position(0, 0, 0), position(4, 0, 0)}, false),
                      polyline({position(0, 1, 0), position(2, 1, 0), position(4, 1, 0)}, false),
                      polyline({position(0, 2, 0), position(4, 2, 0)}, false)};
        int const before = live_bodies();
        BODY *body = reinterpret_cast<BODY *>(1);
        ASSERT_EQ(zk_skin_simplify_planar(3, w, body, 1), 1);
        // The working copies are gone: only the new body is added.
        EXPECT_EQ(live_bodies(), before + 1);
        FACE *f = only_face(body);
        ASSERT_NE(f, nullptr);
        auto const &pl = dynamic_cast<plane const &>(surf_of(f));
        // The plane through the first section and the second's start has normal +z; reversed.
        EXPECT_NEAR(pl.normal.z(), -1.0, 1e-12);
        EXPECT_EQ(loop_size(f), 4u);
        EXPECT_NEAR(face_area(f), 8.0, 1e-6);
        EXPECT_EQ(f->sense(), 1);
        body->lose();

        // The middle section drawn the other way: aligned on the copy, the caller's untouched.
        BODY *back = polyline({position(4, 1, 0), position(0, 1, 0)}, false);
        BODY *u[3] = {w[0], back, w[2]};
        BODY *aligned = nullptr;
        ASSERT_EQ(zk_skin_simplify_planar(3, u, aligned, 1), 1);
        EXPECT_NEAR(fabs(face_area(only_face(aligned))), 8.0, 1e-6);
        EXPECT_EQ(dist(coedge_start_pt(coedges(back)[0]), position(4, 1, 0)), 0.0);
        aligned->lose();

        // A closed section anywhere, or one out of the plane: 0, and nothing left behind.
        BODY *square = polyline({position(0, 1, 0), position(4, 1, 0), position(4, 1.5, 0), position(0, 1.5, 0)}, true);
        BODY *lifted = polyline({position(0, 1, 1), position(4, 1, 1)}, false);
        for (BODY *middle : {square, lifted}) {
            BODY *v[3] = {w[0], middle, w[2]};
            int const at = live_bodies();
            BODY *none = reinterpret_cast<BODY *>(1);
            EXPECT_EQ(zk_skin_simplify_planar(3, v, none, 0), 0);
            EXPECT_EQ(none, nullptr);
            EXPECT_EQ(live_bodies(), at);
        }
    });
}

// A point section at either end: the face is the triangle (0, -2), (8, 2), (0, 2), with the
// middle section across it.
TEST_F(LofterTest, SimplifyPlanarPointSection) {
    for (bool point_first : {true, false}) {
        SCOPED_TRACE(point_first ? "point first" : "point last");
        trial([&] {
            BODY *p = point_section(position(0, -2, 0));
            BODY *m = polyline({position(0, 0, 0), position(4, 0, 0)}, false);
            BODY *l = polyline({position(0, 2, 0), position(8, 2, 0)}, false);
            BODY *w[3] = {p, m, l};
            if (!point_first) {
                w[0] = l;
                w[2] = p;
            }
            BODY *body = nullptr;
            ASSERT_EQ(zk_skin_simplify_planar(3, w, body, 1), 1);
            FACE *f = only_face(body);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(loop_size(f), 3u);
            EXPECT_NEAR(face_area(f), 16.0, 1e-6);
            EXPECT_NE(point_in_face(position(2, 0, 0), f), point_face_outside);
            body->lose();
        });
    }
}

TEST_F(LofterTest, PlanarSideCurves) {
    trial([&] {
        // Starts not in line: an interpolating curve through them; ends in line: a straight.
        BODY *w[3] = {polyline({position(0, 0, 0), position(4, 0, 0)}, false),
                      polyline({position(1, 1, 0), position(4, 1, 0)}, false),
                      polyline({position(0, 2, 0), position(4, 2, 0)}, false)};
        WIRE *ws[3] = {zk_wire_of_body(w[0]), zk_wire_of_body(w[1]), zk_wire_of_body(w[2])};
        curve *ss = nullptr, *es = nullptr;
        zk_skin_side_curves(3, ws, ss, es);
        ASSERT_NE(ss, nullptr);
        ASSERT_NE(es, nullptr);
        EXPECT_EQ(ss->type(), 11);
        EXPECT_EQ(es->type(), 1);
        for (position const &p : {position(0, 0, 0), position(1, 1, 0), position(0, 2, 0)})
            EXPECT_LE(dist(ss->eval_position(ss->param(p)), p), 1e-9);
        EXPECT_LE(dist(es->eval_position(es->param(position(4, 1, 0))), position(4, 1, 0)), 1e-12);
        delete ss;
        delete es;

        // A fan from one point: no start side, a triangle.
        BODY *fan[3] = {polyline({position(0, 0, 0), position(4, 0, 0)}, false),
                        polyline({position(0, 0, 0), position(4, 2, 0)}, false),
                        polyline({position(0, 0, 0), position(4, 4, 0)}, false)};
        WIRE *fw[3] = {zk_wire_of_body(fan[0]), zk_wire_of_body(fan[1]), zk_wire_of_body(fan[2])};
        zk_skin_side_curves(3, fw, ss, es);
        EXPECT_EQ(ss, nullptr);
        ASSERT_NE(es, nullptr);
        delete es;
        BODY *body = nullptr;
        ASSERT_EQ(zk_skin_simplify_planar(3, fan, body, 0), 1);
        FACE *f = only_face(body);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(loop_size(f), 3u);
        EXPECT_NEAR(face_area(f), 8.0, 1e-6);
        body->lose();
    });
}

TEST_F(LofterTest, WiresCommonPlane) {
    trial([&] {
        struct plane_case {
            char const *name;
            std::vector<std::vector<position>> wires;  // one point: a point section
            int found;
            position root;
            unit_vector normal;
        } const cases[] = {
            // Wires 0 and 1 run along one line; wire 2 ends the run: wire 1 supplies two points.
            {"run of two lines",
             {{position(0, 0, 0), position(1, 0, 0)}, {position(2, 0, 0), position(3, 0, 0)},
              {position(0, 1, 0), position(1, 1, 0)}},
             1, position(5.0 / 3, 1.0 / 3, 0), unit_vector(0, 0, 1)},
            {"parallel lines",
             {{position(0, 0, 0), position(1, 0, 0)}, {position(0, 1, 0), position(1, 1, 0)},
              {position(0, 2, 0), position(1, 2, 0)}},
             1, position(1.0 / 3, 1.0 / 3, 0), unit_vector(0, 0, 1)},
            {"first a point", {{position(0, 0, 2)}, {position(1, 0, 0), position(1, 1, 0)}}, 1,
             position(2.0 / 3, 1.0 / 3, 2.0 / 3), normalise(vector(2, 0, 1))},
            {"all on one line",
             {{position(0, 0, 0), position(1, 0, 0)}, {position(2, 0, 0), position(3, 0, 0)},
              {position(4, 0, 0), position(5, 0, 0)}},
             0, position(0, 0, 0), unit_vector(0, 0, 1)},
            {"a wire not planar",
             {{position(0, 0, 0), position(1, 0, 0)}, {position(0, 1, 0), position(1, 1, 0), position(1, 2, 1), position(0, 2, 3)}},
             0, position(0, 0, 0), unit_vector(0, 0, 1)},
        };
        for (auto const &k : cases) {
            SCOPED_TRACE(k.name);
            std::vector<BODY *> bodies;
            std::vector<WIRE *> ws;
            for (auto const &pts : k.wires) {
                bodies.push_back(pts.size() == 1 ? point_section(pts[0]) : polyline(pts, false));
                ws.push_back(zk_wire_of_body(bodies.back()));
            }
            position root;
            unit_vector normal;
            ASSERT_EQ(zk_wires_common_plane((int)ws.size(), ws.data(), root, normal), k.found);
            if (k.found) {
                EXPECT_LE(dist(root, k.root), 1e-12);
                EXPECT_LE((normal - k.normal).len(), 1e-12);
            }
        }
        position root;
        unit_vector normal;
        ASSERT_EQ(zk_plane_through_three_points(position(0, 0, 0), position(3, 0, 0), position(0, 6, 3), root, normal), 1);
        EXPECT_LE(dist(root, position(1, 2, 1)), 1e-15);
        EXPECT_EQ(zk_plane_through_three_points(position(0, 0, 0), position(1, 1, 1), position(2, 2, 2), root, normal), 0);
    });
}

TEST_F(LofterTest, CurvesClosure) {
    sections s;
    s.add(new degenerate_curve(position(0, 0, 0))).add(circle_at(position(0, 0, 1), 1)).add(circle_at(position(0, 0, 2), 1));
    EXPECT_EQ(zk_curves_closure(s.n(), s.data()), 2);
    s.add(arc(position(0, 0, 3), 1, unit_vector(0, 0, 1), vector(1, 0, 0), 0, 1));
    EXPECT_EQ(zk_curves_closure(s.n(), s.data()), 0);
    sections o;
    o.add(arc(position(0, 0, 3), 1, unit_vector(0, 0, 1), vector(1, 0, 0), 0, 1)).add(new degenerate_curve(position(0, 0, 0)));
    EXPECT_EQ(zk_curves_closure(o.n(), o.data()), 1);
}

}  // namespace
