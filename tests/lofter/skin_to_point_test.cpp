// Skins and lofts from a circle to a point section: a cone-like sheet of one face whose sides
// meet at the apex, sound by the body check, its area against the right cone's closed form
// pi r sqrt(r^2 + h^2) or, for an oblique cone, against the integral of its straight rulings.
// From a polygon to a point: a pyramid of one triangle for each coedge, its area the sum of the
// triangles'; lofted off a square face, a sheet whose faces are alike by the square's symmetry.

#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "intersct/kerndata/bodycheck/body_check.h"
#include "intersct/kernbody/faceprop/area_props.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/zk_husk/skin/skin_errmod.h"
#include "lofter/loft_coedges.h"
#include "tests/lofter/lofter_test_support.h"
#include "tests/support/pcurve_checks.h"

namespace {

using namespace lofter_test;

// A frame about the circle's normal n: a, b and n right-handed.
struct circle_frame {
    position centre;
    unit_vector n, a, b;
    circle_frame(position const &c, unit_vector const &normal) : centre(c), n(normal) {
        vector const across = n * vector(0, 0, 1);
        a = across.len() < 1e-9 ? unit_vector(1, 0, 0) : normalise(across);
        b = normalise(n * a);
    }
    position at(double r, double t) const { return centre + r * (cos(t) * a + sin(t) * b); }
};

// The circle of one periodic coedge starting at angle start of the frame.
BODY *circle_in(circle_frame const &f, double r, double start) {
    auto *ell = new ELLIPSE(f.centre, f.n, r * (cos(start) * f.a + sin(start) * f.b), 1.0);
    VERTEX *v = new_vertex(f.at(r, start));
    auto *e = new EDGE(v, v, ell, 0);
    v->add_edge(e);
    return wire_of({new COEDGE(e, 0, nullptr, nullptr)}, true);
}

// The area of the cone of straight rulings from the circle to the apex, by the midpoint rule
// (exact to rounding for this smooth periodic integrand).
double ruled_area(circle_frame const &f, double r, position const &apex) {
    int const n = 4096;
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        double const t = 2 * pi * (k + 0.5) / n;
        vector const d = r * (-sin(t) * f.a + cos(t) * f.b);
        sum += 0.5 * (d * (apex - f.at(r, t))).len();
    }
    return sum * 2 * pi / n;
}

// The one face: sound, three coedges (the circle and the seam both ways) whose seam runs to a
// vertex at the apex, and the apex on the face's surface.
void expect_apex_sheet(BODY *body, position const &apex) {
    body_check_result const check = check_body_result(body, nullptr, 0);
    EXPECT_TRUE(check.ok()) << body_fault_name(check.fault);
    ENTITY_LIST faces;
    get_faces(body, faces);
    ASSERT_EQ(faces.count(), 1);
    FACE *f = (FACE *)faces[0];
    std::vector<COEDGE *> const cs = obri_test::face_coedges(f);
    ASSERT_EQ(cs.size(), 3u);
    int at_apex = 0;
    for (COEDGE *c : cs) {
        ASSERT_NE(c->edge()->geometry(), nullptr);
        EXPECT_LT(obri_test::pcurve_gap(c), 1e-10);
        at_apex += dist(coedge_end_pt(c), apex) < resabs;
    }
    EXPECT_EQ(at_apex, 1);
    position foot;
    f->geometry()->equation().point_perp(apex, foot);
    EXPECT_LT(dist(foot, apex), resabs);
}

double area_of(BODY *body, double accuracy) {
    double achieved = 0.0;
    double const a = ent_area_prop(body, accuracy, achieved).area();
    EXPECT_LE(achieved, accuracy);
    return a;
}

struct apex_case {
    char const *name;
    double r;
    double along, h;    // the apex: along the frame's a axis and along the normal from the centre
    bool tilted;        // centre (1, -2, 3), normal (1, 2, 2) / 3; else the origin and +z
    double start;       // the circle's start angle
    bool point_first;
    int arc_length, simplify;
};

class SkinToAPoint : public LofterTest, public ::testing::WithParamInterface<apex_case> {};

