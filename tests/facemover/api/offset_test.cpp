#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "facemover/api/lop_error.h"
#include "facemover/api/offset.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/roundkit/blend_attribs.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/facemover/offset_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/raising_poll.h"
#include "tests/support/round_bodies.h"
#include "tests/support/topology_compare.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using obri_test::trial;
using namespace offset_test;

using OffsetOperation = FacemoverTest;

std::string message(outcome const &o) { return find_err_mess(o.error_number()); }

// ---- argument checks

TEST_F(OffsetOperation, TheArgumentChecks) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 4, 4));
        FACE *top = b.faces[5];
        outcome o = api_offset_faces(1, &top, resabs, none, none);
        EXPECT_EQ(o.error_number(), lop_code("LOP_OFF_BAD_OFFSET"));
        EXPECT_EQ(message(o), "offset null or will make body too thin or inside out");
        EXPECT_EQ(api_offset_body(b.body, -resabs, none, none).error_number(), lop_code("LOP_OFF_BAD_OFFSET"));
        o = api_offset_faces(0, &top, 1.0, none, none);
        EXPECT_EQ(o.error_number(), lop_code("LOP_TWK_NO_FACE"));
        EXPECT_EQ(message(o), "no faces supplied");
        // Deeper than half the largest extent.
        EXPECT_EQ(api_offset_faces(1, &top, -2.001, none, none).error_number(), lop_code("LOP_OFF_BAD_OFFSET"));
        EXPECT_EQ(api_offset_faces(1, &top, 1.0, position(1, 0, 0), position(1 - 2 * resabs, 1, 1)).error_number(),
                  lop_code("LOP_BAD_BOX"));
        FACE *null_face = nullptr;
        EXPECT_NE(api_offset_faces(1, &null_face, 1.0, none, none).error_number(), 0);
        EXPECT_NE(api_offset_body(nullptr, 1.0, none, none).error_number(), 0);
        EXPECT_NEAR(volume(b.body), 64.0, 1e-9) << "nothing changed";
    });
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 4, 4));
        FACE *top = b.faces[5];
        outcome const o = api_offset_faces(1, &top, 2 * resabs, none, none);
        EXPECT_TRUE(o.ok()) << message(o);
        EXPECT_NEAR(volume(b.body), 64.0 + 16 * 2 * resabs, 1e-9);
    });
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 4, 4));
        FACE *top = b.faces[5];
        outcome const o = api_offset_faces(1, &top, -2.0, none, none);
        EXPECT_TRUE(o.ok()) << message(o);
        EXPECT_NEAR(volume(b.body), 32.0, 1e-9);
    });
}

TEST_F(OffsetOperation, TheTraceLines) {
    facemover_test::debug_level api("api", 20);
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        FACE *top = b.faces[5];
        EXPECT_EQ(facemover_test::debug_text([&] { EXPECT_TRUE(api_offset_faces(1, &top, 0.5, none, none).ok()); }),
                  "calling api_offset_faces\n");
        EXPECT_EQ(facemover_test::debug_text([&] { EXPECT_TRUE(api_offset_body(b.body, 0.5, none, none).ok()); }),
                  "calling api_offset_body\n");
        EXPECT_EQ(facemover_test::debug_text([&] { api_offset_body(b.body, 0.0, none, none); }),
                  "calling api_offset_body\n");
    });
}

// ---- whole bodies by volume against the closed form

