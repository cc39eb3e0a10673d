#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <type_traits>
#include <vector>

#include "facemover/api/shadow_taper.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/topology_compare.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using obri_test::trial;

using ShadowTaper = FacemoverTest;

double const H = 1.5707963267949;

// The copy would free the four entry arrays a second time.
static_assert(!std::is_copy_constructible_v<SHADOW_TAPER>);
static_assert(!std::is_copy_assignable_v<SHADOW_TAPER>);

struct check_case {
    char const *name;
    double length;
    double angle;
    // The error expected; 0 for "passes the checks" (the bottom of a block has no silhouette,
    // so the call then fails as "operation unsuccessful").
    char const *error;
};

TEST_F(ShadowTaper, ArgumentChecksRefuseBadAnglesAndDirections) {
    std::vector<check_case> const cases = {
        {"angle 0", 1.0, 0.0, nullptr},
        {"angle -0.1", 1.0, -0.1, "LOP_TAP_BAD_ANGLE"},
        {"angle -resnor/2", 1.0, -0.5 * resnor, nullptr},
        {"angle just below the limit", 1.0, H - 2 * resnor, nullptr},
        {"angle above the limit", 1.0, H - 0.5 * resnor, "LOP_TAP_BAD_ANGLE"},
        {"angle pi/2", 1.0, H, "LOP_TAP_BAD_ANGLE"},
        {"direction of length 1.01", 1.01, 0.1, "LOP_TAP_BAD_NORMAL"},
    };
    ASSERT_TRUE(api_check_on());
    for (check_case const &k : cases) {
        SCOPED_TRACE(k.name);
        trial([&] {
            obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
            obri_test::block_body twin = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
            // A direction of another length, as a caller's unnormalised data would hold.
            unit_vector d(0, 0, 1);
            static_cast<vector &>(d) = vector(0, 0, k.length);
            ASSERT_NEAR(d.len(), k.length, 1e-12);
            FACE *f = b.faces[4];
            outcome const o = api_shadow_taper_faces(1, &f, d, k.angle, position(0, 0, 0), position(0, 0, 0));
            if (k.error) {
                EXPECT_EQ(o.error_number(), lop_code(k.error));
            } else {
                EXPECT_EQ(o.error_number(), API_FAILED) << "past the checks, no silhouette";
                EXPECT_STREQ(find_err_mess(o.error_number()), "operation unsuccessful");
            }
            EXPECT_EQ(obri_test::compare_bodies(twin.body, b.body), "");
        });
    }
    EXPECT_STREQ(find_err_mess(lop_code("LOP_TAP_BAD_ANGLE")), "invalid taper angle");
    EXPECT_STREQ(find_err_mess(lop_code("LOP_TAP_BAD_NORMAL")), "invalid taper plane normal");
    EXPECT_STREQ(find_err_mess(lop_code("LOP_TAP_NO_SURF")), "could not taper surface as requested");
}

TEST_F(ShadowTaper, NoFacesIsRefused) {
    trial([&] {
        outcome const o = api_shadow_taper_faces(0, nullptr, unit_vector(0, 0, 1), 0.1, position(0, 0, 0),
                                                 position(0, 0, 0));
        EXPECT_EQ(o.error_number(), lop_code("LOP_TWK_NO_FACE"));
    });
}

TEST_F(ShadowTaper, TheCallWritesOnlyTheFrameTraces) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        FACE *f = b.faces[4];
        std::string const text = facemover_test::debug_text([&] {
            facemover_test::debug_level api("api", 20);
            api_shadow_taper_faces(1, &f, unit_vector(0, 0, 1), 0.1, position(0, 0, 0), position(0, 0, 0));
        });
        EXPECT_EQ(text, "calling api_shadow_taper_faces\nleaving api_shadow_taper_faces: API_FAILED\n");
    });
}

TEST_F(ShadowTaper, QueriesOutsideTheEntriesAnswerNothing) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        SHADOW_TAPER empty;
        EXPECT_EQ(empty.n_sil(), 0);
        EXPECT_EQ(empty.sil_face(0), nullptr);
        EXPECT_EQ(empty.tap_class(0), 0);
        EXPECT_EQ(empty.get_sil_face_index(b.faces[0]), -1);
        EXPECT_EQ(empty.get_edge_index(b.edges[0]), -1);
        EXPECT_EQ(empty.get_sil_index(-1), -1);

        SHADOW_TAPER st;
        FACE *sf[2] = {b.faces[0], b.faces[1]};
        EDGE *tw[2] = {b.edges[0], nullptr};
        EDGE *se[2] = {b.edges[1], b.edges[2]};
        int cl[2] = {1, 2};
        st.set_entries_for_test(2, sf, tw, se, cl);
        for (int i : {-1, 2, 100}) {
            SCOPED_TRACE(i);
            EXPECT_EQ(st.sil_face(i), nullptr);
            EXPECT_EQ(st.tw_edge(i), nullptr);
            EXPECT_EQ(st.sil_edge(i), nullptr);
            EXPECT_EQ(st.tap_class(i), 0);
        }
        EXPECT_EQ(st.sil_face(1), b.faces[1]);
        EXPECT_EQ(st.tap_class(1), 2);
        EXPECT_EQ(st.get_sil_face_index(b.faces[1]), 1);
        EXPECT_EQ(st.get_sil_face_index(b.faces[3]), -1);
        EXPECT_EQ(st.get_edge_index(b.edges[0]), 0) << "a taper edge";
        EXPECT_EQ(st.get_edge_index(b.edges[2]), 1) << "a silhouette edge";
        EXPECT_EQ(st.get_edge_index(b.edges[5]), -1);
        EXPECT_EQ(st.get_edge_index(nullptr), -1);
    });
}

