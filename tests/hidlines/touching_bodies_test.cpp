// The hidden lines of bodies that touch one another: blocks face to face, edge to edge, at a
// vertex, stacked, a thin plate lying on a block, a grid of cubes, and assemblies of blocks
// drawn at random from a seed. Every result edge is judged alone against exact rays towards
// the eye; where the line of sight runs along a shared face the rays' answer for the line of
// sight turned by 1e-3 is the truth, and a tie either way is passed over.

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "kernel/kernutil/vector/transf.h"
#include "tests/hidlines/segment_judge.h"
#include "tests/support/block_body.h"

namespace hidlines_test {
namespace {

using obri_test::in_board;

// A block of an assembly: its corners in its own space and, when placed, the motion that
// takes it into the model.
struct block_of {
    position lo, hi;
    bool placed = false;
    transf motion;
};

class TouchingBodies : public JudgedByRays {
public:
    void add_block(position const &lo, position const &hi) {
        block_of k;
        k.lo = lo;
        k.hi = hi;
        add(k);
    }

    void add(block_of const &k) {
        in_board([&] {
            BODY *b = obri_test::make_block_body(k.lo, k.hi).body;
            if (k.placed)
                b->set_transform(new TRANSFORM(k.motion));
            bodies_.push_back(b);
        });
        solid s{solid::box, k.lo, k.hi};
        if (k.placed) {
            // The box in its own frame: the motion's turn and shift (corners kept as given).
            s.lo = position(0, 0, 0);
            s.hi = position(0, 0, 0) + (k.hi - k.lo);
            s.placed = true;
            s.origin = k.lo * k.motion;
            s.ax = vector(1, 0, 0) * k.motion;
            s.ay = vector(0, 1, 0) * k.motion;
            s.az = vector(0, 0, 1) * k.motion;
        }
        solids_.push_back(s);
    }

    // The bodies of a save file of the tests' data, with the boxes they are (for the rays).
    void add_file(char const *name, std::vector<std::pair<position, position>> const &boxes) {
        in_board([&] { read_bodies(name, bodies_); });
        for (auto const &[lo, hi] : boxes)
            solids_.push_back({solid::box, lo, hi});
    }