TEST_F(OffsetOperation, WholeBodies) {
    struct row {
        char const *what;
        double d;
        std::function<BODY *()> make;
        double volume;
        int faces, edges, vertices;
        std::function<void(BODY *)> more;
    };
    double const r = 1.0;
    row const rows[] = {
        {"a block grown", 1.0, [] { return obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body; },
         120.0, 6, 12, 8,
         [](BODY *b) {
             // Still sharp: every vertex at a corner of the grown box.
             for (FACE *f : faces_of(b)) {
                 COEDGE *c = f->loop()->start();
                 do {
                     position const p = c->start()->geometry()->coords();
                     EXPECT_TRUE(fabs(p.x() + 1) < 1e-9 || fabs(p.x() - 5) < 1e-9) << p.x();
                     EXPECT_TRUE(fabs(p.y() + 1) < 1e-9 || fabs(p.y() - 4) < 1e-9) << p.y();
                     EXPECT_TRUE(fabs(p.z() + 1) < 1e-9 || fabs(p.z() - 3) < 1e-9) << p.z();
                     c = c->next();
                 } while (c != f->loop()->start());
             }
         }},
        {"a block shrunk", -0.5, [] { return obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body; },
         6.0, 6, 12, 8, nullptr},
        {"a filleted block grown: the fillet's radius grows about its axis", 0.5,
         [&] { return obri_test::make_fillet_block_body(4, 3, 2, r).body; },
         (5.0 * 4.0 - (1.5 * 1.5 - M_PI * 1.5 * 1.5 / 4)) * 3.0, 7, 15, 10,
         [](BODY *b) {
             FACE *fillet = faces_of(b).back();
             ASSERT_EQ(fillet->geometry()->equation().type(), 2);
             cone const &c = static_cast<cone const &>(fillet->geometry()->equation());
             EXPECT_NEAR(c.base.major_axis.len(), 1.5, 1e-12);
             EXPECT_NEAR(c.base.centre.x(), 3.0, 1e-12);
             EXPECT_NEAR(c.base.centre.y(), 2.0, 1e-12);
         }},
        {"a filleted block with a spline side grown", 0.5,
         [&] { return obri_test::make_spline_side_fillet_block_body(4, 3, 2, r).body; },
         (5.0 * 4.0 - (1.5 * 1.5 - M_PI * 1.5 * 1.5 / 4)) * 3.0, 7, 15, 10, nullptr},
        {"a filleted block shrunk", -0.25, [&] { return obri_test::make_fillet_block_body(4, 3, 2, r).body; },
         (3.5 * 2.5 - (0.75 * 0.75 - M_PI * 0.75 * 0.75 / 4)) * 1.5, 7, 15, 10, nullptr},
        {"a cylinder grown", 0.5, [] { return obri_test::make_cylinder_body(1, 2).body; }, 6.75 * M_PI, 3, 2, 2,
         [](BODY *b) {
             box const bx = get_body_box(b);
             EXPECT_NEAR(bx.z_range().start_pt(), -0.5, 1e-9);
             EXPECT_NEAR(bx.z_range().end_pt(), 2.5, 1e-9);
         }},
        {"a holed block grown: the hole narrows", 0.25,
         [] { return obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5).body; },
         4.5 * 3.5 * 2.5 - M_PI * 0.25 * 0.25 * 2.5, 7, 14, 10,
         [](BODY *b) {
             FACE *hole = faces_of(b).back();
             EXPECT_EQ(hole->sense(), 1);
             EXPECT_NEAR(static_cast<cone const &>(hole->geometry()->equation()).base.major_axis.len(), 0.25, 1e-12);
         }},
        {"a holed block shrunk: the hole widens", -0.25,
         [] { return obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5).body; },
         3.5 * 2.5 * 1.5 - M_PI * 0.75 * 0.75 * 1.5, 7, 14, 10, nullptr},
        {"a placed block grown in model space", 1.0,
         [] {
             obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
             b.body->set_transform(
                 new TRANSFORM(rotate_transf(0.7, unit_vector(0, 0, 1)) * translate_transf(vector(5, -2, 10))));
             return b.body;
         },
         120.0, 6, 12, 8,
         [](BODY *b) {
             box const bx = get_body_box(b);
             EXPECT_NEAR(bx.x_range().start_pt(), -1.0, 1e-9);
             EXPECT_NEAR(bx.z_range().end_pt(), 3.0, 1e-9);
         }},
    };
    for (row const &w : rows)
        trial([&] {
            SCOPED_TRACE(w.what);
            BODY *b = w.make();
            outcome const o = api_offset_body(b, w.d, none, none);
            ASSERT_TRUE(o.ok()) << message(o);
            shape const s = check_solid(b);
            EXPECT_EQ(s.faces, w.faces);
            EXPECT_EQ(s.edges, w.edges);
            EXPECT_EQ(s.vertices, w.vertices);
            EXPECT_NEAR(volume(b), w.volume, 1e-5);
            if (w.more)
                w.more(b);
            FILE *fp = tmpfile();
            ENTITY_LIST list;
            list.add(b);
            EXPECT_TRUE(api_save_entity_list(fp, 1, list).ok()) << "no solver attribute left";
            fclose(fp);
        });
}

