/*
 * Exercises moving faces of small solid bodies, both through api_move_faces and by driving a MOVE
 * object step by step. The end-to-end tests build a body, move some faces, then compare topology,
 * volume and geometry with values worked out by hand. The stepwise tests construct a MOVE, call
 * check and then prespecify_edge, and look at the attributes left on edges before any solving. To
 * see that same early state during a full API call, a phase hook counts settled edges and vertices
 * into file-level variables that the test reads afterwards.
 */
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/move.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/roundkit/blend_attribs.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/facemover/lop_result_check.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using obri_test::trial;

using Move = FacemoverTest;

// Passed for both position arguments of every move in these tests.
position const none(0, 0, 0);

// What the solver finds settled when it starts: prespecified edges and vertices.
struct settled {
    int edges = 0, vertices = 0;
};
// The hook receives nothing but a phase number, so the body to inspect and the totals travel
// through these variables. hook_scope must set them before the move starts.
BODY *watched = nullptr;
settled seen;
int first_phase_seen = 0;

// Walks the watched body at the first signal of phase 1 and adds up what is already prespecified.
// Later signals return at once, so work done after that moment cannot alter the totals.
void count_settled(int phase) {
    if (phase != 1 || first_phase_seen)
        return;
    first_phase_seen = 1;
    // Edges and vertices share one list, since both are compared as ENTITY pointers. A block edge
    // is reached from two coedges and a block corner from three faces, so without this list the
    // four settled top edges would count as eight.
    std::vector<ENTITY *> met;
    auto first_time = [&](ENTITY *e) {
        for (ENTITY *x : met)
            if (x == e)
                return false;
        met.push_back(e);
        return true;
    };
    for (LUMP *l = watched->lump(); l; l = l->next())
        for (SHELL *sh = l->shell(); sh; sh = sh->next())
            for (FACE *f = sh->face(); f; f = f->next())
                for (LOOP *lp = f->loop(); lp; lp = lp->next()) {
                    // Loops are circular: the walk stops on coming back to the start coedge, so it
                    // relies on closed loops. Taking the start vertex of each coedge is enough to
                    // reach every vertex of a closed loop, including the single vertex of a
                    // circular edge.
                    COEDGE *c = lp->start();
                    do {
                        if (first_time(c->edge()))
                            if (ATTRIB_LOP_EDGE *a = find_lop_attrib(c->edge()))
                                seen.edges += a->prespecified();
                        if (first_time(c->start()))
                            if (ATTRIB_LOP_VERTEX *a = find_lop_attrib(c->start()))
                                seen.vertices += a->prespecified();
                        c = c->next();
                    } while (c != lp->start());
                }
}

// Installs the hook for the length of a block and removes it on every way out, a failed ASSERT
// included. The totals are cleared on entry but not on exit, so they can still be read after the
// scope closes.
struct hook_scope {
    explicit hook_scope(BODY *b) {
        watched = b;
        seen = settled();
        first_phase_seen = 0;
        lop_phase_hook = count_settled;
    }
    ~hook_scope() { lop_phase_hook = nullptr; }
};

// The 4 x 3 x 2 block has volume 24, and the hole of radius 0.5 through its height 2 takes away pi
// * 0.25 * 2, leaving about 22.43.
double const hole_volume = 24.0 - M_PI * 0.25 * 2.0;

