/*
 * Measures wires whose enclosed area is known in closed form and checks that measuring leaves the
 * model as it was. Small builders make the wires, operation puts them in a body, and wire_area or
 * close_wire then runs in an api frame or a trial. The body is saved as text before and after, so
 * a lasting change to what is saved shows as a difference. The fixture deletes the body it still
 * holds at the end, so a test that deletes it earlier must set the pointer back to null.
 */
#include "operator/wire_area.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/operator/opkit_test_support.h"
#include "tests/support/boards.h"
#include "tests/support/save_files.h"
#include "tests/support/test_helpers.h"

namespace opkit_test {
namespace {

constexpr double pi = 3.14159265358979323846;

// Makes a new vertex at each call, even at a point already used; wires join where the same pointer
// is passed twice.
VERTEX *vertex_at(position const &p) { return new VERTEX(new APOINT(p)); }

// The two points must differ, or there is no direction to normalise. A previous coedge, if given,
// is linked to the new one in both directions.
COEDGE *straight_coedge(VERTEX *a, VERTEX *b, COEDGE *previous) {
    position const pa = a->geometry()->coords(), pb = b->geometry()->coords();
    EDGE *e = new EDGE(a, b, new STRAIGHT(pa, normalise(pb - pa)), 0);
    // The line starts at the first vertex with a unit direction, so the parameter is the distance
    // from it: 0 to 3 for the edge from (0, 0, 0) to (3, 0, 0).
    e->set_param_range(interval(0.0, (pb - pa).len()));
    return new COEDGE(e, 0, previous, nullptr);
}

// A wire through the points in order, closed back to the first unless open; its coedges
// forward and owned by the wire.
WIRE *polygon(std::vector<position> const &pts, bool open = false, WIRE *next = nullptr) {
    // All vertices are made first, so that the closing edge can end on the very vertex the first
    // edge starts from.
    std::vector<VERTEX *> vs;
    for (position const &p : pts)
        vs.push_back(vertex_at(p));
    size_t const n = pts.size();
    COEDGE *first = nullptr, *prev = nullptr;
    // Four points give four edges when closed, the last from vs[3] to vs[4 % 4], and three when
    // open. Adding on the left rather than taking 1 from n avoids the wrap of an unsigned 0 - 1.
    for (size_t i = 0; i + (open ? 1 : 0) < n; ++i) {
        prev = straight_coedge(vs[i], vs[(i + 1) % n], prev);
        if (first == nullptr)
            first = prev;
    }
    if (!open) {
        // The builder has linked the inner neighbours already; the ring lacks just this pair of
        // links.
        prev->set_next(first);
        first->set_previous(prev);
    }
    WIRE *w = new WIRE(first, next);
    // An open wire ends the walk at a null next, a closed one on coming back to first.
    for (COEDGE *c = first; c != nullptr;) {
        c->set_wire(w);
        c = c->next();
        if (c == first)
            break;
    }
    return w;
}

// A circle of radius r about z: one closed edge on one vertex, its coedge its own neighbour
// when linked, else without neighbours.
WIRE *circle(double r, WIRE *next = nullptr, bool linked = false) {
    VERTEX *v = vertex_at(position(r, 0, 0));
    EDGE *e = new EDGE(v, v, new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(r, 0, 0), 1.0), 0);
    // Both ends are the same vertex, so the range is what states a full turn. Parameter 0 is the
    // vertex's own point (r, 0, 0).
    e->set_param_range(interval(0.0, 2 * pi));
    COEDGE *c = new COEDGE(e, 0, nullptr, nullptr);
    if (linked) {
        c->set_next(c);
        c->set_previous(c);
    }
    WIRE *w = new WIRE(c, next);
    c->set_wire(w);
    return w;
}

// 3 by 2, so the area is 6. Left open, it lacks the edge from (0, 2, 0) back to the origin.
std::vector<position> const rectangle = {position(0, 0, 0), position(3, 0, 0), position(3, 2, 0),
                                         position(0, 2, 0)};

class WireArea : public OpkitTest {
protected:
    // Null when there is nothing to delete.
    BODY *body = nullptr;
    // The body goes first, while the libraries and the modeller are still running.
    void TearDown() override {
        if (body != nullptr) {
            EXPECT_TRUE(api_del_entity(body).ok());
        }
        OpkitTest::TearDown();
    }
    // The date is taken out so that two saves of an unchanged body compare equal.
    std::string model() {
        ENTITY_LIST list;
        list.add(body);
        return obri_test::without_date(saved(list));
    }
};

// Each body's area against its closed form; the model saves to the same bytes afterwards.
TEST_F(WireArea, AreaOfEachWireKind) {
    struct {
        char const *name;
        // A plain function pointer, so the lambdas below capture nothing; rectangle and pi are
        // reachable because they stand at namespace scope.
        WIRE *(*make)();
        // The triangle has legs 4 and 3, so 4 * 3 / 2 = 6. Two wires add up: 6 for the rectangle
        // and π for the circle of radius 1.
        double area;
    } const cases[] = {
        {"closed rectangle", [] { return polygon(rectangle); }, 6.0},
        {"rectangle less one edge", [] { return polygon(rectangle, true); }, 6.0},
        {"rectangle less one edge, from its last coedge",
         [] {
             WIRE *w = polygon(rectangle, true);
             COEDGE *last = w->coedge();
             while (last->next() != nullptr)
                 last = last->next();
             // The wire now starts at its far end, so its free ends must be found by going
             // backwards too.
             w->set_coedge(last);
             return w;
         },
         6.0},
        {"open right triangle",
         [] { return polygon({position(0, 0, 0), position(4, 0, 0), position(4, 3, 0)}, true); }, 6.0},
        {"one closed coedge", [] { return circle(2.0); }, 4 * pi},
        {"one closed coedge, its own neighbour", [] { return circle(2.0, nullptr, true); }, 4 * pi},
        {"two wires", [] { return polygon(rectangle, false, circle(1.0)); }, 6.0 + pi},
        {"not planar",
         [] {
             // Three points lie on z = 0 and the third one does not, so no plane holds the ring; 0
             // is expected, and no error.
             return polygon({position(0, 0, 0), position(1, 0, 0), position(1, 1, 1), position(0, 1, 0)});
         },
         0.0},
        {"one edge", [] { return polygon({position(0, 0, 0), position(1, 0, 0)}, true); }, 0.0},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        operation([&] { body = new BODY(c.make()); });
        std::string const before = model();
        // No wire has this area, so a result of 0 cannot be mistaken for a call that never
        // assigned.
        double area = -1.0;
        outcome const result = in_api([&] {
            area = wire_area(body);
        });
        ASSERT_TRUE(result.ok()) << find_err_ident(result.error_number());
        EXPECT_NEAR(area, c.area, 1e-9);
        EXPECT_EQ(model(), before);
        EXPECT_TRUE(api_del_entity(body).ok());
        body = nullptr;
    }
}

// A branch (three free ends) and a tail on a closed ring (one free end) cannot be closed: 0,
// no error, nothing changed.
TEST_F(WireArea, BranchedAndTailedWiresGiveZero) {
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        WIRE *w = nullptr;
        operation([&] {
            if (kind == 0) {
                // a from A to O, b from O to B follows it, c from O to C hangs on a's end.
                VERTEX *A = vertex_at(position(-1, 0, 0)), *O = vertex_at(position(0, 0, 0));
                VERTEX *B = vertex_at(position(1, 0, 0)), *C = vertex_at(position(0, 1, 0));
                COEDGE *a = straight_coedge(A, O, nullptr);
                straight_coedge(O, B, a);
                // Built without a previous coedge: passing a would turn a's next from b to c. Only
                // the link back to a is set afterwards.
                COEDGE *c = straight_coedge(O, C, nullptr);
                c->set_previous(a);
                w = new WIRE(c, nullptr);
            } else {
                w = polygon(rectangle);
                COEDGE *ring = w->coedge();
                VERTEX *T = vertex_at(position(-1, -1, 0));
                COEDGE *tail = straight_coedge(T, ring->start(), nullptr);
                // One-sided: the previous of the ring's first coedge stays in the ring, so the
                // ring itself remains whole and T is the one free end.
                tail->set_next(ring);
                w->set_coedge(tail);
            }
            body = new BODY(w);
        });
        std::string const before = model();
        int closed = -1;
        double area = -1.0;
        outcome const result = in_api([&] {
            // Both calls run in the same frame, so the area is asked of a wire that close_wire has
            // just refused.
            closed = close_wire(w);
            area = wire_area(w);
        });
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(closed, 0);
        EXPECT_EQ(area, 0.0);
        EXPECT_EQ(model(), before);
        EXPECT_TRUE(api_del_entity(body).ok());
        body = nullptr;
    }
    // The cast picks the overload, as wire_area takes a body or a wire and a bare null would fit
    // both.
    EXPECT_EQ(wire_area((WIRE *)nullptr), 0.0);
    EXPECT_EQ(close_wire(nullptr), 0);
}

