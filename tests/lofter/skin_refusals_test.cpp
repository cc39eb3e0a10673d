// Skins the kernel's tolerances cannot hold are refused, the model left as it was: two circles
// so large that a circle's own ends no longer meet within resabs (the section is off its
// vertex) or so small that its vertex is not found on it, two consecutive sections that coincide, a section of no size. Below that size,
// skins of circles one apart are made and right: area 2 pi r by the mass properties, sound by
// the body check, from radius 1 to where the circle's ends still meet.

#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "intersct/kerndata/bodycheck/body_check.h"
#include "intersct/kernbody/faceprop/area_props.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/zk_husk/skin/skin_errmod.h"
#include "lofter/limited_curve.h"
#include "lofter/loft_coedges.h"
#include "lofter/stripe_join.h"
#include "tests/lofter/lofter_test_support.h"
#include "tests/support/surface_area.h"

namespace {

using namespace lofter_test;

double area_of(BODY *b) {
    double achieved = 0.0;
    return ent_area_prop(b, 1e-6, achieved).area();
}

int faces_of(BODY *b) {
    ENTITY_LIST faces;
    get_faces(b, faces);
    return faces.count();
}

// The save texts of the sections, to show that a refusal leaves them as they were.
std::vector<std::string> texts(std::vector<BODY *> const &in) {
    std::vector<BODY *> copy = in;
    std::vector<std::string> out;
    for (BODY *b : copy)
        out.push_back(saved(b));
    return out;
}

// Skinned through the api and lofted through the api from the same sections: the error of each
// (0 when made), the sheets checked and dropped.
struct both_ways {
    int skin = -1, loft = -1;
};

template <class C>
both_ways skin_and_loft(std::vector<BODY *> &in, int simplify, C check) {
    both_ways got;
    BODY *body = nullptr;
    std::vector<std::string> const before = texts(in);
    got.skin = api_skin_wires((int)in.size(), in.data(), body, 0, 0, 0, simplify).error_number();
    if (got.skin == 0)
        check(body);
    else
        EXPECT_EQ(nullptr, body);
    if (body)
        drop({body});
    body = nullptr;
    EXPECT_EQ(before, texts(in));
    std::vector<std::vector<COEDGE *>> cs;
    std::vector<Loft_Connected_Coedge_List> sections;
    for (BODY *b : in)
        cs.push_back(coedges(b));
    for (auto &c : cs)
        sections.push_back(Loft_Connected_Coedge_List{(int)c.size(), c.data(), 0, 0.0});
    got.loft = api_loft_coedges((int)sections.size(), sections.data(), body, 0, 0, 0, 0, simplify).error_number();
    if (got.loft == 0)
        check(body);
    else
        EXPECT_EQ(nullptr, body);
    if (body)
        drop({body});
    EXPECT_EQ(before, texts(in));
    return got;
}

// Circles one apart: a tube of area 2 pi r, sound, from radius 1 up to where the kernel's 2 pi
// still brings a circle's end back within resabs of its start (radius 71,602,845, the figure
// the README gives); beyond it the section is refused as too large and nothing is made. A
// circle of radius about resabs, whose vertex is found a quarter turn round it, is refused as
// too small.
TEST_F(LofterTest, CirclesOneApartAreSkinnedUpToWhereTheirEndsMeetAndRefusedBeyond) {
    enum outcome_kind { made, too_large, too_small };
    struct size_case {
        double r;
        outcome_kind kind;
    };
    for (size_case const k : {size_case{1, made}, size_case{1e2, made}, size_case{1e4, made}, size_case{1e6, made},
                              size_case{1e7, made}, size_case{7e7, made}, size_case{71602845, made},
                              size_case{71602846, too_large}, size_case{7.2e7, too_large},
                              size_case{1e8, too_large}, size_case{1e-6, too_small}, size_case{9e-7, too_small}}) {
        SCOPED_TRACE(k.r);
        for (int simplify : {0, 1}) {
            SCOPED_TRACE(simplify);
            trial([&] {
                std::vector<BODY *> in = {circle(position(0, 0, 0), k.r), circle(position(0, 0, 1), k.r)};
                both_ways const got = skin_and_loft(in, simplify, [&](BODY *body) {
                    EXPECT_EQ(1, faces_of(body));
                    body_check_result const c = check_body_result(body, nullptr, 0);
                    EXPECT_TRUE(c.ok()) << body_fault_name(c.fault);
                    EXPECT_NEAR(area_of(body), 2 * pi * k.r, 1e-6 * 2 * pi * k.r);
                });
                int const want = k.kind == made ? 0 : k.kind == too_large ? SECTION_OFF_VERTEX : SECTION_TOO_SMALL;
                EXPECT_EQ(want, got.skin) << find_err_ident(got.skin);
                EXPECT_EQ(want, got.loft) << find_err_ident(got.loft);
                drop(in);
            });
        }
    }
}

// Two equal circles at one height, and a middle section on its neighbour: no face between
// them; a circle and a line below it still make a face.
TEST_F(LofterTest, ConsecutiveSectionsThatCoincideAreRefused) {
    struct coincide_case {
        std::vector<double> heights;
        double r2;  // the last section's radius
    };
    for (coincide_case const &k : {coincide_case{{0, 0}, 1}, coincide_case{{0, 1, 1}, 1}, coincide_case{{0, 0, 1}, 1},
                                  coincide_case{{2, 2}, 3}}) {
        for (int simplify : {0, 1}) {
            SCOPED_TRACE(simplify);
            trial([&] {
                std::vector<BODY *> in;
                for (size_t i = 0; i < k.heights.size(); ++i)
                    in.push_back(circle(position(0, 0, k.heights[i]), i + 1 == k.heights.size() ? k.r2 : 1.0));
                both_ways const got = skin_and_loft(in, simplify, [](BODY *) {});
                // Equal circles apart only in radius (the last case) lie in one plane: a ring.
                int const want = k.r2 == 1 ? SECTIONS_COINCIDE : 0;
                EXPECT_EQ(want, got.skin) << find_err_ident(got.skin);
                EXPECT_EQ(want, got.loft) << find_err_ident(got.loft);
                drop(in);
            });
        }
    }
    EXPECT_STREQ("Two consecutive sections coincide, or a section has no size.", find_err_mess(SECTIONS_COINCIDE));
    EXPECT_EQ(kernel_skin_errmod.message_code(4) + 1, SECTIONS_COINCIDE);
    EXPECT_EQ(kernel_skin_errmod.message_code(4) + 2, SECTION_OFF_VERTEX);
    EXPECT_EQ(kernel_skin_errmod.message_code(4) + 3, SECTION_TOO_SMALL);
    EXPECT_STREQ("A section's curve ends off its vertices: the section is too large for the tolerances.",
                 find_err_mess(SECTION_OFF_VERTEX));
    EXPECT_STREQ("A section's curve ends off its vertices: the section is too small for the tolerances.",
                 find_err_mess(SECTION_TOO_SMALL));
}

// Bands of two circles of radius r a height h apart: refused while h is within resabs, resabs
// itself included (the face would be too thin for the kernel to measure); beyond it made, of
// area 2 pi r h.
TEST_F(LofterTest, BandsOfTwoCirclesAreRefusedUpToResabsApartAndMeasuredBeyond) {
    struct band_case {
        double r, h;
        bool made;
    };
    for (band_case const k : {band_case{1e-3, 1e-8, false}, band_case{1e-3, resabs, false},
                              band_case{1e-3, 1.0000001e-6, true}, band_case{1e-3, 2e-6, true},
                              band_case{1, resabs, false}, band_case{1, 2e-6, true}}) {
        SCOPED_TRACE(testing::Message() << "radius " << k.r << ", height " << k.h);
        double const want_area = 2 * pi * k.r * k.h;
        for (int simplify : {0, 1}) {
            SCOPED_TRACE(simplify);
            trial([&] {
                std::vector<BODY *> in = {circle(position(0, 0, 0), k.r), circle(position(0, 0, k.h), k.r)};
                both_ways const got = skin_and_loft(in, simplify, [&](BODY *body) {
                    double achieved = 0.0;
                    EXPECT_NEAR(ent_area_prop(body, 1e-7 * want_area, achieved).area(), want_area, 1e-6 * want_area);
                });
                int const want = k.made ? 0 : SECTIONS_COINCIDE;
                EXPECT_EQ(want, got.skin) << find_err_ident(got.skin);
                EXPECT_EQ(want, got.loft) << find_err_ident(got.loft);
                drop(in);
            });
        }
    }
}

// A circle of radius r about centre c in the plane of normal n, as one periodic coedge.
BODY *circle_about(position const &c, unit_vector const &n, double r) {
    vector const major = r * normalise(n * (fabs(n.z()) < 0.9 ? z_axis : x_axis));
    VERTEX *v = new_vertex(c + major);
    auto *e = new EDGE(v, v, new ELLIPSE(c, n, major, 1.0), 0);
    v->add_edge(e);
    return wire_of({new COEDGE(e, 0, nullptr, nullptr)}, true);
}

// Sections that come back onto an earlier section other than their neighbour: up and back down
// to the first circle (of equal radii, or wider between), up twice and back to the middle one,
// lines in a plane over and back. The sheet would meet itself along that section: refused. A
// ring of circles about an axis closing on the first is lofted alike, but skinned (the skin
// runs on through the first section and closes on itself; its area is in the ring's test). Sections that go on, or come back beside
// the first, are skinned. Lines in one plane, skinned by a planar sheet when simplifying, are
// refused alike, and so are consecutive ones on one another.
TEST_F(LofterTest, SectionsThatComeBackOntoAnEarlierOneAreRefused) {
    struct back_case {
        char const *what;
        std::function<std::vector<BODY *>()> sections;
        int want;
        int skin_want = -1;  // -1: as want
    };
    auto stack = [](std::vector<double> heights, std::vector<double> radii) {
        return [=] {
            std::vector<BODY *> in;
            for (size_t i = 0; i < heights.size(); ++i)
                in.push_back(circle(position(0, 0, heights[i]), radii[i]));
            return in;
        };
    };
    // Straight sections across x at the given y, in the plane z 0, where the sheet through them
    // would be planar.
    auto lines = [](std::vector<double> ys) {
        return [=] {
            std::vector<BODY *> in;
            for (double y : ys)
                in.push_back(polyline({position(0, y, 0), position(1, y, 0)}, false));
            return in;
        };
    };
    auto ring = [] {
        std::vector<BODY *> in;
        for (int k = 0; k <= 4; ++k) {
            double const a = pi / 2 * k;
            in.push_back(circle_about(position(3 * cos(a), 3 * sin(a), 0), unit_vector(-sin(a), cos(a), 0), 1));
        }
        return in;
    };
    back_case const cases[] = {
        {"up and back, radii 1, 1, 1", stack({0, 1, 0}, {1, 1, 1}), SECTION_RETURNS},
        {"up and back, radii 1, 2, 1", stack({0, 1, 0}, {1, 2, 1}), SECTION_RETURNS},
        {"up twice and back to the middle", stack({0, 1, 2, 1}, {1, 1, 1, 1}), SECTION_RETURNS},
        {"a ring closing on its first circle", ring, SECTION_RETURNS, 0},
        {"lines in one plane, over and back", lines({0, 1, 0}), SECTION_RETURNS},
        {"lines in one plane, the second on the first", lines({0, 0, 1}), SECTIONS_COINCIDE},
        {"lines in one plane, the last on the middle one", lines({0, 1, 1}), SECTIONS_COINCIDE},
        {"lines in one plane, one after another", lines({0, 1, 2}), 0},
        {"up twice", stack({0, 1, 2}, {1, 1, 1}), 0},
        {"up and back beside the first", stack({0, 1, 0}, {1, 1, 2}), 0},
    };
    for (back_case const &k : cases) {
        SCOPED_TRACE(k.what);
        for (int simplify : {0, 1}) {
            SCOPED_TRACE(simplify);
            trial([&] {
                std::vector<BODY *> in = k.sections();
                both_ways const got = skin_and_loft(in, simplify, [](BODY *) {});
                EXPECT_EQ(k.skin_want < 0 ? k.want : k.skin_want, got.skin) << find_err_ident(got.skin);
                EXPECT_EQ(k.want, got.loft) << find_err_ident(got.loft);
                drop(in);
            });
        }
    }
    EXPECT_EQ(kernel_skin_errmod.message_code(4) + 4, SECTION_RETURNS);
    EXPECT_STREQ("A section lies on an earlier section that is not the one before it: the sheet would meet itself there.",
                 find_err_mess(SECTION_RETURNS));
}

// The area of a face's surface over its whole parameter box (n x n cells of 4 x 4 points): the
// whole sheet, beside the mass properties' integrals round its loops.
double whole_sheet_area(FACE *f, int n = 24) { return obri_test::parameter_box_area(f->geometry()->equation(), n, 4); }

FACE *only_face(BODY *b) {
    ENTITY_LIST faces;
    get_faces(b, faces);
    return faces.count() == 1 ? (FACE *)faces[0] : nullptr;
}

// Five circles of radius 1 about a circle of radius 3, a quarter turn apart, the last on the
// first: the skin makes the whole ring, one face closing on itself, and its area by the mass
// properties is the whole surface's (a rule of the test's own over the parameter box), not 0;
// three quarters of the ring, short of closing, measure three quarters of it. Simplifying
// makes the same spline ring.
TEST_F(LofterTest, ARingOfCirclesClosingOnItsFirstIsSkinnedWhole) {
    auto ring = [](int sections) {
        std::vector<BODY *> in;
        for (int k = 0; k < sections; ++k) {
            double const a = pi / 2 * k;
            in.push_back(circle_about(position(3 * cos(a), 3 * sin(a), 0), unit_vector(-sin(a), cos(a), 0), 1));
        }
        return in;
    };
    for (int simplify : {0, 1}) {
        SCOPED_TRACE(simplify);
        trial([&] {
            std::vector<BODY *> in = ring(5);
            BODY *body = nullptr;
            ASSERT_TRUE(api_skin_wires((int)in.size(), in.data(), body, 0, 0, 0, simplify).ok());
            FACE *f = only_face(body);
            ASSERT_NE(f, nullptr);
            double const whole = whole_sheet_area(f);
            // Near the torus's 4 pi^2 r R = 118.4, less where the skin cuts across between
            // its sections.
            EXPECT_GT(whole, 100.0);
            EXPECT_LT(whole, 4 * pi * pi * 3 + 1);
            double achieved = 1.0;
            double const area = ent_area_prop(body, 1e-6, achieved).area();
            EXPECT_LE(achieved, 1e-6);
            EXPECT_NEAR(area, whole, 1e-6 * whole);
            drop({body});
            drop(in);
        });
    }
}

// Circles whose last section lies on the first span of the sheet (heights 0, 1, 2 and 0.5;
// with a fifth at 3; radii growing): the sheet would pass again through the section, where no
// parameter of a point tells its passes apart, and the face made dropped the sections between
// (its area that of heights 0 to 0.5): refused, simplified or not. A last section off the first
// span is skinned whole: its area is the whole sheet's. Three sections, the last on the first
// span (0, 2, 0.5), are refused alike.
TEST_F(LofterTest, ASectionOnAnEarlierSpanIsRefusedNotDropped) {
    struct span_case {
        char const *what;
        std::vector<double> heights, radii;
        int refused;    // 1 refused, 0 made, -1 either
        double passed;  // the heights the sheet passes, one after another
    } const cases[] = {
        {"0 1 2 0.5", {0, 1, 2, 0.5}, {1, 1, 1, 1}, 1, 0},
        {"0 1 2 3 0.5", {0, 1, 2, 3, 0.5}, {1, 1, 1, 1, 1}, 1, 0},
        {"0 1 2 0.5, radii 1 2 3 1.5", {0, 1, 2, 0.5}, {1, 2, 3, 1.5}, 1, 0},
        {"0 1 2 0.5, the last wider", {0, 1, 2, 0.5}, {1, 1, 1, 2}, 0, 3.5},
        {"0 1 2 -0.5", {0, 1, 2, -0.5}, {1, 1, 1, 1}, 0, 4.5},
        {"0 2 0.5", {0, 2, 0.5}, {1, 1, 1}, 1, 0},
    };
    for (span_case const &k : cases)
        for (int simplify : {0, 1}) {
            SCOPED_TRACE(k.what);
            SCOPED_TRACE(simplify);
            trial([&] {
                std::vector<BODY *> in;
                for (size_t i = 0; i < k.heights.size(); ++i)
                    in.push_back(circle(position(0, 0, k.heights[i]), k.radii[i]));
                BODY *body = nullptr;
                int const err = api_skin_wires((int)in.size(), in.data(), body, 0, 0, 0, simplify).error_number();
                if (k.refused == 1 || (k.refused == -1 && err == SECTION_RETURNS)) {
                    EXPECT_EQ(SECTION_RETURNS, err) << find_err_ident(err);
                    EXPECT_EQ(nullptr, body);
                } else {
                    ASSERT_EQ(0, err) << find_err_ident(err);
                    double whole = 0.0;
                    ENTITY_LIST faces;
                    get_faces(body, faces);
                    bool all_splines = true;
                    for (int i = 0; i < faces.count(); ++i) {
                        FACE *f = (FACE *)faces[i];
                        all_splines &= f->geometry()->equation().type() == 10;
                        if (all_splines)
                            whole += whole_sheet_area(f, 256);
                    }
                    // The rule converges slowly where the sheet turns back (its area element has
                    // a kink there): 1e-4 of the whole, against the 0.8 a sheet short of its
                    // sections loses.
                    if (all_splines) {
                        EXPECT_NEAR(area_of(body), whole, 1e-4 * whole);
                    }
                    // At least the heights the sheet passes round circles of radius 1 or more.
                    EXPECT_GT(area_of(body), 2 * pi * k.passed * (1 - 1e-6));
                }
                if (body)
                    drop({body});
                drop(in);
            });
        }
}

// A section curve of no size, as a stripe may meet it: refused; the same line at length 1 and a
// point section are not.
TEST_F(LofterTest, ASectionCurveOfNoSizeIsRefused) {
    trial([&] {
        BODY *section = circle(position(0, 0, 0), 1);
        std::unique_ptr<curve> ring(zk_limited_coedge_curve(coedges(section)[0]));
        for (double length : {1e-8, 1.0}) {
            SCOPED_TRACE(length);
            straight line(position(0, 0, 1), unit_vector(1, 0, 0));
            line.limit(interval(0.0, length));
            curve *two[2] = {ring.get(), &line};
            int const err = trapped([&] { stripe_check_sections(2, two); });
            EXPECT_EQ(length < resabs ? SECTIONS_COINCIDE : 0, err) << find_err_ident(err);
        }
        drop({section});
    });
}

}  // namespace
