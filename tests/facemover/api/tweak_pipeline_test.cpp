#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <vector>

#include "facemover/api/lop_error.h"
#include "facemover/api/lop_pcurve.h"
#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/tweak.h"
#include "facemover/api/tweak_phases.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/facemover/lop_result_check.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/topology_compare.h"

namespace {

using facemover_test::check_solid;
using facemover_test::FacemoverTest;
using facemover_test::lop_attribs_on;
using facemover_test::shape;
using facemover_test::volume;
using obri_test::trial;

using TweakPipeline = FacemoverTest;

// One face onto a new surface as the tweak driver runs it: 1 when compute succeeded, the
// pending error cleared afterwards.
int tweak_one(FACE *f, surface const &s, int &err, position const &low = position(0, 0, 0),
              position const &high = position(0, 0, 0)) {
    lop_init();
    SURFACE *tool = make_surface(s);
    int ok = 0;
    int done = 0;
    {
        TWEAK t(1, &f, &tool, 1, nullptr, low, high, ok);
        if (ok)
            done = t.compute();
    }
    if (tool->use_count() == 0)
        tool->lose();
    err = lop_pending_error();
    lop_init();
    return done;
}

// The block's top raised or tilted: six faces, twelve edges, eight vertices, the top on its new
// plane and the volume of the prism under it.
TEST_F(TweakPipeline, ABlockTopRaisedOrTilted) {
    struct row {
        char const *what;
        plane tool;
        double volume;
    } const rows[] = {{"raised", plane(position(0, 0, 3), unit_vector(0, 0, 1)), 36.0},
                      {"tilted", plane(position(0, 0, 2), normalise(vector(-0.1, 0, 1))), 26.4}};
    for (row const &r : rows)
        trial([&] {
            SCOPED_TRACE(r.what);
            obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
            int err = -1;
            ASSERT_EQ(tweak_one(b.faces[5], r.tool, err), 1) << err;
            shape const s = check_solid(b.body);
            EXPECT_EQ(s.faces, 6);
            EXPECT_EQ(s.edges, 12);
            EXPECT_EQ(s.vertices, 8);
            EXPECT_NEAR(volume(b.body), r.volume, 1e-6);
            for (VERTEX *v : b.vertices) {
                position const p = v->geometry()->coords();
                double const want = p.z() < 1 ? 0.0 : (r.volume == 36.0 ? 3.0 : 2.0 + 0.1 * p.x());
                EXPECT_NEAR(p.z(), want, 1e-9);
            }
        });
}

// The through-hole's cylinder widened onto a coaxial one: the circles take the new radius, whichever
// way the new cylinder's circles run (radius ratio 1 or -1).
TEST_F(TweakPipeline, AHoleWidened) {
    for (double ratio : {1.0, -1.0})
        for (double r2 : {0.7, 0.3})
            trial([&] {
                SCOPED_TRACE(testing::Message() << r2 << " ratio " << ratio);
                obri_test::lop_body b = obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5);
                int err = -1;
                cone const tool(position(2, 1.5, 0), unit_vector(0, 0, 1), vector(r2, 0, 0), ratio, 0.0, 1.0);
                ASSERT_EQ(tweak_one(b.faces.back(), tool, err), 1) << err;
                check_solid(b.body);
                for (int k = 12; k < 14; ++k) {
                    position const p = b.edges[k]->start()->geometry()->coords();
                    EXPECT_NEAR((p - position(2, 1.5, p.z())).len(), r2, 1e-9);
                }
                EXPECT_NEAR(volume(b.body), 24.0 - M_PI * r2 * r2 * 2.0, 1e-5);
            });
}

std::vector<int> phases_run;
void record_phase(int p) { phases_run.push_back(p); }