// The chord runs from the first free vertex found to the second and links both ends.
TEST_F(WireArea, ChordJoinsTheFreeEnds) {
    WIRE *w = nullptr;
    operation([&] {
        w = polygon(rectangle, true);
        body = new BODY(w);
    });
    obri_test::trial([&] {
        // Run in a trial because closing on its own changes the model, unlike wire_area.
        ASSERT_EQ(close_wire(w), 1);
        COEDGE *first = w->coedge();
        // The first coedge's start is free: found after the last coedge's free end.
        COEDGE *bridge = first->previous();
        ASSERT_NE(bridge, nullptr);
        EXPECT_EQ(bridge->next(), first);
        COEDGE *last = bridge->previous();
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->next(), bridge);
        EXPECT_EQ(bridge->start(), last->end());
        EXPECT_EQ(bridge->end(), first->start());
        EXPECT_LT((bridge->start()->geometry()->coords() - position(0, 2, 0)).len(), 1e-12);
        int n = 0;
        // The step back to first breaks off before n is raised, so 3 means a ring of four: three
        // edges and the chord. The bound of 10 stops the walk if the links never return.
        for (COEDGE *c = first; n < 10; ++n) {
            c = c->next();
            if (c == first)
                break;
        }
        EXPECT_EQ(n, 3);
    });
}

