/*
 * Exercises curve and surface mesh elements through their public calls: rollback, save and restore
 * text, copying, cached boxes, geometry, neighbour walking and drawing. Most tests build entities
 * with logging off and hand them to the fixture, which loses them at the end. The marks test is
 * the exception: it keeps logging on, works through bulletin boards and loses its own elements.
 * The record tests write an element as text, restore it, then call fix_pointers with a numbering
 * table, because a restored element holds numbers until that call.
 */
#include "kernel/meshhusk/mesh/mesh_elem.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "tests/kernel/meshhusk/mesh/mesh_test_support.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace mesh_test;

// Entities given to keep() are collected in made_ and lost in one go at the end, so a test that
// stops early at an ASSERT still gives back what it had kept.
class MeshElements : public ModellerTest {
protected:
    std::vector<ENTITY *> made_;
    void TearDown() override {
        {
            // The scope closes before the base TearDown runs, so logging is off only while the
            // kept entities are lost.
            logging_off_scope quiet;
            lose_all(made_);
        }
        ModellerTest::TearDown();
    }
    // Returns its argument with the type unchanged, so a new expression can be wrapped in place.
    // An entity given here must not also be lost by the test, or TearDown would lose it a second
    // time.
    template <class T>
    T *keep(T *e) {
        made_.push_back(e);
        return e;
    }
    // The triangle (0,0,0), (1,0,0), (0,1,0) with a neighbour across each side.
    TEST_TRI *triangle(std::vector<TEST_TRI *> *neighbours = nullptr) {
        NODE *a = keep(new NODE(position(0, 0, 0)));
        NODE *b = keep(new NODE(position(1, 0, 0)));
        NODE *c = keep(new NODE(position(0, 1, 0)));
        TEST_TRI *t = keep(new TEST_TRI(a, b, c));
        // The vector must come in empty: new triangles are appended, but they are read back by
        // index from 0. Neighbour i lies across side i.
        if (neighbours) {
            for (int i = 0; i < 3; ++i) {
                neighbours->push_back(keep(new TEST_TRI));
                t->set_element(i, (*neighbours)[i]);
            }
        }
        return t;
    }
};

// marks_after_roll is the value of marked(3) after one roll back: 1 | 2 = 3 when both marks
// survive, 0 when the old element without marks returns.
struct mark_case {
    bool other_change;
    int marks_after_roll;
};

// Marks are working state: a board that only marked has nothing to roll back; a board that
// also changed the element brings back the whole old element, marks included.
TEST_F(MeshElements, MarksAreNotRecordedButComeBackWithARecordedChange) {
    mark_case const cases[] = {{false, 1 | 2}, {true, 0}};
    for (mark_case const &c : cases) {
        TEST_TRI *t = nullptr;
        // The element is made in a board of its own, so rolling the second board undoes the
        // changes to it and not its creation.
        entity_test::operation([&] { t = new TEST_TRI; });
        EXPECT_EQ(t->marked(3), 0);
        BULLETIN_BOARD *bb = entity_test::operation([&] {
            // The recorded copy is made at the first recorded change.
            if (c.other_change)
                t->set_next(nullptr);
            t->set_mark(1);
            t->set_mark(2);
        });
        EXPECT_EQ(t->marked(1), 1);
        EXPECT_EQ(t->marked(2), 2);
        EXPECT_EQ(t->marked(4), 0);
        bb->roll();
        EXPECT_EQ(t->marked(3), c.marks_after_roll) << c.other_change;
        // The second roll goes forward again, so both cases should hold marks 1 and 2 here. Taking
        // 1 away then leaves marked(3) at 2.
        bb->roll();
        t->set_unmark(1);
        EXPECT_EQ(t->marked(3), 2);
        // Made in a board: lost in one, for the history to free.
        entity_test::operation([&] { t->lose(); });
    }
}

