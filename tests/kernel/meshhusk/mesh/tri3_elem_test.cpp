/*
 * The tests check a flat three-node surface element: its geometry in element parameters, its
 * records and history, its self-check and the way refinement enters new pieces in a tree. Element
 * parameters are weights, the first on node 2, the second on node 0 and the rest on node 1, and
 * the expected numbers in the geometry tests follow from that. unit_triangle supplies the basic
 * shape, and checked_mesh adds a curve piece linked to it by attributes in both directions.
 * Refinement runs through replaceable hooks, so a test that sets them has to put the previous ones
 * back. Most tests switch logging off and leave their entities to mesh_maker, while those about
 * bulletins and history run logged operations and lose their entities themselves.
 */
#include "kernel/meshhusk/mesh/tri3_elem.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/savres/history_section.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/zk_husk/history/history_manager.h"
#include "kernel/kerndata/data/method.h"
#include "kernel/kerndata/data/restore_def.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/par_tree.h"
#include "kernel/meshhusk/mesh/triangulation.h"
#include "tests/kernel/meshhusk/mesh/mesh_test_support.h"
#include "tests/kernel/meshhusk/mesh/tri3_mesh_support.h"
#include "tests/support/test_helpers.h"
#include "tests/support/trapped_modeller_test.h"

namespace {

using namespace tri3_test;

// Run inside error handling, as the mesh code runs: floating-point faults trap.
class Triangles : public TrappedModellerTest {};

// The tolerance applies to each coordinate separately. Vectors are compared here as well, after
// their components are wrapped in a position.
void expect_pos(position const &p, double x, double y, double z, double tol = 1e-12) {
    EXPECT_NEAR(p.x(), x, tol);
    EXPECT_NEAR(p.y(), y, tol);
    EXPECT_NEAR(p.z(), z, tol);
}

// Gives the text that a debug routine writes to a file, so that expected messages can embed it and
// do not depend on how boxes and points are formatted.
std::string printed(std::function<void(FILE *)> f) {
    entity_test::captured_file out;
    f(out.fp());
    return out.text();
}

// The triangle N0 (0, 0, 0), N1 (1, 0, 0), N2 (0, 1, 0), (u, v) = (x, y), a neighbour on each side.
struct unit_triangle {
    TRI3_ELEM *t;
    TRI3_ELEM *n[3];
    explicit unit_triangle(mesh_maker &mk) {
        t = mk.tri(mk.node(0, 0), mk.node(1, 0), mk.node(0, 1));
        for (int i = 0; i < 3; ++i) {
            // The neighbours are empty elements that do not point back. The tests compare them by
            // address only.
            n[i] = mk.keep(new TRI3_ELEM);
            t->set_element(i, n[i]);
        }
    }
    position at(int i) const { return t->index_node(i)->coords(); }
};

// Weights in action: (0, 0) is node 1, (1, 0) is node 2 and (0, 1) is node 0. The cases share one
// triangle and leave it unchanged, so their order does not matter.
TEST_F(Triangles, PointsNodesSidesAndParameters) {
    logging_off_scope quiet;
    mesh_maker mk;
    unit_triangle u(mk);
    TRI3_ELEM *t = u.t;
    struct {
        char const *name;
        std::function<void()> run;
    } const cases[] = {
        {"a point on side 0 is no node and has neighbour 0",
         [&] {
             par_pos const e(0, 0.5);  // half node 0, half node 1
             expect_pos(t->eval_position(e), 0.5, 0, 0);
             EXPECT_EQ(t->eval_node(e), nullptr);
             EXPECT_EQ(t->eval_neighbor(e), u.n[0]);
             unit_vector const d = t->eval_side_deriv(e);
             expect_pos(position(d.x(), d.y(), d.z()), 1, 0, 0);
         }},
        {"node 1 is a node and has no neighbour",
         [&] {
             par_pos const e(0, 0);
             EXPECT_EQ(t->eval_node(e), t->index_node(1));
             // At a corner two sides meet, so no single neighbour is named and the answer is null.
             EXPECT_EQ(t->eval_neighbor(e), nullptr);
             EXPECT_EQ(t->eval_node(par_pos(1, 0)), t->index_node(2));
             EXPECT_EQ(t->eval_node(par_pos(0, 1)), t->index_node(0));
             EXPECT_EQ(t->eval_node(par_pos(0.3, 0.3)), nullptr);
             EXPECT_EQ(t->eval_neighbor(par_pos(0.3, 0.3)), nullptr);
             // A point on no side has no side direction, and the x axis comes back in its place.
             unit_vector const none = t->eval_side_deriv(par_pos(0.3, 0.3));
             expect_pos(position(none.x(), none.y(), none.z()), 1, 0, 0);
             EXPECT_EQ(t->eval_neighbor(par_pos(0.5, 0.5)), u.n[2]);  // (0, 0.5, 0)
             EXPECT_EQ(t->eval_neighbor(par_pos(0.5, 0)), u.n[1]);    // (0.5, 0.5, 0)
             // The weight left for node 1 is 0.001, which puts the point 0.001 from side 2, far
             // more than resabs, so it counts as interior.
             EXPECT_EQ(t->eval_neighbor(par_pos(0.5, 0.5 - 1e-3)), nullptr);
         }},
        {"inside in element parameters, within resabs over the size",
         [&] {
             // The tolerance in parameters is resabs divided by the size of the triangle, which is
             // 1 here.
             double const tol = resabs / 1.0;
             EXPECT_TRUE(t->inside(par_pos(-tol / 2, 0.5)));
             EXPECT_FALSE(t->inside(par_pos(-2 * tol, 0.5)));
             // The weights sum to 1.2, which leaves -0.2 for node 1 and puts the point beyond side
             // 2's opposite corner limits.
             EXPECT_FALSE(t->inside(par_pos(0.6, 0.6)));
             EXPECT_TRUE(t->inside(par_pos(0.5, 0.5)));
             EXPECT_TRUE(t->inside(position(0.2, 0.2, 7)));  // off the plane: still inside
             // The same tolerance seen in space: half of resabs outside side 2 still counts as
             // inside, twice resabs does not.
             EXPECT_TRUE(t->inside(position(-resabs / 2, 0.2, 0)));
             EXPECT_FALSE(t->inside(position(-2 * resabs, 0.2, 0)));
             EXPECT_FALSE(t->inside(position(0.6, 0.6, 0)));
         }},
        {"closest points are bounded in element parameters",
         [&] {
             par_pos e;
             // The projection has weights -10 on node 2, -10 on node 1 and 21 on node 0. Bounding
             // gives 0 and 1, which is node 0.
             expect_pos(t->closest_point(position(-10, -10, 3), NULL_REF, e), 0, 0, 0);
             EXPECT_EQ(e.u, 0.0);
             EXPECT_EQ(e.v, 1.0);
             // Beyond the middle of side 1: a point of side 1 (t = 0), bounded along s, not the
             // nearest point (0.5, 0.5).
             position const f = t->closest_point(position(0.6, 0.6, 0), NULL_REF, e);
             // The weight on node 0 is -0.2 and is raised to 0, while the 0.6 on node 2 stays. The
             // point is then 0.6 of node 2 and 0.4 of node 1, or (0.4, 0.6, 0).
             EXPECT_NEAR(e.v, 0.0, 1e-15);
             EXPECT_NEAR(e.u, 0.6, 1e-12);
             expect_pos(f, 0.4, 0.6, 0);
             expect_pos(t->closest_point(position(0.2, 0.3, -4), NULL_REF, e), 0.2, 0.3, 0);
             // Left of side 2 but past s + t = 1: the corner, not the side point (0, 0.5, 0).
             expect_pos(t->closest_point(position(-1, 0.5, 0), NULL_REF, e), 0, 0, 0);
             position foot;
             unit_vector normal;
             surf_princurv curv;
             t->point_perp(position(0.25, 0.25, 2), foot, normal, curv, NULL_REF, e);
             expect_pos(foot, 0.25, 0.25, 0);
             expect_pos(position(normal.x(), normal.y(), normal.z()), 0, 0, 1);
             EXPECT_EQ(curv.cur1, 0.0);
             EXPECT_EQ(curv.cur2, 0.0);
             // The first direction runs from node 1 to node 0. The second is the normal crossed
             // with it: (0, 0, 1) x (-1, 0, 0) = (0, -1, 0).
             expect_pos(position(curv.dir1.x(), curv.dir1.y(), curv.dir1.z()), -1, 0, 0);
             expect_pos(position(curv.dir2.x(), curv.dir2.y(), curv.dir2.z()), 0, -1, 0);
         }},
        {"element and mesh parameters convert both ways",
         [&] {
             par_pos const corners[3][2] = {{par_pos(0, 0), par_pos(0, 1)},
                                            {par_pos(1, 0), par_pos(0, 0)},
                                            {par_pos(0, 1), par_pos(1, 0)}};
             // The three corners fix the linear map between the two parameter spaces completely.
             for (auto const &c : corners) {
                 par_pos const e = t->element_parameters(c[0]);
                 EXPECT_NEAR(e.u, c[1].u, 1e-15);
                 EXPECT_NEAR(e.v, c[1].v, 1e-15);
             }
             // Two of the points lie well outside the triangle: the conversion is linear and is
             // not bounded to the element.
             par_pos const uvs[] = {par_pos(0.25, 0.5), par_pos(-3, 2), par_pos(0.1, 0.1), par_pos(7, -0.5)};
             for (par_pos const &uv : uvs) {
                 par_pos const back = t->mesh_parameters(t->element_parameters(uv));
                 EXPECT_NEAR(back.u, uv.u, 1e-12);
                 EXPECT_NEAR(back.v, uv.v, 1e-12);
             }
             par_vec const d = t->mesh_direction(par_vec(1, 0), par_pos(0, 0));
             EXPECT_EQ(d.u, -1.0);
             EXPECT_EQ(d.v, 0.0);
             // The height above the plane is dropped. y = 0.5 is the weight on node 2, and 1 -
             // 0.25 - 0.5 = 0.25 is left for node 0.
             par_pos const p = t->param(position(0.25, 0.5, 3));
             EXPECT_NEAR(p.u, 0.5, 1e-15);
             EXPECT_NEAR(p.v, 0.25, 1e-15);
         }},
        {"a triangle whose (u, v) are its x and y has unit first derivatives",
         [&] {
             position pos;
             vector d1[2], d2[3];
             // The array holds one pointer for each order of derivative: two first derivatives,
             // then three second ones, which vanish on a flat element.
             vector *derivs[2] = {d1, d2};
             t->evaluate(par_pos(0.2, 0.3), pos, derivs);
             expect_pos(pos, 0.5, 0.2, 0);
             expect_pos(position(d1[0].x(), d1[0].y(), d1[0].z()), 1, 0, 0);
             expect_pos(position(d1[1].x(), d1[1].y(), d1[1].z()), 0, 1, 0);
             for (vector const &v : d2)
                 EXPECT_EQ(v.len(), 0.0);
             vector only[2];
             // The null entry asks for no second derivatives, and NULL_REF skips the position.
             vector *first[2] = {only, nullptr};
             t->evaluate(par_pos(0.2, 0.3), NULL_REF, first);
             expect_pos(position(only[1].x(), only[1].y(), only[1].z()), 0, 1, 0);
         }},
        {"directions fit the sides by least squares",
         [&] {
             par_vec const a = t->param_unitvec(unit_vector(-1, 0, 0), par_pos(0, 0));
             EXPECT_NEAR(a.u, 1.0, 1e-15);
             EXPECT_NEAR(a.v, 0.0, 1e-15);
             // A direction along the normal has no part in the plane, so the best fit is zero in
             // both components.
             par_vec const b = t->param_unitvec(unit_vector(0, 0, 1), par_pos(0, 0));
             EXPECT_NEAR(b.u, 0.0, 1e-15);
             EXPECT_NEAR(b.v, 0.0, 1e-15);
             unit_vector d1, d2;
             // From node 1 the first direction points to node 2 and the second to node 0, both of
             // unit length.
             t->get_node_directions(t->index_node(1), d1, d2);
             expect_pos(position(d1.x(), d1.y(), d1.z()), -M_SQRT1_2, M_SQRT1_2, 0);
             expect_pos(position(d2.x(), d2.y(), d2.z()), -1, 0, 0);
             surf_normcone const c = t->normal_cone(0);
             EXPECT_EQ(c.axis.z(), 1.0);
             EXPECT_EQ(c.angle, 0.0);
         }},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

TEST_F(Triangles, ClosestPointTracesUnderElement) {
    logging_off_scope quiet;
    mesh_maker mk;
    unit_triangle u(mk);
    // At the usual debug level the call prints nothing, which shows that the later text comes from
    // the raised level.
    std::string const quiet_text = debug_text([&] { u.t->closest_point(position(0.2, 0.2, 1), NULL_REF, NULL_REF); });
    EXPECT_EQ(quiet_text, "");
    std::string const text = debug_text([&] {
        element_module_header.level = 30;
        u.t->closest_point(position(0.2, 0.2, 1), NULL_REF, NULL_REF);
        // The level belongs to the module, not to this call, so it has to go back to 0 or later
        // tests would print too.
        element_module_header.level = 0;
    });
    char const *const parts[] = {"Calling tri3 closest point with ", "Projected uv is ", "Bounded uv is ", "Foot is "};
    size_t at = 0;
    for (char const *p : parts) {
        // Searching on from the previous match makes the order of the four parts count, not just
        // their presence.
        size_t const found = text.find(p, at);
        ASSERT_NE(found, std::string::npos) << p << " in " << text;
        // A part must open a line: it is either at the very start or right behind a line break.
        EXPECT_EQ(found == 0 || text[found - 1] == '\n', true) << p;
        at = found;
    }
    EXPECT_EQ(text.back(), '\n');
}

// The foot every inversion of a mesh compares is the nearest point of the triangle in object
// space, with element parameters that give it back; closest_point keeps its bound in element
// parameters.
TEST_F(Triangles, NearestPointsAreNearestInObjectSpace) {
    logging_off_scope quiet;
    struct shape {
        char const *name;
        position n0, n1, n2;
        double tol;  // a thin triangle's weights lose digits
    } const shapes[] = {
        {"unit", position(0, 0, 0), position(1, 0, 0), position(0, 1, 0), 1e-12},
        {"tilted", position(0, 0, 0), position(2, 0, 1), position(0.5, 1.5, -0.5), 1e-12},
        {"obtuse at node 0", position(0, 0, 0), position(1, 0, 0), position(-3, 0.4, 0.2), 1e-12},
        {"thin", position(0, 0, 0), position(4, 0.01, 0), position(8, 0, 0.02), 1e-10},
    };
    position const points[] = {position(0.2, 0.2, 1),   position(0.6, 0.6, 0),  position(-1, 0.5, 0),
                               position(-10, -10, 3),   position(3, -1, 2),     position(0.3, 2, -1),
                               position(-2, 1, 0.5),    position(1.5, 1.5, 1.5), position(5, 0.2, -0.3),
                               position(0.4, -0.01, 0)};
    for (shape const &sh : shapes) {
        SCOPED_TRACE(sh.name);
        mesh_maker mk;
        // All shapes get the same right-angled (u, v) corners, so the shape in space and the one
        // in parameters differ except for the unit triangle.
        TRI3_ELEM *t = mk.tri(mk.node(sh.n0, 0, 0), mk.node(sh.n1, 1, 0), mk.node(sh.n2, 0, 1));
        for (position const &p : points) {
            SCOPED_TRACE(testing::Message() << p.x() << " " << p.y() << " " << p.z());
            par_pos e;
            position const foot = t->nearest_point(p, e);
            // region_nearest works from the three corners in space and serves as an independent
            // answer.
            position const want = region_nearest(p, sh.n0, sh.n1, sh.n2);
            expect_pos(foot, want.x(), want.y(), want.z(), sh.tol);
            // Evaluating the returned parameters has to give the foot back, so a caller may use
            // either of them.
            expect_pos(t->eval_position(e), foot.x(), foot.y(), foot.z(), 1e-12);
            EXPECT_TRUE(t->inside(e));
            // Never farther than the bounded point.
            par_pos b;
            // The other method bounds in parameters and may stop at a farther point of the
            // triangle, so it can tie with the nearest point but not beat it by more than the
            // tolerance.
            EXPECT_LE((foot - p).len(), (t->closest_point(p, NULL_REF, b) - p).len() + sh.tol);
        }
    }
    // The cases where the bound in element parameters misses the nearest point.
    mesh_maker mk;
    unit_triangle u(mk);
    par_pos e;
    // Here closest_point gives (0.4, 0.6, 0). The nearest point is the middle of side 1, (0.5,
    // 0.5, 0).
    expect_pos(u.t->nearest_point(position(0.6, 0.6, 0), e), 0.5, 0.5, 0);
    expect_pos(u.t->nearest_point(position(-1, 0.5, 0), e), 0, 0.5, 0);
    // A collapsed triangle is its sides.
    TRI3_ELEM *flat = mk.tri(mk.node(position(0, 0, 0), 0, 0), mk.node(position(1, 0, 0), 1, 0),
                             mk.node(position(2, 0, 0), 0, 1));
    // The corners 0, 1 and 2 on the x axis span no area. The first point drops onto the segment at
    // x = 1.5, and the second lies past the end and gets the end point.
    expect_pos(flat->nearest_point(position(1.5, 1, 0), e), 1.5, 0, 0);
    expect_pos(flat->nearest_point(position(3, 0, 1), e), 2, 0, 0);
}

// A point of a side is on that side only: near an obtuse corner the line of the next side
// passes within resabs of it, its segment does not.
TEST_F(Triangles, SidesHoldThePointsNearTheirSegments) {
    logging_off_scope quiet;
    mesh_maker mk;
    // Node 0 has the obtuse corner; side 0 runs to node 1, side 2 comes from node 2.
    TRI3_ELEM *t = mk.tri(mk.node(position(0, 0, 0), 0, 0), mk.node(position(1, 0, 0), 1, 0),
                          mk.node(position(-10, 0.01, 0), -10, 0.01));
    // A different element stands across each side, so the answer shows which side was picked.
    TRI3_ELEM *across[3];
    for (int i = 0; i < 3; ++i) {
        across[i] = mk.keep(new TRI3_ELEM);
        t->set_element(i, across[i]);
    }
    vector const side0 = vector(1, 0, 0), side2 = normalise(vector(10, -0.01, 0));
    double const l = 5e-5;  // along side 2, 5e-4 from node 0: 5e-7 from the line of side 0
    struct row {
        char const *name;
        par_pos e;  // weights on node 2 and node 0
        int side;
        vector dir;
    } const rows[] = {
        {"on side 2 near the obtuse corner", par_pos(l, 1 - l), 2, side2},
        {"on side 0 near the obtuse corner", par_pos(0, 1 - 2e-4), 0, side0},
        {"on side 2 far from the corner", par_pos(0.5, 0.5), 2, side2},
        {"on side 0 in its middle", par_pos(0, 0.5), 0, side0},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.name);
        // The point must not count as a node, because a node has no neighbour and the next checks
        // would lose their meaning.
        ASSERT_EQ(t->eval_node(r.e), nullptr);
        EXPECT_EQ(t->eval_neighbor(r.e), across[r.side]);
        // Both lookups have to name the same side.
        EXPECT_EQ(t->side_neighbor(r.e), across[r.side]);
        unit_vector const d = t->eval_side_deriv(r.e);
        expect_pos(position(d.x(), d.y(), d.z()), r.dir.x(), r.dir.y(), r.dir.z(), 1e-12);
    }
    // The first row's point lies within resabs of the line of side 0, far from its segment.
    position const x = t->eval_position(rows[0].e);
    // The point is about (-5e-4, 5e-7, 0). A test against the infinite line of side 0 would accept
    // it, and only its distance from the segment's end at node 0 tells the two sides apart.
    EXPECT_LT(fabs(x.y()), resabs);
    EXPECT_GT(-x.x(), 100 * resabs);
}

TEST_F(Triangles, SlotsAndDegenerateCases) {
    logging_off_scope quiet;
    mesh_maker mk;
    unit_triangle u(mk);
    TRI3_ELEM *t = u.t;
    // An index outside 0 to 2 gives null, for nodes and for neighbours.
    EXPECT_EQ(t->index_node(-1), nullptr);
    EXPECT_EQ(t->index_node(3), nullptr);
    EXPECT_EQ(t->index_element(3), nullptr);
    EXPECT_EQ(t->lookup_node(t->index_node(2)), 2);
    EXPECT_EQ(t->lookup_element(u.n[1]), 1);
    // Lookup reports a missing entry as -1, which is no valid slot.
    EXPECT_EQ(t->lookup_element(t), -1);
    P2NODE *stranger = mk.node(5, 5);
    EXPECT_EQ(t->lookup_node(stranger), -1);
    // A node the element does not hold has no directions.
    unit_vector d1(1, 0, 0), d2(1, 0, 0);
    // Both vectors go in as (1, 0, 0), so their zero length afterwards shows that the call
    // overwrote them.
    t->get_node_directions(stranger, d1, d2);
    EXPECT_EQ(d1.len(), 0.0);
    EXPECT_EQ(d2.len(), 0.0);

    // Collinear corners: weights and directions are zero, and so are the derivatives.
    TRI3_ELEM *flat = mk.tri(mk.node(0, 0), mk.node(1, 1), mk.node(2, 2));
    // The corners span no area, so the equations for the weights have no unique solution. Zero
    // weights come back, and no division faults in this trapping fixture.
    par_pos const w = flat->param(position(0.5, 0.2, 0));
    EXPECT_EQ(w.u, 0.0);
    EXPECT_EQ(w.v, 0.0);
    par_vec const pv = flat->param_unitvec(unit_vector(1, 0, 0), par_pos(0, 0));
    EXPECT_EQ(pv.u, 0.0);
    EXPECT_EQ(pv.v, 0.0);
    vector d[2], s[3];
    vector *derivs[2] = {d, s};
    flat->evaluate(par_pos(0.2, 0.2), NULL_REF, derivs);
    EXPECT_EQ(d[0].len(), 0.0);
    EXPECT_EQ(d[1].len(), 0.0);
    // Collinear (u, v) corners of a proper triangle in space: zero derivatives, no fault.
    TRI3_ELEM *uv_line = mk.tri(mk.node(position(0, 0, 0), 0, 0), mk.node(position(1, 0, 0), 1, 1),
                                mk.node(position(0, 1, 0), 2, 2));
    // The triangle has area in space, but its (u, v) corners lie on one line, so the determinant
    // of the parameter map is 0.
    uv_line->evaluate(par_pos(0.2, 0.2), NULL_REF, derivs);
    EXPECT_EQ(d[0].len(), 0.0);
    EXPECT_EQ(d[1].len(), 0.0);
    // A collapsed triangle (all corners at one point) still answers inside.
    P2NODE *same = mk.node(position(1, 1, 1), 0, 0);
    TRI3_ELEM *point = mk.tri(same, same, same);
    // All sides have length 0, so dividing resabs by the size is not possible and a fixed
    // tolerance takes its place.
    EXPECT_TRUE(point->inside(par_pos(0.2, 0.2)));
    EXPECT_FALSE(point->inside(par_pos(-1.5, 0.2)));  // a tolerance of 1
}

// Each setter saves a backup of the element even when the index is outside 0 to 2 and no slot
// changes. The test counts on that backup being the first bulletin on the board.
TEST_F(Triangles, SettersAreRecordedEvenOutOfRange) {
    mesh_maker mk;
    P2NODE *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    {
        // The nodes are made without logging, so the boards examined below hold nothing about
        // them.
        logging_off_scope quiet;
        a = mk.node(0, 0);
        b = mk.node(1, 0);
        c = mk.node(0, 1);
        d = mk.node(1, 1);
    }
    TRI3_ELEM *t = nullptr;
    entity_test::operation([&] { t = new TRI3_ELEM(a, b, c); });
    struct {
        std::function<void()> change;
        // The node expected in the last slot, index 2, after the step.
        NODE *node3;
    } const steps[] = {
        {[&] { t->set_node(3, d); }, c},
        {[&] { t->set_element(-1, t); }, c},
        {[&] { t->set_node(2, d); }, d},
    };
    // The steps act on the same triangle one after another, so the one that really replaces a node
    // has to come last.
    for (auto const &s : steps) {
        BULLETIN_BOARD *bb = entity_test::operation(s.change);
        ASSERT_NE(bb->start_bulletin(), nullptr);
        EXPECT_EQ(bb->start_bulletin()->new_entity_ptr(), t);
        // Both pointers being set marks a change. A creation would have no old entity.
        EXPECT_NE(bb->start_bulletin()->old_entity_ptr(), nullptr);
        EXPECT_EQ(t->index_node(0), a);
        EXPECT_EQ(t->index_node(2), s.node3);
        EXPECT_EQ(t->index_element(0), nullptr);
    }
    // The triangle was created in a logged operation and mesh_maker does not hold it, so it is
    // lost in an operation as well.
    entity_test::operation([&] { t->lose(); });
}

TEST_F(Triangles, MeshRecordRestoreAndIdentity) {
    logging_off_scope quiet;
    mesh_maker mk;
    P2NODE *n0 = mk.node(0, 0), *n1 = mk.node(1, 0), *n2 = mk.node(0, 1);
    TRI3_ELEM *other = mk.keep(new TRI3_ELEM(n1, n2, n0));
    TRI3_ELEM *t = mk.keep(new TRI3_ELEM(n0, n1, n2, nullptr, nullptr, other));
    mesh_test::test_msh_sur owner;
    owner.set_node(n0);
    // The order along the chain gives the numbers: the nodes become 0, 1 and 2, and below, the
    // triangle becomes element 0 and its neighbour element 1.
    n0->set_next(n1);
    n1->set_next(n2);
    owner.set_element(t);
    t->set_next(other);
    scan_list &numbering = owner.get_scan_list();
    // The three numbers 0, 1 and 2 are the nodes. The last three are the neighbours: -1 for the
    // two open sides and 1 for the other triangle.
    EXPECT_EQ(mesh_test::text_of([&] { t->save(numbering); }), "t3-2d-elem $-1 $0 $1 $2 $-1 $-1 $1 ");

    ENTITY *back = nullptr;
    mesh_test::reading("t3-2d-elem $-1 $0 $1 $2 $-1 $-1 $1 ", [&] { back = mesh_test::restore_record(); });
    ASSERT_TRUE(is_TRI3_ELEM(back));
    mk.keep(back);
    TRI3_ELEM *r = static_cast<TRI3_ELEM *>(back);
    scan_list restored;
    for (P2NODE *n : {n0, n1, n2})
        restored.add_node(n);
    // The order of these calls matters. The record holds numbers only, so the elements must enter
    // in the order in which they were numbered at saving.
    restored.add_element(t);
    restored.add_element(other);
    // Until this call the slots hold numbers in place of pointers and must not be followed.
    r->fix_pointers(restored);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r->index_node(i), t->index_node(i)) << i;
    EXPECT_EQ(r->index_element(0), nullptr);
    EXPECT_EQ(r->index_element(1), nullptr);
    EXPECT_EQ(r->index_element(2), other);

    // A copy through the scan list holds numbers until fixed.
    ELEM *c = t->copy(numbering);
    ASSERT_TRUE(is_TRI3_ELEM(c));
    mk.keep(c);
    static_cast<TRI3_ELEM *>(c)->fix_pointers(restored);
    EXPECT_EQ(static_cast<TRI3_ELEM *>(c)->index_node(1), n1);
    EXPECT_EQ(static_cast<TRI3_ELEM *>(c)->index_element(2), other);

    // Level 0 and the element's own depth, 3, give its own type, and a deeper level gives -1.
    // Levels 1 and 2 name the ancestors from the root down, and -1 means one step up from the
    // element.
    int const levels[][2] = {{0, TRI3_ELEM_TYPE}, {3, TRI3_ELEM_TYPE}, {4, -1}, {2, ELEM2D_TYPE}, {1, ELEM_TYPE},
                             {-1, ELEM2D_TYPE}};
    for (auto const &l : levels)
        EXPECT_EQ(t->identity(l[0]), l[1]) << l[0];
    EXPECT_STREQ(t->type_name(), "t3");
    EXPECT_EQ(t->size(), (int)sizeof(TRI3_ELEM));
    EXPECT_TRUE(is_TRI3_ELEM(t));
    EXPECT_FALSE(is_TRI3_ELEM(n0));
    // The type test accepts null and answers false, so callers need no check of their own.
    EXPECT_FALSE(is_TRI3_ELEM(nullptr));
}

// Saved as entities (a history, a copy) the triangle keeps its nodes and neighbours.
TEST_F(Triangles, EntityRecordsKeepNodesAndNeighbours) {
    logging_off_scope quiet;
    mesh_maker mk;
    P2NODE *n[4] = {mk.node(0, 0), mk.node(1, 0), mk.node(0, 1), mk.node(1, 1)};
    TRI3_ELEM *a = mk.tri(n[0], n[1], n[2]);
    TRI3_ELEM *b = mk.tri(n[1], n[3], n[2]);
    mesh_maker::join(a, 1, b, 2);
    // The first pass saves in binary, the second as text. Both must restore the same links.
    for (int text = 0; text < 2; ++text) {
        SCOPED_TRACE(text);
        ENTITY_LIST list;
        // The nodes take places 0 to 3 and the triangles 4 and 5. The checks below depend on the
        // restored list keeping this order.
        for (ENTITY *e : std::vector<ENTITY *>{n[0], n[1], n[2], n[3], a, b})
            list.add(e);
        FILE *fp = tmpfile();
        ASSERT_NE(fp, nullptr);
        ASSERT_TRUE(api_save_entity_list(fp, text, list).ok());
        rewind(fp);
        ENTITY_LIST back;
        ASSERT_TRUE(api_restore_entity_list(fp, text, back).ok());
        fclose(fp);
        ASSERT_EQ(back.count(), 6);
        // Restored entities are new ones, so they are handed over for clean-up just like the
        // originals.
        for (int i = 0; i < 6; ++i)
            mk.keep(back[i]);
        ASSERT_TRUE(is_TRI3_ELEM(back[4]));
        ASSERT_TRUE(is_TRI3_ELEM(back[5]));
        TRI3_ELEM *ra = static_cast<TRI3_ELEM *>(back[4]), *rb = static_cast<TRI3_ELEM *>(back[5]);
        for (int i = 0; i < 3; ++i) {
            // The place of a node in the saved list is its place in the restored list, which links
            // old and new without comparing coordinates.
            EXPECT_EQ(ra->index_node(i), back[list.lookup(a->index_node(i))]) << i;
            EXPECT_EQ(rb->index_node(i), back[list.lookup(b->index_node(i))]) << i;
        }
        // A neighbour must lead to the restored triangle itself, not to a further copy of it.
        EXPECT_EQ(ra->index_element(1), rb);
        EXPECT_EQ(rb->index_element(2), ra);
        EXPECT_EQ(ra->index_element(0), nullptr);
        EXPECT_EQ(static_cast<P2NODE *>(back[3])->uv().u, 1.0);
    }
}

// A restored history rolls a triangle's neighbour and node back and forward.
TEST_F(Triangles, ARestoredHistoryRollsTheSlotsBack) {
    P2NODE *n[4] = {};
    TRI3_ELEM *a = nullptr, *b = nullptr;
    entity_test::operation([&] {
        n[0] = new P2NODE(position(0, 0, 0), par_pos(0, 0));
        n[1] = new P2NODE(position(1, 0, 0), par_pos(1, 0));
        n[2] = new P2NODE(position(0, 1, 0), par_pos(0, 1));
        n[3] = new P2NODE(position(1, 1, 0), par_pos(1, 1));
        a = new TRI3_ELEM(n[0], n[1], n[2]);
        b = new TRI3_ELEM(n[1], n[3], n[2]);
        // Nodes 1 and 2 belong to both triangles, but a node names a single element, here the
        // first one. Node 3 belongs to the second triangle alone.
        for (int i = 0; i < 3; ++i)
            n[i]->set_element(a);
        n[3]->set_element(b);
    });
    // Closes a state holding the unlinked triangles, so that the links made next form a separate
    // state that can be rolled back.
    note_state();
    entity_test::operation([&] {
        a->set_element(1, b);
        b->set_element(2, a);
        // This takes node 3 out of the second triangle, so in the later state neither triangle
        // leads to it.
        b->set_node(1, n[0]);
    });
    note_state();

    ENTITY_LIST list;
    // The first triangle alone is listed. The second is reached through its neighbour slot, and
    // the dropped node through the history.
    list.add(a);
    HISTORY_STREAM_LIST streams;
    streams.add(get_default_stream());
    DELTA_STATE_LIST states;
    entity_test::captured_file out;
    // A result of 0 means that no error was raised.
    ASSERT_EQ(obri_test::trapped([&] { save_entity_list_on_file_with_history(out.fp(), 1, list, streams, states); }),
              0);
    std::string const text = out.text();
    entity_test::captured_file in;
    // Reading takes place from a fresh file holding the same text, so nothing of the saving file's
    // state is reused.
    fwrite(text.data(), 1, text.size(), in.fp());
    rewind(in.fp());
    ENTITY_LIST back_list;
    HISTORY_STREAM_LIST back_streams;
    DELTA_STATE_LIST back_states;
    ASSERT_EQ(obri_test::trapped([&] {
                  restore_entity_list_from_file_with_history(in.fp(), 1, back_list, back_streams, back_states);
              }),
              0);
    ASSERT_EQ(back_streams.count(), 1);
    ASSERT_TRUE(is_TRI3_ELEM(back_list[0]));
    TRI3_ELEM *ra = static_cast<TRI3_ELEM *>(back_list[0]);
    ASSERT_TRUE(is_TRI3_ELEM(ra->index_element(1)));
    TRI3_ELEM *rb = static_cast<TRI3_ELEM *>(ra->index_element(1));
    EXPECT_EQ(rb->index_element(2), ra);
    EXPECT_EQ(rb->index_node(1), ra->index_node(0));

    // Rolling by one state returns the signed number of states moved, -1 here.
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(back_streams[0], -1), -1);
    EXPECT_EQ(ra->index_element(1), nullptr);
    EXPECT_EQ(rb->index_element(2), nullptr);
    // In the earlier state the slot holds node 3 again, the one at (1, 1).
    EXPECT_NE(rb->index_node(1), ra->index_node(0));
    // The node the later state lets go of: the restored state records its loss (nothing else
    // would ever lose it), so that the stream frees it.
    NODE *back_spare = rb->index_node(1);
    ASSERT_TRUE(is_P2NODE(back_spare));
    EXPECT_EQ(back_spare->coords().x(), 1.0);
    EXPECT_EQ(back_spare->coords().y(), 1.0);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(back_streams[0], 1), 1);
    EXPECT_EQ(ra->index_element(1), rb);
    EXPECT_EQ(rb->index_node(1), ra->index_node(0));
    // The newest bulletin of the node is a deletion, because rolling forward dropped it once more.
    ASSERT_NE(back_spare->rollback(), nullptr);
    EXPECT_EQ(back_spare->rollback()->type(), DELETE_BULLETIN);

    // The restored stream goes first, and with it the dropped node, whose deletion it had
    // recorded. That leaves just the two restored triangles and their nodes to lose.
    delete back_streams[0];
    auto lose_mesh = [](TRI3_ELEM *x, TRI3_ELEM *y) {
        std::vector<ENTITY *> nodes;
        // The triangles share nodes, so the nodes are gathered without repeats first. Otherwise a
        // shared node would be lost twice.
        for (TRI3_ELEM *t : {x, y})
            for (int i = 0; i < 3; ++i)
                if (std::find(nodes.begin(), nodes.end(), t->index_node(i)) == nodes.end())
                    nodes.push_back(t->index_node(i));
        for (ENTITY *e : nodes)
            e->lose();
        x->lose();
        y->lose();
    };
    // The original of the dropped node is in neither triangle by now, so lose_mesh cannot reach it
    // and it is lost separately.
    P2NODE *spare = n[3];
    entity_test::operation([&] { lose_mesh(ra, rb); });
    entity_test::operation([&] {
        lose_mesh(a, b);
        spare->lose();
    });
}