// Open ends that touch without sharing a vertex give no chord direction: not closable.
TEST_F(WireArea, TouchingEndsAreNotClosable) {
    WIRE *w = nullptr;
    operation([&] {
        // Five points left open give four edges. The last ends 1e-8 above the first point on a
        // vertex of its own, so both ends are free although they nearly coincide.
        w = polygon({position(0, 0, 0), position(3, 0, 0), position(3, 2, 0), position(0, 2, 0),
                     position(0, 0, 1e-8)},
                    true);
        body = new BODY(w);
    });
    std::string const before = model();
    double area = -1.0;
    outcome const result = in_api([&] {
        area = wire_area(body);
    });
    ASSERT_TRUE(result.ok()) << find_err_ident(result.error_number());
    EXPECT_EQ(area, 0.0);
    EXPECT_EQ(model(), before);
}

// An error inside find_area reaches the caller with its number, after the roll back.
TEST_F(WireArea, ErrorInsideIsRaisedAfterTheRollBack) {
    // Left open, so that a chord is needed and the roll back has a change to undo.
    operation([&] { body = new BODY(polygon(rectangle, true)); });
    std::string const before = model();
    int const fault = obri_test::error_number("kernel/kernapi/api", "API_FAILED");
    set_find_area_fault(fault);
    double area = -1.0;
    outcome const result = in_api([&] {
        area = wire_area(body);
    });
    // Cleared at once, since the setting outlasts the call; in_api hands the error back as an
    // outcome, so this line is reached.
    set_find_area_fault(0);
    EXPECT_EQ(result.error_number(), fault);
    // The error left wire_area before it returned, so the assignment never took place.
    EXPECT_EQ(area, -1.0);
    EXPECT_EQ(model(), before);
    // A second call on the same wire shows that the failed one left nothing behind that disturbs
    // it.
    double again = 0.0;
    EXPECT_TRUE(in_api([&] { again = wire_area(body); }).ok());
    EXPECT_NEAR(again, 6.0, 1e-9);
}

}  // namespace
}  // namespace opkit_test