// The start node has parameter 2 and the end node 1, so the range test below also covers a curve
// whose parameters run downwards.
TEST_F(MeshElements, CurveElementRecordsAndParameterRanges) {
    logging_off_scope quiet;
    P1NODE *s = keep(new P1NODE(position(0, 0, 0), 2.0));
    P1NODE *e = keep(new P1NODE(position(3, 0, 0), 1.0));
    ELEM1D *line = keep(new ELEM1D(s, e, new straight(position(0, 0, 0), unit_vector(1, 0, 0))));
    scan_list numbering;
    // The record holds -1 for no attribute and then the letter s for a straight curve. No curve
    // data is written, which is why the element restored from this text has a null equation.
    EXPECT_EQ(text_of([&] { line->save(numbering); }), "1d-elem $-1 s ");
    ENTITY *back = nullptr;
    reading("1d-elem $-1 s ", [&] { back = restore_record(); });
    ASSERT_TRUE(is_ELEM1D(back));
    keep(back);
    static_cast<ELEM *>(back)->fix_pointers(numbering);
    EXPECT_EQ(static_cast<ELEM1D *>(back)->equation_ptr(), nullptr);

    // The range comes from the two node parameters put in ascending order: 2 and 1 give [1, 2].
    interval const r = line->param_range();
    EXPECT_EQ(r.start_pt(), 1.0);
    EXPECT_EQ(r.end_pt(), 2.0);
    // With one end node absent there is no second parameter, and the range is empty rather than
    // half bounded.
    ELEM1D *open = keep(new ELEM1D(s, nullptr, nullptr));
    EXPECT_TRUE(open->param_range().empty());

    // Any other curve is saved in its own form and restored through its kind.
    ellipse const circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
    ELEM1D *arc = keep(new ELEM1D(s, e, circle.make_copy()));
    std::string const text = text_of([&] { arc->save(numbering); });
    EXPECT_EQ(text.find("1d-elem $-1 ellipse "), 0u) << text;
    reading(text, [&] { back = restore_record(); });
    ASSERT_TRUE(is_ELEM1D(back));
    keep(back);
    static_cast<ELEM *>(back)->fix_pointers(numbering);
    // A hard stop is needed here, because the next line dereferences the equation.
    ASSERT_NE(static_cast<ELEM1D *>(back)->equation_ptr(), nullptr);
    EXPECT_TRUE(static_cast<ELEM1D *>(back)->equation() == circle);
}

// Copies own their curve: losing the original leaves the copy's curve whole.
TEST_F(MeshElements, CopiesOfCurveElementsOwnTheirCurves) {
    logging_off_scope quiet;
    // Not given to keep(), because the test loses this element itself further down.
    ELEM1D *original = new ELEM1D(nullptr, nullptr, new straight(position(0, 0, 0), unit_vector(0, 1, 0)));
    // Fills the cached box first, so the checks below can show that no kind of copy takes the
    // cache along.
    original->bound();
    ELEM1D *by_pointer = keep(new ELEM1D(original));
    ELEM1D *assigned = keep(new ELEM1D);
    *assigned = *original;
    scan_list numbering;
    ELEM *mesh_copy = keep(original->copy(numbering));
    mesh_copy->fix_pointers(numbering);  // its numbers: -1, none
    // Three ways to copy go through the same checks: the constructor from a pointer, assignment,
    // and the mesh copy completed by fix_pointers.
    for (ELEM1D const *c : {by_pointer, assigned, static_cast<ELEM1D *>(mesh_copy)}) {
        ASSERT_NE(c->equation_ptr(), nullptr);
        EXPECT_NE(c->equation_ptr(), original->equation_ptr());
        EXPECT_EQ(c->cached_box(), nullptr);
    }
    // From here on a copy sharing the original's curve would read a dead object. Evaluating at 2
    // along (0,1,0) must still give y = 2.
    original->lose();
    for (ELEM1D const *c : {by_pointer, assigned, static_cast<ELEM1D *>(mesh_copy)})
        EXPECT_EQ(c->equation().eval_position(2.0).y(), 2.0);
}