TEST_F(Triangles, RegisteredOnceEach) {
    // A writable array, because a string literal could not be changed in place.
    char name[] = "t3-2d-elem";  // the lookup works in the text
    EXPECT_EQ(find_entity_code(name), TRI3_ELEM_TYPE);
    int lists = 0;
    // Lists marked as deleted are passed over, so the count covers live ones.
    for (free_list_data *d = get_free_list_head(); d; d = d->next)
        if (strcmp(d->name, "t3") == 0 && d->status != free_list_delete) {
            ++lists;
            EXPECT_EQ(d->item_size, (int)sizeof(TRI3_ELEM));
        }
    EXPECT_EQ(lists, 1);
    int modules = 0;
    // strcmp(...) == 0 adds 1 for each match, so a name registered twice would give 2.
    for (module_debug *m = get_module_list(); m; m = m->next())
        modules += strcmp(m->name(), "compcurv") == 0;
    EXPECT_EQ(modules, 1);
    int options = 0;
    for (option_header *o = get_option_list(); o; o = o->next())
        if (strcmp(o->name(), "remesh") == 0) {
            ++options;
            EXPECT_EQ(o->default_value()->count(), 1);
            EXPECT_EQ(o->current_value()->count(), 1);
        }
    EXPECT_EQ(options, 1);
    int trees = 0;
    for (module_debug *m = get_module_list(); m; m = m->next())
        trees += strcmp(m->name(), "tree") == 0;
    EXPECT_EQ(trees, 1);
}

