#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <vector>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/tweak.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/roundkit/blend_attribs.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/topology_compare.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using obri_test::trial;
using obri_test::block_detail::edge_between;

using LopVertexAttrib = FacemoverTest;

double dist(position const &a, position const &b) { return (a - b).len(); }

// The operation changing one face to the tool, with the cube of the whole model as its box.
struct one_face_tweak {
    SURFACE *tool;
    int ok = 0;
    TWEAK t;
    one_face_tweak(FACE *f, surface const &s)
        : tool(make_surface(s)), t(1, &f, &tool, 0, nullptr, position(0, 0, 0), position(0, 0, 0), ok) {}
};

plane const raised_top(position(0, 0, 3), unit_vector(0, 0, 1));

// The corner (2, 2, 2) of the 2-block, its top face moving to z = 3: of its three edges only
// the vertical one is lateral, and it meets z = 3 once. That is stored at once.
TEST_F(LopVertexAttrib, BlockCornerUnderARaisedTop) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        VERTEX *v = b.vertices[7];
        one_face_tweak op(b.faces[5], raised_top);
        ASSERT_EQ(op.ok, 1);
        int ok = 0;
        ATTRIB_LOP_VERTEX *a = new ATTRIB_LOP_VERTEX(v, b.faces[5], op.tool, op.t.inter_box(), &op.t, 0, ok);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(lop_error_set(), 0);
        EXPECT_EQ(find_lop_attrib(v), a);
        EXPECT_EQ(a->tweak(), &op.t);
        EXPECT_EQ(a->tweak_face(), b.faces[5]);
        EXPECT_EQ(a->tool_surface(), op.tool);
        EXPECT_EQ(a->no_of_edges(), 3);
        EXPECT_EQ(a->resolved(), 1);
        EXPECT_EQ(a->splitting(), 0);
        EXPECT_EQ(a->fixed(), 0);
        EXPECT_EQ(a->lop_csi(), nullptr);
        EXPECT_EQ(a->all_lop_csi(), nullptr);
        ASSERT_NE(a->apoint(), nullptr);
        EXPECT_EQ(a->apoint()->use_count(), 1);
        EXPECT_LT(dist(a->geom_point(0), position(2, 2, 3)), resabs);
        EXPECT_EQ(n_points(v), 1);
        EXPECT_LT(dist(get_point(v, 0), position(2, 2, 3)), resabs);
        EXPECT_LT(dist(a->geom_point(5), position(0, 0, 0)), resabs) << "the origin for any other index";
        EXPECT_EQ(op.t.split_vertices_count(), 0);
    });
}

// The top moving to a plane along the vertical edge: that edge never meets it, so nothing is
// stored; with three edges the vertex is not split.
TEST_F(LopVertexAttrib, ALateralEdgeMissingTheToolLeavesItOpen) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        one_face_tweak op(b.faces[5], plane(position(0, 5, 0), unit_vector(0, 1, 0)));
        int ok = 0;
        ATTRIB_LOP_VERTEX *a = new ATTRIB_LOP_VERTEX(b.vertices[7], b.faces[5], op.tool, op.t.inter_box(), &op.t, 0, ok);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(a->resolved(), 0);
        EXPECT_EQ(a->no_of_geom_points(), 0);
        EXPECT_EQ(a->splitting(), 0);
        EXPECT_EQ(op.t.split_vertices_count(), 0);
    });
}

// The square pyramid over [-1, 1]^2 with apex (0, 0, 1); faces: base, then the sides over the
// base edges y = -1, x = 1, y = 1, x = -1.
obri_test::lop_body pyramid() {
    return obri_test::make_polyhedron_body(
        {position(-1, -1, 0), position(1, -1, 0), position(1, 1, 0), position(-1, 1, 0), position(0, 0, 1)},
        {{0, 3, 2, 1}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}});
}