TEST_F(MeshElements, TheBoxIsCachedUntilATransform) {
    logging_off_scope quiet;
    P1NODE *s = keep(new P1NODE(position(0, 0, 0), 0.0));
    P1NODE *e = keep(new P1NODE(position(2, 1, 0), 1.0));
    ELEM1D *line = keep(new ELEM1D(s, e, new straight(position(0, 0, 0), normalise(vector(2, 1, 0)))));
    EXPECT_EQ(line->cached_box(), nullptr);
    // The first bound() call computes the box from (0,0,0) to (2,1,0) and leaves it in the cache,
    // which was null one line earlier.
    box const b = line->bound();
    ASSERT_NE(line->cached_box(), nullptr);
    EXPECT_EQ(b.high().x(), 2.0);
    EXPECT_EQ(b.high().y(), 1.0);
    *line *= translate_transf(vector(0, 0, 5));
    EXPECT_EQ(line->cached_box(), nullptr);
    // The z value of 9 cannot come from the line or its nodes, so getting it back shows that
    // bound() answers from the cached box without computing. Setting null empties the cache again.
    line->set_bound(new box(position(0, 0, 0), position(9, 9, 9)));
    EXPECT_EQ(line->bound().high().z(), 9.0);
    line->set_bound(nullptr);
    EXPECT_EQ(line->cached_box(), nullptr);
}

TEST_F(MeshElements, PlaneNormalAndSideMidpointsOfATriangle) {
    logging_off_scope quiet;
    TEST_TRI *t = triangle();
    // The point lies off the plane on purpose: the normal of a flat triangle does not depend on
    // it. Here (1,0,0) x (0,1,0) = (0,0,1).
    unit_vector const n = t->point_normal(position(5, 5, 5));
    EXPECT_EQ(n.x(), 0.0);
    EXPECT_EQ(n.y(), 0.0);
    EXPECT_EQ(n.z(), 1.0);
    surface *s = t->surf();
    unit_vector const sn = s->eval_normal(par_pos(0.3, 0.2));
    EXPECT_NEAR(sn.z(), 1.0, 1e-15);
    EXPECT_NEAR(s->eval_position(par_pos(0, 0)).x(), 0.0, 1e-15);
    // surf() hands over a new surface, which the caller must delete.
    delete s;
    struct mid_case {
        int side;
        position mid;
    };
    // Side 1 runs from (1,0,0) to (0,1,0), so its midpoint is (0.5, 0.5, 0). Side 2 closes the
    // triangle back to node 0.
    mid_case const mids[] = {{0, position(0.5, 0, 0)}, {1, position(0.5, 0.5, 0)}, {2, position(0, 0.5, 0)}};
    for (mid_case const &m : mids) {
        position const p = t->side_mid_pos(m.side);
        EXPECT_EQ(p.x(), m.mid.x()) << m.side;
        EXPECT_EQ(p.y(), m.mid.y()) << m.side;
        EXPECT_EQ(p.z(), 0.0);
    }
    box const b = t->bound();
    EXPECT_EQ(b.low().x(), 0.0);
    EXPECT_EQ(b.high().y(), 1.0);
}

