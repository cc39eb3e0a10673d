// Pick rays and their distances, entities with rays, the notification handler's roll list
// and position arrays' growth rules.

#include "kernel/geomhusk/pick_ray.h"

#include <gtest/gtest.h>
#include <math.h>

#include "kernel/geomhusk/entity_notification_handler.h"
#include "kernel/geomhusk/position_array.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace {

using entity_test::operation;

// Rays, the handler's roll list and position arrays are driven through their public calls and read
// back. A small handler class opens the protected roll list to the tests, and array capacity is
// found by adding until the buffer moves. Test entities are made and lost inside operation and
// outlive the handler calls that name them.
class PickRays : public ModellerTest {};

bool near(position const &a, position const &b, double tol = 1e-12) { return (a - b).len() < tol; }
bool near(vector const &a, vector const &b, double tol = 1e-12) { return (a - b).len() < tol; }
// Exact, since unset and out-of-range positions are expected to be true zeros, not near ones.
bool origin(position const &p) { return p.x() == 0.0 && p.y() == 0.0 && p.z() == 0.0; }

TEST_F(PickRays, DistancesToTheWholeLine) {
    pick_ray const along_z(position(1, 1, 0), unit_vector(0, 0, 1));
    pick_ray const from_zero(position(1, 2, 3), vector(0, 0, 0));
    EXPECT_EQ(from_zero.direction().len(), 0.0);
    // (4, 5) is 3 and 4 away from the line through (1, 1), hence 5 at any height. A ray made from
    // the zero vector has no line, and its distance is the one to its point.
    struct {
        pick_ray const &ray;
        position p;
        double distance;
    } const cases[] = {
        {along_z, position(4, 5, 7), 5.0},   // in front
        {along_z, position(4, 5, -7), 5.0},  // behind: the same line
        {along_z, position(1, 1, 9), 0.0},   // on it
        {from_zero, position(4, 6, 3), 5.0},  // no direction: to the point
        {from_zero, position(1, 2, 3), 0.0},
    };
    for (auto const &c : cases)
        EXPECT_NEAR(c.ray.distance_to(c.p), c.distance, 1e-12);
    pick_ray const made;
    EXPECT_TRUE(origin(made.point()));
    EXPECT_TRUE(near(made.direction(), vector(0, 0, 1)));
    pick_ray const scaled(position(0, 0, 0), vector(0, 3, 4));
    EXPECT_TRUE(near(scaled.direction(), vector(0, 0.6, 0.8)));
}

TEST_F(PickRays, TransformsTurnPointAndDirection) {
    pick_ray const ray(position(1, 0, 0), unit_vector(1, 0, 0));
    transf const quarter = rotate_transf(HALF_PI, vector(0, 0, 1));
    pick_ray const turned = ray * quarter;
    EXPECT_TRUE(near(turned.point(), position(0, 1, 0)));
    EXPECT_TRUE(near(turned.direction(), vector(0, 1, 0)));
    EXPECT_TRUE(near(ray.point(), position(1, 0, 0)));
    pick_ray moved = ray;
    moved *= translate_transf(vector(0, 0, 2));
    EXPECT_TRUE(near(moved.point(), position(1, 0, 2)));
    // A translation moves the point but leaves the direction, which a turn changes.
    EXPECT_TRUE(near(moved.direction(), vector(1, 0, 0)));
    entity_with_ray picked(nullptr, position(1, 2, 3), unit_vector(0, 1, 0));
    EXPECT_EQ(picked.entity(), nullptr);
    EXPECT_TRUE(near(picked.ray().point(), position(1, 2, 3)));
    picked.set_ray(turned);
    EXPECT_TRUE(near(picked.ray().direction(), vector(0, 1, 0)));
}

// The empty overrides leave the roll list as the one effect to look at.
class listening : public entity_notification_handler {
public:
    void create_entity(ENTITY *) override {}
    void delete_entity(ENTITY *) override {}
    void update_entity(ENTITY *) override {}
    void after_roll() override {}
    int listed() const { return roll_entities_.iteration_count(); }
    int has(ENTITY *e) const { return roll_entities_.lookup(e) >= 0; }
};

