// The hidden lines of solids that run into one another: separate bodies whose volumes overlap,
// as parts of an assembly that interfere. A point of an edge inside another solid's material is
// hidden (its line of sight runs through that material), however the picture shows it. Every
// result edge is judged alone against exact rays towards the eye, densely along each segment;
// where the rays' answer changes within a turn of 1e-3 of the line of sight the point is passed
// over.

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "kernel/kernutil/vector/transf.h"
#include "tests/hidlines/segment_judge.h"
#include "tests/support/block_body.h"
#include "tests/support/round_bodies.h"

namespace hidlines_test {
namespace {

using obri_test::in_board;

class OverlappingBodies : public JudgedByRays {
public:
    void add_block(position const &lo, position const &hi) {
        in_board([&] { bodies_.push_back(obri_test::make_block_body(lo, hi).body); });
        solids_.push_back({solid::box, lo, hi});
    }

    // A block turned by the motion about its own low corner's frame, then moved.
    void add_turned_block(position const &lo, position const &hi, transf const &motion) {
        in_board([&] {
            BODY *b = obri_test::make_block_body(lo, hi).body;
            b->set_transform(new TRANSFORM(motion));
            bodies_.push_back(b);
        });
        solid s{solid::box, position(0, 0, 0), position(0, 0, 0) + (hi - lo)};
        s.placed = true;
        s.origin = lo * motion;
        s.ax = vector(1, 0, 0) * motion;
        s.ay = vector(0, 1, 0) * motion;
        s.az = vector(0, 0, 1) * motion;
        solids_.push_back(s);
    }

    // A cylinder of radius r about the line x = cx, y = cy from z = z0 to z = z1.
    void add_cylinder(double r, double cx, double cy, double z0, double z1) {
        transf const at = translate_transf(vector(cx, cy, z0));
        in_board([&] { bodies_.push_back(obri_test::make_cylinder_body(r, z1 - z0, &at).body); });
        solid s{solid::cylinder, position(cx, cy, z0), position(cx, cy, z1), r};
        s.axis = position(cx, cy, 0);
        solids_.push_back(s);
    }

    // Every segment of every result edge at 41 points against the rays where they decide.
    std::string wrong_edges(position const &eye, position const &target, int perspective) {
        std::vector<double> fractions;
        for (int k = 0; k <= 40; ++k)
            fractions.push_back(0.005 + 0.99 * k / 40);
        return wrong_edges_at(fractions, eye, target, perspective);
    }