// The phases run in their order, each once.
TEST_F(TweakPipeline, ThePhasesRunInOrder) {
    phases_run.clear();
    lop_phase_hook = record_phase;
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        int err = -1;
        EXPECT_EQ(tweak_one(b.faces[5], plane(position(0, 0, 3), unit_vector(0, 0, 1)), err), 1);
    });
    lop_phase_hook = nullptr;
    std::vector<int> want;
    for (int i = 1; i <= 15; ++i)
        want.push_back(i);
    EXPECT_EQ(phases_run, want);
}

}  // namespace

namespace {

// The hole's cylinder onto a parallel one outside the operation's box: its circles meet nothing and, being
// closed, cannot vanish; the body keeps its hole.
TEST_F(TweakPipeline, AHoleMovedOutOfTheBlockHasNoEdge) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5);
        int err = -1;
        EXPECT_EQ(tweak_one(b.faces.back(),
                            cone(position(9, 1.5, 0), unit_vector(0, 0, 1), vector(0.5, 0, 0), 1.0, 0.0, 1.0), err,
                            position(-1, -1, -1), position(5, 4, 3)),
                  0);
        EXPECT_EQ(err, facemover_test::lop_code("LOP_TWK_NO_EDGE"));
    });
}

// A pinned edge carries its attribute until an operation uses it; a pin without curve keeps the
// edge's own.
TEST_F(TweakPipeline, APinnedEdgeAndVertex) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        EXPECT_TRUE(api_tweak_fix_edge(b.edges[0], nullptr).ok());
        ATTRIB_LOP_EDGE *a = find_lop_attrib(b.edges[0]);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->fixed(), 1);
        EXPECT_TRUE(api_tweak_fix_vertex(b.vertices[0], nullptr).ok());
        ASSERT_NE(find_lop_attrib(b.vertices[0]), nullptr);
        EXPECT_EQ(find_lop_attrib(b.vertices[0])->fixed(), 1);
        EXPECT_FALSE(api_tweak_fix_edge(nullptr, nullptr).ok());
        find_lop_attrib(b.edges[0])->lose();
        find_lop_attrib(b.vertices[0])->lose();
    });
}

}  // namespace