// A block whose edge carries a pipe fillet: the offset first makes the pipe a rolling-ball blend
// between its supports, which is then offset with them (volume the filleted block's by the
// closed form); with "lop_convert_pipe" off the pipe is kept, offset or left as it was when
// its tangent springs cannot be solved.
TEST_F(OffsetOperation, APipeIsConvertedFirstUnlessTheOptionIsOff) {
    option_header *o = find_option("lop_convert_pipe");
    ASSERT_NE(o, nullptr);
    double const d = 0.5, R = 1.0 + d;
    for (int on : {1, 0})
        trial([&] {
            SCOPED_TRACE(on);
            o->push(on);
            obri_test::lop_body b = obri_test::make_pipe_fillet_block_body(4, 3, 2, 1.0);
            FACE *fillet = b.faces.back();
            outcome const r = api_offset_body(b.body, d, none, none);
            o->pop();
            surface const &got = fillet->geometry()->equation();
            surface const &under = SUR_is_offset(got) ? SUR_offset_progenitor(got) : got;
            if (on) {
                ASSERT_TRUE(r.ok()) << message(r);
                check_solid(b.body);
                EXPECT_TRUE(SUR_is_rb_blend(under));
                EXPECT_NEAR(volume(b.body), (5.0 * 4.0 - (R * R - M_PI * R * R / 4)) * 3.0, 1e-5);
            } else {
                EXPECT_TRUE(SUR_is_pipe(under));
                if (!r.ok()) {
                    EXPECT_NEAR(volume(b.body), (4.0 * 3.0 - (1.0 - M_PI / 4)) * 2.0, 1e-5);
                }
            }
        });
}

// Two lumps, and a lump of two shells (a cube with a cubic void): every face of each is offset,
// the void's faces too, so that the void shrinks as the solid grows.
TEST_F(OffsetOperation, EveryLumpAndShellOfTheBody) {
    trial([&] {
        obri_test::block_body a = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        obri_test::block_body c = obri_test::make_block_body(position(10, 0, 0), position(12, 2, 2));
        LUMP *second = c.body->lump();
        c.body->set_lump(nullptr);
        a.body->lump()->set_next(second);
        second->set_body(a.body);
        ASSERT_TRUE(api_offset_body(a.body, 0.5, none, none).ok());
        EXPECT_NEAR(volume(a.body), 5 * 4 * 3 + 3 * 3 * 3, 1e-6);
    });
    trial([&] {
        obri_test::block_body outer = obri_test::make_block_body(position(0, 0, 0), position(6, 6, 6));
        // The void's faces run the other way round, their normals into the void.
        std::vector<position> const p = {{2, 2, 2}, {4, 2, 2}, {4, 4, 2}, {2, 4, 2},
                                         {2, 2, 4}, {4, 2, 4}, {4, 4, 4}, {2, 4, 4}};
        obri_test::lop_body inner = obri_test::make_polyhedron_body(
            p, {{0, 1, 2, 3}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}, {4, 7, 6, 5}});
        SHELL *void_shell = inner.body->lump()->shell();
        inner.body->lump()->set_shell(nullptr);
        outer.body->lump()->shell()->set_next(void_shell);
        void_shell->set_lump(outer.body->lump());
        ASSERT_NEAR(volume(outer.body), 216 - 8, 1e-9);
        ASSERT_TRUE(api_offset_body(outer.body, 0.5, none, none).ok());
        check_solid(outer.body);
        EXPECT_NEAR(volume(outer.body), 7 * 7 * 7 - 1, 1e-6);
    });
}