// The side over y = -1 moving to a plane along both lateral edges of the apex (directions
// (±1, 1, -1)): neither meets it, the apex has four edges, so it is split. Its candidates are
// where each face's lateral edges meet that face's plane: the apex itself.
TEST_F(LopVertexAttrib, FourEdgesAndNoCandidateSplitTheVertex) {
    trial([] {
        obri_test::lop_body p = pyramid();
        VERTEX *apex = p.vertices[4];
        FACE *side = p.faces[1];
        one_face_tweak op(side, plane(position(0, -5, 0), normalise(vector(0, 1, 1))));
        int ok = 0;
        ATTRIB_LOP_VERTEX *a = new ATTRIB_LOP_VERTEX(apex, side, op.tool, op.t.inter_box(), &op.t, 0, ok);
        EXPECT_EQ(a->no_of_edges(), 4);
        EXPECT_EQ(a->resolved(), 0);
        EXPECT_EQ(a->splitting(), 1);
        ASSERT_EQ(op.t.split_vertices_count(), 1);
        EXPECT_EQ(op.t.split_vertices(0), apex);
        ASSERT_EQ(a->no_of_geom_points(), 1);
        EXPECT_LT(dist(a->geom_point(0), position(0, 0, 1)), resabs);
        for (lop_cu_sf_int *e = a->lop_csi(); e; e = e->next)
            EXPECT_EQ(e->coin, 0);
        // resolve does nothing on a splitting vertex.
        APOINT *pt = new APOINT(position(0, 0, 2));
        EXPECT_EQ(a->resolve(pt), 1);
        EXPECT_EQ(a->resolved(), 0);
        EXPECT_EQ(pt->use_count(), 0);
    });
}

// An intersector answering the crossing of the line and the plane, the second call raising.
int calls = 0;
curve_surf_int *raising_second(curve const &cu, surface const &sf, curve_bounds &, box const &) {
    if (++calls == 2)
        sys_error(lop_code("LOP_TWK_INTERNAL"));
    straight const &s = static_cast<straight const &>(cu);
    plane const &pl = static_cast<plane const &>(sf);
    double const t = ((pl.root_point - s.root_point) % pl.normal) / (s.direction % pl.normal);
    return new curve_surf_int(nullptr, s.root_point + t * s.direction, t, cur_surf_inside);
}

// A raise at the second lateral edge of the apex: the first edge's candidates are freed (the
// sanitizers see it), nothing is left and the error is the pending one.
TEST_F(LopVertexAttrib, ARaisePartWayClearsEverything) {
    trial([] {
        obri_test::lop_body p = pyramid();
        one_face_tweak op(p.faces[1], plane(position(0, 0, 0.5), unit_vector(0, 0, 1)));
        curve_surf_intersector reg(1, 1, raising_second);
        calls = 0;
        int ok = 7;
        ATTRIB_LOP_VERTEX *a =
            new ATTRIB_LOP_VERTEX(p.vertices[4], p.faces[1], op.tool, op.t.inter_box(), &op.t, 0, ok);
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(a->no_of_edges(), 0);
        EXPECT_EQ(a->lop_csi(), nullptr);
        EXPECT_EQ(a->all_lop_csi(), nullptr);
        EXPECT_EQ(a->resolved(), 0);
        EXPECT_EQ(lop_pending_error(), lop_code("LOP_TWK_INTERNAL"));
        lop_init();
    });
}