// The moves of one table: what is settled before the solver, the volume after, and where the
// hole's circles end up.
TEST_F(Move, MovesOfTheBlockAndTheHole) {
    struct row {
        char const *what;
        bool hole;
        transf move;
        // The expected counts follow which neighbouring planes the move maps onto themselves. A
        // shift along z keeps all four sides, giving 4 edges and 4 vertices. A shift along x keeps
        // just the two y sides, and each top corner also touches an x side, giving 2 edges and no
        // vertices.
        int edges, vertices;
        double volume;
        // Transforms compose left to right, so the last row brings the hole's axis (2, 1.5) to the
        // origin, turns, and goes back: the centre stays at x = 2. The sideways row shifts it by
        // 0.5 to 2.5.
        double hole_x;
    } const rows[] = {
        {"top up", false, translate_transf(vector(0, 0, 1)), 4, 4, 36.0, 0},
        {"top sideways", false, translate_transf(vector(1, 0, 0)), 2, 0, 24.0, 0},
        {"hole sideways", true, translate_transf(vector(0.5, 0, 0)), 2, 2, hole_volume, 2.5},
        {"hole turned about its axis", true,
         translate_transf(vector(-2, -1.5, 0)) * rotate_transf(0.3, vector(0, 0, 1)) * translate_transf(vector(2, 1.5, 0)),
         2, 2, hole_volume, 2.0},
    };
    // An ASSERT that fails inside the lambda returns from the lambda alone, so the remaining rows
    // still run.
    for (row const &r : rows)
        trial([&] {
            SCOPED_TRACE(r.what);
            FACE *f = nullptr;
            BODY *body = nullptr;
            // Both holders live outside the branch because the circle check at the end still needs
            // the edge list of h.
            obri_test::block_body b;
            obri_test::lop_body h;
            if (r.hole) {
                h = obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5);
                f = h.faces.back();
                body = h.body;
            } else {
                b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
                f = b.faces[5];
                body = b.body;
            }
            {
                // The inner block takes the hook away as soon as the move is done, before the
                // result checks run.
                hook_scope hook(body);
                outcome const o = api_move_faces(1, &f, r.move, none, none);
                ASSERT_TRUE(o.ok()) << o.error_number() << " " << lop_pending_error();
            }
            EXPECT_EQ(seen.edges, r.edges);
            EXPECT_EQ(seen.vertices, r.vertices);
            facemover_test::check_solid(body);
            EXPECT_NEAR(facemover_test::volume(body), r.volume, 1e-6);
            // The working attributes of the operation must all be gone once the API call returns.
            EXPECT_EQ(facemover_test::lop_attribs_on(body), 0);
            facemover_test::expect_round_trip(body);
            if (r.hole)
                for (int k = 12; k < 14; ++k) {
                    // The block's own 12 edges come first, so 12 and 13 are the hole's two
                    // circles. The cast is unchecked and relies on their curves still being
                    // ellipses after the move.
                    ellipse const &e = static_cast<ellipse const &>(h.edges[k]->geometry()->equation());
                    EXPECT_NEAR(e.centre.x(), r.hole_x, 1e-9);
                    EXPECT_NEAR(e.centre.y(), 1.5, 1e-9);
                }
        });
}

// Argument checks: a transform that is not a rigid move, or moves nothing, is refused.
TEST_F(Move, TransformChecks) {
    struct row {
        char const *what;
        transf t;
        bool ok;
    } const rows[] = {
        {"identity", transf(), false},
        {"scale 2", scale_transf(2.0), false},
        {"reflection", reflect_transf(vector(1, 0, 0)), false},
        {"ten resabs", translate_transf(vector(0, 0, 10 * resabs)), true},
    };
    for (row const &r : rows)
        trial([&] {
            SCOPED_TRACE(r.what);
            obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
            FACE *top = b.faces[5];
            outcome const o = api_move_faces(1, &top, r.t, none, none);
            if (r.ok) {
                EXPECT_TRUE(o.ok()) << o.error_number();
                // The top has area 4 * 3 = 12 and the height grows from 2 to 2 + 10 * resabs, so
                // the tiny move must really show in the volume and not merely be accepted.
                EXPECT_NEAR(facemover_test::volume(b.body), 12.0 * (2 + 10 * resabs), 1e-9);
            } else {
                EXPECT_EQ(o.error_number(), lop_code("LOP_MOVE_BAD_TRANSFORM"));
            }
        });
    // The transform here is a valid one, which leaves the face count of zero as the reason for the
    // refusal.
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        FACE *top = b.faces[5];
        EXPECT_EQ(api_move_faces(0, &top, translate_transf(vector(0, 0, 1)), none, none).error_number(),
                  lop_code("LOP_TWK_NO_FACE"));
    });
}

TEST_F(Move, TraceLine) {
    facemover_test::debug_level api("api", 20);
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        FACE *top = b.faces[5];
        // The comparison is exact, so at this level a successful call must write this one line and
        // nothing more.
        std::string const text = facemover_test::debug_text(
            [&] { api_move_faces(1, &top, translate_transf(vector(0, 0, 1)), none, none); });
        EXPECT_EQ(text, "calling api_move_faces\n");
    });
}