TEST_P(SkinToAPoint, IsAConeEndingAtTheApex) {
    apex_case const &k = GetParam();
    circle_frame const f = k.tilted ? circle_frame(position(1, -2, 3), normalise(vector(1, 2, 2)))
                                    : circle_frame(position(0, 0, 0), unit_vector(0, 0, 1));
    position const apex = f.centre + k.along * f.a + k.h * f.n;
    trial([&] {
        std::vector<BODY *> in = {circle_in(f, k.r, k.start), point_section(apex)};
        if (k.point_first)
            std::swap(in[0], in[1]);
        BODY *body = nullptr;
        int const err = trapped([&] { zk_skin_wires(2, in.data(), body, k.arc_length, 0, 0, k.simplify); });
        ASSERT_EQ(0, err) << find_err_ident(err);
        ASSERT_NE(body, nullptr);
        double const want = k.along == 0 ? pi * k.r * sqrt(k.r * k.r + k.h * k.h) : ruled_area(f, k.r, apex);
        EXPECT_NEAR(area_of(body, 1e-10), want, 1e-12 * want);
        if (!k.simplify)
            expect_apex_sheet(body, apex);
        drop(in);
        drop({body});
    });
}

INSTANTIATE_TEST_SUITE_P(
    Apexes, SkinToAPoint,
    ::testing::Values(apex_case{"RightCone", 1, 0, 2, false, 0, false, 0, 0},
                      apex_case{"RightConePointFirst", 1, 0, 2, false, 0, true, 0, 0},
                      apex_case{"RightConeByArcLength", 0.5, 0, 3, false, 1, false, 1, 0},
                      apex_case{"FlatRightCone", 3, 0, 0.02, false, 0, false, 0, 0},
                      apex_case{"RightConeBelow", 1, 0, -1.5, false, pi, true, 0, 0},
                      apex_case{"TiltedRightCone", 1, 0, 2, true, 1, false, 0, 0},
                      apex_case{"ObliqueApexInside", 1, 0.5, 2, false, 0, false, 0, 0},
                      apex_case{"ObliqueApexOverTheCircle", 1, 1, 2, false, 1, true, 0, 0},
                      apex_case{"ObliqueApexOutside", 1, 2, 2, true, 0, false, 1, 0},
                      apex_case{"ObliqueLowApex", 3, 0.9, 0.1, true, pi, true, 0, 0},
                      apex_case{"ObliqueSimplified", 1, 0.5, 2, false, 0, true, 0, 1},
                      apex_case{"RightConeSimplified", 1, 0, 2, false, 0, false, 0, 1}),
    [](::testing::TestParamInfo<apex_case> const &i) { return std::string(i.param.name); });

// Three coaxial sections, the middle circle halfway in radius and height: still the right cone.
TEST_F(LofterTest, SkinThroughACircleToAPointIsTheCone) {
    for (bool point_first : {false, true}) {
        SCOPED_TRACE(point_first ? "point first" : "point last");
        trial([&] {
            std::vector<BODY *> in = {circle(position(0, 0, 0), 1), circle(position(0, 0, 1), 0.5),
                                      point_section(position(0, 0, 2))};
            if (point_first)
                std::swap(in[0], in[2]);
            BODY *body = nullptr;
            int const err = trapped([&] { zk_skin_wires(3, in.data(), body, 0, 0, 0, 0); });
            ASSERT_EQ(0, err) << find_err_ident(err);
            double const want = pi * sqrt(5.0);
            EXPECT_NEAR(area_of(body, 1e-10), want, 1e-12 * want);
            expect_apex_sheet(body, position(0, 0, 2));
            drop(in);
            drop({body});
        });
    }
}