int triangle_method_runs = 0;
// Returns the running count, so the result shows both that the method ran and how often.
int triangle_method(void *, METHOD_ARGS const &) { return ++triangle_method_runs; }

TEST_F(Triangles, NamedMethodsOfTheirOwn) {
    logging_off_scope quiet;
    mesh_maker mk;
    TRI3_ELEM *t = mk.tri(mk.node(0, 0), mk.node(1, 0), mk.node(0, 1));
    TEST_TRI *other = mk.keep(new TEST_TRI);
    METHOD_ID id("test_tri3_method", "void");
    // Adding returns the method that was registered before, here none.
    EXPECT_EQ(TRI3_ELEM::add_method(id, triangle_method), nullptr);
    // Set to zero first, so that the call below returns exactly 1.
    triangle_method_runs = 0;
    EXPECT_EQ(t->call_method(id, VOID_ARGS()), 1);
    // The method belongs to the triangle class. An element of another class does not find it, and
    // 0 comes back without a run.
    EXPECT_EQ(other->call_method(id, VOID_ARGS()), 0);  // another surface element
    EXPECT_EQ(t->call_method(id, METHOD_ARGS()), 0);    // other arguments
    EXPECT_EQ(triangle_method_runs, 1);
    // Adding null takes the method off again and hands back the old one, so that the class is left
    // as the test found it.
    EXPECT_EQ(TRI3_ELEM::add_method(id, nullptr), triangle_method);
}

