#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <type_traits>
#include <vector>

#include "facemover/api/shadow_taper.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/curve/straight.h"
#include "tests/support/save_files.h"
#include "facemover/api/attrib_lop_edge.h"
#include "tests/support/raising_poll.h"
#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/facemover/lop_result_check.h"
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

// What the solver's results must satisfy, as for every local operation: loops closed with
// their ends joined, partners each other's, each vertex on its edge's curve and each edge's
// middle on the surfaces of its two faces. The first fault found, or "".
std::string geometry_fault(BODY *body) {
    obri_test::topology_walk w(body);
    if (!w.faults.empty())
        return w.faults[0];
    for (ENTITY *x : w.order) {
        if (is_COEDGE(x)) {
            COEDGE *c = static_cast<COEDGE *>(x);
            if (c->next()->previous() != c || c->end() != c->next()->start())
                return "loop not closed";
            if (!c->partner() || c->partner()->partner() != c)
                return "partners";
        }
        if (!is_EDGE(x))
            continue;
        EDGE *e = static_cast<EDGE *>(x);
        if (!e->geometry())
            continue;
        curve const &k = e->geometry()->equation();
        for (VERTEX *v : {e->start(), e->end()}) {
            position const p = v->geometry()->coords();
            if ((k.eval_position(k.param(p)) - p).len() > 1e-7)
                return "vertex off its edge's curve";
        }
        position const m = edge_mid_pos(e);
        for (COEDGE *c : {e->coedge(), e->coedge()->partner()}) {
            position foot;
            c->loop()->face()->geometry()->equation().point_perp(m, foot);
            if ((foot - m).len() > 1e-7)
                return "edge off its face's surface";
        }
    }
    return "";
}

}  // namespace

namespace {

using facemover_test::FacemoverTest;
using obri_test::trial;

double const deg = 3.14159265358979323846 / 180;

std::vector<FACE *> faces_of(BODY *b) { return obri_test::walked_faces(b); }

std::vector<EDGE *> edges_of(BODY *b) { return obri_test::walked_edges(b); }

// The edges on ellipses centred at height z (within 1e-9) with a major radius within tol of r.
int circles_at(BODY *b, double z, double r, double tol) {
    int n = 0;
    for (EDGE *e : edges_of(b)) {
        ellipse const *el = e->geometry() ? dynamic_cast<ellipse const *>(&e->geometry()->equation()) : nullptr;
        if (el && fabs(el->centre.z() - z) < 1e-9 && fabs(el->major_axis.len() - r) < tol)
            ++n;
    }
    return n;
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
        EXPECT_EQ(geometry_fault(b.body), "");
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
        EXPECT_EQ(circles_at(b.body, 0, r0, 1e-7), 1);
        EXPECT_EQ(circles_at(b.body, zs, rs, 1e-9), 1);
    });
}

}  // namespace