// ---- behaviour of the operation object

TEST_F(OffsetOperation, DistanceZeroGivesEachFaceACopyOfItsSurface) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_fillet_block_body(4, 3, 2, 1);
        with_offset(b.faces, 0.0, [&](OFFSET &op, int ok) {
            ASSERT_EQ(ok, 1);
            ASSERT_EQ(op.n_faces(), 7);
            for (int i = 0; i < op.n_faces(); ++i) {
                ASSERT_NE(op.tool_surface(i), nullptr);
                EXPECT_NE(op.tool_surface(i), op.face(i)->geometry());
                EXPECT_TRUE(op.tool_surface(i)->equation() == op.face(i)->geometry()->equation());
            }
        });
    });
}

TEST_F(OffsetOperation, OnlyAShrinkingBodyClipsTheIntersectionBox) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        std::vector<FACE *> faces(b.faces, b.faces + 6);
        with_offset(faces, -0.5, [&](OFFSET &op, int ok) {
            ASSERT_EQ(ok, 1);
            EXPECT_NEAR(op.inter_box().x_range().end_pt(), 4.0, 1e-12);
            EXPECT_NEAR(op.inter_box().z_range().start_pt(), 0.0, 1e-12);
        });
        with_offset(faces, 0.5, [&](OFFSET &op, int ok) {
            ASSERT_EQ(ok, 1);
            EXPECT_NEAR(op.inter_box().x_range().end_pt(), resabs / resnor, 1e-6);
        });
    });
}

TEST_F(OffsetOperation, ABlendFaceGetsNoToolSurface) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_fillet_block_body(4, 3, 2, 1);
        new ATTRIB_BLEND_FACE(b.faces.back(), 1.0, 1);
        with_offset(b.faces, 0.5, [&](OFFSET &op, int ok) {
            ASSERT_EQ(ok, 1);
            EXPECT_EQ(op.tool_surface(6), nullptr);
            EXPECT_NE(op.tool_surface(5), nullptr);
        });
    });
}

// A reversed face is offset the other way along its surface's normal: for a hole's cylinder the
// solid grows, the hole narrows.
TEST_F(OffsetOperation, AReversedFaceIsOffsetByTheNegatedDistance) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5);
        FACE *hole = b.faces.back();
        ASSERT_EQ(hole->sense(), 1);
        with_offset({hole}, 0.2, [&](OFFSET &op, int ok) {
            ASSERT_EQ(ok, 1);
            cone const &c = static_cast<cone const &>(op.tool_surface(0)->equation());
            EXPECT_NEAR(c.base.major_axis.len(), 0.3, 1e-12);
        });
    });
}

// The block with its top split into two faces on one plane at x = 2: both offset, they stay on
// one plane; one offset, the edge between them has no solution.
obri_test::lop_body split_top_block() {
    return obri_test::make_polyhedron_body(
        {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {0, 0, 2}, {2, 0, 2}, {4, 0, 2}, {4, 3, 2}, {2, 3, 2}, {0, 3, 2}},
        {{0, 3, 2, 1}, {0, 1, 6, 5, 4}, {1, 2, 7, 6}, {2, 3, 9, 8, 7}, {3, 0, 4, 9}, {4, 5, 8, 9}, {5, 6, 7, 8}});
}