    // Every segment of every result edge, at nine points, against the rays where they decide.
    std::string wrong_edges(position const &eye, position const &target, int perspective, int *points = nullptr) {
        return wrong_edges_at({0.02, 0.15, 0.3, 0.4, 0.5, 0.6, 0.7, 0.85, 0.98}, eye, target, perspective, points);
    }
};

// A = 0..1 cubed, B beside it on its face x = 1, D on part of its front face y = 0.
TEST_F(TouchingBodies, BlocksTouchingFaceToFace) {
    std::vector<std::pair<position, position>> const boxes = {{position(0, 0, 0), position(1, 1, 1)},
                                                              {position(1, 0, 0), position(2, 1, 1)},
                                                              {position(0.25, -0.5, 0.25), position(0.75, 0, 0.75)}};
    position const eye(-20.032239311693499, -2.653936755954, 8.5066271);
    add_file("blocks-touching-face-to-face.txt", boxes);
    EXPECT_EQ(wrong_edges(eye, position(0, 0, 0), 0), "");
    // The same blocks made here.
    TearDown();
    SetUp();
    for (auto const &[lo, hi] : boxes)
        add_block(lo, hi);
    EXPECT_EQ(wrong_edges(eye, position(0, 0, 0), 0), "");
}

TEST_F(TouchingBodies, BlocksStackedFaceToFace) {
    add_file("blocks-stacked-face-to-face.txt",
             {{position(0, 0, 0), position(1, 1, 1)}, {position(0, 0, 1), position(1, 1, 2)}});
    EXPECT_EQ(wrong_edges(position(3.0490389452, 0.7218708820, -0.3545591792), position(0, 0, 0), 0), "");
}

// A plate 1e-5 thick on the block's top face, the eye level with the plate just before its
// end face: the block's top edges are seen through the plate's thickness only.
TEST_F(TouchingBodies, AThinPlateLyingOnABlock) {
    add_file("plate-thin-lying-on-a-block.txt",
             {{position(0, 0, -1), position(10, 10, -0.99999)}, {position(2, 2, -3), position(8, 8, -1)}});
    EXPECT_EQ(wrong_edges(position(-1.4282858257369215e-06, -7.071067811867243, -0.99999499999999997),
                          position(42.426405442917627, -7.071067811867243, -0.99999499999999997), 1),
              "");
}

TEST_F(TouchingBodies, NineCubesInAGridSeenFromAbove) {
    std::vector<std::pair<position, position>> boxes;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            boxes.push_back({position(i, j, 0), position(i + 1, j + 1, 1)});
    add_file("cubes-3-by-3-touching.txt", boxes);
    EXPECT_EQ(wrong_edges(position(1.5, 1.5, 5), position(1.5, 1.5, 0), 1), "");
}

// A = 0..1 cubed and C = -1..0 x 0..1 x 1..2 share the line x = 0, z = 1.
TEST_F(TouchingBodies, BlocksTouchingEdgeToEdge) {
    add_file("blocks-touching-edge-to-edge.txt",
             {{position(0, 0, 0), position(1, 1, 1)}, {position(-1, 0, 1), position(0, 1, 2)}});
    EXPECT_EQ(wrong_edges(position(-29.441259, -3.90047, 12.50214), position(0, 0, 0), 0), "");
    EXPECT_EQ(wrong_edges(position(-3.0440017, -13.126784, 1.2772614), position(0, 0, 0), 0), "");
}

// An edge of one block lying along an edge of another's face: the face lies beside it, not in
// front (the edge shared by B's top and side faces on A's top edge; the bottom edges where
// four cubes meet, seen from below with the eye just off the plane x = 0).
TEST_F(TouchingBodies, AnEdgeAlongAnotherBodysEdgeIsNotHiddenByItsFaces) {
    add_block(position(0, 0, 0), position(1, 1, 1));
    add_block(position(1, 0, 0), position(2, 1, 1));
    add_block(position(0.25, -0.5, 0.25), position(0.75, 0, 0.75));
    EXPECT_EQ(wrong_edges(position(3.2187174449649314, 0.25, 8.267064625674765), position(1, 0.25, 0.5), 0), "");
    TearDown();
    SetUp();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            add_block(position(i, j, 0), position(i + 1, j + 1, 1));
    EXPECT_EQ(wrong_edges(position(4.358898943540674e-06, -4.356563280402279, -11.641408201005696),
                          position(0, 0.5, 0.5), 1),
              "");
}

// Blocks stacked, the eye a few millionths off the plane of their contact, so that the
// horizontal faces are seen nearly edge-on (drawn from seeds 1212 and 1215 of the sweep). The
// picture cannot place where an edge of the upper block lying in the contact plane passes onto
// the lower block's top face, and the line of sight from the part of the edge off that face
// leaves both blocks; and the ends of an upright edge have lines of sight passing within
// resabs of outlines of other blocks, above and below, while those from its middle pass clear.
TEST_F(TouchingBodies, EdgesInAContactPlaneSeenNearlyEdgeOn) {
    struct view_of {
        std::vector<std::pair<position, position>> blocks;
        position eye, target;
    };
    position const a_lo(2.1932471312427033, -1.4629920364706883, 0.68749917682433348),
        a_hi(2.6945941665433031, 0, 1.1217404161895774);
    view_of const views[] = {
        {{{position(-1.2693140182505722, -0.76700489171299213, -0.3822660945274175),
           position(-0.098810467931454093, 0.43585125882297304, 0.21373925622276752)},
          {position(-1.2182570023573809, -1.0695165277164849, 0.21373925622276752),
           position(0.20310730343042738, -0.66081362809954924, 1.482462707016273)}},
         position(-13.893337702245057, -13.75583178399348, 3.6433520944634372),
         position(0.37883540021970796, -1.935516916842507, 3.643358271614602)},
        {{{a_lo, a_hi},
          {position(2.3696737528526253, -0.35734091921369021, 0.1112064853629593),
           position(3.4270489359915133, 0.52255362083445478, 0.68749917682433348)}},
         position(-8.4877386383036182, 11.103421017476084, 0.68750390672845041),
         position(0.73156460264434631, 0.31674477483232172, 0.68749917682433337)},
        // The same with a third block on the plane of the first's top face, touching it at a
        // corner only.
        {{{a_lo, a_hi},
          {position(2.3696737528526253, -0.35734091921369021, 0.1112064853629593),
           position(3.4270489359915133, 0.52255362083445478, 0.68749917682433348)},
          {position(1.21275, 0, a_hi.z()), position(a_lo.x(), 0.800043, 1.91313)}},
         position(-8.4877386383036182, 11.103421017476084, 0.68750390672845041),
         position(0.73156460264434631, 0.31674477483232172, 0.68749917682433337)},
    };
    for (view_of const &v : views) {
        TearDown();
        SetUp();
        for (auto const &[lo, hi] : v.blocks)
            add_block(lo, hi);
        EXPECT_EQ(wrong_edges(v.eye, v.target, 0), "");
    }
}

// ---------------------------------------------------------------------------------------
// Assemblies drawn at random.

// An assembly of blocks drawn from the seed: each new block of random size put against a block
// already there, face to face (often stacked on its top), edge to edge, at a vertex, or across
// a small gap, where it overlaps none; the whole turned and moved by a motion in some, and some
// blocks carried to their places by transforms of their own.
std::vector<block_of> assembly(unsigned seed, position &lo, position &hi) {
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    struct box3 {
        double lo[3], hi[3];
    };
    std::vector<box3> boxes;
    auto size = [&] { return uniform(0.3, 1.5); };
    boxes.push_back({{0, 0, 0}, {size(), size(), size()}});
    int const want = 2 + pick(6);
    for (int tries = 0; (int)boxes.size() < want && tries < 200; ++tries) {
        box3 const &base = boxes[pick((int)boxes.size())];
        int const axis = pick(3);
        int const side = pick(2);
        // 0 face to face, 1 stacked (on top, face to face), 2 edge to edge, 3 at a vertex, 4 a gap.
        int const how = pick(5);
        int const a = how == 1 ? 2 : axis, s = how == 1 ? 1 : side;
        double const gap = how == 4 ? uniform(0.02, 0.3) : 0.0;
        box3 n;
        double d[3] = {size(), size(), size()};
        for (int k = 0; k < 3; ++k) {
            if (k == a) {
                n.lo[k] = s ? base.hi[k] + gap : base.lo[k] - gap - d[k];
            } else {
                bool const beyond = (how == 2 && k == (a + 1) % 3) || how == 3;
                if (beyond) {
                    // Past the base's edge in this direction: touching along a line or a point.
                    n.lo[k] = pick(2) ? base.hi[k] : base.lo[k] - d[k];
                } else {
                    // Overlapping the base's range, often sharing an end of it.
                    double const l = base.lo[k], h = base.hi[k];
                    int const align = pick(4);
                    n.lo[k] = align == 0 ? l : align == 1 ? h - d[k] : uniform(l - 0.8 * d[k], h - 0.2 * d[k]);
                }
            }
            n.hi[k] = n.lo[k] + d[k];
        }
        bool overlaps = false;
        for (box3 const &b : boxes) {
            bool all = true;
            for (int k = 0; k < 3; ++k)
                all = all && n.lo[k] < b.hi[k] - 1e-9 && n.hi[k] > b.lo[k] + 1e-9;
            overlaps = overlaps || all;
        }
        if (!overlaps)
            boxes.push_back(n);
    }
    bool const turned = pick(3) == 0;
    transf const whole = turned ? rotate_transf(uniform(0.1, 3.0), normalise(vector(uniform(-1, 1), uniform(-1, 1),
                                                                                     uniform(0.2, 1)))) *
                                      translate_transf(vector(uniform(-2, 2), uniform(-2, 2), uniform(-2, 2)))
                                : transf();
    std::vector<block_of> out;
    lo = position(1e300, 1e300, 1e300);
    hi = position(-1e300, -1e300, -1e300);
    for (box3 const &b : boxes) {
        block_of k;
        position const l(b.lo[0], b.lo[1], b.lo[2]), h(b.hi[0], b.hi[1], b.hi[2]);
        bool const moved = pick(3) == 0;
        vector const shift = moved ? vector(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)) : vector(0, 0, 0);
        k.lo = l - shift;
        k.hi = h - shift;
        k.placed = turned || moved;
        k.motion = translate_transf(shift) * whole;
        out.push_back(k);
        for (int c = 0; c < 8; ++c) {
            position const q =
                position(c & 1 ? h.x() : l.x(), c & 2 ? h.y() : l.y(), c & 4 ? h.z() : l.z()) * whole;
            lo = position(std::min(lo.x(), q.x()), std::min(lo.y(), q.y()), std::min(lo.z(), q.z()));
            hi = position(std::max(hi.x(), q.x()), std::max(hi.y(), q.y()), std::max(hi.z(), q.z()));
        }
    }
    return out;
}

class ARandomAssembly : public TouchingBodies {
public:
    // The views of one assembly: eyes round it, parallel and perspective, and eyes among its
    // blocks outside every one; a line for each view with a wrong result edge, naming the seed.
    std::string sweep_of(unsigned seed) {
        position lo, hi;
        for (block_of const &k : assembly(seed, lo, hi))
            add(k);
        std::mt19937 rng(seed ^ 0x9e3779b9u);
        auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
        position const mid = interpolate(0.5, lo, hi);
        double const size = (hi - lo).len();
        struct view {
            position eye, target;
            int perspective;
        };
        std::vector<view> views;
        for (int i = 0; i < 6; ++i) {
            double const z = uniform(-1, 1), rho = sqrt(1 - z * z), a = uniform(0, 6.2831853071796);
            position const eye = mid + 3 * size * vector(rho * cos(a), rho * sin(a), z);
            views.push_back({eye, mid, 0});
            views.push_back({eye, mid, 1});
        }
        // Just off the plane of a face of a block, looking at the face's middle.
        for (int i = 0; i < 2; ++i) {
            solid const &s = solids_[std::uniform_int_distribution<int>(0, (int)solids_.size() - 1)(rng)];
            int const a = std::uniform_int_distribution<int>(0, 2)(rng);
            double const side = uniform(0, 1) < 0.5 ? -1.0 : 1.0;
            vector axes[3] = {s.ax, s.ay, s.az};
            vector const half = 0.5 * (s.hi - s.lo);
            position const centre = s.origin + (s.placed ? vector(0, 0, 0) : s.lo - position(0, 0, 0)) +
                                    half.x() * axes[0] + half.y() * axes[1] + half.z() * axes[2];
            position const at = centre + side * half.component(a) * axes[a];
            vector const w = normalise(uniform(-1, 1) * axes[(a + 1) % 3] + uniform(-1, 1) * axes[(a + 2) % 3]);
            double const off = (i ? 1e-3 : 1e-6) * size * (uniform(0, 1) < 0.5 ? -1.0 : 1.0);
            position const eye = at + 3 * size * w + off * side * axes[a];
            views.push_back({eye, at, 0});
            views.push_back({eye, at, 1});
        }
        for (int i = 0, found = 0; i < 40 && found < 3; ++i) {
            position const eye(uniform(lo.x(), hi.x()), uniform(lo.y(), hi.y()), uniform(lo.z(), hi.z()));
            bool in = false;
            for (solid const &s : solids_) {
                position const q = s.local(eye);
                in = in || (q.x() > s.lo.x() - 1e-3 && q.x() < s.hi.x() + 1e-3 && q.y() > s.lo.y() - 1e-3 &&
                            q.y() < s.hi.y() + 1e-3 && q.z() > s.lo.z() - 1e-3 && q.z() < s.hi.z() + 1e-3);
            }
            if (in)
                continue;
            ++found;
            views.push_back({eye, eye + vector(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)), 1});
        }
        std::string out;
        FILE *previous = get_debug_file_ptr();
        set_debug_file_ptr(nullptr);
        for (view const &v : views) {
            std::string const w = wrong_edges(v.eye, v.target, v.perspective);
            if (!w.empty()) {
                char at[240];
                snprintf(at, sizeof at, "seed %u, eye %.17g,%.17g,%.17g target %.17g,%.17g,%.17g%s:\n", seed,
                         v.eye.x(), v.eye.y(), v.eye.z(), v.target.x(), v.target.y(), v.target.z(),
                         v.perspective ? " perspective" : "");
                out += at + w;
            }
        }
        set_debug_file_ptr(previous);
        return out;
    }