// Lofts from a disc's boundary to a point above its centre: with no take-off the right cone;
// leaving the disc tangent to it (either side) a sheet that still ends at the apex.
TEST_F(LofterTest, LoftFromADiscToAPointEndsAtTheApex) {
    for (double factor : {0.0, 1.0})
        for (int side : {0, 1})
            for (bool point_first : {false, true}) {
                SCOPED_TRACE(std::to_string(factor) + " " + std::to_string(side) + (point_first ? " point first" : ""));
                trial([&] {
                    VERTEX *v = new_vertex(position(1, 0, 0));
                    auto *e =
                        new EDGE(v, v, new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0), 0);
                    v->add_edge(e);
                    COEDGE *rim = new COEDGE(e, 0, nullptr, nullptr);
                    rim->set_next(rim);
                    rim->set_previous(rim);
                    auto *face = new FACE(new LOOP(rim, nullptr), nullptr,
                                          new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)), 0);
                    BODY *disc = new BODY(new LUMP(new SHELL(face, nullptr, nullptr), nullptr));
                    BODY *point = point_section(position(0, 0, 2));
                    std::vector<COEDGE *> tip = coedges(point);
                    Loft_Connected_Coedge_List s[2] = {{1, &rim, side, factor}, {1, tip.data(), 0, 0.0}};
                    if (point_first)
                        std::swap(s[0], s[1]);
                    BODY *body = nullptr;
                    int const err = trapped([&] { body = zk_loft_coedges(2, s, 0, 0, 0, 0, 0); });
                    ASSERT_EQ(0, err) << find_err_ident(err);
                    ASSERT_NE(body, nullptr);
                    if (factor == 0.0) {
                        double const want = pi * sqrt(5.0);
                        EXPECT_NEAR(area_of(body, 1e-10), want, 1e-12 * want);
                    }
                    expect_apex_sheet(body, position(0, 0, 2));
                    drop({disc, point, body});
                });
            }
}

// The base of a pyramid: a regular polygon of `sides` corners about the frame's centre,
// circumradius r, corner k at angle first_angle + 2 pi k / sides, anticlockwise about the
// normal. The start vertex lies `start` sides on from corner 0: on a corner when start is
// whole, else inside a side, which it cuts in two (one coedge more).
std::vector<position> pyramid_base(circle_frame const &f, int sides, double r, double first_angle, double start) {
    std::vector<position> corners;
    for (int k = 0; k < sides; ++k)
        corners.push_back(f.at(r, first_angle + 2 * pi * k / sides));
    int const k0 = (int)floor(start);
    double const along = start - k0;
    std::vector<position> pts;
    if (along > 0)
        pts.push_back(corners[k0 % sides] + along * (corners[(k0 + 1) % sides] - corners[k0 % sides]));
    for (int k = 1; k <= sides; ++k)
        pts.push_back(corners[(k0 + k) % sides]);
    if (along == 0)
        std::rotate(pts.begin(), pts.end() - 1, pts.end());
    return pts;
}

// The pyramid's lateral area: the triangles of the base's sides with the apex.
double pyramid_area(std::vector<position> const &base, position const &apex) {
    double sum = 0.0;
    for (size_t k = 0; k < base.size(); ++k) {
        position const &p = base[k], &q = base[(k + 1) % base.size()];
        sum += 0.5 * ((q - p) * (apex - p)).len();
    }
    return sum;
}

