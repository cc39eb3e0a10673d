// The hidden lines of an open tube (a cylinder sheet without caps), of either sense of its
// face and with its circles started at several angles, seen from eyes on, near and off its
// axis, above, below, beside and inside it, and of a solid whose hole is a reversed face:
// every result segment agrees with exact rays towards the eye, and each circle's segments
// cover it once.

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hidlines/phl_hdn_line/hdn_line.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/hidlines/hidlines_fixture.h"
#include "tests/hidlines/ray_truth.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/boards.h"
#include "tests/support/round_bodies.h"

namespace hidlines_test {
namespace {

using obri_test::in_board;

constexpr double pi = 3.1415926535898;

// Whether the open segment from p towards the eye (parallel: the open ray along e) meets the
// wall x² + y² = r², 0 <= z <= h, away from p itself.
bool tube_hides(position const &p, vector const &e, bool bounded, double r, double h) {
    double const A = e.x() * e.x() + e.y() * e.y();
    double const B = 2 * (p.x() * e.x() + p.y() * e.y());
    double const C = p.x() * p.x() + p.y() * p.y() - r * r;
    if (A < 1e-15)
        return false;
    double const D = B * B - 4 * A * C;
    if (D < 0)
        return false;
    double const s = sqrt(D);
    double const scale = bounded ? 1.0 : 1.0 / sqrt(e % e);
    for (double t : {(-B - s) / (2 * A), (-B + s) / (2 * A)}) {
        if (t <= 1e-7 * scale || (bounded && t >= 1 - 1e-9))
            continue;
        double const z = p.z() + t * e.z();
        if (z >= -1e-9 && z <= h + 1e-9)
            return true;
    }
    return false;
}

// The stretch of the segment (parallel: the ray) from p along e, t in (0, t_end), inside the
// solid between the cylinders of radii r0 < r1 about the z axis and the planes z = 0 and h.
bool thick_tube_hides(position const &p, vector const &e, bool bounded, double r0, double r1, double h) {
    double lo = 0, hi = bounded ? 1.0 : 1e300;
    if (fabs(e.z()) < 1e-15) {
        if (p.z() <= 0 || p.z() >= h)
            return false;
    } else {
        double a = -p.z() / e.z(), b = (h - p.z()) / e.z();
        if (a > b)
            std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    }
    double const A = e.x() * e.x() + e.y() * e.y();
    double const B = 2 * (p.x() * e.x() + p.y() * e.y());
    double const C = p.x() * p.x() + p.y() * p.y();
    // Where the squared distance from the axis is below r²: [t0, t1], empty when t0 > t1.
    auto within = [&](double r, double &t0, double &t1) {
        if (A < 1e-15) {
            bool const in = C < r * r;
            t0 = in ? -1e300 : 1;
            t1 = in ? 1e300 : 0;
            return;
        }
        double const D = B * B - 4 * A * (C - r * r);
        if (D <= 0) {
            t0 = 1;
            t1 = 0;
            return;
        }
        t0 = (-B - sqrt(D)) / (2 * A);
        t1 = (-B + sqrt(D)) / (2 * A);
    };
    double o0, o1, i0, i1;
    within(r1, o0, o1);
    lo = std::max(lo, o0);
    hi = std::min(hi, o1);
    // A line of sight along the outline grazes it: the square root of rounding.
    if (hi - lo <= 1e-6)
        return false;
    within(r0, i0, i1);
    if (i0 > i1)
        return true;
    // What the hole leaves of [lo, hi].
    return std::min(hi, i0) - lo > 1e-6 || hi - std::max(lo, i1) > 1e-6;
}

struct view_case {
    position eye;
    position target;
    int perspective;
};

class OpenTubeHiddenLines : public HidlinesTest {
public:
    void TearDown() override {
        give_back();
        in_board([&] {
            if (body_)
                body_->lose();
        });
        body_ = nullptr;
        HidlinesTest::TearDown();
    }

    void give_back() { lose_results(results_); }

    // The solid between the cylinders of radii 1 and 2 about the z axis, from z = 0 to 2: the
    // inner cylinder a reversed face, the caps planes with two loops each.
    void make_thick_tube() {
        using namespace obri_test::round_detail;
        in_board([&] {
            VERTEX *v[4] = {};
            EDGE *ob = circle_edge(0, 2, v[0]), *ot = circle_edge(2, 2, v[1]);
            EDGE *ib = circle_edge(0, 1, v[2], 1.0), *it = circle_edge(2, 1, v[3], 2.0);
            LOOP *outer = ring_loop(ob, 0);
            outer->set_next(ring_loop(ot, 1));
            FACE *faces = new FACE(outer, nullptr, new CONE(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0, 0, 1), 0);
            LOOP *inner = ring_loop(ib, 1);
            inner->set_next(ring_loop(it, 0));
            faces = new FACE(inner, faces, new CONE(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0, 1), 1);
            LOOP *top = ring_loop(ot, 0);
            top->set_next(ring_loop(it, 1));
            faces = new FACE(top, faces, new PLANE(position(0, 0, 2), z_axis), 0);
            LOOP *bottom = ring_loop(ob, 1);
            bottom->set_next(ring_loop(ib, 0));
            faces = new FACE(bottom, faces, new PLANE(position(0, 0, 0), -z_axis), 0);
            body_ = body_of(faces, nullptr);
            circles_ = {ob, ot, ib, it};
        });
        thick_ = true;
    }