namespace {

// The fillet's cylinder onto a larger or a smaller one tangent to both planes: the spring edges
// move along the planes and the corner loses the area between the square and the quarter circle.
TEST_F(TweakPipeline, AFilletWidenedOrNarrowed) {
    for (double R : {1.5, 1.2, 2.0, 0.8, 0.5})
        trial([&] {
            SCOPED_TRACE(R);
            obri_test::lop_body b = obri_test::make_fillet_block_body(4, 3, 2, 1);
            int err = -1;
            ASSERT_EQ(tweak_one(b.faces.back(),
                                cone(position(4 - R, 3 - R, 0), unit_vector(0, 0, 1), vector(R, 0, 0), 1.0, 0.0, 1.0),
                                err),
                      1)
                << err;
            shape const s = check_solid(b.body);
            EXPECT_EQ(s.faces, 7);
            EXPECT_EQ(s.edges, 15);
            EXPECT_EQ(s.vertices, 10);
            int on_x = 0, on_y = 0;
            for (VERTEX *v : b.vertices) {
                position const p = v->geometry()->coords();
                on_x += fabs(p.x() - 4) < 1e-9 && fabs(p.y() - (3 - R)) < 1e-9;
                on_y += fabs(p.y() - 3) < 1e-9 && fabs(p.x() - (4 - R)) < 1e-9;
            }
            EXPECT_EQ(on_x, 2);
            EXPECT_EQ(on_y, 2);

            EXPECT_NEAR(volume(b.body), 24.0 - (R * R - M_PI * R * R / 4) * 2.0, 1e-5);
        });
}

// The same new cylinder described from another reference direction, with its axis reversed or
// with radius ratio -1 (the circle run the other way) gives the same body: the closed form
// again, for a wider and a narrower fillet.
TEST_F(TweakPipeline, AFilletCylinderHowEverDescribed) {
    struct row {
        double z;
        unit_vector axis;
        vector ref;
        double ratio;
    } const rows[] = {{0, unit_vector(0, 0, 1), vector(0, 1, 0), 1.0},
                      {0, unit_vector(0, 0, 1), vector(-1, 0, 0), 1.0},
                      {0, unit_vector(0, 0, 1), vector(0, -1, 0), 1.0},
                      {2, unit_vector(0, 0, -1), vector(1, 0, 0), 1.0},
                      {2, unit_vector(0, 0, -1), vector(0, 1, 0), 1.0},
                      {0, unit_vector(0, 0, 1), vector(1, 0, 0), -1.0},
                      {0, unit_vector(0, 0, 1), vector(0, -1, 0), -1.0},
                      {2, unit_vector(0, 0, -1), vector(1, 0, 0), -1.0}};
    for (double R : {0.8, 1.5})
        for (row const &r : rows)
            trial([&] {
                SCOPED_TRACE(testing::Message() << R << " axis z " << r.axis.z() << " ref " << r.ref.x() << " "
                                                << r.ref.y() << " ratio " << r.ratio);
                obri_test::lop_body b = obri_test::make_fillet_block_body(4, 3, 2, 1);
                int err = -1;
                cone const tool(position(4 - R, 3 - R, r.z), r.axis, R * r.ref, r.ratio, 0.0, 1.0);
                ASSERT_EQ(tweak_one(b.faces.back(), tool, err), 1) << err;
                shape const s = check_solid(b.body);
                EXPECT_EQ(s.faces, 7);
                EXPECT_EQ(s.edges, 15);
                EXPECT_EQ(s.vertices, 10);
                EXPECT_NEAR(volume(b.body), 24.0 - (R * R - M_PI * R * R / 4) * 2.0, 1e-5);
            });
}

// A body placed by a transform takes the tool in world space: the same block in model space.
TEST_F(TweakPipeline, ATransformedBlockRaisedInWorldSpace) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        b.body->set_transform(new TRANSFORM(translate_transf(vector(0, 0, 10))));
        int err = -1;
        ASSERT_EQ(tweak_one(b.faces[5], plane(position(0, 0, 13), unit_vector(0, 0, 1)), err), 1) << err;
        check_solid(b.body);
        for (VERTEX *v : b.vertices) {
            position const p = v->geometry()->coords();
            EXPECT_NEAR(p.z(), p.z() < 1 ? 0.0 : 3.0, 1e-9);
        }
        EXPECT_NEAR(volume(b.body), 36.0, 1e-6);
    });
}

}  // namespace

namespace {

// The driver in an API frame: the pending error raised after the object is gone, the frame
// rolling back what the operation changed.
outcome tweak_in_frame(FACE *f, surface const &s, position const &low, position const &high) {
    API_BEGIN
        lop_init();
        SURFACE *tool = make_surface(s);
        int ok = 0;
        TWEAK *t = new TWEAK(1, &f, &tool, 1, nullptr, low, high, ok);
        int const done = ok ? t->compute() : 0;
        delete t;
        lop_term();
        result = api_result(done);
    API_END
    return result;
}

// A failed operation inside an API frame leaves the body as it was, without the solver's
// attributes, and the body saves.
TEST_F(TweakPipeline, AFailedOperationLeavesTheBodyAsItWas) {
    // Every board settles as it closes: the failed frame's board is undone there.
    option_header *settle = find_option("bb_immediate_close");
    settle->push(1);
    obri_test::lop_body b;
    BODY *before = nullptr;
    obri_test::in_board([&] {
        b = obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5);
        ASSERT_TRUE(api_copy_body(b.body, before).ok());
    });
    // The frame is the outermost: its board is the one undone.
    outcome const o =
        tweak_in_frame(b.faces.back(), cone(position(9, 1.5, 0), unit_vector(0, 0, 1), vector(0.5, 0, 0), 1.0, 0.0, 1.0),
                       position(-1, -1, -1), position(5, 4, 3));
    EXPECT_EQ(o.error_number(), facemover_test::lop_code("LOP_TWK_NO_EDGE"));
    EXPECT_EQ(lop_attribs_on(b.body), 0);
    EXPECT_EQ(obri_test::compare_bodies(b.body, before), "");
    FILE *fp = tmpfile();
    ENTITY_LIST list;
    list.add(b.body);
    EXPECT_TRUE(api_save_entity_list(fp, 1, list).ok());
    fclose(fp);
    obri_test::in_board([&] {
        obri_test::lose_body_tree(before);
        obri_test::lose_body_tree(b.body);
    });
    settle->pop();
}

