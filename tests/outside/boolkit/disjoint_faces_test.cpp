/*
 * Checks that a face whose loops bound several separate regions is parted into one face per
 * region, and that the genus of a spline surface is found. A table of loop lists holds both input
 * and expected faces. Its rows are built as planar sheets and given to sort_out_ctmt, which fills
 * a list, or to fix_non_zero_genus_face, which answers the head of a chain; both results are
 * gathered in order and held to the same expectations.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/outside/boolkit/imprint_support.h"

namespace {

using namespace boolkit_test;

struct rect {
    double x0, y0, x1, y1;
    bool hole;
    double area() const { return (x1 - x0) * (y1 - y0) * (hole ? -1 : 1); }
};

// A single-sided planar face facing +z with the loops in the order given, in a sheet.
FACE *planar_face(std::vector<rect> const &loops) {
    LOOP *head = nullptr, *last = nullptr;
    for (rect const &r : loops) {
        // The hole flag makes the loop run clockwise, which is what marks it as a hole on a face
        // looking along +z. The loops are linked in the order given, because the expected face
        // order depends on it.
        LOOP *l = rect_loop(r.x0, r.y0, r.x1, r.y1, r.hole);
        (last ? static_cast<void>(last->set_next(l)) : static_cast<void>(head = l));
        last = l;
    }
    auto *f = new FACE(head, nullptr, new PLANE(position(0, 0, 0), z_axis), 0);
    new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr));
    return f;
}

struct ctmt_case {
    char const *what;
    std::vector<rect> loops;
    // Per resulting face in order, its area and loop count.
    std::vector<std::pair<double, int>> want;
};

// The faces are expected in the order of their outer loops, and a hole goes with the square around
// it wherever it is listed. In the third row the hole comes first, yet the original face keeps the
// small square (area 1), and the large square with its hole follows as 4 × 4 - 1 × 1 = 15 with two
// loops.
std::vector<ctmt_case> const ctmt_cases = {
    {"two separate squares", {{0, 0, 1, 1, false}, {3, 0, 4, 1, false}}, {{1, 1}, {1, 1}}},
    {"a holed square and a separate square: the hole with its square",
     {{0, 0, 4, 4, false}, {6, 0, 7, 1, false}, {1, 1, 2, 2, true}},
     {{15, 2}, {1, 1}}},
    {"the hole listed first, the small square next",
     {{1, 1, 2, 2, true}, {6, 0, 7, 1, false}, {0, 0, 4, 4, false}},
     {{1, 1}, {15, 2}}},
    {"one region: the face itself", {{0, 0, 4, 4, false}, {1, 1, 2, 2, true}}, {{15, 2}}},
};

void expect_faces(std::vector<FACE *> const &faces, ctmt_case const &k) {
    // A fatal failure here leaves this helper, so the loop below never indexes past the end of the
    // expected list.
    ASSERT_EQ(faces.size(), k.want.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        EXPECT_NEAR(face_area(faces[i]), k.want[i].first, 1e-9) << "face " << i;
        EXPECT_EQ(loop_count(faces[i]), k.want[i].second) << "face " << i;
        for (LOOP *l = faces[i]->loop(); l; l = l->next())
            EXPECT_EQ(l->face(), faces[i]);
    }
}

TEST_F(BoolkitTest, SortOutContainment) {
    for (auto const &k : ctmt_cases) {
        SCOPED_TRACE(k.what);
        trial([&] {
            FACE *f = planar_face(k.loops);
            ENTITY_LIST list;
            sort_out_ctmt(f, list);
            std::vector<FACE *> faces;
            for (int i = 0; i < list.iteration_count(); ++i)
                faces.push_back(static_cast<FACE *>(list[i]));
            ASSERT_FALSE(faces.empty());
            // The face passed in is reused for the first region, so pointers to it stay valid
            // after the split.
            EXPECT_EQ(faces[0], f);
            expect_faces(faces, k);
            // The new faces follow the face in its shell.
            for (size_t i = 1; i < faces.size(); ++i) {
                EXPECT_EQ(faces[i - 1]->next_in_list(), faces[i]);
                EXPECT_EQ(faces[i]->shell(), f->shell());
                // The new faces share the same plane entity; this compares pointers, not equal
                // planes.
                EXPECT_EQ(faces[i]->geometry(), f->geometry());
            }
        });
    }
}

// The same on a spline: the face converted keeps its loops, now with parameter curves, and
// containment is decided in the spline's parameters.
TEST_F(BoolkitTest, SortOutContainmentOnSpline) {
    ctmt_case const &k = ctmt_cases[1];
    trial([&] {
        FACE *f = planar_face(k.loops);
        ENTITY *result = nullptr;
        ASSERT_EQ(convert_to_spline(f, result), 1);
        ASSERT_TRUE(f->geometry()->equation().parametric());
        ASSERT_NE(f->loop()->start()->geometry(), nullptr);
        ENTITY_LIST list;
        sort_out_ctmt(f, list);
        std::vector<FACE *> faces;
        for (int i = 0; i < list.iteration_count(); ++i)
            faces.push_back(static_cast<FACE *>(list[i]));
        ASSERT_EQ(faces.size(), 2u);
        EXPECT_EQ(loop_count(faces[0]), 2);
        EXPECT_EQ(loop_count(faces[1]), 1);
        // The tolerance is 1e-5 here, against 1e-9 for the planar faces.
        EXPECT_NEAR(face_area(faces[0]), 15.0, 1e-5);
        EXPECT_NEAR(face_area(faces[1]), 1.0, 1e-5);
    });
}

TEST_F(BoolkitTest, FixNonZeroGenusFaceChain) {
    for (auto const &k : ctmt_cases) {
        SCOPED_TRACE(k.what);
        trial([&] {
            FACE *f = planar_face(k.loops);
            FACE *chain = fix_non_zero_genus_face(f);
            EXPECT_EQ(chain, f);
            std::vector<FACE *> faces;
            // This chain is followed with next_face, while the sort_out_ctmt test checks its faces
            // through next_in_list.
            for (FACE *g = chain; g; g = g->next_face())
                faces.push_back(g);
            expect_faces(faces, k);
        });
    }
}

// A degree-1 net round a torus (major 5, minor 1), four spans each way, periodic in u and
// (when asked) in v; otherwise open in v, its ends a quarter turn apart.
spline *net_spline(bool periodic_v) {
    // Five points span four intervals. In a periodic direction the index is taken modulo 4, so
    // point 4 repeats point 0 and closes the net. In the open v direction j = 4 gives a quarter
    // turn, where r = 5 and z = 1.
    int const n = 5;
    std::vector<position> P;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double const a = 6.2831853071796 * (i % 4) / 4.0;
            double const b = periodic_v ? 6.2831853071796 * (j % 4) / 4.0 : 1.5707963267949 * j / 4.0;
            double const r = 5.0 + cos(b);
            P.emplace_back(r * cos(a), r * sin(a), sin(b));
        }
    // Degree 1 with 5 control points needs 5 + 1 + 1 = 7 knots; the doubled end knots clamp the
    // net to its first and last points.
    double const k[7] = {0, 0, 1, 2, 3, 4, 4};
    bs3_surface bs = bs3_surface_from_ctrlpts(1, 0, 2, 0, n, 1, 0, periodic_v ? 2 : 0, 0, n, P.data(), nullptr,
                                              1e-6, 7, k, 7, k, 1e-10);
    return bs ? new spline(bs) : nullptr;
}

// A net closed in both directions is a torus, of genus 1; closed in u alone it is an open tube, of
// genus 0.
TEST_F(BoolkitTest, SplineGenus) {
    struct case_t {
        bool periodic_v;
        int genus;
    } const cases[] = {{true, 1}, {false, 0}};
    for (auto const &k : cases) {
        SCOPED_TRACE(k.periodic_v ? "periodic in u and v" : "periodic in u only");
        spline *s = net_spline(k.periodic_v);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->periodic_u());
        EXPECT_EQ(get_surface_genus(*s), k.genus);
        delete s;
    }
}

}  // namespace