// ---- check

struct checked_mesh {
    unit_triangle u;
    ELEM1D *curve_element;
    ATTRIB_CURSURF *c;
    ATTRIB_SURFBACK *back;
    // A curve piece from node a to node b of the triangle, attributes both ways.
    checked_mesh(mesh_maker &mk, int a, int b) : u(mk) {
        // The empty neighbours of unit_triangle do not share any nodes and would be reported by
        // check, so they are cleared.
        for (int i = 0; i < 3; ++i)
            u.t->set_element(i, nullptr);
        // The curve's end nodes are separate nodes at the same coordinates as the triangle's.
        // Moving one of them later leaves the triangle as it was.
        P1NODE *s = mk.keep(new P1NODE(u.at(a), 0));
        P1NODE *e = mk.keep(new P1NODE(u.at(b), 1));
        curve_element = mk.keep(new ELEM1D(s, e, nullptr));
        c = new ATTRIB_CURSURF(curve_element);
        back = new ATTRIB_SURFBACK(u.t);
        // The links must agree both ways: the attribute on the triangle names the one on the curve
        // element, which names it back below. The check compares the two.
        back->set_user(c);
        back->set_curve(curve_element);
        c->set_surf_attrib(back);
        c->set_start(u.t->index_node(a));
        c->set_end(u.t->index_node(b));
    }
    std::string check(int full) const {
        return debug_text([&] { u.t->check(full); });
    }
    // Computed anew at each call from the triangle's present box, in the very form in which the
    // messages print it.
    std::string box_text() const {
        return printed([&](FILE *fp) { u.t->bound().debug("", fp); });
    }
};