// A sheet over the base's sides ending at the apex: sound by the body check; one face for each
// base side, each of three coedges, its base side and two sides that its neighbours share,
// running to the one vertex at the apex; the apex on every face's surface. Parameter curves are
// checked against their edges to `gap` (none below 0).
void expect_apex_faces(BODY *body, std::vector<position> const &base, position const &apex, double gap,
                       int shared_sides = 1) {
    body_check_result const check = check_body_result(body, nullptr, 0);
    EXPECT_TRUE(check.ok()) << body_fault_name(check.fault);
    size_t const n = base.size();
    ENTITY_LIST faces, edges, vertices;
    get_faces(body, faces);
    get_edges(body, edges);
    get_vertices(body, vertices);
    ASSERT_EQ(faces.count(), (int)n);
    EXPECT_EQ(edges.count(), (shared_sides ? 2 : 3) * (int)n);
    EXPECT_EQ(vertices.count(), (int)n + 1);
    int at_apex = 0;
    for (int i = 0; i < vertices.count(); ++i)
        at_apex += dist(vertex_pos((VERTEX *)vertices[i]), apex) < resabs;
    EXPECT_EQ(at_apex, 1);
    std::vector<int> base_used(n, 0);
    for (int i = 0; i < faces.count(); ++i) {
        FACE *f = (FACE *)faces[i];
        std::vector<COEDGE *> const cs = obri_test::face_coedges(f);
        ASSERT_EQ(cs.size(), 3u);
        int sides = 0;
        for (COEDGE *c : cs) {
            ASSERT_NE(c->edge()->geometry(), nullptr);
            if (gap >= 0) {
                EXPECT_LT(obri_test::pcurve_gap(c), gap);
            }
            position const s = coedge_start_pt(c), e = coedge_end_pt(c);
            if (dist(s, apex) < resabs || dist(e, apex) < resabs) {
                ++sides;
                if (shared_sides) {
                    ASSERT_NE(c->partner(), nullptr);
                    EXPECT_EQ(c->partner()->partner(), c);
                    EXPECT_NE(c->partner()->loop()->face(), f);
                } else {
                    EXPECT_EQ(c->partner(), nullptr);
                }
                continue;
            }
            EXPECT_EQ(c->partner(), nullptr);
            for (size_t k = 0; k < n; ++k) {
                position const &p = base[k], &q = base[(k + 1) % n];
                if ((dist(s, p) < resabs && dist(e, q) < resabs) || (dist(s, q) < resabs && dist(e, p) < resabs))
                    ++base_used[k];
            }
        }
        EXPECT_EQ(sides, 2);
        position foot;
        f->geometry()->equation().point_perp(apex, foot);
        EXPECT_LT(dist(foot, apex), resabs);
    }
    for (size_t k = 0; k < n; ++k)
        EXPECT_EQ(base_used[k], 1) << "base side " << k;
}

struct pyramid_case {
    char const *name;
    int sides;
    double r;
    double along, h;  // the apex: along the frame's a axis and along the normal from the centre
    bool tilted;      // centre (1, -2, 3), normal (1, 2, 2) / 3; else the origin and +z
    double first_angle, start;
    bool point_first;
    int arc_length, simplify;
};

class SkinPolygonToAPoint : public LofterTest, public ::testing::WithParamInterface<pyramid_case> {
protected:
    void run(std::function<BODY *(BODY *polygon, BODY *point)> const &make) {
        pyramid_case const &k = GetParam();
        circle_frame const f = k.tilted ? circle_frame(position(1, -2, 3), normalise(vector(1, 2, 2)))
                                        : circle_frame(position(0, 0, 0), unit_vector(0, 0, 1));
        position const apex = f.centre + k.along * f.a + k.h * f.n;
        std::vector<position> const base = pyramid_base(f, k.sides, k.r, k.first_angle, k.start);
        trial([&] {
            BODY *rim = polyline(base, true), *point = point_section(apex);
            BODY *body = make(rim, point);
            ASSERT_NE(body, nullptr);
            double const want = pyramid_area(base, apex);
            EXPECT_NEAR(area_of(body, 1e-10), want, 1e-12 * want);
            expect_apex_faces(body, base, apex, k.simplify ? -1 : 1e-10);
            drop({rim, point, body});
        });
    }
};

TEST_P(SkinPolygonToAPoint, IsThePyramid) {
    pyramid_case const &k = GetParam();
    run([&](BODY *rim, BODY *point) {
        BODY *in[2] = {rim, point};
        if (k.point_first)
            std::swap(in[0], in[1]);
        BODY *body = nullptr;
        int const err = trapped([&] { zk_skin_wires(2, in, body, k.arc_length, 0, 0, k.simplify); });
        EXPECT_EQ(0, err) << find_err_ident(err);
        return body;
    });
}

