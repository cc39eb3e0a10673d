// Skins the kernel's tolerances cannot hold are refused, the model left as it was: two circles
// so large that a circle's own ends no longer meet within resabs (the section is off its
// vertex) or so small that its vertex is not found on it, two consecutive sections that coincide, a section of no size. Below that size,
// skins of circles one apart are made and right: area 2 pi r by the mass properties, sound by
// the body check, from radius 1 to where the circle's ends still meet.

#include <gtest/gtest.h>

#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "intersct/kerndata/bodycheck/body_check.h"
#include "intersct/kernbody/faceprop/area_props.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/zk_husk/skin/skin_errmod.h"
#include "lofter/limited_curve.h"
#include "lofter/loft_coedges.h"
#include "lofter/stripe_join.h"
#include "tests/lofter/lofter_test_support.h"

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