TEST_F(Triangles, CheckReportsTheMesh) {
    logging_off_scope quiet;
    mesh_maker mk;
    // Clockwise in (u, v).
    TRI3_ELEM *cw = mk.tri(mk.node(0, 0), mk.node(0, 1), mk.node(1, 0));
    std::string const par_text = printed([&](FILE *fp) { cw->param_range().debug("", fp); });
    // The corners run (0, 0), (0, 1), (1, 0), so the cross product of the first two edges is 0 * 0
    // - 1 * 1 = -1. The printed area is this product, twice the true signed area.
    EXPECT_EQ(debug_text([&] { cw->check(0); }),
              "Element with par box\n" + par_text + "\nis flipped in parameter space.\n\t...area is -1\n");

    unit_triangle u(mk);
    for (int i = 0; i < 3; ++i)
        u.t->set_element(i, nullptr);
    EXPECT_EQ(debug_text([&] { u.t->check(1); }), "");
    std::string const box_text = printed([&](FILE *fp) { u.t->bound().debug("", fp); });

    // A node whose element does not hold it.
    NODE *n2 = u.t->index_node(2);
    // The node now names an element that does not have it among its nodes.
    n2->set_element(cw);
    std::string const where = printed([&](FILE *fp) { n2->coords().debug(fp); });
    EXPECT_EQ(debug_text([&] { u.t->check(0); }), "Node's element points not to node at " + where + "\n");
    // Put back so that the neighbour checks below report on neighbours alone.
    n2->set_element(u.t);

    // Neighbours: a proper one across each side is quiet, one that does not share it is not.
    char const *const which[3] = {"first", "second", "third"};
    for (int k = 0; k < 3; ++k) {
        NODE *a = u.t->index_node(k), *b = u.t->index_node((k + 1) % 3);
        // A proper neighbour runs the shared side in the opposite sense, from b to a.
        TRI3_ELEM *good = mk.keep(new TRI3_ELEM(b, a, mk.node(5, 5)));
        TRI3_ELEM *bad = mk.keep(new TRI3_ELEM(a, b, mk.node(5, 5)));  // the same sense
        u.t->set_element(k, good);
        EXPECT_EQ(debug_text([&] { u.t->check(0); }), "") << k;
        u.t->set_element(k, bad);
        EXPECT_EQ(debug_text([&] { u.t->check(0); }),
                  "Element with box " + box_text + " is not compatible with " + which[k] + " neighbor\n")
            << k;
        // Cleared again so that the next side is tested with the other two open.
        u.t->set_element(k, nullptr);
    }
}