// The polygon's coedges as a loft section without take-off give the same.
TEST_P(SkinPolygonToAPoint, LoftedIsThePyramid) {
    pyramid_case const &k = GetParam();
    run([&](BODY *rim, BODY *point) {
        std::vector<COEDGE *> around = coedges(rim), tip = coedges(point);
        Loft_Connected_Coedge_List s[2] = {{(int)around.size(), around.data(), 0, 0.0}, {1, tip.data(), 0, 0.0}};
        if (k.point_first)
            std::swap(s[0], s[1]);
        BODY *body = nullptr;
        int const err = trapped([&] { body = zk_loft_coedges(2, s, k.arc_length, 0, 0, 0, k.simplify); });
        EXPECT_EQ(0, err) << find_err_ident(err);
        return body;
    });
}

INSTANTIATE_TEST_SUITE_P(
    Apexes, SkinPolygonToAPoint,
    ::testing::Values(pyramid_case{"Square", 4, 1, 0, 2, false, 0, 0, false, 0, 0},
                      pyramid_case{"SquarePointFirst", 4, 1, 0, 2, false, 0, 0, true, 0, 0},
                      pyramid_case{"SquareSimplified", 4, 1, 0, 2, false, 0, 0, false, 0, 1},
                      pyramid_case{"SquarePointFirstSimplified", 4, 1, 0, 2, false, 0, 0, true, 0, 1},
                      pyramid_case{"SquareByArcLength", 4, 1, 0, 2, false, 0, 0, false, 1, 0},
                      pyramid_case{"SquareStartAtCorner2", 4, 1, 0, 2, false, 0.3, 2, false, 0, 0},
                      pyramid_case{"SquareStartMidSide", 4, 1, 0, 2, false, 0, 1.5, false, 0, 0},
                      pyramid_case{"SquareStartOnASideSimplified", 4, 1, 0, 2, false, 0.2, 3.25, true, 0, 1},
                      pyramid_case{"TiltedObliqueSquare", 4, 1.5, 0.7, 1.2, true, 0.4, 1, false, 0, 0},
                      pyramid_case{"SquareApexBelowPointFirst", 4, 1, 0.3, -1.5, false, 0, 3, true, 1, 0},
                      pyramid_case{"Triangle", 3, 1, 0, 1.5, false, 0, 0, false, 0, 0},
                      pyramid_case{"ObliqueTrianglePointFirst", 3, 2, 2.5, 0.5, true, 1, 1, true, 0, 0},
                      pyramid_case{"TriangleSimplified", 3, 1, 0.4, 1.5, true, 0, 0, false, 0, 1},
                      pyramid_case{"Pentagon", 5, 1, 0, 2, false, 0, 0, false, 0, 0},
                      pyramid_case{"PentagonPointFirst", 5, 1.2, 0.3, 0.8, true, 0.5, 4, true, 0, 0},
                      pyramid_case{"PentagonStartOnASideSimplified", 5, 1, 0, 2, false, 0, 2.6, true, 0, 1}),
    [](::testing::TestParamInfo<pyramid_case> const &i) { return std::string(i.param.name); });

// Three sections, the middle square halfway in size and height: still the pyramid.
TEST_F(LofterTest, SkinThroughASquareToAPointIsThePyramid) {
    circle_frame const f(position(0, 0, 0), unit_vector(0, 0, 1));
    std::vector<position> const base = pyramid_base(f, 4, 1, 0, 0), middle = pyramid_base(f, 4, 0.5, 0, 0);
    std::vector<position> lifted;
    for (position const &p : middle)
        lifted.push_back(p + vector(0, 0, 1));
    position const apex(0, 0, 2);
    for (int simplify : {0, 1})
        for (bool point_first : {false, true}) {
            SCOPED_TRACE(std::string(point_first ? "point first" : "point last") + (simplify ? " simplified" : ""));
            trial([&] {
                std::vector<BODY *> in = {polyline(base, true), polyline(lifted, true), point_section(apex)};
                if (point_first)
                    std::swap(in[0], in[2]);
                BODY *body = nullptr;
                int const err = trapped([&] { zk_skin_wires(3, in.data(), body, 0, 0, 0, simplify); });
                ASSERT_EQ(0, err) << find_err_ident(err);
                double const want = pyramid_area(base, apex);
                EXPECT_NEAR(area_of(body, 1e-10), want, 1e-12 * want);
                expect_apex_faces(body, base, apex, simplify ? -1 : 1e-10);
                drop(in);
                drop({body});
            });
        }
}

