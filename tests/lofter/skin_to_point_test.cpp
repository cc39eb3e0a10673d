// Skins and lofts from a circle to a point section: a cone-like sheet of one face whose sides
// meet at the apex, sound by the body check, its area against the right cone's closed form
// pi r sqrt(r^2 + h^2) or, for an oblique cone, against the integral of its straight rulings.

#include <gtest/gtest.h>

#include <math.h>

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

}  // namespace