TEST_F(Triangles, CheckReportsTheCurveAttributes) {
    logging_off_scope quiet;
    struct {
        char const *message;
        std::function<void(checked_mesh &, mesh_maker &)> spoil;
    } const cases[] = {
        {"Start node on att not on sur elem\n",
         [](checked_mesh &m, mesh_maker &mk) { m.c->set_start(mk.node(m.u.at(0), 0, 0)); }},
        {"Start node on att not on cur elem\n",
         [](checked_mesh &m, mesh_maker &) { m.curve_element->start()->set_coords(position(0.5, 0.5, 0)); }},
        {"Start side on att marked off when on\n",
         [](checked_mesh &m, mesh_maker &) {
             // The start point moves to the middle of side 0. Being on a side, it may not be
             // marked -1.
             m.c->set_start_side(-1);
             m.curve_element->start()->set_coords(position(0.5, 0, 0));
         }},
        {"Start side on att not correct\n",
         [](checked_mesh &m, mesh_maker &) {
             // The start point lies on side 0, but the mark names side 1, from node 1 to node 2.
             m.c->set_start_side(1);
             m.curve_element->start()->set_coords(position(0.5, 0, 0));
         }},
        {"End node on att not on sur elem\n",
         [](checked_mesh &m, mesh_maker &mk) { m.c->set_end(mk.node(m.u.at(1), 1, 0)); }},
        {"End node on att not on cur elem\n",
         [](checked_mesh &m, mesh_maker &) { m.curve_element->end()->set_coords(position(0.5, 0.5, 0)); }},
        {"End side on att marked off when on\n",
         [](checked_mesh &m, mesh_maker &) {
             // The end point moves to the middle of side 2 while its mark says that it is on none.
             m.c->set_end_side(-1);
             m.curve_element->end()->set_coords(position(0, 0.5, 0));
         }},
        {"End side on att not correct\n",
         [](checked_mesh &m, mesh_maker &) {
             // The end point lies on side 2, but the mark names side 0.
             m.c->set_end_side(0);
             m.curve_element->end()->set_coords(position(0, 0.5, 0));
         }},
    };
    for (auto const &k : cases) {
        SCOPED_TRACE(k.message);
        mesh_maker mk;
        // A fresh mesh for each case, since the spoiling is not undone.
        checked_mesh m(mk, 0, 1);
        m.c->set_coincident_side(0);
        // The mesh has to be quiet before it is spoiled, so that the message can be put down to
        // the one change.
        EXPECT_EQ(m.check(1), "");
        k.spoil(m, mk);
        // The whole text is compared, so a second message would fail the case as well.
        EXPECT_EQ(m.check(0), k.message);
    }
    // A side that is right is quiet.
    mesh_maker mk;
    checked_mesh m(mk, 0, 1);
    m.c->set_start_side(2);
    // (0, 0.25, 0) is on side 2, as marked, so a correct mark away from the corners raises no
    // message.
    m.curve_element->start()->set_coords(position(0, 0.25, 0));
    EXPECT_EQ(m.check(0), "");
}