// Lofts from a square face's boundary, leaving the face tangent to it, to a point above its
// centre. The square's corners make the side edges the intersections of neighbouring loft
// surfaces or, when none is found, sides of their own sharing the vertices (with a warning).
// By the square's symmetry the four faces have one area; taken the other way (the point first,
// the take-off turned) the sheet is the same. Areas to the 1e-5 that the extended loft surfaces give.
class LoftOffASquareToAPoint : public LofterTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        set_loft_intersector(nullptr);
        LofterTest::TearDown();
    }
};

surf_surf_int *finds_nothing(surface const &, surface const &, box const &) { return nullptr; }

TEST_P(LoftOffASquareToAPoint, FacesAlikeEitherWay) {
    bool const found = GetParam();
    if (!found)
        set_loft_intersector(finds_nothing);
    circle_frame const f(position(0, 0, 0), unit_vector(0, 0, 1));
    std::vector<position> const base = pyramid_base(f, 4, sqrt(2.0), pi / 4, 0);
    position const apex(0, 0, 2);
    for (int outward : {0, 1}) {
        double area[2] = {0.0, 0.0};
        for (bool point_first : {false, true}) {
            SCOPED_TRACE(std::string(outward ? "outward " : "inward ") + (point_first ? "point first" : "point last"));
            trial([&] {
                std::vector<VERTEX *> vs;
                for (position const &p : base)
                    vs.push_back(new_vertex(p));
                std::vector<COEDGE *> rim;
                for (int i = 0; i < 4; ++i)
                    rim.push_back(new COEDGE(line_edge(vs[i], vs[(i + 1) % 4]), 0, i ? rim.back() : nullptr, nullptr));
                rim.back()->set_next(rim.front());
                rim.front()->set_previous(rim.back());
                auto *face = new FACE(new LOOP(rim.front(), nullptr), nullptr, new PLANE(position(0, 0, 0), f.n), 0);
                BODY *square = new BODY(new LUMP(new SHELL(face, nullptr, nullptr), nullptr));
                BODY *point = point_section(apex);
                std::vector<COEDGE *> tip = coedges(point);
                int const turn = point_first ? outward : 1 - outward;
                Loft_Connected_Coedge_List s[2] = {{4, rim.data(), turn, 1.0}, {1, tip.data(), 0, 0.0}};
                if (point_first)
                    std::swap(s[0], s[1]);
                init_warnings();
                BODY *body = nullptr;
                int const err = trapped([&] { body = zk_loft_coedges(2, s, 0, 0, 0, 0, 0); });
                ASSERT_EQ(0, err) << find_err_ident(err);
                ASSERT_NE(body, nullptr);
                EXPECT_EQ(obri_test::warnings_of(G1_DISCONT_LOFT), found ? 0 : 1);
                expect_apex_faces(body, base, apex, resfit, found);
                ENTITY_LIST faces;
                get_faces(body, faces);
                double each[4];
                for (int i = 0; i < 4; ++i) {
                    double achieved = 0.0;
                    each[i] = ent_area_prop(faces[i], 1e-6, achieved).area();
                    EXPECT_LE(achieved, 1e-5);
                }
                for (int i = 1; i < 4; ++i)
                    EXPECT_NEAR(each[i], each[0], 1e-5 * each[0]);
                area[point_first] = each[0] + each[1] + each[2] + each[3];
                drop({square, point, body});
            });
        }
        EXPECT_NEAR(area[1], area[0], 1e-5 * area[0]);
        // Bulging out past the pyramid's triangles, or in short of them.
        double const pyramid = pyramid_area(base, apex);
        EXPECT_TRUE(outward ? area[0] > pyramid : area[0] < pyramid) << area[0] << " " << pyramid;
    }
}

INSTANTIATE_TEST_SUITE_P(SidesFoundOrNot, LoftOffASquareToAPoint, ::testing::Bool());

}  // namespace