// The move is kept in the body's own coordinates.
TEST_F(Move, TheMoveInBodySpace) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        // Body point p now sits at p + (10, 0, 0) in world space, which separates the two
        // coordinate systems.
        b.body->set_transform(new TRANSFORM(translate_transf(vector(10, 0, 0))));
        FACE *top = b.faces[5];
        int ok = 0;
        {
            // A pure shift of the body leaves a translation vector unchanged, so the move must
            // read (0, 0, 1) in body space too. The block ends the first MOVE before a second is
            // built on the same face.
            MOVE m(1, &top, translate_transf(vector(0, 0, 1)), none, none, ok);
            ASSERT_EQ(ok, 1);
            vector const d = position(1, 2, 3) * m.tf() - position(1, 2, 3);
            EXPECT_LT((d - vector(0, 0, 1)).len(), 1e-12);
        }
        double const a = 0.4;
        MOVE m(1, &top, rotate_transf(a, vector(0, 0, 1)), none, none, ok);
        ASSERT_EQ(ok, 1);
        // The rotation is about the world z axis, which passes through x = -10 in body
        // coordinates, so that point must stay fixed. A transform stored without conversion would
        // swing it round.
        EXPECT_LT((position(-10, 0, 0) * m.tf() - position(-10, 0, 0)).len(), 1e-12) << "on the axis";
        position const p(1, 0, 0);
        // Body point (1, 0, 0) is (11, 0, 0) in the world, turns to (11 cos a, 11 sin a, 0), and
        // loses 10 in x on the way back. For a = 0.4 that is about (0.132, 4.284, 0).
        position const want(-10 + 11 * cos(a), 11 * sin(a), 0);
        EXPECT_LT((p * m.tf() - want).len(), 1e-12);
    });
}

// The pre-pass on edges between two moved faces.
TEST_F(Move, EdgesBetweenMovedFaces) {
    transf const t = translate_transf(vector(1, 0, 0));
    // The block's top and its side x = 4 with or without its y-sides: the shared edge gets its
    // pcurves only when every face round both its vertices moves.
    for (bool all : {false, true})
        trial([&] {
            SCOPED_TRACE(all);
            obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
            // Pcurves are fitted first so that the shared edge has some to carry along with the
            // move.
            for (FACE *f : b.faces)
                obri_test::lop_detail::fit_pcurves(f);
            std::vector<FACE *> faces = {b.faces[5], b.faces[1]};
            if (all) {
                faces.push_back(b.faces[2]);
                faces.push_back(b.faces[3]);
            }
            EDGE *shared = nullptr;
            for (EDGE *e : b.edges)
                if (e->start_pos().x() > 3 && e->end_pos().x() > 3 && e->start_pos().z() > 1 && e->end_pos().z() > 1)
                    shared = e;
            ASSERT_NE(shared, nullptr);
            int ok = 0;
            MOVE m(static_cast<int>(faces.size()), faces.data(), t, none, none, ok);
            ASSERT_EQ(ok, 1);
            ASSERT_EQ(m.check(), 1);
            ASSERT_EQ(m.prespecify_edge(), 1);
            ATTRIB_LOP_EDGE *a = find_lop_attrib(shared);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->prespecified(), 1);
            // Finding the parameter of a point and evaluating there returns the same point only if
            // it lies on the curve. The edge at x = 4, z = 2 shifted by 1 must pass through (5, 1,
            // 2).
            position const p = a->cu()->equation().eval_position(a->cu()->equation().param(position(5, 1, 2)));
            EXPECT_LT((p - position(5, 1, 2)).len(), 1e-9) << "the translated line";
            // The new curve is expected in both cases, but the pcurves on either side only when
            // the y sides move as well, since each end vertex touches one of them.
            EXPECT_EQ(a->pcu(0) != nullptr, all);
            EXPECT_EQ(a->pcu(1) != nullptr, all);
            // Between two moved faces no surface is extended.
            COEDGE *c = shared->coedge();
            EXPECT_EQ(m.extend_sf(c), nullptr);
            EXPECT_EQ(m.extend_sf(c->partner()), nullptr);
        });
}