TEST_F(Triangles, CheckInFullMendsTheCoincidentSide) {
    logging_off_scope quiet;
    {
        mesh_maker mk;
        checked_mesh m(mk, 1, 2);
        m.c->set_coincident_side(0);  // the side of nodes 0 and 1: node 2 is not on it
        // The coincident side is examined in the full check only.
        EXPECT_EQ(m.check(0), "");
        EXPECT_EQ(m.check(1), "Element with box " + m.box_text() + " has bad coin side data\n fixing...\n");
        // The piece runs from node 1 to node 2, which is side 1. The check changes the attribute,
        // so the same check is quiet the second time.
        EXPECT_EQ(m.c->coincident_side(), 1);
        EXPECT_EQ(m.check(1), "");
    }
    struct {
        // A side is found from its two nodes whichever way the curve runs: nodes 0 and 1 give side
        // 0, nodes 1 and 2 side 1, nodes 2 and 0 side 2.
        int a, b, wrong, mended;
    } const repairs[] = {{0, 1, 1, 0}, {1, 0, 2, 0}, {2, 0, 1, 2}, {0, 2, 0, 2}, {2, 1, 0, 1}};
    for (auto const &r : repairs) {
        mesh_maker mk;
        checked_mesh m(mk, r.a, r.b);
        m.c->set_coincident_side(r.wrong);
        m.check(1);
        EXPECT_EQ(m.c->coincident_side(), r.mended) << r.a << r.b;
    }
    {
        // No coincident side: reported, and the tests that need one are skipped.
        mesh_maker mk;
        checked_mesh m(mk, 0, 1);
        EXPECT_EQ(m.check(1), "Element with box " + m.box_text() + " is not remeshed (coin side)\n");
        // Marks the start as being on side 0, so that moving it to the middle of that side further
        // down raises no start-side message.
        m.c->set_start_side(0);
        m.back->set_curve(nullptr);
        m.back->set_user(nullptr);
        // Without the curve's attribute nothing further can be compared, and this is the single
        // message, although the curve pointer is null too.
        EXPECT_EQ(m.check(1), "Surface attrib w/o curve attrib\n");
        m.back->set_user(m.c);
        m.c->set_coincident_side(0);
        // Half way along side 0 the start is no longer at a node of the triangle, which a remeshed
        // element requires.
        m.curve_element->start()->set_coords(position(0.5, 0, 0));
        EXPECT_EQ(m.check(1), "Element with box " + m.box_text() + " has null CURVE pointer\n" +
                                  "Element with box " + m.box_text() + " is not remeshed (start node)\n");
    }
    {
        // A neighbour across the coincident side without the matching attribute.
        mesh_maker mk;
        checked_mesh m(mk, 0, 1);
        m.c->set_coincident_side(0);
        NODE *a = m.u.t->index_node(0), *b = m.u.t->index_node(1);
        TRI3_ELEM *next = mk.keep(new TRI3_ELEM(b, a, mk.node(0.5, -1)));
        m.u.t->set_element(0, next);
        // The neighbours name each other, so the full check can cross the side and look for the
        // attribute there.
        next->set_element(0, m.u.t);
        EXPECT_EQ(m.check(1), "Matching surf attrib not found\n");
        // Its own curve attribute on the same side matches.
        ATTRIB_CURSURF *c2 = new ATTRIB_CURSURF(m.curve_element);
        ATTRIB_SURFBACK *back2 = new ATTRIB_SURFBACK(next);
        back2->set_user(c2);
        // The second pair of attributes ties the same curve element to the neighbour, on the
        // neighbour's own side 0, which is the shared one.
        c2->set_surf_attrib(back2);
        c2->set_coincident_side(0);
        EXPECT_EQ(m.check(1), "");
        // Not pointed to by its curve attribute.
        m.c->set_surf_attrib(back2);
        EXPECT_EQ(m.check(1), "Surface attrib not pointed to by its curve attrib\n");
        // Links the pair again before the entities are cleaned up.
        m.c->set_surf_attrib(m.back);
    }
}