// The draft plane search: a sample at the point itself is taken without a direction.
TEST_F(ShadowTaper, TheSampleAtThePointItselfIsTakenAtOnce) {
    trial([&] {
        ellipse const c(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
        interval const r(0.0, 2 * 3.14159265358979323846);
        double t = -1;
        // k = 3 of the ten samples lies at p.
        position const p = c.eval_position(r.interpolate(3 / 9.0));
        EXPECT_EQ(shadow_taper_nearest_sample(c, r, p, unit_vector(0, 0, 1), t), 1);
        EXPECT_NEAR(t, r.interpolate(3 / 9.0), 1e-15);
        // From above the circle's point at 0 the draft runs straight through it.
        EXPECT_EQ(shadow_taper_nearest_sample(c, r, position(2, 0, 5), unit_vector(0, 0, 1), t), 1);
        EXPECT_NEAR(t, 0.0, 1e-15);
    });
}

}  // namespace

namespace {

using facemover_test::FacemoverTest;
using obri_test::trial;

double const deg = 3.14159265358979323846 / 180;

std::vector<FACE *> faces_of(BODY *b) {
    obri_test::topology_walk w(b);
    std::vector<FACE *> out;
    for (ENTITY *e : w.order)
        if (is_FACE(e))
            out.push_back(static_cast<FACE *>(e));
    return out;
}

std::vector<EDGE *> edges_of(BODY *b) {
    obri_test::topology_walk w(b);
    std::vector<EDGE *> out;
    for (ENTITY *e : w.order)
        if (is_EDGE(e))
            out.push_back(static_cast<EDGE *>(e));
    return out;
}

using ShadowTaperDome = FacemoverTest;

// The dome's silhouette at 10 degrees is its circle of latitude 10 degrees; the band below it
// becomes the cone through that circle whose generators make 10 degrees with +z, down to a new
// circle on the block's top.
TEST_F(ShadowTaperDome, TheBandBelowLatitudeTenBecomesTheConeThroughIt) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_domed_block_body();
        FACE *dome = b.faces.back();
        outcome const o = api_shadow_taper_faces(1, &dome, unit_vector(0, 0, 1), 10 * deg, position(0, 0, 0),
                                                 position(0, 0, 0));
        ASSERT_TRUE(o.ok()) << find_err_mess(o.error_number());
        obri_test::topology_walk w(b.body);
        EXPECT_TRUE(w.faults.empty()) << (w.faults.empty() ? "" : w.faults[0]);
        double const zs = -0.2 + 3 * sin(10 * deg), rs = 3 * cos(10 * deg);
        // The cone meets z = 0 where its generator from the silhouette has dropped zs.
        double const r0 = rs + zs * tan(10 * deg);
        FACE *cone_face = nullptr, *cap = nullptr;
        for (FACE *f : faces_of(b.body)) {
            surface const &s = f->geometry()->equation();
            if (dynamic_cast<cone const *>(&s))
                cone_face = f;
            if (dynamic_cast<sphere const *>(&s))
                cap = f;
        }
        ASSERT_NE(cone_face, nullptr);
        ASSERT_NE(cap, nullptr);
        sphere const &sp = static_cast<sphere const &>(cap->geometry()->equation());
        EXPECT_NEAR((sp.centre - position(0, 0, -0.2)).len(), 0, 1e-12);
        EXPECT_NEAR(sp.radius, 3, 1e-12);
        surface const &cs = cone_face->geometry()->equation();
        for (int k = 0; k < 8; ++k) {
            double const a = k * 45 * deg, z = zs * k / 8.0;
            double const r = rs + (zs - z) * tan(10 * deg);
            position const p(r * cos(a), r * sin(a), z);
            position foot;
            cs.point_perp(p, foot);
            EXPECT_NEAR((foot - p).len(), 0, 1e-9) << "on the cone at " << k;
            unit_vector n = cs.point_normal(p);
            if (cone_face->sense())
                n = -n;
            EXPECT_NEAR(n.z(), sin(10 * deg), 1e-9) << "10 degrees to the horizontal";
        }
        int new_circle = 0, silhouette = 0;
        for (EDGE *e : edges_of(b.body)) {
            ellipse const *el = e->geometry() ? dynamic_cast<ellipse const *>(&e->geometry()->equation()) : nullptr;
            if (!el)
                continue;
            double const rad = el->major_axis.len();
            if (fabs(el->centre.z()) < 1e-9 && fabs(rad - r0) < 1e-7)
                ++new_circle;
            if (fabs(el->centre.z() - zs) < 1e-9 && fabs(rad - rs) < 1e-9)
                ++silhouette;
        }
        EXPECT_EQ(new_circle, 1);
        EXPECT_EQ(silhouette, 1);
    });
}

}  // namespace