namespace {

using facemover_test::FacemoverTest;
using facemover_test::saved_text;
using obri_test::trial;

using ShadowTaperEntries = FacemoverTest;

// Built directly: the dome gives one entry of class 1 on the band below the silhouette, the
// block's top (a plane, no silhouette at 10 degrees) none; the tool is the cone.
TEST_F(ShadowTaperEntries, TheDomeGivesOneClassOneEntryAndThePlaneNone) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_domed_block_body();
        FACE *given[2] = {b.faces[1], b.faces.back()};
        position low(0, 0, 0), high(0, 0, 0);
        int ok = 0;
        SHADOW_TAPER st(2, given, unit_vector(0, 0, 1), 10 * deg, low, high, ok);
        ASSERT_EQ(ok, 1);
        ASSERT_EQ(st.n_sil(), 1);
        ASSERT_EQ(st.n_faces(), 1);
        EXPECT_EQ(st.tap_class(0), 1);
        FACE *band = st.sil_face(0);
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(st.face(0), band);
        EXPECT_EQ(st.tw_edge(0), st.sil_edge(0));
        // The band: between the silhouette and the block's top, whose face is its only other
        // neighbour.
        int loops = 0;
        for (LOOP *l = band->loop(); l; l = l->next()) {
            ++loops;
            COEDGE *c = l->start();
            FACE *other = c->partner()->loop()->face();
            if (c->edge() != st.sil_edge(0)) {
                EXPECT_EQ(other, b.faces[1]);
            }
        }
        EXPECT_EQ(loops, 2);
        EXPECT_TRUE(dynamic_cast<sphere const *>(&band->geometry()->equation()));
        ellipse const &sil = static_cast<ellipse const &>(st.sil_edge(0)->geometry()->equation());
        EXPECT_NEAR(sil.centre.z(), -0.2 + 3 * sin(10 * deg), 1e-9);
        EXPECT_NEAR(sil.major_axis.len(), 3 * cos(10 * deg), 1e-9);
        cone const *tool = dynamic_cast<cone const *>(&st.tool_surface(0)->equation());
        ASSERT_NE(tool, nullptr);
        // Through the silhouette circle, generators at 10 degrees to the axis.
        EXPECT_NEAR(fabs(tool->sine_angle), sin(10 * deg), 1e-12);
        EXPECT_NEAR(fabs(tool->cosine_angle), cos(10 * deg), 1e-12);
        position const on = sil.centre + sil.major_axis;
        position foot;
        tool->point_perp(on, foot);
        EXPECT_NEAR((foot - on).len(), 0, 1e-9);
        // Where the cone touches the sphere their normals agree.
        unit_vector const ns = band->geometry()->equation().point_normal(on);
        EXPECT_NEAR((tool->point_normal(on) * ns).len(), 0, 1e-9);
    });
}

TEST_F(ShadowTaperEntries, TheDraftedDomeSavesAndRestores) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_domed_block_body();
        FACE *dome = b.faces.back();
        ASSERT_TRUE(api_shadow_taper_faces(1, &dome, unit_vector(0, 0, 1), 10 * deg, position(0, 0, 0),
                                           position(0, 0, 0))
                        .ok());
        std::string const first = saved_text(b.body);
        FILE *fp = tmpfile();
        fputs(first.c_str(), fp);
        rewind(fp);
        ENTITY_LIST back;
        ASSERT_TRUE(api_restore_entity_list(fp, 1, back).ok());
        fclose(fp);
        ASSERT_EQ(back.count(), 1);
        EXPECT_EQ(saved_text(static_cast<BODY *>(back[0])), first);
        EXPECT_EQ(obri_test::compare_bodies(static_cast<BODY *>(back[0]), b.body), "");
    });
}