// ---- refinement

// A triangulation for the tests: splits the element into three about its middle.
struct three_way {
    // Counts the calls, so that the test can show that the element alone was triangulated and its
    // pieces were not.
    static int calls;
    static tri_list *triangulate(TRI3_ELEM *) {
        ++calls;
        static int token;
        // The address is a mere non-null token, meaning that there is something to split. It
        // points to no list and must not be followed, and split ignores it.
        return reinterpret_cast<tri_list *>(&token);
    }
    // Makes a node at the centroid and one piece for each side, with the centroid as its third
    // node. The element itself keeps its nodes. The node goes into made() first, so the pieces are
    // at places 1 to 3.
    static void split(TRI3_ELEM *e, tri_list *, ENTITY_LIST &pieces, ENTITY_LIST &) {
        par_pos const mid = e->mesh_parameters(par_pos(1.0 / 3, 1.0 / 3));
        P2NODE *m = new P2NODE(e->eval_position(par_pos(1.0 / 3, 1.0 / 3)), mid);
        made().push_back(m);
        for (int i = 0; i < 3; ++i) {
            TRI3_ELEM *piece = new TRI3_ELEM(e->index_node(i), e->index_node((i + 1) % 3), m);
            made().push_back(piece);
            pieces.add(piece);
        }
    }
    // Shared by all calls, so a test has to copy and clear the list before the next split, or old
    // entities would be mixed with new ones.
    static std::vector<ENTITY *> &made() {
        static std::vector<ENTITY *> list;
        return list;
    }
};
int three_way::calls = 0;

}  // namespace

// An attribute that notes the pieces it is offered.
ENTITY_DECLARATIONS(OFFERED_ATTRIB, 3)
class OFFERED_ATTRIB : public ATTRIB_MESH {
    ENTITY_FUNCTIONS(OFFERED_ATTRIB)
protected:
    ~OFFERED_ATTRIB() override { check_destroy(); }

public:
    int offered = 0;
    ENTITY *first = nullptr;
    explicit OFFERED_ATTRIB(ENTITY *owner = nullptr) : ATTRIB_MESH(owner) {}
    // Relies on at least one piece being offered, as it reads the first without asking.
    void split_owner_n_wise(ENTITY_LIST const &pieces) override {
        offered = pieces.count();
        first = pieces[0];
    }
};

ENTITY_DEF_LISTS(OFFERED_ATTRIB, ATTRIB_MESH, "offered_attrib", "offered_attrib", "offered_attrib")
ENTITY_NO_FIELDS_DEF(OFFERED_ATTRIB, ATTRIB_MESH, "offered_attrib")

namespace {

// Adds up the counts that the nodes keep, not the lengths of their lists, so entries put in
// without updating a count do not show here.
int counted(mesh_tree const *t) {
    if (t == nullptr)
        return 0;
    return t->count() + counted(t->left()) + counted(t->right());
}

TEST_F(Triangles, RefinementEntersThePiecesAfterTheElement) {
    logging_off_scope quiet;
    mesh_maker mk;
    std::vector<TRI3_ELEM *> g = mk.grid(2, 2);
    par2_tree tree;
    for (TRI3_ELEM *e : g)
        tree.add(e);
    tree.mark_boundaries();
    TRI3_ELEM *e = g[3];
    tree_list *entry = tree.find_list(e);
    ASSERT_NE(entry, nullptr);
    // Noted before the refinement, as the new entries should take over this level.
    int const level = entry->level;
    ELEM *after = entry->next ? entry->next->element : nullptr;

    // Nothing to refine: nothing changes.
    EXPECT_EQ(tri3_triangulate(e), nullptr);
    // The hooks in force find nothing to split, so the entry and the one after it stay as they
    // are.
    e->make_compatible(&tree);
    EXPECT_EQ(tree.find_list(e), entry);
    EXPECT_EQ(entry->next ? entry->next->element : nullptr, after);

    int const count_before = counted(tree.branches());
    OFFERED_ATTRIB *offered = new OFFERED_ATTRIB(e);
    triangulation_hooks const previous =
        set_triangulation_hooks({three_way::triangulate, nullptr, three_way::split, nullptr});
    e->make_compatible(&tree);
    // The hooks are global, so they go back before any check can leave the test early.
    set_triangulation_hooks(previous);
    EXPECT_EQ(three_way::calls, 1);
    std::vector<ENTITY *> const pieces = three_way::made();
    ASSERT_EQ(pieces.size(), 4u);
    // The split made these entities with new, and from here on mesh_maker owns them.
    for (ENTITY *p : pieces)
        mk.keep(p);
    three_way::made().clear();
    // In reverse order right after the element's entry, with its level.
    tree_list *l = entry->next;
    // Each piece goes in directly behind the element and pushes the earlier ones back, so the
    // order is 3, 2, 1.
    for (int i = 3; i >= 1; --i, l = l->next) {
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->element, pieces[i]) << i;
        EXPECT_EQ(l->level, level);
    }
    // The entry that used to follow the element now follows the last piece, so the rest of the
    // list is intact.
    EXPECT_EQ(l ? l->element : nullptr, after);
    // The leaf's count stays: only its next split comes later.
    EXPECT_EQ(counted(tree.branches()), count_before);
    EXPECT_EQ(offered->offered, 3);
    // Place 0 in the list is the centroid node, so the first piece is at place 1.
    EXPECT_EQ(offered->first, pieces[1]);
    // The hooks are back to nothing to refine.
    EXPECT_EQ(tri3_triangulate(e), nullptr);

    // An element with no entry has its pieces added to the tree.
    TRI3_ELEM *loose = mk.tri(mk.node(5, 5), mk.node(6, 5), mk.node(5, 6));
    set_triangulation_hooks({three_way::triangulate, nullptr, three_way::split, nullptr});
    // This triangle was not added to the tree, so there is no entry to put the pieces behind.
    loose->make_compatible(&tree);
    set_triangulation_hooks(previous);
    std::vector<ENTITY *> const more = three_way::made();
    ASSERT_EQ(more.size(), 4u);
    for (ENTITY *p : more)
        mk.keep(p);
    three_way::made().clear();
    // Starts at 1 to pass over the centroid node, which is no element.
    for (size_t i = 1; i < more.size(); ++i)
        EXPECT_NE(tree.find_list(static_cast<TRI3_ELEM *>(more[i])), nullptr) << i;
}

}  // namespace