TEST_F(OffsetOperation, FacesOnOnePlaneStayOnOnePlane) {
    trial([&] {
        obri_test::lop_body b = split_top_block();
        COEDGE *c = coedge_between(b.faces[5], b.faces[6]);
        ASSERT_NE(c, nullptr);
        with_offset({b.faces[5], b.faces[6]}, 0.5, [&](OFFSET &op, int ok) {
            ASSERT_EQ(ok, 1);
            int same = -1;
            EXPECT_EQ(op.faces_mergeable(c, same), 1);
            EXPECT_EQ(same, 1);
            EXPECT_EQ(lop_error_set(), 0);
        });
        with_offset({b.faces[5]}, 0.5, [&](OFFSET &op, int ok) {
            ASSERT_EQ(ok, 1);
            int same = -1;
            EXPECT_EQ(op.faces_mergeable(c, same), 0);
            EXPECT_EQ(same, 0);
            EXPECT_EQ(lop_pending_error(), lop_code("LOP_TWK_NO_EDGE"));
            // Faces on different surfaces: no question of merging.
            COEDGE *side = coedge_between(b.faces[5], b.faces[4]);
            EXPECT_EQ(op.faces_mergeable(side, same), 1);
            EXPECT_EQ(same, 0);
        });
        // The whole body: the split top stays split, both halves raised.
        ASSERT_TRUE(api_offset_body(b.body, 0.5, none, none).ok());
        EXPECT_NEAR(volume(b.body), 5 * 4 * 3, 1e-6);
    });
}

// The L-shaped prism whose side y = 2 from x = 2 to 4 lies on a spline defined only there: it
// meets the side x = 0 ... the side x = 2 at a concave edge and the end planes at convex edges.
TEST_F(OffsetOperation, ExtensionsOnlyWhereTheOffsetOpensAGap) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_prism_body({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}}, 3);
        FACE *spl = b.faces[4];
        obri_test::put_on_flat_spline(spl, position(2, 2, 0), vector(0, 0, 3), vector(2, 0, 0));
        COEDGE *concave = coedge_between(spl, b.faces[5]);
        COEDGE *convex = coedge_between(spl, b.faces[1]);
        ASSERT_NE(concave, nullptr);
        ASSERT_NE(convex, nullptr);
        for (double d : {0.5, -0.25})
            with_offset(b.faces, d, [&](OFFSET &op, int ok) {
                SCOPED_TRACE(d);
                ASSERT_EQ(ok, 1);
                EXPECT_EQ(op.extend_sf(concave) != nullptr, d < 0);
                EXPECT_EQ(op.extend_sf(convex) != nullptr, d > 0);
            });
        // Only the spline face offset: its neighbours stay, every extension is made.
        with_offset({spl}, 0.5, [&](OFFSET &op, int ok) {
            ASSERT_EQ(ok, 1);
            EXPECT_NE(op.extend_sf(concave), nullptr);
            EXPECT_NE(op.extend_sf(convex), nullptr);
        });
    });
    trial([&] {
        obri_test::lop_body b = obri_test::make_spline_side_fillet_block_body(4, 3, 2, 1);
        COEDGE *tangent = coedge_between(b.faces[2], b.faces.back());
        ASSERT_NE(tangent, nullptr);
        with_offset(b.faces, 0.5, [&](OFFSET &op, int ok) {
            ASSERT_EQ(ok, 1);
            EXPECT_EQ(op.extend_sf(tangent), nullptr);
        });
    });
}

// The points the solver asks for: a point of an offset face carried along the normal, the
// estimate at the two faces' distances along both normals, the meeting of the extension lines.
TEST_F(OffsetOperation, ThePointsOfTheOperation) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        FACE *top = b.faces[5], *front = b.faces[2];
        COEDGE *c = coedge_between(top, front);
        ASSERT_NE(c, nullptr);
        position const p(1, 0, 2);
        for (int both = 0; both < 2; ++both)
            with_offset(both ? std::vector<FACE *>{top, front} : std::vector<FACE *>{top}, 0.5, [&](OFFSET &op, int ok) {
                SCOPED_TRACE(both);
                ASSERT_EQ(ok, 1);
                position out;
                EXPECT_EQ(op.correspond_point(c, p, 0.0, NULL_REF, NULL_REF, out), 1);
                EXPECT_NEAR((out - position(1, 0, 2.5)).len(), 0.0, 1e-12);
                EXPECT_EQ(op.correspond_point(c, p, 0.0, NULL_REF, unit_vector(0, 1, 0), out), 1);
                EXPECT_NEAR((out - position(1, 0.5, 2)).len(), 0.0, 1e-12);
                EXPECT_EQ(op.correspond_point(c->partner(), p, 0.0, NULL_REF, NULL_REF, out), 1);
                EXPECT_NEAR((out - (both ? position(1, -0.5, 2) : p)).len(), 0.0, 1e-12);
                position const e = op.estimate_point(c, p, p);
                EXPECT_NEAR((e - position(1, both ? -0.5 : 0.0, 2.5)).len(), 0.0, 1e-12);
                EXPECT_DOUBLE_EQ(op.offset(c), 0.5);
                EXPECT_DOUBLE_EQ(op.offset(static_cast<COEDGE *>(nullptr)), 0.0);
                vector const v = op.extend_point(c, p, 0.0, unit_vector(1, 0, 0), position(0, 0, 0),
                                                 unit_vector(0, 0, 1), position(0, 1, 0), unit_vector(0, 1, 0));
                EXPECT_NEAR((v - vector(0, 1, 0)).len(), 0.0, 1e-12);
            });
    });
}