// A cylinder lying along z on a slab, drafted along +y: its silhouettes at 10 degrees are the
// straight lines at 10 and 170 degrees round it, and each band below them becomes the plane
// tangent to the cylinder along its line.
TEST_F(ShadowTaperEntries, ALyingCylinderGetsTangentPlanesAlongStraightSilhouettes) {
    trial([&] {
        double const R = 3, yc = -0.2, r = sqrt(R * R - yc * yc);
        obri_test::lop_body b = obri_test::make_prism_body(
            {{-8, -2}, {8, -2}, {8, 0}, {r, 0, true, 0, yc}, {-r, 0}, {-8, 0}}, 10);
        FACE *cyl = b.faces[5];
        ASSERT_TRUE(dynamic_cast<cone const *>(&cyl->geometry()->equation()));
        position low(0, 0, 0), high(0, 0, 0);
        int ok = 0;
        {
            SHADOW_TAPER st(1, &cyl, unit_vector(0, 1, 0), 10 * deg, low, high, ok);
            ASSERT_EQ(ok, 1);
            ASSERT_EQ(st.n_sil(), 2);
            for (int j = 0; j < 2; ++j) {
                SCOPED_TRACE(j);
                EXPECT_EQ(st.tap_class(j), 1);
                straight const *line = dynamic_cast<straight const *>(&st.sil_edge(j)->geometry()->equation());
                ASSERT_NE(line, nullptr);
                position const m = edge_mid_pos(st.sil_edge(j));
                EXPECT_NEAR(m.y(), yc + R * sin(10 * deg), 1e-9);
                EXPECT_NEAR(fabs(m.x()), R * cos(10 * deg), 1e-9);
                plane const *pl = dynamic_cast<plane const *>(&st.tool_surface(j)->equation());
                ASSERT_NE(pl, nullptr);
                unit_vector const expect = normalise(vector(m.x(), m.y() - yc, 0));
                EXPECT_NEAR((pl->normal * expect).len(), 0, 1e-9) << "tangent to the cylinder along the line";
                EXPECT_NEAR((m - pl->root_point) % pl->normal, 0, 1e-9);
            }
        }
        lop_init();
        // A body of its own: the construction above imprinted the silhouettes on the first.
        b = obri_test::make_prism_body({{-8, -2}, {8, -2}, {8, 0}, {r, 0, true, 0, yc}, {-r, 0}, {-8, 0}}, 10);
        cyl = b.faces[5];
        outcome const o = api_shadow_taper_faces(1, &cyl, unit_vector(0, 1, 0), 10 * deg, position(0, 0, 0),
                                                 position(0, 0, 0));
        ASSERT_TRUE(o.ok()) << find_err_mess(o.error_number());
        obri_test::topology_walk w(b.body);
        EXPECT_EQ(geometry_fault(b.body), "");
        // The planes reach y = 0 where their slope from the silhouettes has dropped.
        double const ys = yc + R * sin(10 * deg), x0 = R * cos(10 * deg) + ys * tan(10 * deg);
        int found = 0;
        for (ENTITY *e : w.order) {
            if (!is_EDGE(e))
                continue;
            EDGE *x = static_cast<EDGE *>(e);
            position const p = edge_mid_pos(x);
            if (fabs(p.y()) < 1e-9 && fabs(fabs(p.x()) - x0) < 1e-7 &&
                dynamic_cast<straight const *>(&x->geometry()->equation()))
                ++found;
        }
        EXPECT_EQ(found, 2) << "a new line on the slab on each side";
    });
}

}  // namespace

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using obri_test::trial;

using ShadowTaperFailures = FacemoverTest;

// A raise anywhere inside the operation comes back in the outcome with the body as it was; the
// silhouette records and everything else made on the way are freed (the sanitizer's leak check
// and the fixture's free-list check see the rest).
TEST_F(ShadowTaperFailures, ARaiseAnywhereLeavesTheDomeAsItWas) {
    // Every board settles as it closes: the failed frame's board is undone there.
    option_header *settle = find_option("bb_immediate_close");
    settle->push(1);
    int raised = 0;
    for (int at = 1; at < 5000; ++at) {
        SCOPED_TRACE(at);
        obri_test::lop_body b;
        BODY *before = nullptr;
        obri_test::in_board([&] {
            b = obri_test::make_domed_block_body();
            ASSERT_TRUE(api_copy_body(b.body, before).ok());
        });
        FACE *dome = b.faces.back();
        outcome o(0);
        bool done = false;
        {
            obri_test::poll_injection poll;
            obri_test::checks_left = at;
            o = api_shadow_taper_faces(1, &dome, unit_vector(0, 0, 1), 10 * deg, position(0, 0, 0),
                                       position(0, 0, 0));
            done = obri_test::checks_left > 0;
        }
        if (!o.ok()) {
            ++raised;
            EXPECT_EQ(o.error_number(), MATH_DOMAIN);
            EXPECT_EQ(obri_test::compare_bodies(b.body, before), "");
        }
        obri_test::in_board([&] {
            obri_test::lose_body_tree(before);
            obri_test::lose_body_tree(b.body);
        });
        if (done)
            break;
    }
    EXPECT_GT(raised, 10);
    settle->pop();
}