// Without the raise the two lateral edges meet z = 0.5 at (±0.5, 0.5, 0.5): they agree on no
// place, so the vertex is split with every face's candidates.
TEST_F(LopVertexAttrib, LateralEdgesDisagreeing) {
    trial([] {
        obri_test::lop_body p = pyramid();
        one_face_tweak op(p.faces[1], plane(position(0, 0, 0.5), unit_vector(0, 0, 1)));
        int ok = 0;
        ATTRIB_LOP_VERTEX *a =
            new ATTRIB_LOP_VERTEX(p.vertices[4], p.faces[1], op.tool, op.t.inter_box(), &op.t, 0, ok);
        EXPECT_EQ(a->splitting(), 1);
        std::vector<position> all;
        for (lop_cu_sf_int *e = a->all_lop_csi(); e; e = e->next)
            all.push_back(e->pos);
        for (position const &q : {position(0.5, 0.5, 0.5), position(-0.5, 0.5, 0.5)}) {
            bool found = false;
            for (position const &x : all)
                found = found || dist(x, q) < resabs;
            EXPECT_TRUE(found) << q.x() << " in the union";
        }
        bool apex = false;
        for (lop_cu_sf_int *e = a->lop_csi(); e; e = e->next)
            apex = apex || dist(e->pos, position(0, 0, 1)) < resabs;
        EXPECT_TRUE(apex);
    });
}

// The circle at the top of the capped cylinder is the only edge of its vertex; the cone above
// changing, nothing crosses it, so each candidate curve gives the start of its natural range:
// the own circle at the parameter -pi, (-r, 0, h).
TEST_F(LopVertexAttrib, AVertexOnALoneClosedEdge) {
    trial([] {
        obri_test::lop_body cyl = obri_test::make_capped_cylinder_body(1.0, 2.0, 0.5, 3.0);
        VERTEX *v = cyl.vertices[1];
        FACE *cone_face = cyl.faces[2];
        one_face_tweak op(cone_face, plane(position(0, 0, 2.5), unit_vector(0, 0, 1)));
        int ok = 0;
        ATTRIB_LOP_VERTEX *a = new ATTRIB_LOP_VERTEX(v, cone_face, op.tool, op.t.inter_box(), &op.t, 0, ok);
        EXPECT_EQ(a->no_of_edges(), 2) << "the circle arrives once in each of its faces";
        ASSERT_EQ(a->resolved(), 1);
        EXPECT_LT(dist(a->geom_point(0), position(-1, 0, 2)), resabs);
    });
}

// The new surface round the corner of a raised top, with the two top edges carrying their new
// lines z = 3: the raised corner fits; the old corner and a point above do not.
TEST_F(LopVertexAttrib, CheckPos) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        VERTEX *v = b.vertices[7];
        one_face_tweak op(b.faces[5], raised_top);
        int ok = 0;
        ATTRIB_LOP_VERTEX *a = new ATTRIB_LOP_VERTEX(v, new APOINT(position(2, 2, 3)), &op.t);
        EXPECT_EQ(a->check_pos(position(2, 2, 3)), 0) << "the top edges still on z = 2";
        for (EDGE *e : {edge_between(b, 6, 7), edge_between(b, 5, 7)}) {
            COEDGE *c0 = e->coedge(), *c1 = c0->partner();
            new ATTRIB_LOP_EDGE(e, c0, op.t.get_surface(c0), c1, op.t.get_surface(c1), op.t.inter_box(), ok);
            ASSERT_EQ(ok, 1);
            ASSERT_EQ(n_curves(e), 1);
        }
        EXPECT_EQ(a->check_pos(position(2, 2, 3)), 1);
        EXPECT_EQ(a->check_pos(position(2, 2, 2)), 0);
        EXPECT_EQ(a->check_pos(position(2, 2, 3.5)), 0);
    });
}

// The vertex at the end of the vertical edge's upward coedge: its edge meets the new surface of
// the face beyond the next coedge, the raised top, at (2, 2, 3).
TEST_F(LopVertexAttrib, AtTheEndOfACoedge) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        EDGE *vertical = edge_between(b, 3, 7);
        COEDGE *c = vertical->coedge()->end() == b.vertices[7] ? vertical->coedge() : vertical->coedge()->partner();
        ASSERT_EQ(c->next()->partner()->loop()->face(), b.faces[5]);
        one_face_tweak op(b.faces[5], raised_top);
        int ok = 0;
        ATTRIB_LOP_VERTEX *a = new ATTRIB_LOP_VERTEX(b.vertices[7], c, &op.t, ok);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(a->no_of_edges(), 3);
        ASSERT_EQ(a->resolved(), 1);
        EXPECT_LT(dist(a->geom_point(0), position(2, 2, 3)), resabs);
        // A plane the edge never meets: no candidate, ok cleared.
        one_face_tweak away(b.faces[5], plane(position(0, 5, 0), unit_vector(0, 1, 0)));
        ATTRIB_LOP_VERTEX *none = new ATTRIB_LOP_VERTEX(b.vertices[7], c, &away.t, ok);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(none->no_of_geom_points(), 0);
    });
}