    void make_tube(bool reversed, double bottom0, double top0) {
        in_board([&] {
            if (body_)
                body_->lose();
            obri_test::round_body b = obri_test::make_cone_sheet(1.0, 1.0, 2.0, reversed, nullptr, bottom0, top0);
            body_ = b.body;
            circles_ = b.edges;
        });
    }

    static position point_of(PHL_EDGE const *r, double t) {
        EDGE const *e = r->edge();
        return e->geometry()->equation().eval_position(e->sense() == 1 ? -t : t);
    }

    // The points of the segments, at five fractions of each, whose visibility the rays
    // contradict (the first few reported), and the circles' segment lengths.
    int wrong_points(view_case const &v, std::string const &what) {
        give_back();
        ENTITY_LIST bodies;
        bodies.add(body_);
        outcome const done = api_phl_compute(bodies, 0, v.eye, v.target, v.perspective, results_);
        EXPECT_TRUE(done.ok()) << what;
        int wrong = 0;
        std::vector<double> covered(circles_.size(), 0.0);
        for (int i = 0; i < results_.count(); ++i) {
            PHL_EDGE const *r = static_cast<PHL_EDGE *>(results_[i]);
            for (PHL_SEGMENT *s = r->segment(); s; s = s->next()) {
                double const a = s->start_pt(), b = s->end_pt();
                for (size_t k = 0; k < circles_.size(); ++k)
                    if (r->edge() == circles_[k])
                        covered[k] += b - a;
                bool const hidden = s->visibility() == PHL_SEGMENT::PHL_SEG_HIDDEN;
                auto hides = [&](position const &m, vector const &e) {
                    return thick_ ? thick_tube_hides(m, e, v.perspective != 0, 1.0, 2.0, 2.0)
                                  : tube_hides(m, e, v.perspective != 0, 1.0, 2.0);
                };
                // From an eye at a point, what lies at or behind the eye plane is not seen.
                auto truly_hidden = [&](double t) {
                    position const m = point_of(r, t);
                    if (v.perspective && past_the_eye_plane(m, v.eye, v.target) >= 0)
                        return true;
                    return hides(m, v.perspective ? v.eye - m : v.eye - v.target);
                };
                // Whether a line of sight along the axis, and so along the wall seen edge-on,
                // turned by about 1e-7 each way gets the other answer: a tie.
                auto tied = [&](double t, bool h) {
                    position const m = point_of(r, t);
                    vector const e = v.perspective ? v.eye - m : v.eye - v.target;
                    if (e.x() * e.x() + e.y() * e.y() > 1e-20 * (e % e))
                        return false;
                    vector const u = normalise(e.make_ortho()), w = normalise(e * u);
                    for (vector const &d : {u, -1.0 * u, w, -1.0 * w})
                        if (hides(m, e + 1e-7 * e.len() * d) != h)
                            return true;
                    return false;
                };
                for (double f : {0.02, 0.25, 0.5, 0.75, 0.98}) {
                    double const t = a + f * (b - a);
                    position const m = point_of(r, t);
                    // Within 1e-4 of where the rays change their answer, the crossing's own
                    // precision decides.
                    bool const truth = truly_hidden(t);
                    if (truth != truly_hidden(t - 1e-4) || truth != truly_hidden(t + 1e-4))
                        continue;
                    if (tied(t, truth))
                        continue;
                    if (hidden != truth && ++wrong <= 3)
                        ADD_FAILURE() << what << ": " << (hidden ? "hidden" : "seen") << " at " << m.x() << " "
                                      << m.y() << " " << m.z() << (r->face() ? " (outline)" : "");
                }
            }
        }
        for (size_t k = 0; k < circles_.size(); ++k)
            EXPECT_NEAR(covered[k], 2 * pi, 1e-6) << what << ": circle " << k;
        return wrong;
    }

protected:
    BODY *body_ = nullptr;
    std::vector<EDGE *> circles_;
    bool thick_ = false;
    ENTITY_LIST results_;
};

std::string name_of(view_case const &v) {
    char b[160];
    snprintf(b, sizeof b, "eye %g,%g,%g target %g,%g,%g %s", v.eye.x(), v.eye.y(), v.eye.z(), v.target.x(),
             v.target.y(), v.target.z(), v.perspective ? "perspective" : "parallel");
    return b;
}

// The eyes of the open tube's cases (the tube from z = 0 to 2 about the z axis, radius 1).
std::vector<view_case> tube_views() {
    position const middle(0, 0, 1);
    std::vector<view_case> views = {
        // On the axis, above and below.
        {position(0, 0, 10), middle, 1},
        {position(0, 0, -8), middle, 1},
        {position(0, 0, 3), position(0, 0, 0), 1},
        // Near the axis.
        {position(1e-3, 0, 10), middle, 1},
        {position(0.01, 0.02, -6), middle, 1},
        {position(0.3, 0.1, 5), middle, 1},
        // Off the axis, above and below.
        {position(3, 0, 10), middle, 1},
        {position(10, 0, 6), middle, 1},
        {position(2, 3, -5), middle, 1},
        {position(-4, 1, 7), position(0, 0, 0), 1},
        // Beside.
        {position(10, 0, 1), middle, 1},
        {position(5, 5, 1.5), middle, 1},
        {position(-3, 2, 0.5), position(0, 0, 1.2), 1},
        // Inside.
        {position(0.3, 0, 1), position(0, 0, 1), 1},
        {position(0.2, -0.5, 0.4), position(0, 0, 1.5), 1},
        {position(0, 0, 1), position(1, 1, 0), 1},
        // Parallel.
        {position(10, 0, 6), middle, 0},
        {position(3, 0, 10), middle, 0},
        {position(2, 3, -5), middle, 0},
        // Along the axis: the wall is seen edge-on, and the far circle through the tube.
        {position(0, 0, 10), middle, 0},
        {position(0, 0, -10), middle, 0},
        // Close above or below a circle's plane from where the outline touches the circle at
        // pi/2 or at 0, where the circles are started at those angles.
        {position(5, 1, 2.01), middle, 1},
        {position(5, 1, -0.01), middle, 1},
        {position(1, 5, 2.01), middle, 1},
        {position(1, 5, -0.01), middle, 1},
    };
    return views;
}

TEST_F(OpenTubeHiddenLines, EverySegmentAgreesWithTheRays) {
    std::vector<view_case> views = tube_views();
    // Beside, 1e-3, 0.01 and 0.1 above and below the planes of the circles, where the circles
    // are seen as flat ellipses and both halves of one leave a node at its outline almost
    // along one line.
    for (double off : {1e-3, 0.01, 0.1})
        for (double z : {0.0, 2.0})
            for (double side : {-1.0, 1.0})
                views.push_back({position(5, 0.7, z + side * off), position(0, 0, 1), 1});
    int wrong = 0;
    for (bool reversed : {false, true})
        for (double bottom0 : {0.0, 1.0, pi / 2, pi})
            for (double top0 : {0.0, pi / 2, 2.5}) {
                make_tube(reversed, bottom0, top0);
                for (view_case const &v : views) {
                    char b[80];
                    snprintf(b, sizeof b, "%s, circles from %g and %g, ", reversed ? "reversed" : "forward", bottom0,
                             top0);
                    wrong += wrong_points(v, b + name_of(v));
                }
            }
    EXPECT_EQ(wrong, 0);
}

// A solid whose hole is a reversed cylinder face, from the tube's eyes and from eyes over the
// solid's ring: every segment as the rays say, and the hole's rim an outline on the side where
// its wall turns away from the eye.
TEST_F(OpenTubeHiddenLines, ASolidsHoleAgreesWithTheRays) {
    make_thick_tube();
    std::vector<view_case> views = tube_views();
    views.push_back({position(1.5, 0, 6), position(0, 0, 1), 1});
    views.push_back({position(6, -2, 3), position(0, 0, 1), 1});
    views.push_back({position(1.2, 1.2, -4), position(0, 0, 1), 0});
    int wrong = 0, rims = 0;
    for (view_case const &v : views) {
        wrong += wrong_points(v, "thick tube, " + name_of(v));
        if (!v.perspective || v.eye.z() <= 2 || v.eye.x() * v.eye.x() + v.eye.y() * v.eye.y() < 1)
            continue;
        // The hole's top circle, the top seen from above: an outline where the hole's wall
        // below it turns away from the eye, an edge where the eye looks into the wall.
        for (int i = 0; i < results_.count(); ++i) {
            PHL_EDGE const *r = static_cast<PHL_EDGE *>(results_[i]);
            if (r->edge() != circles_[3])
                continue;
            ++rims;
            auto turned_away = [&](double t) {
                position const p = point_of(r, t);
                return (v.eye - p) % vector(p.x(), p.y(), 0) > 0;
            };
            for (PHL_SEGMENT *s = r->segment(); s; s = s->next())
                for (double f : {0.1, 0.5, 0.9}) {
                    double const t = s->start_pt() + f * (s->end_pt() - s->start_pt());
                    if (turned_away(t) != turned_away(t - 1e-3) || turned_away(t) != turned_away(t + 1e-3))
                        continue;
                    EXPECT_EQ(s->state() == PHL_SEGMENT::PHL_SEG_SILHOUETTE, turned_away(t))
                        << name_of(v) << " at " << t;
                }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(rims, 3);
}

}  // namespace
}  // namespace hidlines_test