// A face with a free edge: the scans stop there and the operation fails as "free edge
// detected", the face unchanged.
TEST_F(ShadowTaperFailures, AFreeEdgeFailsTheOperation) {
    trial([&] {
        auto make = [] {
            using namespace obri_test::lop_detail;
            obri_test::lop_body b;
            double const r = sqrt(9 - 0.04);
            b.vertices.push_back(new VERTEX(new APOINT(position(r, 0, 0))));
            b.edges.push_back(new EDGE(b.vertices[0], b.vertices[0],
                                       new ELLIPSE(position(0, 0, 0), z_axis, vector(r, 0, 0), 1.0), 0));
            b.faces.push_back(new FACE(loop_of({b.edges[0]}, {0}), nullptr, new SPHERE(position(0, 0, -0.2), 3.0), 0));
            finish(b);
            return b;
        };
        obri_test::lop_body b = make(), twin = make();
        FACE *dome = b.faces[0];
        outcome const o = api_shadow_taper_faces(1, &dome, unit_vector(0, 0, 1), 10 * deg, position(0, 0, 0),
                                                 position(0, 0, 0));
        EXPECT_EQ(o.error_number(), lop_code("LOP_TWK_FREE_EDGE"));
        EXPECT_STREQ(find_err_mess(o.error_number()), "free edge detected");
        EXPECT_EQ(obri_test::compare_bodies(twin.body, b.body), "");
    });
}

// A body turned a quarter about x: the draft is given in model space (-y is the body's +z)
// and the result in body space is the upright dome's.
TEST_F(ShadowTaperFailures, ARotatedBodyTakesTheDraftInModelSpace) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_domed_block_body();
        b.body->set_transform(new TRANSFORM(rotate_transf(90 * deg, vector(1, 0, 0))));
        unit_vector const model_draft = unit_vector(0, 0, 1) * rotate_transf(90 * deg, vector(1, 0, 0));
        ASSERT_NEAR(model_draft.y(), -1, 1e-12);
        FACE *dome = b.faces.back();
        outcome const o =
            api_shadow_taper_faces(1, &dome, model_draft, 10 * deg, position(0, 0, 0), position(0, 0, 0));
        ASSERT_TRUE(o.ok()) << find_err_mess(o.error_number());
        double const zs = -0.2 + 3 * sin(10 * deg), rs = 3 * cos(10 * deg);
        double const r0 = rs + zs * tan(10 * deg);
        EXPECT_EQ(geometry_fault(b.body), "");
        EXPECT_EQ(circles_at(b.body, 0, r0, 1e-7), 1);
        EXPECT_EQ(circles_at(b.body, zs, rs, 1e-9), 1);
    });
}

}  // namespace

