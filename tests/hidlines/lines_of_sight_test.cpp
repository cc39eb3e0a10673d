// Views judged by the lines of sight (from an eye whose model reaches the eye plane): hiders
// narrower than any sample step (a pole, a rod, a plate seen edge-on) are found, no stretch is
// hidden where nothing is in the way, and every segment agrees with exact ray tests.

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "kernel/kernutil/vector/transf.h"
#include "tests/hidlines/segment_judge.h"
#include "tests/support/block_body.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/round_bodies.h"

namespace hidlines_test {
namespace {

using obri_test::in_board;

class LinesOfSight : public JudgedByRays {
public:
    void add_block(position const &lo, position const &hi) {
        in_board([&] { bodies_.push_back(obri_test::make_block_body(lo, hi).body); });
        solids_.push_back({solid::box, lo, hi});
    }

    // The rays' answer at p where a line of sight turned by 1e-7 along two axes square to it
    // keeps it (see decided_hidden).
    int decided_hidden(position const &p) const { return JudgedByRays::decided_hidden(p, 1e-7, 4); }

    // Every segment of every result at n points and near its ends: those the rays contradict
    // (the first few told).
    std::string wrong_points(int n = 64) const {
        std::string told;
        int wrong = 0;
        for (PHL_EDGE *r : results())
            for (segment_of const &sg : segments(r)) {
                std::vector<double> f{0.001, 0.02, 0.98, 0.999};
                for (int k = 0; k < n; ++k)
                    f.push_back((k + 0.5) / n);
                for (double x : f) {
                    position const p = point_of(r, sg.a + x * (sg.b - sg.a));
                    int const h = decided_hidden(p);
                    if (h < 0 || (sg.vis == PHL_SEGMENT::PHL_SEG_HIDDEN) == (h == 1))
                        continue;
                    if (++wrong <= 4) {
                        char line[200];
                        snprintf(line, sizeof line, "%s at %.9g %.9g %.9g (segment %.9g %.9g)\n",
                                 h ? "seen" : "hidden", p.x(), p.y(), p.z(), sg.a, sg.b);
                        told += line;
                    }
                }
            }
        return wrong ? std::to_string(wrong) + " wrong\n" + told : "";
    }

