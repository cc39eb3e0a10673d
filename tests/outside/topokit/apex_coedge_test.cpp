#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <vector>

#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/topology_edit.h"
#include "kernel/kerndata/top/wire.h"
#include "outside/buildkit/buildkit.h"
#include "outside/topokit/topokit.h"
#include "tests/outside/buildkit/buildkit_test_support.h"
#include "tests/support/block_body.h"

namespace {

using namespace buildkit_test;

class ApexCoedge : public BuildkitTest {};

position const apex(0, 0, 5);
unit_vector const z(0, 0, 1);
position const origin(0, 0, 0);

// Radius 2 at the base, 0 at height 5: the radius falls by 0.4 per unit of height.
double const half_angle = atan(-0.4);

bool at(VERTEX const *v, position const &p) { return (vertex_pos(v) - p).len() < 1e-9; }

// What each coedge of the face should answer, told apart by where it starts and ends, so
// that the truth does not come from the code under test.
enum role { leaves_apex, arrives_at_apex, apex_point, elsewhere };

role role_of(COEDGE const *c, position const &top = apex) {
    bool const s = at(c->start(), top), e = at(c->end(), top);
    if (s && e)
        return apex_point;
    return s ? leaves_apex : (e ? arrives_at_apex : elsewhere);
}

struct apex_case {
    char const *name;
    std::function<FACE *()> make;
    bool on_cone;  // a true cone: a coedge starting at its apex answers 1
    bool reverse;
    int coedges;   // of all loops
    position top = apex;
};

std::vector<apex_case> cases() {
    double const s = sin(half_angle), k = cos(half_angle);
    auto half_cone = [=] { return make_cnface(origin, z, vector(2, 0, 0), 1.0, s, k, 0.0, pi, 5.0); };
    // The same cone with both sine and cosine negated: normals face the axis.
    auto hollow_half_cone = [=] { return make_cnface(origin, z, vector(2, 0, 0), 1.0, -s, -k, 0.0, pi, 5.0); };
    auto full_cone = [=] { return make_cnface(origin, z, vector(2, 0, 0), 1.0, s, k, 0.0, 2 * pi, 5.0); };
    auto cylinder = [=] { return make_cnface(origin, z, vector(2, 0, 0), 1.0, 0.0, 1.0, 0.0, pi, 5.0); };
    auto block_face = [] {
        obri_test::block_body b = obri_test::make_block_body(position(-1, -1, 0), position(1, 1, 5));
        return b.faces[5];  // the top face at z = 5, through the apex's height
    };
    return {
        {"half cone", half_cone, true, false, 3},
        {"half cone reversed", half_cone, true, true, 3},
        {"hollow half cone", hollow_half_cone, true, false, 3},
        {"full cone with its apex as a point loop", full_cone, true, false, 2},
        // Base centre (1, 2, 3), axis along x: the apex lies 5 along the axis.
        {"half cone placed elsewhere",
         [=] { return make_cnface(position(1, 2, 3), unit_vector(1, 0, 0), vector(0, 2, 0), 1.0, s, k, 0.0, pi, 5.0); },
         true, false, 3, position(6, 2, 3)},
        {"half cylinder", cylinder, false, false, 4},
        {"half cylinder reversed", cylinder, false, true, 4},
        {"block face", block_face, false, false, 4},
    };
}

TEST_F(ApexCoedge, TrueExactlyForTheCoedgesLeavingAConesApex) {
    for (apex_case const &k : cases()) {
        SCOPED_TRACE(k.name);
        trial([&] {
            FACE *f = k.make();
            ASSERT_NE(f, nullptr);
            if (k.reverse)
                reverse_face(f);
            int seen = 0, leaving = 0;
            for (LOOP *l : loops(f)) {
                for (COEDGE *c : ring(l)) {
                    ++seen;
                    role const r = role_of(c, k.top);
                    bool const expected = k.on_cone && (r == leaves_apex || r == apex_point);
                    leaving += r == leaves_apex;
                    EXPECT_EQ(coedge_start_at_apex(c), expected ? 1 : 0) << "role " << r;
                }
            }
            EXPECT_EQ(seen, k.coedges);
            // On the half cones exactly one generator leaves the apex, whichever way round.
            if (k.on_cone && k.coedges == 3) {
                EXPECT_EQ(leaving, 1);
            }
        });
    }
}

TEST_F(ApexCoedge, ReversalSwapsTheGenerators) {
    trial([] {
        FACE *f = make_cnface(origin, z, vector(2, 0, 0), 1.0, sin(half_angle), cos(half_angle), 0.0, pi, 5.0);
        ASSERT_NE(f, nullptr);
        COEDGE *leaving = nullptr, *arriving = nullptr, *arc = nullptr;
        for (COEDGE *c : ring(f->loop()))
            (role_of(c) == leaves_apex ? leaving : role_of(c) == arrives_at_apex ? arriving : arc) = c;
        ASSERT_TRUE(leaving && arriving && arc);
        EXPECT_EQ(coedge_start_at_apex(leaving), 1);
        EXPECT_EQ(coedge_start_at_apex(arriving), 0);
        EXPECT_EQ(coedge_start_at_apex(arc), 0);
        // The apex test follows each coedge's own sense.
        reverse_face(f);
        EXPECT_EQ(coedge_start_at_apex(leaving), 0);
        EXPECT_EQ(coedge_start_at_apex(arriving), 1);
        EXPECT_EQ(coedge_start_at_apex(arc), 0);
    });
}

TEST_F(ApexCoedge, CoedgesWithoutAFaceAnswerFalseAlsoBeforeAnyStart) {
    ASSERT_EQ(euler_ops_use_count(), 0);
    EXPECT_EQ(coedge_start_at_apex(nullptr), 0);
    trial([] {
        // A wire whose first vertex sits where a cone's apex would be.
        position const pts[] = {apex, position(2, 0, 0)};
        BODY *wire = nullptr;
        ASSERT_TRUE(api_make_wire(nullptr, 2, pts, wire).ok());
        COEDGE *c = wire->wire()->coedge();
        ASSERT_TRUE(at(c->start(), apex));
        EXPECT_EQ(coedge_start_at_apex(c), 0);
    });
}

}  // namespace
