// Grids of unit blocks apart (pitch 2) in perspective from outside, as the hidden-line bench
// sees them: every result segment sampled densely, each point judged by exact rays to the eye
// (a point counts only where turning its line of sight by 1e-3 keeps the rays' answer), and the
// seen length of the results set against the rays' over the points they decide.

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/hidlines/segment_judge.h"
#include "tests/support/block_body.h"

namespace hidlines_test {
namespace {

using obri_test::in_board;

class ABlockGrid : public JudgedByRays {
public:
    void add_grid(int n, double pitch) {
        in_board([&] {
            for (int i = 0; i < n * n; ++i) {
                position const lo(pitch * (i % n), pitch * (i / n), 0);
                bodies_.push_back(obri_test::make_block_body(lo, lo + vector(1, 1, 1)).body);
                solids_.push_back({solid::box, lo, lo + vector(1, 1, 1)});
            }
        });
    }

    // The solids whose boxes, grown by grow, the segment from p to q meets.
    std::vector<solid> near_segment(position const &p, position const &q, double grow) const {
        std::vector<solid> near;
        vector const d = q - p;
        for (solid const &s : solids_) {
            double t0 = 0, t1 = 1;
            bool meets = true;
            for (int a = 0; a < 3 && meets; ++a) {
                double const lo = s.lo.coordinate(a) - grow, hi = s.hi.coordinate(a) + grow;
                double const pc = p.coordinate(a), dc = d.component(a);
                if (fabs(dc) < 1e-300) {
                    meets = pc >= lo && pc <= hi;
                    continue;
                }
                double u = (lo - pc) / dc, v = (hi - pc) / dc;
                if (u > v)
                    std::swap(u, v);
                t0 = fmax(t0, u);
                t1 = fmin(t1, v);
                meets = t0 <= t1;
            }
            if (meets)
                near.push_back(s);
        }
        return near;
    }

    struct tally {
        int points = 0, decided = 0, wrong = 0;
        double length = 0, seen = 0, seen_by_rays = 0, wrong_length = 0;
        std::string first;
    };

    // Each segment at points every step of its length (at least 9), each point standing for its
    // share of the length.
    tally judge(position const &eye, position const &target, double step) {
        tally t;
        if (!compute(eye, target, 1).ok()) {
            t.first = "the computation failed";
            return t;
        }
        for (PHL_EDGE *r : results())
            for (PHL_SEGMENT *s = r->segment(); s; s = s->next()) {
                double const a = s->start_pt(), b = s->end_pt();
                double const len = (point_of(r, b) - point_of(r, a)).len();
                int const n = (int)fmax(9.0, ceil(len / step));
                bool const given_hidden = s->visibility() == PHL_SEGMENT::PHL_SEG_HIDDEN;
                t.length += len;
                if (!given_hidden)
                    t.seen += len;
                for (int k = 0; k < n; ++k) {
                    position const p = point_of(r, a + (b - a) * (k + 0.5) / n);
                    ++t.points;
                    std::vector<solid> const near = near_segment(p, eye, 2e-3 * (eye - p).len() + 1e-6);
                    int const h = hidlines_test::decided_hidden(near, view_, p, 1e-7, 1e-7);
                    if (h < 0 || hidlines_test::decided_hidden(near, view_, p, 1e-3, 1e-3) != h)
                        continue;
                    ++t.decided;
                    if (h == 0)
                        t.seen_by_rays += len / n;
                    if (given_hidden != (h == 1)) {
                        t.wrong_length += len / n;
                        if (++t.wrong == 1) {
                            char at[200];
                            snprintf(at, sizeof at, "given %s at (%.6g %.6g %.6g)", given_hidden ? "hidden" : "seen",
                                     p.x(), p.y(), p.z());
                            t.first = at;
                        }
                    }
                }
            }
        return t;
    }

    // A line of the tally for a failure message.
    static std::string said(tally const &t) {
        char line[400];
        snprintf(line, sizeof line,
                 "%d points, %d decided, %d wrong (length %.4g); seen %.6g of %.6g, by the rays %.6g; %s",
                 t.points, t.decided, t.wrong, t.wrong_length, t.seen, t.length, t.seen_by_rays, t.first.c_str());
        return line;
    }
};

// The bench's view of a 10 x 10 grid from its eye (the grid's middle at the target).
TEST_F(ABlockGrid, ApartInPerspectiveAgreesWithTheRays) {
    add_grid(10, 2.0);
    tally const t = judge(position(60, 50, 40), position(9.5, 9.5, 0.5), 0.05);
    EXPECT_EQ(t.wrong, 0) << said(t);
    EXPECT_GT(t.decided, t.points * 9 / 10) << said(t);
    printf("%s\n", said(t).c_str());
}

// By hand (--gtest_also_run_disabled_tests): the bench's 30 x 30 grid, its size n in
// OBRI_GRID_N.
TEST_F(ABlockGrid, DISABLED_LargeApartInPerspectiveAgreesWithTheRays) {
    int n = 30;
    if (char const *e = getenv("OBRI_GRID_N"))
        n = atoi(e);
    add_grid(n, 2.0);
    double const middle = 0.5 * (2.0 * (n - 1) + 1);
    tally const t = judge(position(60, 50, 40), position(middle, middle, 0.5), 0.05);
    printf("%s\n", said(t).c_str());
    EXPECT_EQ(t.wrong, 0) << said(t);
}

}  // namespace
}  // namespace hidlines_test