TEST_F(PickRays, HandlerKeepsTheEntitiesARollTouches) {
    TEST_ENT *a = nullptr, *b = nullptr;
    operation([&] {
        a = new TEST_ENT(1);
        b = new TEST_ENT(2);
    });
    listening h;
    h.roll_delete(a);
    h.roll_delete(a);
    // Listed once although its deletion was rolled twice.
    EXPECT_EQ(h.listed(), 1);
    h.roll_create(b);  // not listed: nothing happens
    EXPECT_EQ(h.listed(), 1);
    h.roll_update(b);
    EXPECT_EQ(h.listed(), 2);
    // Creating takes an entity off the list that a delete or update had put on it.
    h.roll_create(a);
    EXPECT_FALSE(h.has(a));
    h.remove_roll_entity(b);
    EXPECT_EQ(h.listed(), 0);
    h.roll_update(a);
    h.before_roll();
    EXPECT_EQ(h.listed(), 0);
    operation([&] {
        a->lose();
        b->lose();
    });
}

TEST_F(PickRays, ArraysGrowByTheClampedCapacity) {
    // Growth adds the old capacity, but at least 8 and at most 128, and falls back to exactly n if
    // that is too little. From 200 that gives 328, enough for 201; 400 needs more, so the capacity
    // becomes 400.
    struct {
        int start, grow_to, capacity;
    } const cases[] = {
        {0, 1, 8},       // from nothing: 8
        {0, 20, 20},     // a step too small: exactly n
        {8, 9, 16},      // by the capacity itself
        {200, 201, 328},  // by at most 128
        {200, 400, 400},
    };
    for (auto const &c : cases) {
        position_array a(c.start);
        a.SetSize(c.grow_to);
        EXPECT_EQ(a.GetSize(), c.grow_to);
        // Reading the capacity adds until the buffer moves.
        position *const buffer = a.GetBuffer();
        int capacity = a.GetSize();
        while (true) {
            a.Add(position(1, 1, 1));
            if (a.GetBuffer() != buffer)
                break;
            // The size before the Add that moved the buffer is the capacity. For 8 to 9, seven
            // adds fill it to 16 and the eighth moves it.
            capacity = a.GetSize();
        }
        EXPECT_EQ(capacity, c.capacity) << c.start << " to " << c.grow_to;
    }
}

TEST_F(PickRays, ArraysReadPastTheEndAndShrink) {
    position_array a;
    EXPECT_TRUE(origin(a.PositionAt(-1)));
    EXPECT_TRUE(origin(a.GetLast()));
    EXPECT_EQ(a.GetBuffer(), nullptr);
    a.Shrink();
    EXPECT_EQ(a.GetBuffer(), nullptr);
    // Unlike PositionAt, asking for an element past the end makes the array grow to hold it, with
    // zeros in the new places.
    a.ElementAt(5);
    EXPECT_EQ(a.GetSize(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(origin(a.PositionAt(i))) << i;
    EXPECT_TRUE(origin(a.PositionAt(6)));
    a[-3] = position(1, 2, 3);  // counts as 0
    EXPECT_TRUE(near(a.PositionAt(0), position(1, 2, 3)));
    // Index 6 also shows that reading PositionAt(6) did not grow the array.
    EXPECT_EQ(a.Add(position(4, 5, 6)), 6);
    EXPECT_TRUE(near(a.GetLast(), position(4, 5, 6)));
    EXPECT_EQ(a.RemoveLast(), 6);
    // A copy holds as many as are in use, separately.
    position_array copy(a);
    EXPECT_EQ(copy.GetSize(), 6);
    EXPECT_NE(copy.GetBuffer(), a.GetBuffer());
    copy[0] = position(9, 9, 9);
    EXPECT_TRUE(near(a.PositionAt(0), position(1, 2, 3)));
    position_array assigned;
    assigned = copy;
    EXPECT_TRUE(near(assigned.PositionAt(0), position(9, 9, 9)));
    // Adding an element of the array itself while the buffer moves.
    for (int i = 0; i < 20; ++i)
        a.Add(a[0]);
    // a[0] names an element in the very buffer that Add replaces, so its value has to be taken
    // before that buffer goes.
    EXPECT_TRUE(near(a.GetLast(), position(1, 2, 3)));
    a.Empty();
    EXPECT_EQ(a.GetSize(), 0);
    // Empty keeps the buffer for reuse; Shrink gives it up once nothing is in use.
    EXPECT_NE(a.GetBuffer(), nullptr);
    a.Shrink();
    EXPECT_EQ(a.GetBuffer(), nullptr);
    EXPECT_EQ(a.CopyBuffer(), nullptr);
    // Negative sizes count as 0, both in the constructor and in SetSize.
    position_array negative(-4);
    EXPECT_EQ(negative.GetSize(), 0);
    EXPECT_EQ(negative.GetBuffer(), nullptr);
    negative.SetSize(-1);
    EXPECT_EQ(negative.GetSize(), 0);
}

}  // namespace