// The fillet carries a blend attribute: it gets no offset surface, and the check phase blends
// it again between its offset supports with its own radius.
TEST_F(OffsetOperation, ABlendFaceIsBlendedAgain) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_fillet_block_body(4, 3, 2, 1);
        FACE *fillet = b.faces.back();
        new ATTRIB_BLEND_FACE(fillet, 1.0, 1);
        new ATTRIB_BLEND_SUPPORT(b.faces[5], fillet);
        new ATTRIB_BLEND_SUPPORT(b.faces[2], fillet);
        outcome const o = api_offset_body(b.body, 0.5, none, none);
        ASSERT_TRUE(o.ok()) << message(o);
        check_solid(b.body);
        EXPECT_NEAR(volume(b.body), (5.0 * 4.0 - (1.0 - M_PI / 4)) * 3.0, 1e-5);
    });
}

// Some faces only: the hole's wall by +0.25 narrows the hole, the block around it stays.
TEST_F(OffsetOperation, SomeFacesOnly) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5);
        FACE *hole = b.faces.back();
        outcome const o = api_offset_faces(1, &hole, 0.25, none, none);
        ASSERT_TRUE(o.ok()) << message(o);
        check_solid(b.body);
        EXPECT_NEAR(volume(b.body), 24.0 - M_PI * 0.25 * 0.25 * 2.0, 1e-5);
    });
}

// ---- faults

// A removal that fails fails the operation with the removal's error, the body rolled back:
// shrinking the cylinder of radius 1 and height 4 by 1 refuses its side (no radius left), and
// the two parallel ends left cannot close the gap.
TEST_F(OffsetOperation, AFailedRemovalFailsTheOperation) {
    option_header *settle = find_option("bb_immediate_close");
    settle->push(1);
    obri_test::round_body b;
    BODY *before = nullptr;
    obri_test::in_board([&] {
        b = obri_test::make_cylinder_body(1, 4);
        ASSERT_TRUE(api_copy_body(b.body, before).ok());
    });
    outcome const o = api_offset_body(b.body, -1.0, none, none);
    EXPECT_NE(o.error_number(), 0);
    EXPECT_NE(o.error_number(), lop_code("LOP_OFF_NO_SURF"));

    EXPECT_EQ(obri_test::compare_bodies(b.body, before), "");
    obri_test::in_board([&] {
        obri_test::lose_body_tree(before);
        obri_test::lose_body_tree(b.body);
    });
    settle->pop();
}

// Every face refused: the body is not destroyed and reported done, the operation fails and
// the body is rolled back.
TEST_F(OffsetOperation, EveryFaceRefusedFails) {
    option_header *settle = find_option("bb_immediate_close");
    settle->push(1);
    obri_test::round_body b;
    BODY *before = nullptr;
    obri_test::in_board([&] {
        b = obri_test::make_sphere_body(2.0);
        ASSERT_TRUE(api_copy_body(b.body, before).ok());
    });
    outcome const o = api_offset_body(b.body, -2.0, none, none);
    EXPECT_EQ(o.error_number(), lop_code("LOP_OFF_NO_SURF"));
    EXPECT_EQ(message(o), "could not offset surface as requested");
    EXPECT_EQ(obri_test::compare_bodies(b.body, before), "");
    obri_test::in_board([&] {
        obri_test::lose_body_tree(before);
        obri_test::lose_body_tree(b.body);
    });
    settle->pop();
}