// A pinned edge fails to save until an operation consumes the pin.
TEST_F(TweakPipeline, APinnedEdgeRefusesToSave) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        ASSERT_TRUE(api_tweak_fix_edge(b.edges[0], nullptr).ok());
        FILE *fp = tmpfile();
        ENTITY_LIST list;
        list.add(b.body);
        EXPECT_EQ(api_save_entity_list(fp, 1, list).error_number(), facemover_test::lop_code("LOP_TWK_BAD_OP_ON_ATT"));
        fclose(fp);
        find_lop_attrib(b.edges[0])->lose();
    });
}

}  // namespace

namespace {

// A square pyramid whose one side is tilted: its four sides no longer meet in a point, the apex
// would have to split, and the operation refuses.
TEST_F(TweakPipeline, APyramidApexThatWouldSplit) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_polyhedron_body(
            {position(0, 0, 0), position(4, 0, 0), position(4, 4, 0), position(0, 4, 0), position(2, 2, 2)},
            {{0, 3, 2, 1}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}});
        EXPECT_NEAR(volume(b.body), 16.0 * 2 / 3, 1e-9);
        // The side through (0, 0, 0), (4, 0, 0) and the apex, turned about its base edge.
        plane const tilted(position(0, 0, 0), normalise(vector(0, -1, 0.7)));
        int err = -1;
        EXPECT_EQ(tweak_one(b.faces[1], tilted, err), 0);
        EXPECT_EQ(err, facemover_test::lop_code("LOP_TWK_TOPOL_CHANGE"));
    });
}

}  // namespace

namespace {

// The first phase that fails ends the operation: the hole moved out of the box fails in the
// edge preparation and no later phase runs.
TEST_F(TweakPipeline, TheFirstFailingPhaseEndsTheOperation) {
    phases_run.clear();
    lop_phase_hook = record_phase;
    trial([&] {
        obri_test::lop_body b = obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5);
        int err = -1;
        EXPECT_EQ(tweak_one(b.faces.back(),
                            cone(position(9, 1.5, 0), unit_vector(0, 0, 1), vector(0.5, 0, 0), 1.0, 0.0, 1.0), err,
                            position(-1, -1, -1), position(5, 4, 3)),
                  0);
    });
    lop_phase_hook = nullptr;
    EXPECT_EQ(phases_run, (std::vector<int>{1, 2, 3, 4, 5}));
}

// Without geometry extension the raise still succeeds, the trim having nothing to do.
TEST_F(TweakPipeline, NoExtensionNoTrim) {
    option_header *ext = find_option("lop_geometry_extension");
    ext->push(0.0);
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        int err = -1;
        EXPECT_EQ(tweak_one(b.faces[5], plane(position(0, 0, 3), unit_vector(0, 0, 1)), err), 1) << err;
        EXPECT_NEAR(volume(b.body), 36.0, 1e-6);
    });
    ext->pop();
}

}  // namespace