// Two moved faces on one plane: their edge is the solver's.
TEST_F(Move, TwoMovedFacesOnOnePlane) {
    trial([] {
        // The block [0, 4] x [0, 3] x [0, 2] with its top split along x = 2.
        obri_test::lop_body b = obri_test::make_polyhedron_body(
            {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {0, 0, 2}, {4, 0, 2}, {4, 3, 2}, {0, 3, 2}, {2, 0, 2}, {2, 3, 2}},
            {{0, 3, 2, 1}, {0, 1, 5, 8, 4}, {1, 2, 6, 5}, {2, 3, 7, 9, 6}, {3, 0, 4, 7}, {4, 8, 9, 7}, {8, 5, 6, 9}});
        EXPECT_NEAR(facemover_test::volume(b.body), 24.0, 1e-9);
        FACE *tops[2] = {b.faces[5], b.faces[6]};
        int ok = 0;
        MOVE m(2, tops, translate_transf(vector(0, 0, 1)), none, none, ok);
        ASSERT_EQ(ok, 1);
        ASSERT_EQ(m.check(), 1);
        ASSERT_EQ(m.prespecify_edge(), 1);
        // The edge between the halves has coincident planes on both sides, so intersecting them
        // gives no curve. It must carry no attribute, while the split rim of the top gives 6
        // edges: two along each y side and one at each x end.
        int split = 0, sides = 0;
        for (EDGE *e : b.edges) {
            bool const middle = fabs(e->start_pos().x() - 2) < 1e-9 && fabs(e->end_pos().x() - 2) < 1e-9 &&
                                e->start_pos().z() > 1 && e->end_pos().z() > 1;
            if (middle)
                split += find_lop_attrib(e) != nullptr;
            else
                sides += find_lop_attrib(e) != nullptr;
        }
        EXPECT_EQ(split, 0);
        EXPECT_EQ(sides, 6);
    });
}

// A bounded spline edge between two moved faces, with a face round one of its vertices staying:
// nothing ahead of the solver.
TEST_F(Move, ABoundedSplineEdgeIsLeftToTheSolver) {
    trial([] {
        obri_test::lop_body b = obri_test::make_curved_top_fillet_body();
        FACE *faces[2] = {b.faces[5], b.faces[1]};
        int ok = 0;
        MOVE m(2, faces, translate_transf(vector(0, 0, 0.5)), none, none, ok);
        ASSERT_EQ(ok, 1);
        ASSERT_EQ(m.check(), 1);
        // Leaving the edge alone is not a failure: the pre-pass still returns 1 and simply puts no
        // attribute on it.
        ASSERT_EQ(m.prespecify_edge(), 1);
        EXPECT_EQ(find_lop_attrib(b.edges[8]), nullptr);
    });
}

