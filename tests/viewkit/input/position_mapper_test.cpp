#include "viewkit/input/position_mapper.h"

#include <gtest/gtest.h>

#include "tests/viewkit/pick/pick_fixture.h"

namespace {

using viewkit_test::TwoBlocks;

// Answers as told and counts its calls; writes a marker position when it maps.
class counting_mapper : public position_mapper {
public:
    int *calls;
    EMappingStatus answer;
    counting_mapper(int *c, EMappingStatus a, unsigned int tag = 0) : position_mapper(tag), calls(c), answer(a) {}
    EMappingStatus map_position(pick_event const &, input_position &ip, int) override {
        ++*calls;
        if (answer == MAPPED)
            ip.set_position(position(-1, -2, -3));
        return answer;
    }
};

void expect_near(position const &p, position const &q, char const *what) {
    EXPECT_NEAR(p.x(), q.x(), 1e-5) << what;
    EXPECT_NEAR(p.y(), q.y(), 1e-5) << what;
    EXPECT_NEAR(p.z(), q.z(), 1e-5) << what;
}

class Mappers : public TwoBlocks {
protected:
    void TearDown() override {
        clear_position_mappers();
        TwoBlocks::TearDown();
    }
    // The pixel (123, 77) on the target plane z = 0.
    pick_event at() const { return pick_event(123, 77, 1, view); }
    position const on_plane{(123 + 0.5 - 200) / 4, (200 - 77 - 0.5) / 4, 0};
};

TEST_F(Mappers, WithAnEmptyStackTheScreenMapperMapsOntoTheWorkingPlane) {
    EXPECT_EQ(get_position_mapper_tag(), 0u);
    input_position ip;
    EXPECT_EQ(map_position(at(), ip, 0, nullptr), 1);
    expect_near(ip.get_position(), on_plane, "screen");
    EXPECT_EQ(ip.get_type(), 10u);
    EXPECT_EQ(ip.get_data(), nullptr);
    position p(0, 0, 0);
    EXPECT_EQ(map_position(at(), p, 0), 1);
    expect_near(p, on_plane, "position form");
}

TEST_F(Mappers, APlaneMapperOnTheStackMapsAndTheFallbackIsNotAsked) {
    push_position_mapper(new plane_position_mapper(position(0, 0, 5), unit_vector(0, 0, 1), 7), 0);
    EXPECT_EQ(get_position_mapper_tag(), 7u) << "tag 0 keeps the mapper's own";
    int calls = 0;
    counting_mapper fallback(&calls, position_mapper::MAPPED);
    input_position ip;
    EXPECT_EQ(map_position(at(), ip, 0, &fallback), 1);
    EXPECT_EQ(calls, 0);
    expect_near(ip.get_position(), on_plane + vector(0, 0, 5), "on z = 5");
    // A newer mapper that does not handle the event lets the plane mapper have it.
    int passed = 0;
    push_position_mapper(new counting_mapper(&passed, position_mapper::NOT_HANDLED, 3), 9);
    EXPECT_EQ(get_position_mapper_tag(), 9u);
    EXPECT_EQ(map_position(at(), ip, 0, &fallback), 1);
    EXPECT_EQ(passed, 1);
    EXPECT_EQ(calls, 0);
    expect_near(ip.get_position(), on_plane + vector(0, 0, 5), "passed on");
    pop_position_mapper();
    EXPECT_EQ(get_position_mapper_tag(), 7u);
}

TEST_F(Mappers, LineMappersKeepPositionsOnTheLine) {
    input_position ip;
    // Across the view: the line's point nearest the cursor's line.
    line_position_mapper across(position(0, 5, 1), unit_vector(1, 0, 0), 0);
    EXPECT_EQ(across.map_position(at(), ip, 0), position_mapper::MAPPED);
    expect_near(ip.get_position(), position(on_plane.x(), 5, 1), "across");
    // Along the view direction: failed, with the foot of the cursor's point on the line.
    line_position_mapper along(position(3, 4, 0), unit_vector(0, 0, 1), 0);
    EXPECT_EQ(along.map_position(at(), ip, 0), position_mapper::FAILED);
    expect_near(ip.get_position(), position(3, 4, 0), "foot");
    // On the stack it fails the whole call, although the fallback then maps.
    push_position_mapper(new line_position_mapper(position(3, 4, 0), unit_vector(0, 0, 1), 0), 0);
    int calls = 0;
    counting_mapper fallback(&calls, position_mapper::MAPPED);
    input_position got;
    EXPECT_EQ(map_position(at(), got, 0, &fallback), 0);
    EXPECT_EQ(calls, 1);
    expect_near(got.get_position(), position(-1, -2, -3), "the fallback's");
    // A fallback that fails fails the call.
    clear_position_mappers();
    counting_mapper failing(&calls, position_mapper::FAILED);
    EXPECT_EQ(map_position(at(), got, 0, &failing), 0);
}

TEST_F(Mappers, RemovingAndClearingDeleteTheMappers) {
    auto *m = new plane_position_mapper;
    push_position_mapper(m, 4);
    push_position_mapper(new line_position_mapper, 5);
    remove_position_mapper(m);
    EXPECT_EQ(get_position_mapper_tag(), 5u);
    pop_position_mapper();
    EXPECT_EQ(get_position_mapper_tag(), 0u);
    pop_position_mapper();
    input_position a(position(1, 2, 3), 4, nullptr, 0.5);
    input_position b = a;
    EXPECT_EQ(b.get_type(), 4u);
    EXPECT_EQ(b.get_param(), 0.5);
    position const &p = b;
    EXPECT_EQ(p.z(), 3);
}

}  // namespace