namespace {

// The filleted block with a spline side has its top lowered: the spline face's new top edge
// and its moved side edges get parameter curves that follow them.
TEST_F(TweakPipeline, ASplineSideKeepsItsParameterCurves) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_spline_side_fillet_block_body(4, 3, 2, 1);
        int err = -1;
        ASSERT_EQ(tweak_one(b.faces[1], plane(position(0, 0, 1.5), unit_vector(0, 0, 1)), err), 1) << err;
        check_solid(b.body);
        EXPECT_NEAR(volume(b.body), (12.0 - (1.0 - M_PI / 4)) * 1.5, 1e-5);
        COEDGE *c = b.faces[2]->loop()->start();
        do {
            EXPECT_NE(c->geometry(), nullptr);
            EXPECT_EQ(check_pcurve(c, 1, 0), 1);
            c = c->next();
        } while (c != b.faces[2]->loop()->start());
    });
}

}  // namespace

namespace {

// A pinned edge takes the pinned curve in the next operation instead of an intersection, and
// the pin is used up.
TEST_F(TweakPipeline, APinnedCurveIsUsed) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        // A top edge: both ends on the top (z = 2) and y = 0.
        EDGE *e = nullptr;
        for (EDGE *x : b.edges)
            if (x->start_pos().z() > 1 && x->end_pos().z() > 1 && x->start_pos().y() < 1 && x->end_pos().y() < 1)
                e = x;
        ASSERT_NE(e, nullptr);
        CURVE *pin = new STRAIGHT(position(0, 0, 3), unit_vector(1, 0, 0));
        ASSERT_TRUE(api_tweak_fix_edge(e, pin).ok());
        int err = -1;
        ASSERT_EQ(tweak_one(b.faces[5], plane(position(0, 0, 3), unit_vector(0, 0, 1)), err), 1) << err;
        EXPECT_EQ(e->geometry(), pin);
        EXPECT_EQ(find_lop_attrib(e), nullptr);
        check_solid(b.body);
        EXPECT_NEAR(volume(b.body), 36.0, 1e-6);
    });
}

}  // namespace

namespace {

// The spine of a cone is its axis, of a torus the tangent of its spine circle; a plane has none.
TEST_F(TweakPipeline, SpineDirections) {
    trial([&] {
        SURFACE *k = make_surface(cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, 1.0));
        SURFACE *t = make_surface(torus(position(0, 0, 0), unit_vector(0, 0, 1), 3.0, 1.0));
        SURFACE *p = make_surface(plane(position(0, 0, 0), unit_vector(0, 0, 1)));
        vector const dk = spine_direction(k, position(1, 0, 5));
        EXPECT_NEAR(fabs(dk.z()), 1.0, 1e-12);
        vector const dt = spine_direction(t, position(4, 0, 0));
        EXPECT_NEAR(fabs(dt.y()), 1.0, 1e-12);
        EXPECT_NEAR(dt.x(), 0.0, 1e-12);
        EXPECT_EQ(spine_direction(p, position(1, 2, 0)).len(), 0.0);
        EXPECT_EQ(spine_direction(nullptr, position(1, 2, 0)).len(), 0.0);
        k->lose();
        t->lose();
        p->lose();
    });
}

// A vertex pinned to a point carries it as prescribed; without one it is fixed.
TEST_F(TweakPipeline, APinnedVertexPoint) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        APOINT *pt = new APOINT(position(0, 0, 3));
        ASSERT_TRUE(api_tweak_fix_vertex(b.vertices[4], pt).ok());
        ATTRIB_LOP_VERTEX *a = find_lop_attrib(b.vertices[4]);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->prespecified(), 1);
        EXPECT_EQ(a->apoint(), pt);
        // Pinning again replaces the pin.
        // (The new attribute may take the freed one's address, so its state tells them apart.)
        ASSERT_TRUE(api_tweak_fix_vertex(b.vertices[4], nullptr).ok());
        ASSERT_NE(find_lop_attrib(b.vertices[4]), nullptr);
        EXPECT_NE(find_lop_attrib(b.vertices[4])->apoint(), pt);
        EXPECT_EQ(find_lop_attrib(b.vertices[4])->fixed(), 1);
        find_lop_attrib(b.vertices[4])->lose();
    });
}

}  // namespace