namespace {

using facemover_test::FacemoverTest;
using obri_test::trial;

using ShadowTaperClassTwo = FacemoverTest;

// The dome raised on a short cylinder: the ray down the sphere from the silhouette passes the
// cylinder, so the cylinder takes the cone (class 2); the taper edge between band and cylinder
// is given the silhouette circle as its new curve.
TEST_F(ShadowTaperClassTwo, TheRaisedDomeHandsItsTaperToTheCylinder) {
    trial([&] {
        obri_test::lop_body c = obri_test::make_raised_dome_body();
        FACE *d = c.faces.back();
        position low(0, 0, 0), high(0, 0, 0);
        int ok = 0;
        SHADOW_TAPER st(1, &d, unit_vector(0, 0, 1), 10 * deg, low, high, ok);
        ASSERT_EQ(ok, 1);
        ASSERT_EQ(st.n_sil(), 1);
        EXPECT_EQ(st.tap_class(0), 2);
        EXPECT_EQ(st.face(0), c.faces[6]) << "the cylinder is the solver face";
        EXPECT_EQ(st.tw_edge(0), c.edges[13]) << "the edge between the band and the cylinder";
        EDGE *sil = st.sil_edge(0);
        ASSERT_NE(sil, st.tw_edge(0));
        double const zs = -0.2 + 3 * sin(10 * deg), rs = 3 * cos(10 * deg);
        cone const *k = dynamic_cast<cone const *>(&st.tool_surface(0)->equation());
        ASSERT_NE(k, nullptr);
        EXPECT_NEAR(fabs(k->sine_angle), sin(10 * deg), 1e-12);

        EXPECT_EQ(st.prespecify_edges(), 1);
        ATTRIB_LOP_EDGE *a = find_lop_attrib(st.tw_edge(0));
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->prespecified());
        ellipse const *el = dynamic_cast<ellipse const *>(&a->cu()->equation());
        ASSERT_NE(el, nullptr);
        EXPECT_NEAR(el->centre.z(), zs, 1e-9);
        EXPECT_NEAR(el->major_axis.len(), rs, 1e-9);

        FACE *band = st.sil_face(0);
        EXPECT_EQ(st.merge_out_edges(), 1);
        obri_test::topology_walk w(c.body);
        EXPECT_TRUE(w.faults.empty()) << (w.faults.empty() ? "" : w.faults[0]);
        int spheres = 0;
        for (ENTITY *x : w.order) {
            if (is_FACE(x) && dynamic_cast<sphere const *>(&static_cast<FACE *>(x)->geometry()->equation())) {
                ++spheres;
                EXPECT_EQ(static_cast<FACE *>(x), band) << "the band is the face kept";
            }
            EXPECT_NE(x, static_cast<ENTITY *>(sil)) << "the silhouette edge is gone";
        }
        EXPECT_EQ(spheres, 1);
        int loops = 0;
        for (LOOP *l = band->loop(); l; l = l->next())
            ++loops;
        EXPECT_EQ(loops, 1) << "bounded by the taper edge alone";
    });
}

}  // namespace

namespace {

using facemover_test::FacemoverTest;
using obri_test::trial;

using ShadowTaperClassTwoWhole = FacemoverTest;

// The whole operation on the raised dome: the cylinder becomes the cone through the
// silhouette, from the silhouette down to the block's top; the band is gone, the cap stays.
TEST_F(ShadowTaperClassTwoWhole, TheRaisedDomeDrafted) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_raised_dome_body();
        FACE *dome = b.faces.back(), *wall = b.faces[6];
        outcome const o = api_shadow_taper_faces(1, &dome, unit_vector(0, 0, 1), 10 * deg, position(0, 0, 0),
                                                 position(0, 0, 0));
        ASSERT_TRUE(o.ok()) << find_err_mess(o.error_number());
        obri_test::topology_walk w(b.body);
        EXPECT_EQ(geometry_fault(b.body), "");
        double const zs = -0.2 + 3 * sin(10 * deg), rs = 3 * cos(10 * deg);
        double const r0 = rs + (zs + 0.1) * tan(10 * deg);
        cone const *k = dynamic_cast<cone const *>(&wall->geometry()->equation());
        ASSERT_NE(k, nullptr);
        EXPECT_NEAR(fabs(k->sine_angle), sin(10 * deg), 1e-12);
        int spheres = 0, low_circle = 0, silhouette = 0;
        for (ENTITY *x : w.order) {
            if (is_FACE(x) && dynamic_cast<sphere const *>(&static_cast<FACE *>(x)->geometry()->equation()))
                ++spheres;
            if (!is_EDGE(x))
                continue;
            EDGE *e = static_cast<EDGE *>(x);
            ellipse const *el = e->geometry() ? dynamic_cast<ellipse const *>(&e->geometry()->equation()) : nullptr;
            if (!el)
                continue;
            double const rad = el->major_axis.len();
            if (fabs(el->centre.z() + 0.1) < 1e-9 && fabs(rad - r0) < 1e-7)
                ++low_circle;
            if (fabs(el->centre.z() - zs) < 1e-9 && fabs(rad - rs) < 1e-9)
                ++silhouette;
        }
        EXPECT_EQ(spheres, 1);
        EXPECT_EQ(low_circle, 1);
        EXPECT_EQ(silhouette, 1);
    });
}

}  // namespace
