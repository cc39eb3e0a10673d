/*
 * Builds shadow edges, vertices and coedges by hand on lines and circles and compares what their
 * methods return with values worked out from the coordinates. x_edge makes a line edge with two
 * vertices of its own and lose_edge takes all three away again, so another edge on the same
 * vertices has to be lost before that call. The test bodies run inside trial; the save test uses
 * two of them and carries just the file text across. The last test sets shadow coedges over a real
 * block, because it scores a candidate against the body edge it replaces.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <string>

#include "facemover/api/lop_shadow.h"
#include "facemover/api/tweak.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/save_files.h"

namespace {

using facemover_test::FacemoverTest;
using obri_test::trial;

using LopShadow = FacemoverTest;

// A shadow edge on a straight line along x between x = a and x = b.
LOP_EDGE *x_edge(double a, double b, int sense = 0) {
    // The line has its root at the origin and runs along +x, so a curve parameter is simply an x
    // coordinate. The vertices are new on each call: x_edge(0, 1) and x_edge(1, 2) meet at x = 1
    // without sharing a vertex. Sense 1 goes with a > b, as in x_edge(3, -0.2, 1), where the edge
    // runs against its line.
    LOP_VERTEX *s = new LOP_VERTEX(position(a, 0, 0)), *e = new LOP_VERTEX(position(b, 0, 0));
    return new LOP_EDGE(s, e, new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), sense);
}

// The vertices are read first, while the edge can still be asked for them.
void lose_edge(LOP_EDGE *e) {
    VERTEX *s = e->start(), *t = e->end();
    e->lose();
    s->lose();
    // A closed edge has the same vertex at both ends, and that vertex must be lost only once.
    if (t != s)
        t->lose();
}

// The three classes go through one table, so a new shadow class needs just another row with its
// name, types, size and free list.
TEST_F(LopShadow, EntityMachineryOfTheThreeClasses) {
    trial([] {
        LOP_EDGE *e = x_edge(0, 1);
        // No body coedge, surface or tweak is given, so there is nothing to compute a score from;
        // the score check near the end of this test relies on that.
        LOP_COEDGE *c = new LOP_COEDGE(e, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
        LOP_VERTEX *v = e->lop_start();
        struct row {
            ENTITY *ent;
            char const *name;
            int type, parent_type, size;
            bool is;
            free_list_desc &list;
        } const rows[] = {
            {c, "lop_coedge", LOP_COEDGE_TYPE, COEDGE_TYPE, (int)sizeof(LOP_COEDGE), is_LOP_COEDGE(c) != 0,
             LOP_COEDGE::free_list()},
            {e, "lop_edge", LOP_EDGE_TYPE, EDGE_TYPE, (int)sizeof(LOP_EDGE), is_LOP_EDGE(e) != 0, LOP_EDGE::free_list()},
            {v, "lop_vertex", LOP_VERTEX_TYPE, VERTEX_TYPE, (int)sizeof(LOP_VERTEX), is_LOP_VERTEX(v) != 0,
             LOP_VERTEX::free_list()},
        };
        for (row const &r : rows) {
            SCOPED_TRACE(r.name);
            EXPECT_STREQ(r.ent->type_name(), r.name);
            // Level 0 asks for the object's own type, level 1 for the parent's and level 2 for the
            // shadow class below it; level 3 is past the end and gives -1. Level -1 becomes 0 on
            // its way to the parent, which then answers with its own type.
            EXPECT_EQ(r.ent->identity(0), r.type);
            EXPECT_EQ(r.ent->identity(2), r.type);
            EXPECT_EQ(r.ent->identity(1), r.parent_type);
            EXPECT_EQ(r.ent->identity(3), -1);
            EXPECT_EQ(r.ent->identity(-1), r.parent_type) << "raised by one and passed on";
            EXPECT_TRUE(r.is);
            EXPECT_EQ(r.ent->size(), r.size);
            ASSERT_NE(r.list.data, nullptr);
            EXPECT_STREQ(r.list.data->name, r.name);
            std::string const text = facemover_test::debug_text([&] { r.ent->debug_ent(debug_file_ptr); });
            std::string const title = std::string(r.name) + " type";
            // The title is searched from the end of the text, and nothing but blanks, colons and
            // line ends may follow it. That holds only if the shadow class writes its title after
            // the parent's output.
            size_t const at = text.rfind(title);
            ASSERT_NE(at, std::string::npos) << text;
            EXPECT_EQ(text.find_first_not_of(" :\t\n", at + title.size()), std::string::npos)
                << "the title comes last: " << text;
        }
        EXPECT_FALSE(is_LOP_EDGE(c));
        EXPECT_FALSE(is_LOP_COEDGE(e));
        EXPECT_EQ(c->score_computed(), 0) << "minus infinity: not computed";
        EXPECT_TRUE(std::isinf(c->score()) == false || c->tweak() == nullptr);
        c->lose();
        lose_edge(e);
    });
}

// Only the parent's data is written: the file names the shadow edge but holds an edge's fields
// (the cached parameters are not saved), and it reads back with the edge's geometry.
TEST_F(LopShadow, SavingWritesTheParentsData) {
    // Declared outside both trials because it is all that passes from the saving half to the
    // restoring half.
    std::string text;
    trial([&] {
        // The start parameter is asked for before the save, so that a cached value exists at the
        // moment the record is written.
        LOP_EDGE *e = x_edge(0, 2);
        (void)e->start_p();
        FILE *fp = tmpfile();
        ENTITY_LIST list;
        list.add(e);
        ASSERT_TRUE(api_save_entity_list(fp, 1, list).ok());
        // The bytes have to be taken before fclose, since a tmpfile disappears when it is closed.
        text = obri_test::file_bytes(fp);
        fclose(fp);
        lose_edge(e);
    });
    EXPECT_NE(text.find("lop_edge-edge"), std::string::npos) << text;
    trial([&] {
        FILE *fp = tmpfile();
        fwrite(text.data(), 1, text.size(), fp);
        // Writing leaves the position at the end of the file; the restore has to start at the
        // first byte, and a stream also needs repositioning between writing and reading.
        rewind(fp);
        ENTITY_LIST back;
        ASSERT_TRUE(api_restore_entity_list(fp, 1, back).ok());
        fclose(fp);
        // The count and the type are asserted before the first entity is used and cast, so a
        // failed restore ends the trial here instead of reading an empty list.
        ASSERT_GE(back.count(), 1);
        ASSERT_TRUE(is_EDGE(back[0]));
        EDGE *r = static_cast<EDGE *>(back[0]);
        EXPECT_LT((r->start_pos() - position(0, 0, 0)).len(), resabs);
        EXPECT_LT((r->end_pos() - position(2, 0, 0)).len(), resabs);
        // The shadow name is registered, so the record reads back as a shadow edge holding
        // only what an edge holds: its own fields are at their defaults.
        ASSERT_TRUE(is_LOP_EDGE(r));
        EXPECT_EQ(static_cast<LOP_EDGE *>(r)->cvty(), cvty_unknown);
        VERTEX *s = r->start(), *t = r->end();
        r->lose();
        s->lose();
        t->lose();
    });
}

TEST_F(LopShadow, ATransformLeavesTheGeometry) {
    trial([] {
        LOP_EDGE *e = x_edge(0, 2);
        ENTITY_LIST done;
        // If the shift by 5 were applied, the start would lie at x = 5, but it is expected to stay
        // at 0. The calls still have to enter the entities in the done list: the edge once and the
        // start vertex once, although the vertex is passed twice, which makes 2.
        transf const t = translate_transf(vector(5, 0, 0));
        e->apply_transform(t, done, 0);
        e->lop_start()->apply_transform(t, done, 0);
        e->lop_start()->apply_transform(t, done, 0);
        EXPECT_EQ(done.count(), 2) << "each recorded once";
        EXPECT_LT((e->start_pos() - position(0, 0, 0)).len(), resabs);
        EXPECT_LT((e->geometry()->equation().eval_position(0.0) - position(0, 0, 0)).len(), resabs);
        lose_edge(e);
    });
}

// Where a point of the curve lies, by positions at the vertices and parameters between.
TEST_F(LopShadow, PointsOnAnEdge) {
    trial([] {
        // Straight [1, 3]: forward and reversed over the same two vertices.
        LOP_EDGE *fwd = x_edge(1, 3, 0);
        curve const &line = fwd->cu();
        // The same curve and vertices with sense 1: this edge starts at parameter 3 and ends at 1.
        // Parameter 0 is therefore past its end and 4 before its start, the opposite of the
        // forward edge.
        LOP_EDGE *rev = new LOP_EDGE(fwd->end(), fwd->start(), fwd->geometry(), 1);
        // A circle of radius 1 about the origin (parameters -π to π), from π/2 to -π/2: the forward
        // edge wraps through the end of the range.
        ELLIPSE *circ = new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
        curve const &cc = circ->equation();
        // The vertices lie at (0, 1, 0) and (0, -1, 0). The forward edge climbs from π/2 to π,
        // continues at -π and ends at -π/2, so ±0.8π are inside and 0 is outside. With sense 1 the
        // edge runs down from π/2 through 0, and the answers swap.
        LOP_VERTEX *a = new LOP_VERTEX(cc.eval_position(0.5 * PI)), *b = new LOP_VERTEX(cc.eval_position(-0.5 * PI));
        LOP_EDGE *wrap = new LOP_EDGE(a, b, circ, 0);
        LOP_EDGE *wrap_rev = new LOP_EDGE(a, b, circ, 1);
        // The vertex sits at parameter 0. Parameter 2π gives the same position and must also count
        // as the vertex, so the parameter value alone cannot decide it.
        LOP_VERTEX *cv = new LOP_VERTEX(cc.eval_position(0.0));
        LOP_EDGE *closed = new LOP_EDGE(cv, cv, circ, 0);
        STRAIGHT *other = new STRAIGHT(position(0, 1, 0), unit_vector(1, 0, 0));
        // No edge holds this line, so the test takes a use of it here and gives it back with
        // remove at the end.
        other->add();
        struct row {
            char const *what;
            LOP_EDGE *e;
            curve const *c;
            double t;
            LOP_curp_on_edge want;
        } const rows[] = {
            {"line start, forward", fwd, &line, 1.0, curp_at_start},
            {"line start vertex, reversed edge", rev, &line, 3.0, curp_at_start},
            {"line end, forward", fwd, &line, 3.0, curp_at_end},
            {"line inside", fwd, &line, 2.0, curp_inside},
            {"line before", fwd, &line, 0.0, curp_before_start},
            {"line after", fwd, &line, 4.0, curp_after_end},
            {"reversed: beyond its end", rev, &line, 0.0, curp_after_end},
            {"reversed: before its start", rev, &line, 4.0, curp_before_start},
            {"wrap: above the start", wrap, &cc, 0.8 * PI, curp_inside},
            {"wrap: below the end", wrap, &cc, -0.8 * PI, curp_inside},
            {"wrap: between", wrap, &cc, 0.0, curp_outside},
            {"wrap reversed: above the start", wrap_rev, &cc, 0.8 * PI, curp_outside},
            {"wrap reversed: below the end", wrap_rev, &cc, -0.8 * PI, curp_outside},
            {"wrap reversed: between", wrap_rev, &cc, 0.0, curp_inside},
            {"closed: away from the vertex", closed, &cc, 0.3, curp_inside},
            {"closed: the other side", closed, &cc, PI, curp_inside},
            {"closed: at the vertex", closed, &cc, 0.0, curp_at_closed_vertex},
            {"closed: the vertex's position, other parameter", closed, &cc, 2 * PI, curp_at_closed_vertex},
            {"another curve", fwd, &other->equation(), 2.0, curp_off_curve},
        };
        for (row const &r : rows) {
            lop_curp p(*r.c, r.t);
            EXPECT_EQ(r.e->curp_on_edge(&p), r.want) << r.what;
        }
        // The six operators read those values.
        struct op_row {
            LOP_curp_on_edge w;
            // Each operator stands for its own cases, not for the usual ordering: >= is true at
            // the start but false before it, and <= is true at the end but false after it. Only an
            // outside point gives both > and <.
            int gt, ge, lt, le, bar, inside;
        } const ops[] = {{curp_before_start, 1, 0, 0, 0, 0, 0}, {curp_at_start, 0, 1, 0, 0, 1, 0},
                         {curp_inside, 0, 0, 0, 0, 0, 1},       {curp_outside, 1, 0, 1, 0, 0, 0},
                         {curp_at_end, 0, 0, 0, 1, 1, 0},       {curp_after_end, 0, 0, 1, 0, 0, 0}};
        // Indexed by the value of the enumerator, so the entries must keep the order of
        // LOP_curp_on_edge. The -1 sits in the place of curp_outside, which the loop skips: a
        // straight edge has a before and an after but no outside.
        double const ts[] = {0.0, 1.0, 2.0, -1, 3.0, 4.0};
        for (op_row const &o : ops) {
            if (o.w == curp_outside)
                continue;
            lop_curp p(line, ts[o.w]);
            // Confirms that the table above matches the enumerators before the operators are
            // judged by it.
            ASSERT_EQ(fwd->curp_on_edge(&p), o.w);
            EXPECT_EQ(*fwd > p, o.gt) << o.w;
            EXPECT_EQ(*fwd >= p, o.ge) << o.w;
            EXPECT_EQ(*fwd < p, o.lt) << o.w;
            EXPECT_EQ(*fwd <= p, o.le) << o.w;
            EXPECT_EQ(*fwd | p, o.bar) << o.w;
            EXPECT_EQ(*fwd || p, o.inside) << o.w;
        }
        // The outside case left out of the loop, taken on the wrapped circle edge, where parameter
        // 0 lies in the gap between its end and its start.
        lop_curp out(cc, 0.0);
        EXPECT_EQ(*wrap > out, 1);
        EXPECT_EQ(*wrap < out, 1);
        lop_curp at(cc, 0.0);
        EXPECT_EQ(*closed >= at, 1);
        EXPECT_EQ(*closed <= at, 1);
        EXPECT_EQ(*closed | at, 1);
        other->remove();
        // The reversed edges share vertices with fwd and wrap, so they are lost alone first and
        // lose_edge then takes the vertices along with the last user.
        rev->lose();
        lose_edge(fwd);
        wrap_rev->lose();
        lose_edge(wrap);
        lose_edge(closed);
    });
}

TEST_F(LopShadow, ComparingEdges) {
    trial([] {
        struct row {
            double a0, a1, b0, b1;
            LOP_edge_compare want;
        } const rows[] = {
            {0, 2, 1, 3, edges_overlap}, {0, 1, 1, 2, edges_touch}, {0, 1, 2, 3, edges_apart},
            {0, 2, 0.5, 1.5, edges_overlap},
        };
        for (row const &r : rows) {
            // Both lines are separate objects but equal curves, so the result rests on the
            // intervals: [0, 2] and [1, 3] share 1 to 2 and overlap, [0, 1] and [1, 2] share the
            // single point 1 and touch, [0, 1] and [2, 3] share nothing.
            LOP_EDGE *a = x_edge(r.a0, r.a1), *b = x_edge(r.b0, r.b1);
            EXPECT_EQ(a->edge_compare(*b), r.want) << r.a0 << " " << r.a1 << " / " << r.b0 << " " << r.b1;
            EXPECT_EQ(a->edge_intersect(*b, nullptr), r.want);
            EXPECT_EQ(a->edge_compare(*a), edges_same);
            lose_edge(a);
            lose_edge(b);
        }
        // The same two vertices on one line: the same edge.
        LOP_EDGE *a = x_edge(0, 1);
        LOP_EDGE *twin = new LOP_EDGE(a->start(), a->end(), a->geometry(), 0);
        EXPECT_EQ(a->edge_compare(*twin), edges_same);
        twin->lose();
        // Different curves and no vertex: undecided, which the interference check accepts.
        LOP_VERTEX *s = new LOP_VERTEX(position(0.5, -1, 0)), *e = new LOP_VERTEX(position(0.5, 1, 0));
        // The two edges do cross, at (0.5, 0, 0) and inside both. With no vertex given the answer
        // is still undecided, so that value must not be read as proof that the edges are apart.
        LOP_EDGE *cross = new LOP_EDGE(s, e, new STRAIGHT(position(0.5, 0, 0), unit_vector(0, 1, 0)), 0);
        EXPECT_EQ(a->edge_compare(*cross), edges_other_curve);
        EXPECT_EQ(a->edge_intersect(*cross, nullptr), edges_undecided);
        EXPECT_EQ(a->edge_interference_check(*cross, nullptr), 1);
        lose_edge(cross);
        // The same line, reversed: the other's curve is negated for the test and put back.
        LOP_VERTEX *s2 = new LOP_VERTEX(position(3, 0, 0)), *e2 = new LOP_VERTEX(position(0.5, 0, 0));
        // It runs from x = 3 down to 0.5 on a line pointing to -x, and so shares 0.5 to 1 with a.
        LOP_EDGE *back = new LOP_EDGE(s2, e2, new STRAIGHT(position(0, 0, 0), unit_vector(-1, 0, 0)), 0);
        EXPECT_EQ(a->edge_intersect(*back, nullptr), edges_overlap);
        EXPECT_EQ(back->sense(), 0);
        EXPECT_LT((back->cu().eval_direction(0.0) - unit_vector(-1, 0, 0)).len(), resnor);
        lose_edge(back);
        lose_edge(a);
    });
}

// Edges that only meet at the given vertex touch there, whichever sense the edge along x has
// and on whichever side of the line's origin its ends lie; the vertex inside it is interference.
TEST_F(LopShadow, EdgesMeetingAtAVertexOfEitherSense) {
    trial([] {
        // Row 6 separates position from parameter: on the reversed line the end at x = -0.2 has
        // parameter 0.2, so a lost sign would mistake the meeting point x = 0.2, which is inside
        // the edge, for that end.
        struct row {
            double a0, a1;
            int sense;
            double meet;
            LOP_edge_compare want;
        } const rows[] = {
            {3, -0.2, 1, -0.2, edges_touch}, {-0.2, 3, 0, -0.2, edges_touch}, {3, 0.5, 1, 0.5, edges_touch},
            {-3, -0.2, 0, -0.2, edges_touch}, {-0.2, -3, 1, -0.2, edges_touch}, {3, -0.2, 1, 0.2, edges_interfere},
            {-3, 2, 0, -1, edges_interfere},
        };
        for (row const &r : rows) {
            LOP_EDGE *a = x_edge(r.a0, r.a1, r.sense);
            // The meeting vertex is a new one and not an end vertex of a, so touching has to be
            // found from its position.
            LOP_VERTEX *m = new LOP_VERTEX(position(r.meet, 0, 0)), *far = new LOP_VERTEX(position(r.meet, 1, 0));
            LOP_EDGE *up = new LOP_EDGE(m, far, new STRAIGHT(position(r.meet, 0, 0), unit_vector(0, 1, 0)), 0);
            EXPECT_EQ(a->edge_intersect(*up, m), r.want) << r.a0 << " " << r.a1 << " sense " << r.sense << " at " << r.meet;
            // The answer must not depend on which of the two edges is asked.
            EXPECT_EQ(up->edge_intersect(*a, m), r.want) << r.a0 << " " << r.a1 << " sense " << r.sense << " at " << r.meet;
            lose_edge(up);
            lose_edge(a);
        }
    });
}

// A tweak whose scores can be counted: the distance score asks estimate_point.
struct counting_tweak : TWEAK {
    // Counts the calls, so a test can tell a score that was computed again from one that was
    // remembered.
    int asked = 0;
    position estimate_point(COEDGE *, position const &p, position const &) override {
        ++asked;
        return p;
    }
};

// The block's top raised to z = 3: the candidate of the top's edge along x at y = 0.
TEST_F(LopShadow, AScoreFromDistancesIsRedoneByConvexity) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        FACE *top = b.faces[5];
        COEDGE *x = top->loop()->start();
        counting_tweak t;
        t.set_score_by_convexity(0);
        SURFACE *tool = make_surface(plane(position(0, 0, 3), unit_vector(0, 0, 1)));
        tool->add();
        position const p0 = x->start()->geometry()->coords(), p1 = x->end()->geometry()->coords();
        // The candidate is the body edge lifted from z = 2 to the tool plane at z = 3, which puts
        // every point of it one unit from where it was.
        LOP_VERTEX *s = new LOP_VERTEX(p0 + vector(0, 0, 1)), *e = new LOP_VERTEX(p1 + vector(0, 0, 1));
        LOP_EDGE *le = new LOP_EDGE(s, e, new STRAIGHT(p0 + vector(0, 0, 1), normalise(p1 - p0)), 0);
        COEDGE *xp = x->partner();
        LOP_COEDGE *c = new LOP_COEDGE(le, 0, nullptr, nullptr, x, tool, 0, &t);
        // The second candidate stands for the partner of x, on the side face that keeps its
        // surface. Both sides are needed to judge the convexity of the new edge.
        LOP_COEDGE *cp = new LOP_COEDGE(le, 1, nullptr, nullptr, xp, xp->loop()->face()->geometry(), 0, &t);
        EXPECT_EQ(c->lop_partner(), cp);
        double const d = c->score();
        EXPECT_NEAR(d, 1.0, 1e-9) << "each end and the middle one unit from the body's";
        EXPECT_EQ(c->score_by_convexity(), 0);
        int const asked = t.asked;
        EXPECT_EQ(c->score(), d);
        EXPECT_EQ(t.asked, asked) << "cached";
        // Changing the way of scoring must make the stored score stale, or the 1.0 from the
        // distances would be returned again.
        t.set_score_by_convexity(1);
        EXPECT_EQ(c->score(), 0.0) << "convex before and after: no cost, although 1.0 was cached";
        EXPECT_EQ(c->score_by_convexity(), 1);
        EXPECT_EQ(le->cvty(), cvty_convex);
        // The coedges refer to the edge, so they go before it and its vertices.
        cp->lose();
        c->lose();
        lose_edge(le);
        tool->remove();
    });
}

}  // namespace