// The vertex to be split: the feet of (2, 2, 2) on every candidate curve round it, the two
// lines x = 0.5, y = ±sqrt(0.75) of the edge along x and the own lines of the other two.
TEST_F(LopVertexAttrib, SplittingVertexTakesTheFeetOnEveryCandidate) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        EDGE *e = edge_between(b, 6, 7);
        box const big(position(-1, -1, -1), position(4, 4, 4));
        int ok = 0;
        new ATTRIB_LOP_EDGE(e, e->coedge(), make_surface(plane(position(0.5, 0, 0), unit_vector(1, 0, 0))),
                            e->coedge()->partner(),
                            make_surface(cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, 1.0)),
                            big, ok);
        ASSERT_EQ(n_curves(e), 2);
        one_face_tweak op(b.faces[5], raised_top);
        ATTRIB_LOP_VERTEX *a = new ATTRIB_LOP_VERTEX(b.vertices[7], &op.t);
        EXPECT_EQ(a->splitting(), 1);
        EXPECT_EQ(a->resolved(), 0);
        EXPECT_EQ(a->all_lop_csi(), nullptr);
        double const s = sqrt(0.75);
        std::vector<position> const want = {position(2, 2, 2), position(0.5, s, 2), position(0.5, -s, 2)};
        ASSERT_EQ(a->no_of_geom_points(), 3);
        for (position const &q : want) {
            int found = 0;
            for (int i = 0; i < 3; ++i)
                found += dist(a->geom_point(i), q) < resabs;
            EXPECT_EQ(found, 1) << q.y();
        }
    });
}

// The sheet [0, 2] x [0, 2] whose edge along y = 0 is split at (s, 0, 0) on one shared line.
obri_test::lop_body split_square(double s) {
    CURVE *bottom = new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0));
    return obri_test::make_sheet_body(
        {position(0, 0, 0), position(s, 0, 0), position(2 * s, 0, 0), position(2, 2, 0), position(0, 2, 0)},
        {bottom, bottom, new STRAIGHT(position(2 * s, 0, 0), normalise(vector(2 - 2 * s, 2, 0))),
         new STRAIGHT(position(2, 2, 0), unit_vector(-1, 0, 0)), new STRAIGHT(position(0, 2, 0), unit_vector(0, -1, 0))});
}

// Halfway by length between a vertex going to (-1, 0, 0) and a fixed one at (2, 0, 0): the
// midpoint (0.5, 0, 0).
TEST_F(LopVertexAttrib, ByLengthBetweenTwoSettledVertices) {
    trial([] {
        obri_test::lop_body sq = split_square(1.0);
        new ATTRIB_LOP_VERTEX(sq.vertices[0], new APOINT(position(-1, 0, 0)), nullptr);
        new ATTRIB_LOP_VERTEX(sq.vertices[2]);
        COEDGE *c = sq.edges[1]->coedge();
        ASSERT_EQ(c->start(), sq.vertices[1]);
        ASSERT_EQ(lop_indeterminate_vertex(c), 1);
        int ok = 0;
        ATTRIB_LOP_VERTEX *a = new ATTRIB_LOP_VERTEX(sq.vertices[1], sq.faces[0], nullptr, c, ok);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(a->tweak(), nullptr);
        EXPECT_EQ(a->no_of_edges(), 2);
        ASSERT_EQ(a->resolved(), 1);
        EXPECT_LT(dist(a->geom_point(0), position(0.5, 0, 0)), resabs);
    });
}