// Side k runs from node k to node k + 1; the walking rules, also for a foreign node.
TEST_F(MeshElements, NeighbourWalking) {
    logging_off_scope quiet;
    std::vector<TEST_TRI *> nb;
    TEST_TRI *t = triangle(&nb);
    NODE *n0 = t->index_node(0), *n1 = t->index_node(1), *n2 = t->index_node(2);
    NODE *foreign = keep(new NODE(position(7, 7, 7)));
    // At node k the next element is the one across side k and the previous one is across side k -
    // 1, wrapping round: node 0 gives neighbours 0 and 2.
    EXPECT_EQ(t->next_element(n0), nb[0]);
    EXPECT_EQ(t->previous_element(n0), nb[2]);
    EXPECT_EQ(t->next_element(n1), nb[1]);
    EXPECT_EQ(t->previous_element(n1), nb[0]);
    // Side 2 runs from node 2 to node 0, so seen from neighbour 2 the next node is node 0 and the
    // previous one node 2.
    EXPECT_EQ(t->next_node(t->index_element(2)), n0);
    EXPECT_EQ(t->previous_node(t->index_element(2)), n2);
    EXPECT_EQ(t->next_node(nb[0]), n1);
    EXPECT_EQ(t->next_vertex_node(n2), n0);
    EXPECT_EQ(t->next_vertex_node(n1), n2);
    // Foreign: the position is the count.
    EXPECT_EQ(t->next_element(foreign), nullptr);
    // A position of 3 less one is side 2, so a foreign node still gets a neighbour here, while the
    // next element at position 3 is null.
    EXPECT_EQ(t->previous_element(foreign), nb[2]);
    // Position 3 lies past the last node, so stepping on wraps to node 0. previous_node uses
    // position 3 as it stands and finds nothing.
    EXPECT_EQ(t->next_node(t), n0);  // not a neighbour
    EXPECT_EQ(t->previous_node(t), nullptr);
    EXPECT_EQ(t->next_vertex_node(foreign), n0);
}

TEST_F(MeshElements, CrossCurvatureAlongTheGivenOrDefaultDirection) {
    logging_off_scope quiet;
    // The test triangle answers fixed curvatures wherever it is asked. Without a direction the
    // result is 5, the value for d along (1,0,0).
    TEST_TRI *t = triangle();
    // k1 = 2 along (1,0,0), k2 = 5 along (0,1,0): k1 (d.d2)^2 + k2 (d.d1)^2.
    EXPECT_EQ(t->point_cross(position(0, 0, 0)), 5.0);
    EXPECT_EQ(t->point_cross(position(0, 0, 0), unit_vector(0, 1, 0)), 2.0);
    // The direction is normalised, so both squared products are 0.5 and the sum is 2 * 0.5 + 5 *
    // 0.5 = 3.5. Rounding in the normalisation calls for a tolerance.
    EXPECT_NEAR(t->point_cross(position(0, 0, 0), unit_vector(1, 1, 0)), 3.5, 1e-15);
    // The base answers its fixed defaults.
    ELEM2D *plain = keep(new ELEM2D);
    EXPECT_EQ(plain->point_cross(position(0, 0, 0)), 0.0);
    EXPECT_EQ(plain->node_count(), 0);
    EXPECT_EQ(plain->eval_normal(par_pos(0, 0)).x(), 1.0);
    EXPECT_EQ(plain->normal_cone(0).axis.x(), 1.0);
    EXPECT_TRUE(plain->param_range().u_range().unbounded());
}

// The drawing callbacks are plain functions with no context argument, so what they record has to
// live at namespace scope. The test empties both stores before it draws.
std::vector<position> drawn;
// Room for fifteen strokes and the terminator. One triangle uses four.
char strokes[16];
void move_to(double x, double y, double z) {
    drawn.push_back(position(x, y, z));
    strcat(strokes, "m");
}
void line_to(double x, double y, double z) {
    drawn.push_back(position(x, y, z));
    strcat(strokes, "l");
}