// An error raised anywhere inside the operation (an interrupt check made to raise, walked from
// the first to the last the operation makes) frees what the operation holds, and the frame
// rolls the body back; the sanitizer sees anything left behind. The filleted block with a
// spline side grown, and the chamfered cylinder's torus round removed as it shrinks.
TEST_F(OffsetOperation, AnErrorAnywhereLeavesTheBodyAsItWas) {
    struct row {
        char const *what;
        std::function<BODY *()> make;
        double d, volume;
    } const rows[] = {
        {"spline side", [] { return obri_test::make_spline_side_fillet_block_body(4, 3, 2, 1).body; }, 0.5,
         (5.0 * 4.0 - (1.5 * 1.5 - M_PI * 1.5 * 1.5 / 4)) * 3.0},
        {"round removed", [] { return obri_test::make_chamfered_cylinder_body(2, 3, 0.5, true).body; }, -0.5,
         M_PI * 1.5 * 1.5 * 2.0},
    };
    option_header *settle = find_option("bb_immediate_close");
    settle->push(1);
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        BODY *body = nullptr, *before = nullptr;
        obri_test::in_board([&] {
            body = r.make();
            ASSERT_TRUE(api_copy_body(body, before).ok());
        });
        int raised = 0;
        bool done = false;
        for (int n = 1; n < 4000 && !done; n += n < 200 ? 1 : 7) {
            outcome o(0);
            {
                obri_test::poll_injection inject;
                obri_test::checks_left = n;
                o = api_offset_body(body, r.d, none, none);
            }
            if (o.ok()) {
                done = true;
                break;
            }
            ++raised;
            ASSERT_EQ(o.error_number(), MATH_DOMAIN) << n;
            ASSERT_EQ(obri_test::compare_bodies(body, before), "") << n;
        }
        EXPECT_TRUE(done) << "the sweep reached a whole run";
        EXPECT_GT(raised, 0);
        EXPECT_NEAR(volume(body), r.volume, 1e-5);
        obri_test::in_board([&] {
            obri_test::lose_body_tree(before);
            obri_test::lose_body_tree(body);
        });
    }
    settle->pop();
}

// A plate 10 x 10 x 1 shrunk by 0.6 passes every check, but its top and bottom pass through
// each other: the operation fails instead of returning an inside-out body.
TEST_F(OffsetOperation, APlateShrunkThroughItself) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 1));
        outcome const o = api_offset_body(b.body, -0.6, none, none);
        EXPECT_EQ(o.error_number(), lop_code("LOP_OFF_BAD_OFFSET"));
    });
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 1));
        ASSERT_TRUE(api_offset_body(b.body, -0.4, none, none).ok());
        EXPECT_NEAR(volume(b.body), 9.2 * 9.2 * 0.2, 1e-6);
    });
}

// A refused face is removed before the solve: the cylinder chamfered with a torus round of
// radius 0.5 shrunk by 0.5 loses the round, its neighbours closing the gap.
TEST_F(OffsetOperation, ARefusedFaceIsRemoved) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_chamfered_cylinder_body(2, 3, 0.5, true);
        outcome const o = api_offset_body(b.body, -0.5, none, none);
        ASSERT_TRUE(o.ok()) << message(o);
        shape const s = check_solid(b.body);
        EXPECT_EQ(s.faces, 3);
        // The sharp cylinder of radius 1.5 from z = 0.5 to 2.5.
        EXPECT_NEAR(volume(b.body), M_PI * 1.5 * 1.5 * 2.0, 1e-5);
    });
}

}  // namespace