// A run whose edges have no length has no place by length (no division by a zero length),
// with or without settled vertices at its ends.
TEST_F(LopVertexAttrib, ARunOfNoLengthGivesNoCandidate) {
    for (int settled = 0; settled < 2; ++settled) {
        trial([&] {
            obri_test::lop_body sq = split_square(0.0);
            if (settled) {
                new ATTRIB_LOP_VERTEX(sq.vertices[0]);
                new ATTRIB_LOP_VERTEX(sq.vertices[2]);
            }
            int ok = 0;
            ATTRIB_LOP_VERTEX *a =
                new ATTRIB_LOP_VERTEX(sq.vertices[1], sq.faces[0], nullptr, sq.edges[1]->coedge(), ok);
            EXPECT_EQ(ok, 1);
            EXPECT_EQ(lop_error_set(), 0) << "settled " << settled;
            if (settled) {
                EXPECT_EQ(a->no_of_geom_points(), 0);
            }
            lop_init();
        });
    }
}

// The unit circle split at the angles 0 and 1 with neither vertex settled: for the vertex at
// angle 1, d = 1 of L = 2 pi, the candidates at the fractions d / L and (L - d) / L of the
// circle's range, the angles 1 and -1.
TEST_F(LopVertexAttrib, ByLengthOnAFullCircle) {
    trial([] {
        CURVE *circle = new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
        obri_test::lop_body disc =
            obri_test::make_sheet_body({position(1, 0, 0), position(cos(1.0), sin(1.0), 0)}, {circle, circle});
        COEDGE *c = disc.edges[1]->coedge();
        ASSERT_EQ(c->start(), disc.vertices[1]);
        int ok = 0;
        ATTRIB_LOP_VERTEX *a = new ATTRIB_LOP_VERTEX(disc.vertices[1], disc.faces[0], nullptr, c, ok);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(a->resolved(), 0);
        ASSERT_EQ(a->no_of_geom_points(), 2);
        for (position const &q : {position(cos(1.0), sin(1.0), 0), position(cos(1.0), -sin(1.0), 0)}) {
            int found = 0;
            for (int i = 0; i < 2; ++i)
                found += dist(a->geom_point(i), q) < resabs;
            EXPECT_EQ(found, 1) << q.y();
        }
    });
}

TEST_F(LopVertexAttrib, FixedAndPrespecified) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        VERTEX *v = b.vertices[7];
        EXPECT_EQ(n_points(v), 1);
        EXPECT_LT(dist(get_point(v, 3), position(2, 2, 2)), resabs);
        ATTRIB_LOP_VERTEX *f = new ATTRIB_LOP_VERTEX(v);
        EXPECT_EQ(f->fixed(), 1);
        EXPECT_EQ(f->resolved(), 1);
        EXPECT_EQ(f->no_of_edges(), 3) << "counted round the vertex";
        EXPECT_EQ(n_points(v), 1);
        EXPECT_LT(dist(get_point(v, 2), position(2, 2, 2)), resabs);
        APOINT *elsewhere = new APOINT(position(5, 5, 5));
        EXPECT_EQ(f->resolve(elsewhere), 1);
        EXPECT_EQ(f->apoint(), nullptr);
        EXPECT_LT(dist(f->geom_point(0), position(2, 2, 2)), resabs) << "a fixed vertex keeps its point";
        EXPECT_LT(dist(f->geom_point(5), position(0, 0, 0)), resabs);
        f->lose();
        ATTRIB_LOP_VERTEX *p = new ATTRIB_LOP_VERTEX(v, elsewhere, nullptr);
        EXPECT_EQ(p->prespecified(), 1);
        EXPECT_EQ(elsewhere->use_count(), 1);
        EXPECT_EQ(n_points(v), 1);
        EXPECT_LT(dist(get_point(v, 0), position(5, 5, 5)), resabs);
        elsewhere->add();
        p->lose();
        EXPECT_EQ(elsewhere->use_count(), 1) << "losing gives the use back";
        elsewhere->remove();
    });
}