    // Each seed in a fresh modeller.
    std::string sweep_of(std::vector<unsigned> const &seeds) {
        std::string out;
        for (unsigned seed : seeds) {
            out += sweep_of(seed);
            TearDown();
            SetUp();
        }
        return out;
    }
};

TEST_F(ARandomAssembly, OfBlocksFromFixedSeedsAgreesWithTheRays) {
    std::vector<unsigned> seeds;
    for (unsigned s = 1; s <= 24; ++s)
        seeds.push_back(s);
    // Seeds of views a few millionths off a contact plane, found by the sweep by hand.
    for (unsigned s : {1153u, 1212u, 1215u, 1262u, 1323u})
        seeds.push_back(s);
    EXPECT_EQ(sweep_of(seeds), "");
}

// By hand, over many more seeds: --gtest_also_run_disabled_tests, the first seed and the count
// in OBRI_TOUCHING_SEEDS ("first,count").
TEST_F(ARandomAssembly, DISABLED_OfBlocksFromManySeedsAgreesWithTheRays) {
    unsigned first = 1000, count = 500;
    if (char const *e = getenv("OBRI_TOUCHING_SEEDS"))
        sscanf(e, "%u,%u", &first, &count);
    std::vector<unsigned> seeds;
    for (unsigned s = first; s < first + count; ++s)
        seeds.push_back(s);
    EXPECT_EQ(sweep_of(seeds), "");
}

}  // namespace
}  // namespace hidlines_test
