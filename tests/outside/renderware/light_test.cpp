// Lights of each kind keep every value set.

#include <gtest/gtest.h>

#include "tests/outside/renderware/renderware_fixture.h"

namespace {

using renderware_fixture::open_library;

// Creates lights through the library's calls and reads the results back, both from the light's own
// fields and through the getters. Each test starts from the fixture's open library, and the
// live-object count shows whether refused, destroyed and closed-over lights are really gone.
// Refusals show up as a null or 0 answer, with the light left as it was.
class RwLights : public open_library {};

TEST_F(RwLights, EachKindKeepsEveryValue) {
    struct {
        int kind;
        bool given_direction;
    } const cases[] = {{rwDIRECTIONAL, true}, {rwPOINT, false}, {rwCONE, false}};
    for (auto const &c : cases) {
        SCOPED_TRACE(c.kind);
        // The three numbers go to the direction for a directional light and to the position for
        // the other two kinds. They come back as 1, 2, 3, so a direction is not scaled to unit
        // length.
        _rwlight *l = RwCreateLight(c.kind, 1, 2, 3, 0.75f);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->kind, c.kind);
        EXPECT_EQ(l->brightness, 0.75f);
        RwReal const *given = c.given_direction ? l->direction : l->position;
        EXPECT_EQ(given[0], 1.0f);
        EXPECT_EQ(given[1], 2.0f);
        EXPECT_EQ(given[2], 3.0f);
        EXPECT_EQ(l->state, rwON);
        EXPECT_EQ(RwSetLightColor(l, 0.2f, 0.4f, 0.6f), l);
        EXPECT_EQ(RwSetLightDirection(l, 0, -1, 0), l);
        EXPECT_EQ(RwSetLightPosition(l, 4, 5, 6), l);
        EXPECT_EQ(RwSetLightRadius(l, 12.5f), l);
        EXPECT_EQ(RwSetLightConeAngle(l, 30), l);
        RwVec3 d{};
        EXPECT_EQ(RwGetLightDirection(l, &d), &d);
        EXPECT_EQ(d.x, 0.0f);
        EXPECT_EQ(d.y, -1.0f);
        EXPECT_EQ(d.z, 0.0f);
        EXPECT_EQ(l->colour[1], 0.4f);
        EXPECT_EQ(l->position[2], 6.0f);
        EXPECT_EQ(l->radius, 12.5f);
        EXPECT_EQ(l->cone_angle, 30.0f);
        EXPECT_EQ(RwDestroyLight(l), 1);
    }
    EXPECT_EQ(rw_live_objects().lights, 0);
}

TEST_F(RwLights, OtherKindsAreNotMade) {
    for (int kind : {0, 4, -1})
        EXPECT_EQ(RwCreateLight(kind, 0, 0, 1, 1), nullptr) << kind;
    EXPECT_EQ(rw_live_objects().lights, 0);
}

TEST_F(RwLights, StateTogglesBetweenOffAndOn) {
    _rwlight *l = RwCreateLight(rwPOINT, 0, 0, 0, 1);
    EXPECT_EQ(RwSetLightState(l, rwOFF), l);
    EXPECT_EQ(l->state, rwOFF);
    EXPECT_EQ(RwSetLightState(l, rwON), l);
    EXPECT_EQ(l->state, rwON);
    // A refused state answers null and must leave the last good one, rwON, in place.
    EXPECT_EQ(RwSetLightState(l, 0), nullptr);
    EXPECT_EQ(RwSetLightState(l, 3), nullptr);
    EXPECT_EQ(l->state, rwON);
    RwDestroyLight(l);
}

TEST_F(RwLights, TheTagHolds32Bits) {
    _rwlight *l = RwCreateLight(rwDIRECTIONAL, 0, 0, -1, 1);
    // The second value has its top bit set, so a tag widened with its sign on a 64-bit build would
    // not compare equal.
    for (uintptr_t tag : {uintptr_t(0xffff), uintptr_t(0xaaaa5555), uintptr_t(0)}) {
        EXPECT_EQ(RwSetLightData(l, reinterpret_cast<void *>(tag)), l);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(RwGetLightData(l)), tag);
    }
    EXPECT_EQ(RwGetLightData(nullptr), nullptr);
    EXPECT_EQ(RwDestroyLight(l), 1);
    // The pointer is dead by now, so the library has to recognise that without counting it as a
    // second destroy.
    EXPECT_EQ(RwDestroyLight(l), 0);
    EXPECT_EQ(RwDestroyLight(nullptr), 0);
}

TEST_F(RwLights, CloseDestroysLightsLeftAlive) {
    RwCreateLight(rwCONE, 0, 0, 5, 1);
    RwCreateLight(rwPOINT, 0, 0, 5, 1);
    EXPECT_EQ(rw_live_objects().lights, 2);
    RwClose();
    EXPECT_EQ(rw_live_objects().lights, 0);
}

}  // namespace