TEST_F(LopVertexAttrib, SavingAndCopyAreRefused) {
    int const refused = lop_code("LOP_TWK_BAD_OP_ON_ATT");
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        ATTRIB_LOP_VERTEX *a = new ATTRIB_LOP_VERTEX(b.vertices[7]);
        EXPECT_STREQ(a->type_name(), "lop_vert_att");
        EXPECT_TRUE(is_ATTRIB_LOP_VERTEX(a));
        EXPECT_EQ(a->identity(2), ATTRIB_SYS_TYPE);
        EXPECT_TRUE(*a == *a);
        FILE *fp = tmpfile();
        ENTITY_LIST list;
        list.add(b.body);
        EXPECT_EQ(api_save_entity_list(fp, 1, list).error_number(), refused);
        fclose(fp);
        EXPECT_EQ(obri_test::trapped([&] { a->copy(); }), refused);
        BODY *copy = nullptr;
        EXPECT_EQ(api_copy_body(b.body, copy).error_number(), refused) << "copy_data";
    });
}

// The history copy keeps the candidates: resolving the circle vertex is rolled back to its two.
TEST_F(LopVertexAttrib, TheHistoryCopyPutsTheCandidatesBack) {
    obri_test::lop_body disc;
    ATTRIB_LOP_VERTEX *a = nullptr;
    obri_test::in_board([&] {
        CURVE *circle = new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
        disc = obri_test::make_sheet_body({position(1, 0, 0), position(cos(1.0), sin(1.0), 0)}, {circle, circle});
        int ok = 0;
        a = new ATTRIB_LOP_VERTEX(disc.vertices[1], disc.faces[0], nullptr, disc.edges[1]->coedge(), ok);
    });
    ASSERT_EQ(a->no_of_geom_points(), 2);
    trial([&] {
        a->save_point(1);
        EXPECT_EQ(a->resolved(), 1);
        EXPECT_EQ(a->lop_csi(), nullptr);
    });
    EXPECT_EQ(a->resolved(), 0);
    EXPECT_EQ(a->apoint(), nullptr);
    ASSERT_EQ(a->no_of_geom_points(), 2) << "the candidates back";
    obri_test::in_board([&] {
        a->lose();
        obri_test::lose_body_tree(disc.body);
    });
}

// The operation's destructor loses the vertex attributes round its faces, unless an error is
// pending.
TEST_F(LopVertexAttrib, TweakDestructorLosesThemUnlessAnErrorIsPending) {
    for (int pending = 0; pending < 2; ++pending) {
        trial([&] {
            obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
            VERTEX *v = b.vertices[7];
            new ATTRIB_LOP_VERTEX(v);
            {
                position low(0, 0, 0), high(0, 0, 0);
                int ok = 0;
                TWEAK t(1, &b.faces[5], low, high, ok);
                ASSERT_EQ(ok, 1);
                if (pending)
                    lop_error(lop_code("LOP_TWK_NO_VERT"), 0);
            }
            EXPECT_EQ(find_lop_attrib(v) != nullptr, pending == 1) << "pending " << pending;
            lop_init();
        });
    }
}

}  // namespace