TEST_F(MeshElements, SketchDrawsOnceBothCallbacksAreSet) {
    logging_off_scope quiet;
    TEST_TRI *t = triangle();
    transf const shift = translate_transf(vector(0, 0, 1));
    drawn.clear();
    strokes[0] = 0;
    // The test puts null back at the end instead of a saved value, so it first makes sure that
    // null is what it found.
    ASSERT_EQ(graphics_moveto_func, nullptr);
    ASSERT_EQ(graphics_lineto_func, nullptr);
    graphics_moveto_func = move_to;
    t->sketch(shift);
    EXPECT_TRUE(drawn.empty());
    graphics_lineto_func = line_to;
    t->sketch(shift);
    // Cleared before the checks, so that a failing ASSERT cannot leave the callbacks set for later
    // tests.
    graphics_moveto_func = nullptr;
    graphics_lineto_func = nullptr;
    // One move to node 0 and three lines, the last one closing the outline: drawn[3] is node 0
    // again, shifted to (0,0,1).
    EXPECT_STREQ(strokes, "mlll");
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[1].x(), 1.0);
    EXPECT_EQ(drawn[3].x(), 0.0);
    EXPECT_EQ(drawn[3].z(), 1.0);
}

// Node and neighbour numbers in node and side order; damaged numbers refused.
TEST_F(MeshElements, SurfaceElementRecordsRoundTripThroughTheNumbering) {
    logging_off_scope quiet;
    test_msh_sur sur;
    P2NODE *a = keep(new P2NODE(position(0, 0, 0)));
    P2NODE *b = keep(new P2NODE(position(1, 0, 0)));
    P2NODE *c = keep(new P2NODE(position(0, 1, 0)));
    // The chains decide the numbers: following next from the first node gives a, b, c the numbers
    // 0, 1, 2, and likewise t0 and t1 become 0 and 1.
    a->set_next(b);
    b->set_next(c);
    TEST_TRI *t0 = keep(new TEST_TRI(a, b, c));
    TEST_TRI *t1 = keep(new TEST_TRI(c, b, a));
    t0->set_next(t1);
    t0->set_element(1, t1);
    sur.set_node(a);
    sur.set_element(t0);
    std::string const text = text_of([&] { t0->save(sur.get_scan_list()); });
    // After the attribute come three node numbers and three neighbour numbers. Only side 1 has a
    // neighbour, t1, hence -1, 1, -1.
    EXPECT_EQ(text, "ttri-2d-elem $-1 $0 $1 $2 $-1 $1 $-1 ");
    sur.get_scan_list().clear_lists();

    // The table must be filled in the order used for saving, since a number is simply a position
    // in it.
    scan_list table;
    table.add_node(a);
    table.add_node(b);
    table.add_node(c);
    table.add_element(t0);
    table.add_element(t1);
    ENTITY *e = nullptr;
    reading(text, [&] { e = restore_record(); });
    ASSERT_TRUE(is_TEST_TRI(e));
    keep(e);
    TEST_TRI *back = static_cast<TEST_TRI *>(e);
    static_cast<ELEM *>(back)->fix_pointers(table);
    EXPECT_TRUE(*back == t0);
    EXPECT_EQ(back->index_element(1), t1);
    EXPECT_EQ(back->index_element(0), nullptr);

    ELEM1D *curve_piece = keep(new ELEM1D);
    // Takes element number 2, so the second damaged record below has a number within the table
    // that leads to the wrong class.
    table.add_element(curve_piece);
    char const *const damaged[] = {
        "ttri-2d-elem $-1 $0 $1 $3 $-1 $1 $-1 ",  // no node 3
        "ttri-2d-elem $-1 $0 $1 $2 $-1 $2 $-1 ",  // a curve element as a neighbour
        "ttri-2d-elem $-1 $0 $1 $2 $-1 $1 $-9 ",  // below -1
    };
    for (char const *d : damaged) {
        reading(d, [&] { e = restore_record(); });
        ASSERT_TRUE(is_TEST_TRI(e)) << d;
        EXPECT_EQ(obri_test::trapped([&] { static_cast<ELEM *>(e)->fix_pointers(table); }), BAD_ENTITY_ID) << d;
        // After a refused fix the element may still hold numbers where pointers belong, so it goes
        // through lose_restored() and never into made_.
        e->lose_restored();
    }
}

}  // namespace