// Whether a transform carries a surface onto itself, rotations without translation included.
TEST_F(Move, SurfaceUnchanged) {
    struct row {
        char const *what;
        // The table owns these surfaces, and they are deleted at the end of the test.
        surface *s;
        transf t;
        int want;
    };
    transf const about_z = rotate_transf(0.7, vector(0, 0, 1));
    // This turns about the line through (1, 0, 0) parallel to z, so it has a translation part,
    // while about_z has none. Pairing both with centred and shifted surfaces shows that the axis
    // position counts and not just its direction.
    transf const about_parallel =
        translate_transf(vector(-1, 0, 0)) * rotate_transf(0.7, vector(0, 0, 1)) * translate_transf(vector(1, 0, 0));
    // Two rows are easy to misread. The half turn about x maps the cone's axis line onto itself
    // but reverses the way it widens, so the answer is 0. Scaling maps the plane z = 0 onto itself
    // as a set of points, yet a scaling transform is still expected to give 0.
    row const rows[] = {
        {"cylinder, its axis", new cone(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0), about_z, 1},
        {"cylinder, a parallel axis", new cone(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0),
         about_parallel, 0},
        {"cylinder off the origin, its own axis", new cone(position(1, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0),
         about_parallel, 1},
        {"cylinder off the origin, the z axis", new cone(position(1, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0),
         about_z, 0},
        {"cone, its axis", new cone(position(0, 0, 1), z_axis, vector(1, 0, 0), 1.0, 0.6, 0.8), about_z, 1},
        {"cone off the axis", new cone(position(1, 0, 1), z_axis, vector(1, 0, 0), 1.0, 0.6, 0.8), about_z, 0},
        {"cone, a half turn about x", new cone(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.6, 0.8),
         rotate_transf(M_PI, vector(1, 0, 0)), 0},
        {"torus, its axis", new torus(position(0, 0, 0), z_axis, 3.0, 1.0), about_z, 1},
        {"torus, the x axis", new torus(position(0, 0, 0), z_axis, 3.0, 1.0), rotate_transf(0.7, vector(1, 0, 0)), 0},
        {"torus, a parallel axis", new torus(position(0, 0, 0), z_axis, 3.0, 1.0), about_parallel, 0},
        {"sphere, about its centre", new sphere(position(0, 0, 0), 2.0), about_z, 1},
        {"sphere, about another point", new sphere(position(0, 0, 0), 2.0), about_parallel, 0},
        {"plane, along itself", new plane(position(0, 0, 2), z_axis), translate_transf(vector(1, 1, 0)), 1},
        {"plane, off itself", new plane(position(0, 0, 2), z_axis), translate_transf(vector(0, 0, 1)), 0},
        {"plane, scaled", new plane(position(0, 0, 0), z_axis), scale_transf(2.0), 0},
    };
    trial([&] {
        for (row const &r : rows) {
            SCOPED_TRACE(r.what);
            SURFACE *S = make_surface(*r.s);
            EXPECT_EQ(surface_unchanged(r.t, S), r.want);
            // Each SURFACE is made for one row and released here, separately from the table's own
            // surface.
            S->lose();
        }
    });
    for (row const &r : rows)
        delete r.s;
}

// A fillet among the moved faces is re-blended against its moved support: the same radius,
// tangent to both planes.
TEST_F(Move, AFilletFollowsItsMovedSupport) {
    trial([] {
        obri_test::lop_body f = obri_test::make_fillet_block_body(4, 3, 2, 1);
        FACE *fillet = f.faces[6], *side = f.faces[5], *back = f.faces[2];
        // The attributes attach themselves to the faces they are given, so the pointers are not
        // kept. They mark the fillet as a blend of radius 1 and tie both supports to it, and must
        // be in place before the move.
        new ATTRIB_BLEND_FACE(fillet, 1.0, 1);
        new ATTRIB_BLEND_SUPPORT(side, fillet);
        new ATTRIB_BLEND_SUPPORT(back, fillet);
        FACE *faces[2] = {fillet, side};
        outcome const o = api_move_faces(2, faces, translate_transf(vector(1, 0, 0)), none, none);
        ASSERT_TRUE(o.ok()) << o.error_number();
        facemover_test::check_solid(f.body);
        // The side moves from x = 4 to x = 5 and the back stays at y = 3, so a cylinder of radius
        // 1 touching both has its axis at (4, 2). The three angles lie inside its quarter arc from
        // 0 to pi / 2.
        for (double a : {0.2, 0.8, 1.4}) {
            position const p(4 + cos(a), 2 + sin(a), 1);
            position foot;
            fillet->geometry()->equation().point_perp(p, foot);
            EXPECT_LT((foot - p).len(), 1e-6) << "on the cylinder about (4, 2) at angle " << a;
        }
        // The 5 x 3 x 2 block gives 30, and rounding the corner removes (1 - pi / 4) * 2, which
        // leaves about 29.57.
        EXPECT_NEAR(facemover_test::volume(f.body), 5.0 * 3.0 * 2.0 - (1.0 - M_PI / 4) * 2.0, 1e-5);
    });
}

// Every driver converts the pipes among and next to its faces first: the block's top moved up
// turns its pipe fillet into a rolling-ball blend, which then meets the raised top.
TEST_F(Move, PipesNextToTheMovedFacesAreConvertedFirst) {
    trial([] {
        obri_test::lop_body b = obri_test::make_pipe_fillet_block_body(4, 3, 2, 1);
        FACE *top = b.faces[1], *fillet = b.faces.back();
        outcome const o = api_move_faces(1, &top, translate_transf(vector(0, 0, 0.5)), none, none);
        ASSERT_TRUE(o.ok()) << o.error_number();
        // The surface type is read after the move, from the same face that began with a pipe.
        EXPECT_TRUE(SUR_is_rb_blend(fillet->geometry()->equation()));
        facemover_test::check_solid(b.body);
        // The cross-section is 12 less the rounded corner's 1 - pi / 4, and the height goes from 2
        // to 2.5, giving about 29.46. A fillet that stopped at the old top would not reach this
        // volume.
        EXPECT_NEAR(facemover_test::volume(b.body), (12.0 - (1.0 - M_PI / 4)) * 2.5, 1e-5);
        EXPECT_EQ(facemover_test::lop_attribs_on(b.body), 0);
    });
}

}  // namespace