namespace {

// The filleted block [0, 4] x [0, 3] x [0, 2] with a fillet of radius 1: faces bottom, top, the
// sides over the profile (0, 3), (0, 0), (4, 0), (4, 2), then the fillet; the top vertices
// follow the bottom ones in profile order, (3, 3), (0, 3), (0, 0), (4, 0), (4, 2).
obri_test::lop_body fillet_block() { return obri_test::make_fillet_block_body(4, 3, 2, 1); }

// Every vertex and edge round the top of the filleted block, the top raised to z = 3: each
// corner goes up its vertical edge, the two on the fillet's tangent lines included, and each
// new point fits the new surfaces and edge curves round it.
TEST_F(LopVertexAttrib, RaisingTheTopOfAFilletedBlock) {
    trial([] {
        obri_test::lop_body b = fillet_block();
        FACE *top = b.faces[1];
        one_face_tweak op(top, raised_top);
        ASSERT_EQ(op.ok, 1);
        LOOP *l = top->loop();
        COEDGE *c = l->start();
        do {
            int ok = 0;
            COEDGE *p = c->partner();
            new ATTRIB_LOP_EDGE(c->edge(), c, op.t.get_surface(c), p, op.t.get_surface(p), op.t.inter_box(), ok);
            ASSERT_EQ(ok, 1);
            ASSERT_EQ(n_curves(c->edge()), 1);
            c = c->next();
        } while (c != l->start());
        double const xy[5][2] = {{3, 3}, {0, 3}, {0, 0}, {4, 0}, {4, 2}};
        for (int k = 0; k < 5; ++k) {
            VERTEX *v = b.vertices[5 + k];
            int ok = 0;
            ATTRIB_LOP_VERTEX *a = new ATTRIB_LOP_VERTEX(v, top, op.tool, op.t.inter_box(), &op.t, 0, ok);
            EXPECT_EQ(ok, 1) << k;
            ASSERT_EQ(a->resolved(), 1) << k;
            position const want(xy[k][0], xy[k][1], 3);
            EXPECT_LT(dist(a->geom_point(0), want), resabs) << k;
            EXPECT_EQ(a->check_pos(want), 1) << k;
        }
    });
}

// The holed block's top tilted to z = 2 + 0.1 (x - 2): the block's corners go up their vertical
// edges; the vertex on the hole's circle, its only edge, goes to the start of the new edge
// curve, a point on both the cylinder and the tilted plane.
TEST_F(LopVertexAttrib, TiltingTheTopOfAHoledBlock) {
    trial([] {
        obri_test::lop_body b = obri_test::make_holed_block_body(4, 4, 2, 2, 2, 1);
        FACE *top = b.faces[1];
        plane const tilted(position(2, 2, 2), normalise(vector(-0.1, 0, 1)));
        one_face_tweak op(top, tilted);
        EDGE *circle = b.edges[13];
        COEDGE *c = circle->coedge(), *p = c->partner();
        int ok = 0;
        new ATTRIB_LOP_EDGE(circle, c, op.t.get_surface(c), p, op.t.get_surface(p), op.t.inter_box(), ok);
        ASSERT_EQ(ok, 1);
        ASSERT_EQ(n_curves(circle), 1);
        ATTRIB_LOP_VERTEX *a = new ATTRIB_LOP_VERTEX(b.vertices[9], top, op.tool, op.t.inter_box(), &op.t, 0, ok);
        ASSERT_EQ(a->resolved(), 1);
        position const q = a->geom_point(0);
        EXPECT_NEAR(hypot(q.x() - 2, q.y() - 2), 1.0, resabs) << "on the cylinder";
        EXPECT_NEAR(q.z(), 2 + 0.1 * (q.x() - 2), resabs) << "on the tilted plane";
        for (int k = 4; k < 8; ++k) {
            VERTEX *v = b.vertices[k];
            position const old = v->geometry()->coords();
            ATTRIB_LOP_VERTEX *corner = new ATTRIB_LOP_VERTEX(v, top, op.tool, op.t.inter_box(), &op.t, 0, ok);
            ASSERT_EQ(corner->resolved(), 1) << k;
            EXPECT_LT(dist(corner->geom_point(0), position(old.x(), old.y(), 2 + 0.1 * (old.x() - 2))), resabs) << k;
        }
    });
}

// The crossing of the line and the plane moved 5 resabs along the line, given a range of
// uncertainty of half-width `width` about it.
int fuzzy_calls = 0;
double width = 0.0;
curve_surf_int *fuzzy_crossing(curve const &cu, surface const &sf, curve_bounds &, box const &) {
    ++fuzzy_calls;
    straight const &s = static_cast<straight const &>(cu);
    plane const &pl = static_cast<plane const &>(sf);
    double const t = ((pl.root_point - s.root_point) % pl.normal) / (s.direction % pl.normal) + 5 * resabs;
    curve_surf_int *r = new curve_surf_int(nullptr, s.root_point + t * s.direction, t, cur_surf_inside);
    r->fuzzy = 1;
    r->low_param = t - width;
    r->high_param = t + width;
    return r;
}

// The fillet face changing to the chamfer plane x + y = 6: its vertex at the top of the tangent
// line (3, 3, 2) takes the crossing of the lateral top edge. When that crossing is uncertain over
// more than 10 resabs and does not fit the surfaces round the vertex, the edges tangent across
// it are tried instead, here the tangent line against the top: the point moves up that line.
TEST_F(LopVertexAttrib, AnUncertainCrossingThatDoesNotFitIsTriedAgainAcrossTheTangency) {
    struct row {
        double half_width;
        int calls;
        vector moved;
    } const rows[] = {{2 * resabs, 1, vector(-5 * resabs, 0, 0)}, {0.01, 2, vector(0, 0, 5 * resabs)}};
    for (row const &r : rows) {
        trial([&] {
            obri_test::lop_body b = fillet_block();
            FACE *fillet = b.faces.back();
            one_face_tweak op(fillet, plane(position(3, 3, 0), normalise(vector(1, 1, 0))));
            curve_surf_intersector reg(1, 1, fuzzy_crossing);
            fuzzy_calls = 0;
            width = r.half_width;
            int ok = 0;
            ATTRIB_LOP_VERTEX *a =
                new ATTRIB_LOP_VERTEX(b.vertices[5], fillet, op.tool, op.t.inter_box(), &op.t, 0, ok);
            EXPECT_EQ(fuzzy_calls, r.calls) << r.half_width;
            ASSERT_EQ(a->resolved(), 1) << r.half_width;
            EXPECT_LT(dist(a->geom_point(0), position(3, 3, 2) + r.moved), 0.1 * resabs) << r.half_width;
        });
    }
}

// The fillet and its face y = 3 both blend faces, so the tangent line x = 3, y = 3 between them
// is a cross edge; the top rises to z = 3 and its edges carry their new curves. Crossing the
// curves of the other edges with the cross edge's gives (3, 3, 3); without crossing curves
// (use_cci 0) only an edge away from every cross edge is crossed, and a vertex of three edges
// has none.
TEST_F(LopVertexAttrib, CrossEdgeCurvesMeetTheOthers) {
    for (int use_cci = 0; use_cci < 2; ++use_cci) {
        trial([&] {
            obri_test::lop_body b = fillet_block();
            FACE *top = b.faces[1], *fillet = b.faces.back();
            new ATTRIB_BLEND_FACE(fillet, 1.0, 1);
            new ATTRIB_BLEND_FACE(b.faces[2], 1.0, 1);
            one_face_tweak op(top, raised_top);
            COEDGE *c = top->loop()->start();
            do {
                int ok = 0;
                COEDGE *p = c->partner();
                new ATTRIB_LOP_EDGE(c->edge(), c, op.t.get_surface(c), p, op.t.get_surface(p), op.t.inter_box(), ok);
                c = c->next();
            } while (c != top->loop()->start());
            int ok = 0;
            ATTRIB_LOP_VERTEX *a =
                new ATTRIB_LOP_VERTEX(b.vertices[5], top, op.tool, op.t.inter_box(), &op.t, use_cci, ok);
            EXPECT_EQ(a->no_of_edges(), 3);
            if (use_cci) {
                ASSERT_EQ(a->resolved(), 1);
                EXPECT_LT(dist(a->geom_point(0), position(3, 3, 3)), resabs);
            } else {
                EXPECT_EQ(a->resolved(), 0);
                EXPECT_EQ(a->no_of_geom_points(), 0);
            }
        });
    }
}

}  // namespace