    // The eyes of the named models: round the middle at a few distances, parallel and in
    // perspective; a line for each view with a wrong result edge.
    std::string from_eyes(std::vector<position> const &eyes, position const &target) {
        std::string out;
        FILE *previous = get_debug_file_ptr();
        set_debug_file_ptr(nullptr);
        for (position const &eye : eyes)
            for (int perspective : {0, 1}) {
                std::string const w = wrong_edges(eye, target, perspective);
                if (!w.empty()) {
                    char at[200];
                    snprintf(at, sizeof at, "eye %.17g,%.17g,%.17g%s:\n", eye.x(), eye.y(), eye.z(),
                             perspective ? " perspective" : "");
                    out += at + w;
                }
            }
        set_debug_file_ptr(previous);
        return out;
    }
};

std::vector<position> const eyes_round = {position(10, 7, 8),     position(-6, 9, 5),    position(8, -5, -7),
                                          position(-7, -8, 10),   position(12, 1.3, 2.2), position(1.7, -11, 3.1),
                                          position(0.6, 1.1, 12), position(5.3, 6.1, -9)};

// A = 0..2 cubed and B = 1..3 cubed: each has a vertex and three half edges inside the other.
TEST_F(OverlappingBodies, TwoBlocksRunningIntoOneAnother) {
    add_block(position(0, 0, 0), position(2, 2, 2));
    add_block(position(1, 1, 1), position(3, 3, 3));
    EXPECT_EQ(from_eyes(eyes_round, position(1.5, 1.5, 1.5)), "");
}

// A slab through a block, its ends out on both sides: edges of each run right through the other.
TEST_F(OverlappingBodies, ASlabThroughABlock) {
    add_block(position(0, 0, 0), position(2, 2, 2));
    add_block(position(-1, 0.5, 0.7), position(3, 1.5, 1.3));
    EXPECT_EQ(from_eyes(eyes_round, position(1, 1, 1)), "");
}

// Cylinders and a block as separate bodies: one standing in the block with its top circle
// inside it, one across the block's top edge (circles and silhouettes in the block's material,
// the block's edge through the cylinder's), and one right through the block (its circles
// outside, its silhouettes through the block).
TEST_F(OverlappingBodies, CylindersRunningIntoABlock) {
    add_block(position(0, 0, 0), position(2, 2, 2));
    add_cylinder(0.4, 0.8, 0.9, -1, 1.2);
    add_cylinder(0.3, 2, 1.2, 1.5, 2.5);
    EXPECT_EQ(from_eyes(eyes_round, position(1, 1, 1)), "");
    TearDown();
    SetUp();
    add_block(position(0, 0, 0), position(2, 2, 2));
    add_cylinder(0.5, 1, 1, -1, 3);
    EXPECT_EQ(from_eyes(eyes_round, position(1, 1, 1)), "");
}

// From eyes among the block and cylinders, with part of the model behind the eye plane (judged
// by the lines of sight): the block's top edge (2, y, 2) runs through the small cylinder's side
// at y = 0.9 and y = 1.5, the second where a sample of the edge falls on the surface.
TEST_F(OverlappingBodies, CylindersRunningIntoABlockFromEyesAmongThem) {
    add_block(position(0, 0, 0), position(2, 2, 2));
    add_cylinder(0.5, 1, 1, -1, 3);
    add_cylinder(0.3, 2, 1.2, 1.5, 2.5);
    std::string out;
    for (double x : {0.13333333333333325, 0.99999999999999978, 1.8666666666666665})
        out += wrong_edges(position(x, 1.6666666666666667, 2.3333333333333335), position(1, 1, 1), 1);
    EXPECT_EQ(out, "");
}

// A block turned about an axis of its own into another: its edges pierce the other's faces
// away from any edge.
TEST_F(OverlappingBodies, ATurnedBlockRunningIntoAnother) {
    add_block(position(0, 0, 0), position(2, 2, 2));
    transf const motion = rotate_transf(0.6, normalise(vector(1, 2, 3))) * translate_transf(vector(1.2, 0.9, 1.1));
    add_turned_block(position(0, 0, 0), position(1.5, 1, 0.8), motion);
    EXPECT_EQ(from_eyes(eyes_round, position(1.3, 1.2, 1.2)), "");
}

// Random overlapping blocks, some turned, from printed seeds, seen from random eyes round them.
std::string random_sweep(OverlappingBodies &t, unsigned seed) {
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    int const n = 2 + (int)(rng() % 3);
    for (int i = 0; i < n; ++i) {
        position const lo(uniform(0, 1.5), uniform(0, 1.5), uniform(0, 1.5));
        position const hi = lo + vector(uniform(0.5, 1.5), uniform(0.5, 1.5), uniform(0.5, 1.5));
        if (rng() % 3 == 0) {
            transf const m = rotate_transf(uniform(0.1, 1.0), normalise(vector(uniform(-1, 1), uniform(-1, 1), 1))) *
                             translate_transf(vector(uniform(0, 1.5), uniform(0, 1.5), uniform(0, 1.5)));
            t.add_turned_block(position(0, 0, 0), hi - (lo - position(0, 0, 0)), m);
        } else {
            t.add_block(lo, hi);
        }
    }
    std::vector<position> eyes;
    for (int i = 0; i < 4; ++i) {
        double const z = uniform(-1, 1), rho = sqrt(1 - z * z), a = uniform(0, 6.2831853071796);
        eyes.push_back(position(1.5, 1.5, 1.5) + uniform(8, 14) * vector(rho * cos(a), rho * sin(a), z));
    }
    std::string const w = t.from_eyes(eyes, position(1.5, 1.5, 1.5));
    return w.empty() ? w : "seed " + std::to_string(seed) + ":\n" + w;
}

// Seed 1244 has an edge of one block leaving another through a face turned away from the eye
// close by the face's edge, then passing behind that edge: in space the two edges only pass close.
TEST_F(OverlappingBodies, RandomBlocksFromFixedSeedsAgreeWithTheRays) {
    std::string out;
    std::vector<unsigned> seeds;
    for (unsigned seed = 1; seed <= 12; ++seed)
        seeds.push_back(seed);
    seeds.push_back(1244);
    // Seed 1154 has an edge of one block crossing a face of another at a small angle near the
    // face's edge: a point inside the block by less than resabs is a tie for the rays.
    seeds.push_back(1154);
    for (unsigned seed : seeds) {
        out += random_sweep(*this, seed);
        TearDown();
        SetUp();
    }
    EXPECT_EQ(out, "");
}

// By hand, over many more seeds: --gtest_also_run_disabled_tests, the first seed and the count
// in OBRI_OVERLAPPING_SEEDS ("first,count").
TEST_F(OverlappingBodies, DISABLED_RandomBlocksFromManySeedsAgreeWithTheRays) {
    unsigned first = 1000, count = 300;
    if (char const *e = getenv("OBRI_OVERLAPPING_SEEDS"))
        sscanf(e, "%u,%u", &first, &count);
    std::string out;
    for (unsigned seed = first; seed < first + count; ++seed) {
        out += random_sweep(*this, seed);
        TearDown();
        SetUp();
    }
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace hidlines_test