    // The hidden length of the results' straight pieces from a to b (model space).
    double hidden_along(position const &a, position const &b) const {
        double hidden = 0;
        vector const d = normalise(b - a);
        for (PHL_EDGE *r : results())
            for (segment_of const &sg : segments(r)) {
                position const p = point_of(r, sg.a), q = point_of(r, sg.b);
                if (((p - a) * d).len() > 1e-9 || ((q - a) * d).len() > 1e-9)
                    continue;
                if (sg.vis == PHL_SEGMENT::PHL_SEG_HIDDEN)
                    hidden += (q - p).len();
            }
        return hidden;
    }
};

// A pole 0.02 wide before a block: from the origin towards (0, 0, 10) the pole (z 5..6) hides
// the block's front edges (z = 10, y = +-3) where |x| < 0.02. With a plate behind the eye the
// view is judged by the lines of sight, and must give the picture's answer.
TEST_F(LinesOfSight, APoleBeforeABlockWithAWallBehindTheEye) {
    double picture[2] = {0, 0};
    for (bool wall : {false, true}) {
        SCOPED_TRACE(wall ? "a wall behind the eye" : "no wall");
        add_block(position(-0.01, -5, 5), position(0.01, 5, 6));
        add_block(position(-3, -3, 10), position(3, 3, 11));
        if (wall)
            add_block(position(-5, -5, -2), position(5, 5, -1));
        ASSERT_TRUE(compute(position(0, 0, 0), position(0, 0, 10), 1).ok());
        EXPECT_EQ(wrong_points(), "");
        for (int k = 0; k < 2; ++k) {
            double const y = k ? 3 : -3;
            double const h = hidden_along(position(-3, y, 10), position(3, y, 10));
            EXPECT_NEAR(h, 0.04, 1e-9);
            if (wall) {
                EXPECT_NEAR(h, picture[k], 1e-9);
            } else {
                picture[k] = h;
            }
        }
        TearDown();
        SetUp();
    }
}

// The holed block of the examples, placed by a turn, a move and a scale of 1.5: from this eye
// the hole's circle (edge 4) was hidden over 6e-6 of its range where nothing is in the way.
TEST_F(LinesOfSight, NoStretchIsHiddenWhereNothingIsInTheWay) {
    ASSERT_NO_FATAL_FAILURE(read_bodies("holed-block-transformed.txt", bodies_));
    ASSERT_EQ(bodies_.size(), 1u);
    BODY *b = bodies_[0];
    ASSERT_NE(b->transform(), nullptr);
    transf const &t = b->transform()->transform();
    double const s = 1.5;
    solid k{solid::holed_box, position(0, 0, 0), position(4 * s, 3 * s, 2 * s), 0.75 * s};
    k.axis = position(2 * s, 1.5 * s, 0);
    k.placed = true;
    k.origin = position(0, 0, 0) * t;
    k.ax = normalise(vector(1, 0, 0) * t);
    k.ay = normalise(vector(0, 1, 0) * t);
    k.az = normalise(vector(0, 0, 1) * t);
    solids_.push_back(k);
    ASSERT_TRUE(compute(position(13.371031845473798, 3.6593973393654853, -2.5822250135214233),
                        position(6.221916676583171, 13.567031286100187, -4.96973024509035), 1)
                    .ok());
    EXPECT_EQ(wrong_points(), "");
    // No hidden segment of a model edge comes near the rim point the stretch held (the wall's
    // silhouette, hidden, ends there).
    for (PHL_EDGE *r : results())
        for (segment_of const &sg : segments(r)) {
            if (sg.vis != PHL_SEGMENT::PHL_SEG_HIDDEN || r->face())
                continue;
            for (int k = 0; k <= 64; ++k)
                EXPECT_GT((point_of(r, sg.a + k / 64.0 * (sg.b - sg.a)) - position(7.96284, 1.27291, 1.27629)).len(),
                          1e-3);
        }
}

// The holed block of the examples from eyes in its through-hole just below the top: the top
// circle is seen where its lines of sight leave through the hole, to the rays' precision.
TEST_F(LinesOfSight, ATopCircleSeenFromInTheHole) {
    struct view {
        position eye, target;
    };
    for (view const &v : {view{position(2.63184, 1.37964, 1.98959), position(5.94260, -2.41799, -1.94181)},
                          view{position(2.35164, 2.02893, 1.95101), position(-0.22709, 2.86674, 4.12649)}}) {
        SCOPED_TRACE(std::to_string(v.eye.x()));
        in_board([&] { bodies_.push_back(obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.75).body); });
        solid h{solid::holed_box, position(0, 0, 0), position(4, 3, 2), 0.75};
        h.axis = position(2, 1.5, 0);
        solids_.push_back(h);
        ASSERT_TRUE(compute(v.eye, v.target, 1).ok());
        EXPECT_EQ(wrong_points(256), "");
        TearDown();
        SetUp();
    }
}

// A rod 1,000 long and 0.01 thick along x before a block whose far side lies behind the eye:
// it hides a stretch about 0.02 long of each of the block's edges along z on its near face,
// and every segment agrees with the rays.
TEST_F(LinesOfSight, ARodBeforeABlockAcrossTheEyePlane) {
    add_block(position(-500, 0.995, 4.995), position(500, 1.005, 5.005));
    add_block(position(-40, 2, -30), position(40, 40, 30));
    ASSERT_TRUE(compute(position(0, 0, 0), position(0, 0.5, 1), 1).ok());
    EXPECT_EQ(wrong_points(), "");
    // Lines of sight through the rod reach y = 2 where z / 2 lies in [4.995 / 1.005, 5.005 /
    // 0.995]; below z = -1 the edges lie behind the eye plane.
    double const from = 2 * 4.995 / 1.005, to = 2 * 5.005 / 0.995;
    for (double x : {-40.0, 40.0})
        EXPECT_NEAR(hidden_along(position(x, 2, -30), position(x, 2, 30)), 29 + to - from, 1e-9);
}

// A plate 10 wide and 0.001 thick seen edge-on from among blocks, one of them behind the eye:
// the plate hides a thin band of the edges of the block behind it, and every segment agrees
// with the rays.
TEST_F(LinesOfSight, AThinPlateSeenEdgeOnFromAmongBlocks) {
    add_block(position(-5, -5, -0.0005), position(5, 5, 0.0005));
    add_block(position(-12, -3, -1), position(-10, 3, 1));
    add_block(position(7, 1, -1), position(9, 2, 1));
    add_block(position(7, -2, -1), position(12, -1, 1));
    position const eye(8, 0, 0.0002);
    ASSERT_TRUE(compute(eye, position(-11, 0.3, 0), 1).ok());
    EXPECT_EQ(wrong_points(), "");
    // The near face's edges along z at y = +-3 (x = -10): hidden where the line of sight from
    // them passes the plate's edge x = 5 within its thickness: z (5 - 8) / (-10 - 8) ... of the
    // lines from the eye, 0.0002 + (z - 0.0002) / 6 in [-0.0005, 0.0005].
    double const lo = 0.0002 + 6 * (-0.0005 - 0.0002), hi = 0.0002 + 6 * (0.0005 - 0.0002);
    EXPECT_NEAR(hidden_along(position(-10, 3, -1), position(-10, 3, 1)), hi - lo, 1e-9);
}

// A rod through a block's front face, with a wall behind the eye: the rod's edges are hidden
// from where they enter the block's material, where no outline is crossed.
TEST_F(LinesOfSight, ARodThroughAFaceIsHiddenWhereItEntersTheMaterial) {
    add_block(position(1, 1, 8), position(1.2, 1.2, 12));
    add_block(position(-3, -3, 10), position(3, 3, 11));
    add_block(position(-5, -5, -2), position(5, 5, -1));
    ASSERT_TRUE(compute(position(0, 0, 0), position(0, 0, 10), 1).ok());
    EXPECT_EQ(wrong_points(), "");
    // The edge between the two faces turned to the eye, and the outline beside it.
    EXPECT_NEAR(hidden_along(position(1, 1, 8), position(1, 1, 12)), 2, 1e-9);
    EXPECT_NEAR(hidden_along(position(1.2, 1, 8), position(1.2, 1, 12)), 2, 1e-9);
}

// Blocks, spheres and cylinders at random (some running into one another, some thin) from
// random eyes among them,
// looking random ways wherever a block reaches the eye plane: every segment agrees with the
// rays where a turn of 1e-7 keeps their answer.
TEST_F(LinesOfSight, RandomBlocksFromEyesAmongThem) {
    unsigned seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xffff) / 65536.0;
    };
    std::string failed;
    int views = 0;
    for (int scene = 0; scene < 300; ++scene) {
        for (int k = 0; k < 6; ++k) {
            position const lo(10 * next() - 5, 10 * next() - 5, 10 * next() - 5);
            double const thin = next() < 0.3 ? 1e-3 : 1;
            vector const size(thin * (0.2 + 3 * next()), 0.2 + 3 * next(), 0.2 + 3 * next());
            // In every other scene, two of the bodies round: a sphere and a cylinder along z.
            if (scene % 2 && k == 0) {
                double const r = 0.3 + 1.5 * next();
                transf const at = translate_transf(lo - position(0, 0, 0));
                in_board([&] { bodies_.push_back(obri_test::make_sphere_body(r, &at).body); });
                solids_.push_back({solid::sphere, lo, lo, r});
            } else if (scene % 2 && k == 1) {
                double const r = 0.2 + next(), h = 0.5 + 3 * next();
                transf const at = translate_transf(lo - position(0, 0, 0));
                in_board([&] { bodies_.push_back(obri_test::make_cylinder_body(r, h, &at).body); });
                solid c{solid::cylinder, position(0, 0, lo.z()), position(0, 0, lo.z() + h), r};
                c.axis = position(lo.x(), lo.y(), 0);
                solids_.push_back(c);
            } else {
                add_block(lo, lo + size);
            }
        }
        for (int v = 0; v < 4; ++v) {
            position const eye(8 * next() - 4, 8 * next() - 4, 8 * next() - 4);
            vector const look(next() - 0.5, next() - 0.5, next() - 0.5);
            bool reached = false;
            for (solid const &b : solids_) {
                // The box about the solid.
                vector const grow = b.what == solid::box ? vector(0, 0, 0) : vector(b.radius, b.radius, 0);
                position const lo = b.what == solid::box      ? b.lo
                                    : b.what == solid::sphere ? b.lo - vector(b.radius, b.radius, b.radius)
                                                              : position(b.axis.x(), b.axis.y(), b.lo.z()) - grow;
                position const hi = b.what == solid::box      ? b.hi
                                    : b.what == solid::sphere ? b.lo + vector(b.radius, b.radius, b.radius)
                                                              : position(b.axis.x(), b.axis.y(), b.hi.z()) + grow;
                for (int c = 0; c < 8; ++c) {
                    position const k(c & 1 ? hi.x() : lo.x(), c & 2 ? hi.y() : lo.y(), c & 4 ? hi.z() : lo.z());
                    reached = reached || (k - eye) % look <= 0;
                }
            }
            if (!reached)
                continue;
            ++views;
            if (!compute(eye, eye + look, 1).ok()) {
                failed += "scene " + std::to_string(scene) + " view " + std::to_string(v) + ": failed\n";
                continue;
            }
            int wrong = 0;
            for (PHL_EDGE *r : results())
                for (segment_of const &sg : segments(r))
                    for (double f : {0.02, 0.3, 0.5, 0.7, 0.98}) {
                        position const p = point_of(r, sg.a + f * (sg.b - sg.a));
                        int const h = decided_hidden(p);
                        if (h >= 0 && (sg.vis == PHL_SEGMENT::PHL_SEG_HIDDEN) != (h == 1))
                            ++wrong;
                    }
            if (wrong)
                failed += "scene " + std::to_string(scene) + " view " + std::to_string(v) + ": " +
                          std::to_string(wrong) + " wrong\n";
        }
        TearDown();
        SetUp();
    }
    EXPECT_EQ(failed, "");
    EXPECT_GT(views, 40);
}

}  // namespace
}  // namespace hidlines_test
