// The computation driver end to end: the stages in their order under the driver's frame, its
// options, timing lines, hooks and clean-up, and the results of real bodies through
// api_phl_compute checked against closed forms and rays towards the eye.

#include <math.h>
#include <stdlib.h>
#include <stdio.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "hidlines/phl_hdn_line/hdn_line.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/entity_transform.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/topology_edit.h"
#include "kernel/kerndata/top/topology_gather.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/hidlines/hidlines_fixture.h"
#include "tests/hidlines/ray_truth.h"
#include "tests/hidlines/segment_judge.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/round_bodies.h"

namespace hidlines_test {
namespace {

using obri_test::in_board;

// Seen exactly along (1, 1, 1): the points of segments that disagree with the rays, and the
// projected lengths seen and hidden.
struct along_the_diagonal {
    int wrong = 0;
    double seen = 0, hidden = 0;
    int hidden_segments = 0;
};

class HiddenLineComputation : public HidlinesTest {
public:
    void TearDown() override {
        give_back();
        in_board([&] {
            for (BODY *b : bodies_)
                b->lose();
        });
        bodies_.clear();
        bodies_list_.clear();
        solids_.clear();
        set_phl_stage_hook(nullptr);
        set_phl_interrupted(nullptr);
        HidlinesTest::TearDown();
    }

    void give_back() { lose_results(results_); }

    BODY *add_block(position const &lo, position const &hi) {
        obri_test::block_body b;
        in_board([&] { b = obri_test::make_block_body(lo, hi); });
        bodies_.push_back(b.body);
        solids_.push_back({solid::box, lo, hi});
        return b.body;
    }
    BODY *add_round(obri_test::round_body (*make)(double, double, transf const *), double a, double b,
                    vector const &shift) {
        obri_test::round_body r;
        transf const at = translate_transf(shift);
        in_board([&] { r = make(a, b, &at); });
        bodies_.push_back(r.body);
        return r.body;
    }
    // A torus of radii R and r about the z axis, with its ray truth.
    void add_torus(double R, double r) {
        obri_test::round_body t;
        in_board([&] { t = obri_test::make_torus_body(R, r); });
        bodies_.push_back(t.body);
        solid s{solid::torus, position(0, 0, 0), position(0, 0, 0), R};
        s.minor = r;
        solids_.push_back(s);
    }
    BODY *add_sphere(double r) {
        obri_test::round_body s;
        in_board([&] { s = obri_test::make_sphere_body(r); });
        bodies_.push_back(s.body);
        return s.body;
    }

    // One of the example models with its ray truth: 0 the block (0, 0, 0)-(4, 3, 2), 1 the
    // cylinder of radius 1 from z = 0 to 2, 2 the unit sphere, 3 the torus of radii 2 and 0.5,
    // 4 the block with a hole of radius 0.75 along z about (2, 1.5).
    void add_example_model(int which) {
        in_board([&] {
            switch (which) {
            case 0:
                bodies_.push_back(obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body);
                solids_.push_back({solid::box, position(0, 0, 0), position(4, 3, 2)});
                break;
            case 1:
                bodies_.push_back(obri_test::make_cylinder_body(1, 2).body);
                solids_.push_back({solid::cylinder, position(0, 0, 0), position(0, 0, 2), 1.0});
                break;
            case 2:
                bodies_.push_back(obri_test::make_sphere_body(1).body);
                solids_.push_back({solid::sphere, position(0, 0, 0), position(0, 0, 0), 1.0});
                break;
            case 3: {
                bodies_.push_back(obri_test::make_torus_body(2, 0.5).body);
                solid t{solid::torus, position(0, 0, 0), position(0, 0, 0), 2.0};
                t.minor = 0.5;
                solids_.push_back(t);
                break;
            }
            default: {
                bodies_.push_back(obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.75).body);
                solid h{solid::holed_box, position(0, 0, 0), position(4, 3, 2), 0.75};
                h.axis = position(2, 1.5, 0);
                solids_.push_back(h);
            }
            }
        });
    }

    ENTITY_LIST const &bodies() {
        bodies_list_.clear();
        for (BODY *b : bodies_)
            bodies_list_.add(b);
        return bodies_list_;
    }

    outcome compute(position const &eye, position const &target, int perspective, int view = 0) {
        give_back();
        eye_ = eye;
        target_ = target;
        perspective_ = perspective;
        return api_phl_compute(bodies(), view, eye, target, perspective, results_);
    }

    std::vector<PHL_EDGE *> results() const {
        std::vector<PHL_EDGE *> r;
        for (int i = 0; i < results_.count(); ++i)
            r.push_back(static_cast<PHL_EDGE *>(results_[i]));
        return r;
    }

    vector to_eye(position const &p) const { return perspective_ ? eye_ - p : eye_ - target_; }

    // From an eye at a point, what lies at or behind the eye plane is not seen, and the ray
    // ends at the eye.
    bool truly_hidden(position const &p) const {
        if (perspective_ && past_the_eye_plane(p, eye_, target_) >= 0)
            return true;
        return hidden_by(solids_, p, to_eye(p), perspective_ ? 1.0 : 1e300);
    }

    // The length of the segment from A to B that lies in front of the eye plane (all of it
    // along a direction).
    double in_front_of_the_eye(position const &A, position const &B) const {
        double const gA = perspective_ ? (A - eye_) % (eye_ - target_) : -1;
        double const gB = perspective_ ? (B - eye_) % (eye_ - target_) : -1;
        double const f = gA < 0 && gB < 0 ? 1 : gA >= 0 && gB >= 0 ? 0 : gA < 0 ? gA / (gA - gB) : gB / (gB - gA);
        return f * (B - A).len();
    }

    // Every segment against the rays where they decide, at five points; the count that
    // disagree.
    int wrong_against_decided_rays() const {
        int wrong = 0, ties = 0;
        for (PHL_EDGE *r : results())
            for (segment_of const &sg : segments(r))
                check_against_decided_rays(r, sg, {0.02, 0.3, 0.5, 0.7, 0.98}, wrong, ties);
        return wrong;
    }

    // The rays' answer at p when it is the same for the line of sight turned by about 1e-7 (or
    // turn) each way, along two axes square to it and between them: 1 hidden, 0 seen, -1 a tie.
    // A point within 1e-7 of the eye plane is a tie, whatever the turn.
    int decided_hidden(position const &p, double turn = 1e-7) const {
        return hidlines_test::decided_hidden(solids_, {eye_, target_, perspective_}, p, turn, 1e-7);
    }

    // Counts into wrong the points of the segment, at the fractions of its range, whose
    // visibility the rays contradict; the first five are reported.
    void check_against_rays(PHL_EDGE const *r, segment_of const &sg, std::initializer_list<double> fractions,
                            int &wrong) const {
        for (double f : fractions) {
            position const m = point_of(r, sg.a + f * (sg.b - sg.a));
            if ((sg.vis == PHL_SEGMENT::PHL_SEG_HIDDEN) != truly_hidden(m) && ++wrong <= 5)
                ADD_FAILURE() << (sg.vis == PHL_SEGMENT::PHL_SEG_HIDDEN ? "hidden" : "seen") << " at " << m.x() << " "
                              << m.y() << " " << m.z();
        }
    }

    // The same, where the rays decide (decided_hidden); ties are counted into ties.
    void check_against_decided_rays(PHL_EDGE const *r, segment_of const &sg, std::initializer_list<double> fractions,
                                    int &wrong, int &ties) const {
        for (double f : fractions) {
            position const m = point_of(r, sg.a + f * (sg.b - sg.a));
            int const h = decided_hidden(m);
            if (h < 0)
                ++ties;
            else if ((sg.vis == PHL_SEGMENT::PHL_SEG_HIDDEN) != (h == 1) && ++wrong <= 5)
                ADD_FAILURE() << (sg.vis == PHL_SEGMENT::PHL_SEG_HIDDEN ? "hidden" : "seen") << " at " << m.x() << " "
                              << m.y() << " " << m.z();
        }
    }

    // From (100, 100, 100) towards the origin, parallel, with the view displaced by the factor.
    along_the_diagonal seen_along_the_diagonal(double displacement);

    // The groups of the sweep's views: eyes outside every solid with the whole model in front
    // of the eye's plane (or parallel), eyes from which part of the model lies at or behind the
    // eye's plane, and eyes inside a solid.
    enum class eyes { in_front, behind, inside };

    // The views of the sweep below over the bodies in hand, whose solids are given, in the
    // group: a line for each view where a segment disagrees with the rays, or the computation
    // fails. Eyes over a sphere round the model's box, on and near each axis through its middle,
    // among the bodies inside the box, off each plane face's and circle's plane (and the extra
    // planes, a point and a normal) by 1e-6, 1e-3 and 0.1 of the size, looking at the face's
    // middle (the circle's centre), and at the inner points, each inside a solid.
    std::string sweep(char const *name, position const &lo, position const &hi, std::vector<solid> const &solids,
                      eyes group, std::vector<std::pair<position, vector>> const &extra_planes = {},
                      std::vector<position> const &inner_points = {}) {
        solids_ = solids;
        position const mid = interpolate(0.5, lo, hi);
        double const size = (hi - lo).len();
        struct view {
            position eye, target;
            std::string what;
        };
        std::vector<view> views;
        // Over a sphere: a spiral of 26 directions.
        int const n = 26;
        for (int i = 0; i < n; ++i) {
            double const z = 1 - (2 * i + 1.0) / n, rho = sqrt(1 - z * z), a = i * 2.399963229728653;
            views.push_back({mid + 3 * size * vector(rho * cos(a), rho * sin(a), z), mid,
                             "sphere " + std::to_string(i)});
        }
        for (int a = 0; a < 3; ++a)
            for (double sign : {-1.0, 1.0})
                for (double tilt : {0.0, 1e-6, 1e-3}) {
                    vector d(0, 0, 0);
                    d.set_component(a, sign);
                    d.set_component((a + 1) % 3, tilt);
                    d.set_component((a + 2) % 3, 0.5 * tilt);
                    views.push_back({mid + 3 * size * normalise(d), mid,
                                     "axis " + std::to_string(a) + (sign > 0 ? "+" : "-") +
                                         (tilt > 0 ? " tilted " + std::to_string(tilt) : "")});
                }
        // The planes of the plane faces and of the circles, each once.
        struct flat {
            position at;  // the face's middle on its plane, or the circle's centre
            unit_vector normal;
            double size;  // of the face's box (0 for a circle and the extra planes)
        };
        std::vector<flat> flats, circles;
        for (BODY *b : bodies_) {
            transf const *placed = b->transform() ? &b->transform()->transform() : nullptr;
            ENTITY_LIST faces, edges, vertices;
            body_face_edge_vert(b, faces, edges, vertices);
            for (int i = 0; i < faces.count(); ++i) {
                FACE *f = static_cast<FACE *>(faces[i]);
                if (f->geometry() && f->geometry()->equation().type() == 1) {
                    plane const &q = static_cast<plane const &>(f->geometry()->equation());
                    box const fb = get_face_box(f, placed);
                    unit_vector const nrm = normalise(vector(q.normal) * placed);
                    position const c = interpolate(0.5, fb.low(), fb.high());
                    position const root = q.root_point * placed;
                    flats.push_back({c - ((c - root) % nrm) * nrm, nrm, (fb.high() - fb.low()).len()});
                }
            }
            for (int i = 0; i < edges.count(); ++i) {
                EDGE *e = static_cast<EDGE *>(edges[i]);
                if (e->geometry() && e->geometry()->equation().type() == 2) {
                    ellipse const &c = static_cast<ellipse const &>(e->geometry()->equation());
                    circles.push_back({c.centre * placed, normalise(vector(c.normal) * placed), 0});
                }
            }
        }
        std::vector<flat> planes;
        auto add_plane = [&](flat const &f) {
            for (flat const &q : planes)
                if (fabs(fabs(q.normal % f.normal) - 1) < 1e-12 && fabs((f.at - q.at) % q.normal) < 1e-9)
                    return;
            planes.push_back(f);
        };
        for (flat const &f : flats)
            add_plane(f);
        for (flat const &f : circles)
            add_plane(f);
        for (auto const &[at, nrm] : extra_planes)
            add_plane({at, normalise(nrm), 0});
        for (flat const &f : planes) {
            // Two directions in the plane, off its axes (of the coordinate axes after the
            // normal's largest component, for a plane square to one).
            int big = 0;
            for (int a = 1; a < 3; ++a)
                if (fabs(f.normal.component(a)) > fabs(f.normal.component(big)))
                    big = a;
            vector u(0, 0, 0), v(0, 0, 0);
            u.set_component((big + 1) % 3, 1);
            v.set_component((big + 2) % 3, 1);
            u = normalise(u - (u % f.normal) * f.normal);
            v = normalise(f.normal * u);
            char at[160];
            snprintf(at, sizeof at, "plane (%g %g %g) n (%g %g %g)", f.at.x(), f.at.y(), f.at.z(), f.normal.x(),
                     f.normal.y(), f.normal.z());
            for (int k = 0; k < 2; ++k) {
                vector const w = normalise(k ? -0.4 * u + v : u + 0.4 * v);
                for (double off : {1e-6, 1e-3, 0.1})
                    for (double sign : {-1.0, 1.0})
                        views.push_back({f.at + 3 * size * w + sign * off * size * f.normal, f.at,
                                         std::string(at) + " w" + std::to_string(k) + " off " +
                                             std::to_string(sign * off)});
            }
        }
        // Among the bodies: a grid of eyes inside the box, looking at its middle (or past it).
        for (int i = 0; i < 27; ++i) {
            position const e(lo.x() + (1 + 2 * (i % 3)) / 6.0 * (hi.x() - lo.x()),
                             lo.y() + (1 + 2 * (i / 3 % 3)) / 6.0 * (hi.y() - lo.y()),
                             lo.z() + (1 + 2 * (i / 9)) / 6.0 * (hi.z() - lo.z()));
            position const target = (e - mid).len() > 1e-3 * size ? mid : mid + 0.25 * (hi - lo);
            views.push_back({e, target, "in the box " + std::to_string(i)});
        }
        for (size_t i = 0; i < inner_points.size(); ++i)
            views.push_back({inner_points[i], mid + 0.3 * (hi - lo), "inside " + std::to_string(i)});

        auto inside_a_solid = [&](position const &e) {
            for (solid const &s : solids) {
                if (s.sheet || s.what == solid::polygon)
                    continue;
                double t0 = 0, t1 = 0;
                position const q = s.local(e);
                if (s.what == solid::box || s.what == solid::cylinder
                        ? s.inside(q, vector(0, 0, 1), t0, t1) && t0 < 0 && t1 > 0
                        : s.contains(q))
                    return true;
            }
            return false;
        };
        auto behind_the_eye = [&](position const &e, position const &target) {
            vector const w = target - e;
            for (BODY *b : bodies_) {
                box const bb = get_body_box(b, b->transform() ? &b->transform()->transform() : nullptr);
                for (int c = 0; c < 8; ++c) {
                    position const k(c & 1 ? bb.high().x() : bb.low().x(), c & 2 ? bb.high().y() : bb.low().y(),
                                     c & 4 ? bb.high().z() : bb.low().z());
                    if ((k - e) % w <= 0)
                        return true;
                }
            }
            return false;
        };

        std::string failed;
        FILE *previous = get_debug_file_ptr();
        set_debug_file_ptr(nullptr);
        for (view const &v : views)
            for (int perspective : {0, 1}) {
                eyes const of = inside_a_solid(v.eye)                        ? eyes::inside
                                : perspective && behind_the_eye(v.eye, v.target) ? eyes::behind
                                                                                 : eyes::in_front;
                if (of != group)
                    continue;
                std::string const what =
                    std::string(name) + " " + v.what + (perspective ? " perspective" : " parallel");
                if (!compute(v.eye, v.target, perspective).ok()) {
                    failed += what + ": failed\n";
                    continue;
                }
                // Along a direction, a plane face whose picture is narrower than resabs is seen
                // edge-on: whether what lies in it is seen is a tie.
                std::vector<flat> edge_on;
                if (!perspective)
                    for (flat const &f : flats)
                        if (fabs(f.normal % normalise(v.eye - v.target)) * f.size < resabs)
                            edge_on.push_back(f);
                int wrong = 0, ties = 0, points = 0;
                std::string first;
                for (PHL_EDGE *r : results()) {
                    std::vector<segment_of> const all = segments(r);
                    for (segment_of const &sg : all)
                        for (double f : {0.02, 0.3, 0.5, 0.7, 0.98}) {
                            position const p = point_of(r, sg.a + f * (sg.b - sg.a));
                            int h = decided_hidden(p);
                            for (flat const &q : edge_on)
                                if (fabs((p - q.at) % q.normal) < 1e-9)
                                    h = -1;
                            // Within resabs of an end of its edge (on an edge shorter than
                            // 50 resabs) a point is the end as far as the rays can tell: they
                            // pass over a stretch inside a solid shorter than that.
                            if (!all.empty() && ((p - point_of(r, all.front().a)).len() < resabs ||
                                                 (p - point_of(r, all.back().b)).len() < resabs))
                                h = -1;
                            ++points;
                            if (h < 0) {
                                ++ties;
                            } else if ((sg.vis == PHL_SEGMENT::PHL_SEG_HIDDEN) != (h == 1)) {
                                // Wrong where the answer holds for the line of sight turned by
                                // 1e-3 too; closer to a change it is within the precision.
                                if (decided_hidden(p, 1e-3) < 0) {
                                    ++close_calls_;
                                    continue;
                                }
                                if (++wrong == 1)
                                    first = std::string(h ? " seen" : " hidden") + " at " + std::to_string(p.x()) +
                                            " " + std::to_string(p.y()) + " " + std::to_string(p.z());
                            }
                        }
                }
                // From inside a solid with no edges (a sphere) there is nothing to give.
                if (wrong || (points == 0 && group != eyes::inside))
                    failed += what + ": " + std::to_string(wrong) + " of " + std::to_string(points) + first + "\n";
            }
        set_debug_file_ptr(previous);
        return failed;
    }

    // The sweep over the models of the table below.
    std::string sweep_over(eyes group, std::set<std::string> const &names);
    // The points of the sweeps that disagree with the rays within 1e-3 of a change of their
    // answer.
    int close_calls_ = 0;

protected:
    std::vector<BODY *> bodies_;
    ENTITY_LIST results_;
    ENTITY_LIST bodies_list_;
    std::vector<solid> solids_;
    position eye_, target_;
    int perspective_ = 0;
};

along_the_diagonal HiddenLineComputation::seen_along_the_diagonal(double displacement) {
    FILE *previous = get_debug_file_ptr();
    set_debug_file_ptr(nullptr);
    double const d0 = get_displacement();
    set_displacement(displacement);
    outcome const done = compute(position(100, 100, 100), position(0, 0, 0), 0);
    set_displacement(d0);
    set_debug_file_ptr(previous);
    along_the_diagonal r;
    EXPECT_TRUE(done.ok());
    vector const w = vector(1, 1, 1) / sqrt(3.0);
    for (PHL_EDGE *e : results())
        for (segment_of const &s : segments(e)) {
            bool const hidden = s.vis == PHL_SEGMENT::PHL_SEG_HIDDEN;
            for (double f : {0.1, 0.5, 0.9}) {
                position const m = point_of(e, s.a + f * (s.b - s.a));
                if (hidden != truly_hidden(m)) {
                    ++r.wrong;
                    ADD_FAILURE() << (hidden ? "hidden" : "seen") << " at " << m.x() << " " << m.y() << " " << m.z();
                }
            }
            vector const d = point_of(e, s.b) - point_of(e, s.a);
            (hidden ? r.hidden : r.seen) += (d - (d % w) * w).len();
            r.hidden_segments += hidden;
        }
    return r;
}

// ---------------------------------------------------------------------------------------
// Results of real bodies.

TEST_F(HiddenLineComputation, TheBlockFromACorner) {
    struct row {
        int perspective, occlusion;
    };
    add_block(position(0, 0, 0), position(4, 3, 2));
    for (row const &c : {row{0, 0}, row{1, 0}, row{0, 1}, row{1, 1}}) {
        SCOPED_TRACE(c.perspective * 2 + c.occlusion);
        phl_occlusion_option.set(c.occlusion);
        ASSERT_TRUE(compute(position(10, 10, 10), position(2, 1.5, 1), c.perspective).ok());
        ASSERT_EQ(results().size(), 12u);
        int far = 0, near = 0, outline = 0;
        for (PHL_EDGE *e : results()) {
            std::vector<segment_of> const v = segments(e);
            ASSERT_FALSE(v.empty());
            EXPECT_NEAR(v.front().a, e->edge()->start_param(), 1e-9);
            EXPECT_NEAR(v.back().b, e->edge()->end_param(), 1e-9);
            bool const at_origin = (e->edge()->start_pos() - position(0, 0, 0)).len() < 1e-9;
            bool const at_corner = (e->edge()->end_pos() - position(4, 3, 2)).len() < 1e-9;
            int const vis = at_origin ? PHL_SEGMENT::PHL_SEG_HIDDEN : PHL_SEGMENT::PHL_SEG_VISIBLE;
            int const state = at_origin || at_corner ? PHL_SEGMENT::PHL_SEG_EDGE : PHL_SEGMENT::PHL_SEG_SILHOUETTE;
            for (size_t i = 0; i < v.size(); ++i) {
                EXPECT_EQ(v[i].vis, vis);
                EXPECT_EQ(v[i].state, state);
                if (i > 0) {
                    EXPECT_NEAR(v[i].a, v[i - 1].b, 1e-9);
                }
            }
            far += at_origin;
            near += at_corner;
            outline += !at_origin && !at_corner;
        }
        EXPECT_EQ(far, 3);
        EXPECT_EQ(near, 3);
        EXPECT_EQ(outline, 6);
    }
    phl_occlusion_option.reset();
}

TEST_F(HiddenLineComputation, TheCylinderFromAbove) {
    add_round(obri_test::make_cylinder_body, 1.0, 2.0, vector(0, 0, -1));
    solids_.push_back({solid::cylinder, position(0, 0, -1), position(0, 0, 1), 1.0});
    ASSERT_TRUE(compute(position(10, 0, 5), position(0, 0, 0), 0).ok());
    int lines = 0, circles = 0;
    for (PHL_EDGE *e : results()) {
        std::vector<segment_of> const v = segments(e);
        ASSERT_FALSE(v.empty());
        if (e->face()) {
            ++lines;
            position const a = point_of(e, v.front().a), b = point_of(e, v.back().b);
            EXPECT_NEAR(a.x(), 0, 1e-6);
            EXPECT_NEAR(b.x(), 0, 1e-6);
            EXPECT_NEAR(fabs(a.y()), 1, 1e-6);
            for (segment_of const &s : v) {
                EXPECT_EQ(s.state, PHL_SEGMENT::PHL_SEG_SILHOUETTE);
                EXPECT_EQ(s.vis, PHL_SEGMENT::PHL_SEG_VISIBLE);
            }
            continue;
        }
        ++circles;
        bool const top = point_of(e, v.front().a).z() > 0;
        for (size_t i = 0; i < v.size(); ++i) {
            position const m = point_of(e, 0.5 * (v[i].a + v[i].b));
            EXPECT_EQ(v[i].vis, !top && m.x() < 0 ? PHL_SEGMENT::PHL_SEG_HIDDEN : PHL_SEGMENT::PHL_SEG_VISIBLE);
            EXPECT_EQ(v[i].vis == PHL_SEGMENT::PHL_SEG_HIDDEN, truly_hidden(m));
            if (i + 1 < v.size() && v[i].vis != v[i + 1].vis) {
                position const q = point_of(e, v[i].b);
                EXPECT_NEAR(q.x(), 0, 1e-6);
                EXPECT_NEAR(fabs(q.y()), 1, 1e-6);
                EXPECT_NEAR(q.z(), -1, 1e-6);
            }
        }
    }
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(circles, 2);
}

// A cylinder behind another, moved from it straight away from the eye: its top circle lies
// exactly behind the first's along its whole length. The half of it behind the first's outline
// is visible (the lines of sight only graze the first body), the other half hidden (they run
// into it under its rim); the two halves meet where the rim's tangent points at the eye. Every
// segment of every result agrees with the rays.
TEST_F(HiddenLineComputation, ACircleExactlyBehindAnotherIsSeenBehindTheOutline) {
    vector const e = normalise(vector(3, 4, 12));
    vector const off = -3.0 * e;
    add_round(obri_test::make_cylinder_body, 1.0, 2.0, vector(0, 0, 0));
    solids_.push_back({solid::cylinder, position(0, 0, 0), position(0, 0, 2), 1.0});
    add_round(obri_test::make_cylinder_body, 1.0, 2.0, off);
    ASSERT_TRUE(compute(position(30, 40, 120), position(0, 0, 0), 0).ok());
    double const split = atan2(4.0, 3.0) + 1.5707963267949;  // and split - π
    int circles = 0;
    double seen = 0, hidden = 0;
    for (PHL_EDGE *r : results()) {
        std::vector<segment_of> const v = segments(r);
        for (segment_of const &sg : v)
            for (double f : {0.1, 0.5, 0.9}) {
                position const m = point_of(r, sg.a + f * (sg.b - sg.a));
                EXPECT_EQ(sg.vis == PHL_SEGMENT::PHL_SEG_HIDDEN, truly_hidden(m))
                    << m.x() << " " << m.y() << " " << m.z();
            }
        if (r->face() || fabs(point_of(r, v.front().a).z() - (2 + off.z())) > 1e-9)
            continue;
        ++circles;
        for (segment_of const &sg : v) {
            position const m = point_of(r, 0.5 * (sg.a + sg.b)) - off;
            // Angle from the first split, anticlockwise: the outline half first.
            double const from = fmod(atan2(m.y(), m.x()) - split + 4 * 3.1415926535898, 2 * 3.1415926535898);
            EXPECT_EQ(sg.vis, from < 3.1415926535898 ? PHL_SEGMENT::PHL_SEG_VISIBLE : PHL_SEGMENT::PHL_SEG_HIDDEN)
                << "from the split " << from;
            (sg.vis == PHL_SEGMENT::PHL_SEG_HIDDEN ? hidden : seen) += sg.b - sg.a;
        }
    }
    EXPECT_EQ(circles, 1);
    EXPECT_NEAR(seen, 3.1415926535898, 1e-6);
    EXPECT_NEAR(hidden, 3.1415926535898, 1e-6);
}

// A block behind another, moved from it straight away from the eye: its edges lie exactly
// behind the first's, those behind the outline seen along their whole length, those behind an
// edge inside the outline hidden. Every segment agrees with the rays.
TEST_F(HiddenLineComputation, ABlockExactlyBehindAnotherIsSeenBehindTheOutline) {
    vector const e = normalise(vector(3, 4, 12));
    position const lo(0, 0, 0), hi(1, 2, 0.5);
    add_block(lo, hi);
    add_block(lo - 3.0 * e, hi - 3.0 * e);
    // Only the first hides the second (the second hides nothing of the first).
    solids_.pop_back();
    ASSERT_TRUE(compute(position(30, 40, 120), position(0, 0, 0), 0).ok());
    int wrong = 0;
    double seen = 0;
    for (PHL_EDGE *r : results()) {
        bool const behind = r->body() == bodies_[1];
        for (segment_of const &sg : segments(r)) {
            check_against_rays(r, sg, {0.1, 0.5, 0.9}, wrong);
            if (behind && sg.vis != PHL_SEGMENT::PHL_SEG_HIDDEN)
                seen += sg.b - sg.a;
        }
    }
    EXPECT_EQ(wrong, 0);
    // Behind the outline: the hexagon of six edges the first shows as its outline.
    EXPECT_NEAR(seen, 2 * (1 + 2 + 0.5), 1e-6);
}

// An L-shaped prism seen from below, its inner vertical edge between a face turned to the eye
// and one turned away, and a block whose corner lies exactly behind the upper end of that edge,
// where the line of sight leaves the prism: the corner and the edges from it are hidden by the
// prism. Every segment agrees with the rays.
TEST_F(HiddenLineComputation, ABlockCornerExactlyBehindTheEndOfAnInnerEdge) {
    obri_test::lop_body L;
    in_board([&] { L = obri_test::make_prism_body({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 1.0); });
    bodies_.push_back(L.body);
    solids_.push_back({solid::box, position(0, 0, 0), position(2, 1, 1)});
    solids_.push_back({solid::box, position(0, 1, 0), position(1, 2, 1)});
    position const eye(-10, 20, -15);
    position const corner = position(1, 1, 1) - 4.0 * normalise(eye - position(0, 0, 0));
    add_block(corner - vector(1, 1, 1), corner);
    ASSERT_TRUE(compute(eye, position(0, 0, 0), 0).ok());
    int wrong = 0, at_corner = 0;
    for (PHL_EDGE *r : results())
        for (segment_of const &sg : segments(r)) {
            check_against_rays(r, sg, {0.001, 0.1, 0.5, 0.9, 0.999}, wrong);
            for (double t : {sg.a, sg.b})
                if ((point_of(r, t) - corner).len() < 1e-9) {
                    ++at_corner;
                    EXPECT_EQ(sg.vis, PHL_SEGMENT::PHL_SEG_HIDDEN);
                }
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(at_corner, 3);
}

// Three unit blocks, two of them side by side with a gap between and the third before them: the
// near block's lower back edge passes behind the outline of the first of the two, shows through
// the gap and passes behind the outline of the second. The two outlines run the other way round
// each, so the two crossings change the count the other way round each: hidden, seen, hidden.
// Seen in perspective from afar and in parallel along a line of sight through the gap. Every
// segment agrees with the rays, and the piece seen runs from where the line of sight clears the
// first block's vertical edge x = 13, y = 2 to where it meets the second's top edge x = 14, z = 1.
TEST_F(HiddenLineComputation, AnEdgeSeenThroughAGapBetweenTwoBlocks) {
    struct view_row {
        int perspective;
        position eye, target;
        double from, to;  // the piece of the edge (x, 1, 0) seen, in x
    };
    vector const d = position(60, 50, 40) - position(12.4, 1, 0);
    view_row const rows[] = {
        {1, position(60, 50, 40), position(19.5, 19.5, 0.5), (13 * 49 - 60) / 48.0, (14 * 40 - 60) / 39.0},
        {0, position(60, 50, 40), position(12.4, 1, 0), 13 - d.x() / d.y(), 14 - d.x() / d.z()},
    };
    for (position lo : {position(12, 0, 0), position(12, 2, 0), position(14, 2, 0)})
        add_block(lo, lo + vector(1, 1, 1));
    for (view_row const &v : rows) {
        SCOPED_TRACE(v.perspective ? "perspective" : "parallel");
        ASSERT_TRUE(compute(v.eye, v.target, v.perspective).ok());
        int wrong = 0, pieces = 0;
        for (PHL_EDGE *r : results()) {
            position const a = point_of(r, r->edge()->start_param()), b = point_of(r, r->edge()->end_param());
            bool const back_edge = r->body() == bodies_[0] && a.y() == 1 && a.z() == 0 && b.y() == 1 && b.z() == 0;
            for (segment_of const &sg : segments(r)) {
                check_against_rays(r, sg, {0.1, 0.3, 0.5, 0.7, 0.9}, wrong);
                if (back_edge && sg.vis == PHL_SEGMENT::PHL_SEG_VISIBLE) {
                    ++pieces;
                    position const p = point_of(r, sg.a), q = point_of(r, sg.b);
                    EXPECT_NEAR(fmin(p.x(), q.x()), v.from, 1e-9);
                    EXPECT_NEAR(fmax(p.x(), q.x()), v.to, 1e-9);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(pieces, 1);
    }
}

TEST_F(HiddenLineComputation, TheSphereOutlineParallelAndPerspective) {
    add_sphere(1.0);
    struct row {
        int perspective;
        double x, radius;
    };
    for (row const &c : {row{0, 0.0, 1.0}, row{1, 0.1, sqrt(0.99)}}) {
        SCOPED_TRACE(c.perspective);
        ASSERT_TRUE(compute(position(10, 0, 0), position(0, 0, 0), c.perspective).ok());
        ASSERT_GE(results().size(), 1u);
        for (PHL_EDGE *e : results()) {
            EXPECT_NE(e->face(), nullptr);
            for (segment_of const &s : segments(e)) {
                EXPECT_EQ(s.state, PHL_SEGMENT::PHL_SEG_SILHOUETTE);
                EXPECT_EQ(s.vis, PHL_SEGMENT::PHL_SEG_VISIBLE);
                for (double f : {0.0, 0.3, 0.7, 1.0}) {
                    position const p = point_of(e, s.a + f * (s.b - s.a));
                    EXPECT_NEAR(p.x(), c.x, 1e-6);
                    EXPECT_NEAR(sqrt(p.y() * p.y() + p.z() * p.z()), c.radius, 1e-6);
                }
            }
        }
    }
}

TEST_F(HiddenLineComputation, ASecondBlockBehindTheFirst) {
    add_block(position(0, 0, 0), position(1, 1, 1));
    add_block(position(0.4, -2, -3), position(1.8, 3, -2));
    ASSERT_TRUE(compute(position(2, 3, 20), position(0.5, 0.5, 0), 0).ok());
    EXPECT_EQ(results().size(), 24u);
    int changes = 0;
    for (PHL_EDGE *e : results()) {
        std::vector<segment_of> const v = segments(e);
        for (size_t i = 0; i < v.size(); ++i) {
            bool const hidden = v[i].vis == PHL_SEGMENT::PHL_SEG_HIDDEN;
            for (double f : {0.1, 0.5, 0.9})
                EXPECT_EQ(hidden, truly_hidden(point_of(e, v[i].a + f * (v[i].b - v[i].a))));
            if (i + 1 < v.size() && hidden != (v[i + 1].vis == PHL_SEGMENT::PHL_SEG_HIDDEN)) {
                ++changes;
                double lo = 0.5 * (v[i].a + v[i].b), hi = 0.5 * (v[i + 1].a + v[i + 1].b);
                for (int k = 0; k < 80; ++k) {
                    double const m = 0.5 * (lo + hi);
                    (truly_hidden(point_of(e, m)) == hidden ? lo : hi) = m;
                }
                EXPECT_NEAR(v[i].b, lo, 1e-6);
            }
        }
    }
    EXPECT_GT(changes, 0);
}

TEST_F(HiddenLineComputation, ATorusSeenObliquely) {
    obri_test::round_body t;
    in_board([&] { t = obri_test::make_torus_body(2.0, 0.5); });
    bodies_.push_back(t.body);
    ASSERT_TRUE(compute(position(6, 0, 3), position(0, 0, 0), 0).ok());
    EXPECT_GE(results().size(), 1u);
    int hidden = 0, visible = 0;
    for (PHL_EDGE *e : results()) {
        EXPECT_NE(e->face(), nullptr);
        for (segment_of const &s : segments(e))
            (s.vis == PHL_SEGMENT::PHL_SEG_HIDDEN ? hidden : visible) += 1;
    }
    EXPECT_GT(visible, 0);
    EXPECT_GT(hidden, 0);
}

// Where the outline of a curved face meets a curved edge (the cylinder's side touching its
// bottom circle, the rim of a hole crossing the hole's bottom circle in the picture) the edge's
// visibility changes at the point of contact, in closed form: placed there to 1e-8 of the
// circle's parameter, and the rays agree 1e-5 to each side of it and along every segment.
TEST_F(HiddenLineComputation, AnEdgeChangesItsStateWhereAnOutlineMeetsIt) {
    double const pi = 3.14159265358979323846;
    struct row {
        int holed;  // the cylinder of radius 1 and height 2, or the block with a hole
        position eye, target;
        int perspective;
        double t;  // on the bottom circle
    };
    // From an eye at (x, 0, z) the side's tangent plane through the eye touches the bottom circle
    // where cos t = 1 / x; along (1, 2, 0) where cos t + 2 sin t = 0. The hole's rim, seen from
    // (3.5, 1.5, 6), crosses its bottom circle where cos t = 1/8.
    for (row const &c : {row{0, position(3, 0, 5), position(0, 0, 1), 1, acos(1.0 / 3)},
                         row{0, position(10, 0, 5), position(0, 0, 1), 1, acos(0.1)},
                         row{0, position(1000, 0, 500), position(0, 0, 1), 1, acos(1e-3)},
                         row{0, position(1, 2, 1), position(0, 0, 1), 0, pi - atan(0.5)},
                         row{1, position(3.5, 1.5, 6), position(2, 1.5, 1), 1, acos(1.0 / 8)}}) {
        SCOPED_TRACE(testing::Message() << "from " << c.eye.x() << " " << c.eye.y() << " " << c.eye.z());
        EDGE *circle = nullptr;
        in_board([&] {
            if (c.holed) {
                obri_test::lop_body b = obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.75);
                bodies_.push_back(b.body);
                circle = b.edges[12];
            } else {
                obri_test::round_body b = obri_test::make_cylinder_body(1, 2);
                bodies_.push_back(b.body);
                circle = b.edges[0];
            }
        });
        solids_.clear();
        if (c.holed) {
            solid s{solid::holed_box, position(0, 0, 0), position(4, 3, 2), 0.75};
            s.axis = position(2, 1.5, 0);
            solids_.push_back(s);
        } else {
            solids_.push_back({solid::cylinder, position(0, 0, 0), position(0, 0, 2), 1.0});
        }
        ASSERT_TRUE(compute(c.eye, c.target, c.perspective).ok());
        int wrong = 0, ties = 0, found = 0;
        for (PHL_EDGE *e : results())
            for (segment_of const &sg : segments(e)) {
                check_against_decided_rays(e, sg, {0.02, 0.3, 0.5, 0.7, 0.98}, wrong, ties);
                if (e->edge() != circle)
                    continue;
                for (double end : {sg.a, sg.b})
                    found += fabs(end - c.t) < 1e-8;
                for (double t : {c.t - 1e-5, c.t + 1e-5})
                    if (sg.a < t && t < sg.b)
                        check_against_decided_rays(e, segment_of{t, t, sg.state, sg.vis}, {0.0}, wrong, ties);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(found, 2) << "a segment ends and the next starts at the contact";
        TearDown();
        SetUp();
    }
}

// A tube of outer radius 1 and height 2 seen side-on, along -x: the silhouettes of its bore,
// at y = +-r, lie in the wall (from (0, r, 1) the line of sight runs sqrt(1 - r^2) through it)
// and are hidden, whatever the bore, also where their ends lie exactly behind a point that
// divides the outer circles' pictures (r = 1/2); the outer silhouettes are seen. Every segment
// agrees with the rays.
TEST_F(HiddenLineComputation, TheBoreOfATubeSeenSideOnIsHidden) {
    for (double r : {0.3, 0.5, 0.7})
        for (int perspective : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "bore " << r << " perspective " << perspective);
            obri_test::round_body t;
            in_board([&] { t = obri_test::make_tube_body(1, r, 2); });
            bodies_.push_back(t.body);
            solid s{solid::tube, position(-1, -1, 0), position(1, 1, 2), 1.0};
            s.minor = r;
            solids_ = {s};
            ASSERT_TRUE(compute(position(-10, 0, 1), position(0, 0, 1), perspective).ok());
            int wrong = 0, ties = 0, bore = 0, outer = 0;
            for (PHL_EDGE *e : results())
                for (segment_of const &sg : segments(e)) {
                    check_against_decided_rays(e, sg, {0.02, 0.3, 0.5, 0.7, 0.98}, wrong, ties);
                    if (e->face() == t.faces.back()) {
                        ++bore;
                        EXPECT_EQ(sg.vis, PHL_SEGMENT::PHL_SEG_HIDDEN);
                    } else if (e->face()) {
                        ++outer;
                        EXPECT_EQ(sg.vis, PHL_SEGMENT::PHL_SEG_VISIBLE);
                    }
                }
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(bore, 2);
            EXPECT_EQ(outer, 2);
            TearDown();
            SetUp();
        }
}

// A cylinder of radius 1 and length 100 seen along directions just off its axis, from below:
// its side is not seen edge-on (its picture is 100 a wide), so it keeps its two silhouettes,
// seen, and the far circle is seen on the half the direction leans to, cos t > 0, past the
// wall, and hidden on the other, with the changes at the silhouettes' ends. Every segment
// agrees with the rays, from the eye too.
TEST_F(HiddenLineComputation, ACylinderSeenJustOffItsAxisKeepsItsSilhouettes) {
    double const pi = 3.14159265358979323846;
    for (double a : {1e-5, 5e-4, 1.1e-3})
        for (int perspective : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "off the axis by " << a << " perspective " << perspective);
            obri_test::round_body c;
            in_board([&] { c = obri_test::make_cylinder_body(1, 100); });
            bodies_.push_back(c.body);
            solids_ = {{solid::cylinder, position(0, 0, 0), position(0, 0, 100), 1.0}};
            ASSERT_TRUE(compute(position(60 * a, 0, -10), position(0, 0, 50), perspective).ok());
            int wrong = 0, ties = 0, silhouettes = 0, far_ends = 0;
            for (PHL_EDGE *e : results())
                for (segment_of const &sg : segments(e)) {
                    check_against_decided_rays(e, sg, {0.02, 0.3, 0.5, 0.7, 0.98}, wrong, ties);
                    if (e->face()) {
                        ++silhouettes;
                        EXPECT_EQ(sg.vis, PHL_SEGMENT::PHL_SEG_VISIBLE);
                    }
                    if (!perspective && e->edge() == c.edges[1]) {
                        double const m = 0.5 * (sg.a + sg.b);
                        EXPECT_EQ(sg.vis, cos(m) > 0 ? PHL_SEGMENT::PHL_SEG_VISIBLE : PHL_SEGMENT::PHL_SEG_HIDDEN) << m;
                        for (double end : {sg.a, sg.b})
                            far_ends += fabs(end - 0.5 * pi) < 1e-8 || fabs(end - 1.5 * pi) < 1e-8;
                    }
                }
            EXPECT_EQ(wrong, 0);
            // (The eye itself lies within the radius of the axis: from it no plane touches the
            // side, and the side is seen from the inside only.)
            EXPECT_EQ(silhouettes, perspective ? 0 : 2);
            EXPECT_EQ(far_ends, perspective ? 0 : 4);
            TearDown();
            SetUp();
        }
}

// The length of the piece [a, b] of a result edge, in model space.
double length_of(PHL_EDGE const *r, double a, double b, position (*at)(PHL_EDGE const *, double)) {
    double l = 0;
    int const n = 4096;
    for (int i = 0; i < n; ++i)
        l += (at(r, a + (b - a) * (i + 1) / n) - at(r, a + (b - a) * i / n)).len();
    return l;
}

// The torus of radii 2 and 0.5 seen obliquely, parallel and from the eye: its inner silhouette
// passes behind the near side of the tube twice. At 400 points along each silhouette the
// segments agree with the rays, where the rays decide.
TEST_F(HiddenLineComputation, ATorusSeenObliquelyAgreesWithTheRaysAlongItsSilhouettes) {
    add_torus(2.0, 0.5);
    position const eye(-5.4695860300397223, 22.47729124094187, -11.629973822562603);
    position const target(-0.27682079531549858, -0.059810104072807811, 0.35562996909697075);
    for (int perspective : {0, 1}) {
        SCOPED_TRACE(perspective);
        ASSERT_TRUE(compute(eye, target, perspective).ok());
        int wrong = 0, ties = 0, hidden = 0;
        for (PHL_EDGE *e : results()) {
            EXPECT_NE(e->face(), nullptr);
            std::vector<segment_of> const v = segments(e);
            ASSERT_FALSE(v.empty());
            double const lo = v.front().a, hi = v.back().b;
            for (int i = 0; i < 400; ++i) {
                double const t = lo + (i + 0.5) / 400 * (hi - lo);
                for (segment_of const &sg : v)
                    if (sg.a <= t && t < sg.b) {
                        check_against_decided_rays(e, segment_of{t, t, sg.state, sg.vis}, {0.0}, wrong, ties);
                        hidden += sg.vis == PHL_SEGMENT::PHL_SEG_HIDDEN;
                    }
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(hidden, 0);
    }
}

// Spheres of radius 1 behind a plate or wall whose outline touches theirs, seen along -y: a
// plate of -1..1 in x and z in front of one sphere touches its outline at four points, a wall
// of height 2 in front of two its top and bottom edges touch theirs at two points each. Along
// -y exactly the silhouettes are hidden but at those points (from (0.707, 0, -0.707) the line
// of sight meets the plate 0.29 inside its outline), also where the nodes that divide them lie
// at those points; turned by 5e-5 a stretch about 0.014 each way of a touching point pokes out
// on one side; a larger plate hides the whole. Every segment agrees with the rays.
TEST_F(HiddenLineComputation, ASphereBehindAnOutlineTouchingItsOwnIsHidden) {
    struct row {
        char const *what;
        std::vector<double> spheres;  // x of each centre
        position lo, hi;              // the plate
        double tilt;                  // of the eye towards +x
        int perspective;
        double seen_at_most;          // the silhouettes' length seen
    };
    for (row const &c : {row{"plate", {0.0}, position(-1, -3, -1), position(1, -2, 1), 0, 0, 1e-6},
                         row{"plate turned", {0.0}, position(-1, -3, -1), position(1, -2, 1), 5e-5, 0, 0.1},
                         row{"plate from the eye", {0.0}, position(-1, -3, -1), position(1, -2, 1), 0, 1, 1e-6},
                         row{"larger plate", {0.0}, position(-1.5, -3, -1.5), position(1.5, -2, 1.5), 0, 0, 1e-6},
                         row{"wall", {-1.5, 1.5}, position(-3, -3, -1), position(3, -2, 1), 0, 0, 1e-6},
                         row{"wall turned", {-1.5, 1.5}, position(-3, -3, -1), position(3, -2, 1), 5e-5, 0, 0.1}}) {
        SCOPED_TRACE(c.what);
        add_block(c.lo, c.hi);
        for (double x : c.spheres) {
            add_round([](double r, double, transf const *t) { return obri_test::make_sphere_body(r, t); }, 1.0, 0,
                      vector(x, 0, 0));
            solids_.push_back({solid::sphere, position(x, 0, 0), position(x, 0, 0), 1.0});
        }
        ASSERT_TRUE(compute(position(20 * c.tilt, -20, 0), position(0, 0, 0), c.perspective).ok());
        int wrong = 0, ties = 0;
        double seen = 0;
        for (PHL_EDGE *e : results())
            for (segment_of const &sg : segments(e)) {
                check_against_decided_rays(e, sg, {0.02, 0.3, 0.5, 0.7, 0.98}, wrong, ties);
                if (e->face() && sg.vis != PHL_SEGMENT::PHL_SEG_HIDDEN)
                    seen += length_of(e, sg.a, sg.b, point_of);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_LE(seen, c.seen_at_most);
        TearDown();
        SetUp();
    }
}

// An eye close in front of a face of a block: the face's four edges are seen whole along a
// direction and, from an eye at a point, wherever they lie in front of the eye plane (the eye
// looks at the block's middle, so the plane cuts the face), however close the eye, for blocks
// of size 1 and 1000; every segment agrees with the rays. The eye is taken as in the face's
// plane only within resabs of it.
TEST_F(HiddenLineComputation, AnEyeCloseInFrontOfAFaceSeesItWhole) {
    for (double size : {1.0, 1000.0}) {
        position const lo(0, 0, 0), hi(size, 0.75 * size, 0.5 * size);
        add_block(lo, hi);
        position const mid = interpolate(0.5, lo, hi);
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side)
                for (double off : {1e-5, 1e-3, 0.1})
                    for (int perspective : {1, 0}) {
                        SCOPED_TRACE(testing::Message() << "size " << size << " axis " << axis << " side " << side
                                                        << " off " << off << " perspective " << perspective);
                        // In front of the face at a point off its middle.
                        double c[3] = {lo.x() + 0.3 * (hi.x() - lo.x()), lo.y() + 0.6 * (hi.y() - lo.y()),
                                       lo.z() + 0.7 * (hi.z() - lo.z())};
                        double const plane = side ? hi.coordinate(axis) : lo.coordinate(axis);
                        c[axis] = plane + (side ? 1 : -1) * off * size;
                        ASSERT_TRUE(compute(position(c[0], c[1], c[2]), mid, perspective).ok());
                        int wrong = 0;
                        double in_face = 0, seen_in_face = 0;
                        for (PHL_EDGE *r : results())
                            for (segment_of const &sg : segments(r)) {
                                check_against_rays(r, sg, {0.01, 0.3, 0.5, 0.7, 0.99}, wrong);
                                position const a = point_of(r, sg.a), b = point_of(r, sg.b);
                                if (fabs(a.coordinate(axis) - plane) < 1e-9 * size &&
                                    fabs(b.coordinate(axis) - plane) < 1e-9 * size) {
                                    in_face += (b - a).len();
                                    if (sg.vis != PHL_SEGMENT::PHL_SEG_HIDDEN)
                                        seen_in_face += (b - a).len();
                                }
                            }
                        EXPECT_EQ(wrong, 0);
                        double perimeter = 0;
                        for (int k = 0; k < 3; ++k)
                            if (k != axis)
                                perimeter += 2 * (hi.coordinate(k) - lo.coordinate(k));
                        // The face's edges in front of the eye plane.
                        double in_front = 0;
                        for (int k = 0; k < 3; ++k)
                            for (int corner = 0; corner < 2 && k != axis; ++corner) {
                                int const o = 3 - axis - k;
                                position A = lo;
                                A.set_coordinate(axis, plane);
                                A.set_coordinate(o, (corner & 1) ? hi.coordinate(o) : lo.coordinate(o));
                                position B = A;
                                B.set_coordinate(k, hi.coordinate(k));
                                in_front += in_front_of_the_eye(A, B);
                            }
                        EXPECT_NEAR(in_face, perimeter, 1e-9 * size);
                        EXPECT_NEAR(seen_in_face, in_front, 1e-9 * size);
                    }
        TearDown();
        SetUp();
    }
}

// From an eye at a point, what lies at or behind the eye plane hides nothing and is not seen.
// Two blocks, the eye 1.5 in front of the second's face y = 2 looking straight at it: the face's
// four edges are seen whole whether a block lies wholly behind the eye (the save file of the
// report), a wall lies ten behind it, a block beside it reaches past the eye plane or nothing
// else is there. Every segment agrees with the rays (behind the eye plane: hidden).
TEST_F(HiddenLineComputation, GeometryBehindTheEyeHidesNothing) {
    position const lo(1, 2, 0), hi(3, 3, 1), eye(2, 0.5, 0.5), target(2, 2.5, 0.5);
    struct row {
        char const *what;
        std::vector<std::pair<position, position>> others;  // blocks besides the one looked at
        bool from_file;
    };
    std::vector<row> const rows = {
        {"the file's block wholly behind the eye", {{position(1.5, 0, 0.25), position(2.5, 0.1, 0.75)}}, true},
        {"nothing else", {}, false},
        {"a wall ten behind the eye", {{position(-20, -9.6, -20), position(20, -9.5, 20)}}, false},
        {"a block beside the eye across its plane", {{position(-3, -1, -1), position(-2, 1, 2)}}, false},
    };
    for (row const &c : rows) {
        SCOPED_TRACE(c.what);
        if (c.from_file) {
            FILE *f = fopen(HIDLINES_DATA_DIR "/two-blocks-one-behind-the-eye.txt", "r");
            ASSERT_NE(f, nullptr);
            ENTITY_LIST tops;
            outcome const read = api_restore_entity_list(f, 1, tops);
            fclose(f);
            ASSERT_TRUE(read.ok());
            for (int i = 0; i < tops.count(); ++i)
                bodies_.push_back(static_cast<BODY *>(tops[i]));
            solids_ = {{solid::box, lo, hi}};
        } else {
            add_block(lo, hi);
        }
        for (auto const &[a, b] : c.others) {
            if (c.from_file)
                solids_.push_back({solid::box, a, b});
            else
                add_block(a, b);
        }
        ASSERT_TRUE(compute(eye, target, 1).ok());
        EXPECT_EQ(wrong_against_decided_rays(), 0);
        double in_face = 0, seen = 0;
        for (PHL_EDGE *r : results())
            for (segment_of const &sg : segments(r)) {
                position const a = point_of(r, sg.a), b = point_of(r, sg.b);
                if (fabs(a.y() - 2) < 1e-12 && fabs(b.y() - 2) < 1e-12) {
                    in_face += (b - a).len();
                    if (sg.vis == PHL_SEGMENT::PHL_SEG_VISIBLE)
                        seen += (b - a).len();
                }
            }
        EXPECT_NEAR(in_face, 6, 1e-12);
        EXPECT_NEAR(seen, 6, 1e-12);
        TearDown();
        SetUp();
    }
}

// With a wall behind the eye, a small block in front of a long one hides a short stretch of
// its front top edge (y = 5, z = 1): |x| < 1/6 (the lines of sight from it to the eye at (0, 0,
// 0.5) cross y = 3 at z = 0.8, in the small block where |x| 3/5 < 0.1). The stretch is found
// however long the edge, and every segment agrees with the rays.
TEST_F(HiddenLineComputation, AShortStretchHiddenOnALongEdgeIsFound) {
    add_block(position(-20, 5, 0), position(20, 6, 1));
    add_block(position(-0.1, 3, 0.7), position(0.1, 3.2, 0.9));
    add_block(position(-30, -10.1, -30), position(30, -10, 30));
    ASSERT_TRUE(compute(position(0, 0, 0.5), position(0, 5, 0.5), 1).ok());
    EXPECT_EQ(wrong_against_decided_rays(), 0);
    double hidden = 0, along = 0;
    for (PHL_EDGE *r : results())
        for (segment_of const &sg : segments(r)) {
            position const a = point_of(r, sg.a), b = point_of(r, sg.b);
            if (fabs(a.y() - 5) > 1e-12 || fabs(b.y() - 5) > 1e-12 || fabs(a.z() - 1) > 1e-12 || fabs(b.z() - 1) > 1e-12)
                continue;
            along += (b - a).len();
            if (sg.vis == PHL_SEGMENT::PHL_SEG_HIDDEN)
                hidden += (b - a).len();
        }
    EXPECT_NEAR(along, 40, 1e-12);
    // (Its ends are lines of sight past the small block's edges, taken as met within resabs.)
    EXPECT_NEAR(hidden, 1.0 / 3, 1e-5);
}

// A grid of 10 x 10 unit blocks a unit apart seen from eyes in the gaps between them, looking
// along the grid and across it: what lies behind the eye hides nothing, and every segment
// agrees with the rays.
TEST_F(HiddenLineComputation, AGridSeenFromWithin) {
    int const n = 10;
    for (int i = 0; i < n * n; ++i) {
        position const lo(2.0 * (i % n), 2.0 * (i / n), 0);
        add_block(lo, lo + vector(1, 1, 1));
    }
    struct row {
        position eye, target;
    };
    // (Off the half units, so that no line of sight passes exactly through a corner.)
    for (row const &c : {row{position(9.53, 9.47, 0.5), position(15, 11, 0.6)},
                         row{position(1.51, 4.43, 0.8), position(1.7, 0, 0.2)},
                         row{position(13.46, 13.52, 1.5), position(8, 9, 0)}}) {
        SCOPED_TRACE(testing::Message() << "eye " << c.eye.x() << "," << c.eye.y() << "," << c.eye.z());
        ASSERT_TRUE(compute(c.eye, c.target, 1).ok());
        EXPECT_EQ(results().size(), 12u * n * n);
        EXPECT_EQ(wrong_against_decided_rays(), 0);
    }
}

// The example block from eyes a little above its top face (and one beside a side face), the
// eye plane cutting that face: from above a convex block the face's edges are seen wherever
// they lie in front of the eye plane, and every segment agrees with the rays.
TEST_F(HiddenLineComputation, AnEyePartlyOverAFaceSeesItsEdgesInFront) {
    position const lo(0, 0, 0), hi(4, 3, 2);
    add_block(lo, hi);
    struct row {
        position eye, target;
        int axis, side;  // the face the eye is over
    };
    std::vector<row> const rows = {
        // The report's view: 0.27 above the top face, just off its side x = 0.
        {position(-0.0103, 1.2534, 2.2721), position(0.4239, 0.4654, 2.7086), 2, 1},
        {position(2, 1.5, 2.27), position(3, 2, 2.5), 2, 1},
        {position(1, 1, 2.01), position(3, 2.5, 2.5), 2, 1},
        {position(3.5, 0.5, 2.3), position(1, 1, 1.5), 2, 1},
        {position(4.1, 1, 1), position(4.5, 2, 1.2), 0, 1},
        {position(2, -0.2, 1.5), position(1, 0.5, 0), 1, 0},
    };
    for (row const &c : rows) {
        SCOPED_TRACE(testing::Message() << "eye " << c.eye.x() << "," << c.eye.y() << "," << c.eye.z());
        ASSERT_TRUE(compute(c.eye, c.target, 1).ok());
        EXPECT_EQ(wrong_against_decided_rays(), 0);
        double const plane = c.side ? hi.coordinate(c.axis) : lo.coordinate(c.axis);
        double seen = 0, in_front = 0;
        for (PHL_EDGE *r : results())
            for (segment_of const &sg : segments(r)) {
                position const a = point_of(r, sg.a), b = point_of(r, sg.b);
                if (fabs(a.coordinate(c.axis) - plane) > 1e-12 || fabs(b.coordinate(c.axis) - plane) > 1e-12)
                    continue;
                in_front += in_front_of_the_eye(a, b);
                if (sg.vis == PHL_SEGMENT::PHL_SEG_VISIBLE)
                    seen += (b - a).len();
            }
        EXPECT_GT(in_front, 1);
        EXPECT_NEAR(seen, in_front, 1e-9);
    }
}

// Round bodies cut by the eye plane: an eye above a cylinder's top face looking across it, an
// eye in a torus's hole looking along its plane or down on it, an eye close beside a sphere
// looking past it, an eye in a block's hole. Every segment agrees with the rays (behind the
// eye plane: hidden).
TEST_F(HiddenLineComputation, RoundBodiesAcrossTheEyePlane) {
    struct row {
        int which;
        position eye, target;
    };
    std::vector<row> const rows = {
        {1, position(0.2, 0.1, 2.3), position(1, 0.5, 2.2)},   {1, position(-0.5, 0.3, 2.05), position(0.5, -0.2, 1)},
        {1, position(1.2, 0, 1), position(1.2, 1, 1.1)},       {3, position(0.1, 0.2, 0), position(3, 0.5, 0)},
        {3, position(0, 0.5, 0.3), position(0.5, 3, -0.2)},    {3, position(2.6, 0, 0.1), position(2.6, 1, 0)},
        {2, position(1.05, 0, 0), position(1.05, 1, 0.2)},     {2, position(0, 0.3, 1.01), position(1, 0.3, 1.05)},
        {4, position(2, 1.5, 1), position(3, 1.6, 1.2)},       {4, position(2.3, 1.2, 2.2), position(2.2, 2, 2.1)},
    };
    for (row const &c : rows) {
        SCOPED_TRACE(testing::Message() << "body " << c.which << " eye " << c.eye.x() << "," << c.eye.y() << ","
                                        << c.eye.z());
        add_example_model(c.which);
        ASSERT_TRUE(compute(c.eye, c.target, 1).ok());
        EXPECT_EQ(wrong_against_decided_rays(), 0);
        EXPECT_GT(results().size(), 0u);
        TearDown();
        SetUp();
    }
}

// From an eye inside a solid's material every line of sight to it runs through material: every
// segment is hidden, as the rays say, for a block, a cylinder, a sphere (no line at all: the
// computation gives none), a torus and a block with a hole, from eyes spread through each.
TEST_F(HiddenLineComputation, AnEyeInsideASolidSeesNothing) {
    struct row {
        int which;
        position lo, hi;  // a box inside the material, the eyes spread through it
    };
    std::vector<row> const rows = {
        {0, position(0.1, 0.1, 0.1), position(3.9, 2.9, 1.9)},
        {1, position(-0.6, -0.6, 0.1), position(0.6, 0.6, 1.9)},
        {2, position(-0.55, -0.55, -0.55), position(0.55, 0.55, 0.55)},
        {3, position(1.7, -0.3, -0.3), position(2.3, 0.3, 0.3)},
        {4, position(0.2, 0.2, 0.2), position(0.8, 2.8, 1.8)},
    };
    for (row const &c : rows) {
        add_example_model(c.which);
        // The report's view from (0.1, 0.2, 0.3) towards (3, 0, 0) where that eye is in the
        // material, then eyes spread through the box looking three ways.
        std::vector<std::pair<position, position>> views;
        if (c.which != 3)
            views.push_back({position(0.1, 0.2, 0.3), position(3, 0, 0)});
        for (int i = 0; i < 27; ++i) {
            double const f[3] = {(i % 3) / 2.0, (i / 3 % 3) / 2.0, (i / 9) / 2.0};
            position const eye(c.lo.x() + f[0] * (c.hi.x() - c.lo.x()), c.lo.y() + f[1] * (c.hi.y() - c.lo.y()),
                               c.lo.z() + f[2] * (c.hi.z() - c.lo.z()));
            for (vector const &look : {vector(1, 0.3, 0.2), vector(-0.2, -1, 0.5), vector(0.1, 0.2, -1)})
                views.push_back({eye, eye + look});
        }
        int hidden = 0;
        for (auto const &[eye, target] : views) {
            SCOPED_TRACE(testing::Message() << "body " << c.which << " eye " << eye.x() << "," << eye.y() << ","
                                            << eye.z());
            ASSERT_TRUE(compute(eye, target, 1).ok());
            EXPECT_EQ(wrong_against_decided_rays(), 0);
            for (PHL_EDGE *r : results())
                for (segment_of const &sg : segments(r)) {
                    EXPECT_EQ(sg.vis, PHL_SEGMENT::PHL_SEG_HIDDEN);
                    ++hidden;
                }
            if (c.which == 2) {
                EXPECT_EQ(results().size(), 0u);
            }
        }
        EXPECT_EQ(hidden > 0, c.which != 2);
        TearDown();
        SetUp();
    }
}

// A block with a void, a block-shaped second shell of reversed faces: from an eye in the void
// the void's edges are seen, the block's outer ones hidden, as the rays say.
TEST_F(HiddenLineComputation, AnEyeInAVoidSeesTheVoid) {
    position const lo(0, 0, 0), hi(4, 3, 2), vlo(1, 1, 0.5), vhi(3, 2, 1.5);
    in_board([&] {
        obri_test::block_body outer = obri_test::make_block_body(lo, hi);
        obri_test::block_body inner = obri_test::make_block_body(vlo, vhi);
        for (FACE *f : inner.faces)
            reverse_face(f);
        SHELL *s = inner.body->lump()->shell();
        inner.body->lump()->set_shell(nullptr);
        s->set_lump(outer.body->lump());
        outer.body->lump()->shell()->set_next(s);
        inner.body->lose();
        reset_boxes(outer.body);
        bodies_.push_back(outer.body);
    });
    // The material: the block less the void, as six slabs.
    for (int a = 0; a < 3; ++a) {
        position l = lo, h = hi;
        for (int k = 0; k < a; ++k) {
            l.set_coordinate(k, vlo.coordinate(k));
            h.set_coordinate(k, vhi.coordinate(k));
        }
        position below_hi = h, above_lo = l;
        below_hi.set_coordinate(a, vlo.coordinate(a));
        above_lo.set_coordinate(a, vhi.coordinate(a));
        solids_.push_back({solid::box, l, below_hi});
        solids_.push_back({solid::box, above_lo, h});
    }
    for (position const &eye : {position(2, 1.5, 1), position(1.2, 1.1, 0.6), position(2.9, 1.9, 1.4)})
        for (vector const &look : {vector(1, 0.3, 0.2), vector(-0.2, -1, 0.5), vector(0.1, 0.2, -1)}) {
            SCOPED_TRACE(testing::Message() << "eye " << eye.x() << "," << eye.y() << "," << eye.z());
            ASSERT_TRUE(compute(eye, eye + look, 1).ok());
            EXPECT_EQ(wrong_against_decided_rays(), 0);
            int seen = 0;
            for (PHL_EDGE *r : results())
                for (segment_of const &sg : segments(r)) {
                    position const m = point_of(r, 0.5 * (sg.a + sg.b));
                    bool const of_void = m.x() > 0.5 && m.x() < 3.5 && m.y() > 0.5 && m.y() < 2.5 && m.z() > 0.25 &&
                                         m.z() < 1.75;
                    if (!of_void) {
                        EXPECT_EQ(sg.vis, PHL_SEGMENT::PHL_SEG_HIDDEN);
                    }
                    seen += sg.vis == PHL_SEGMENT::PHL_SEG_VISIBLE;
                }
            EXPECT_GT(seen, 0);
        }
}

// The torus of radii 2 and 0.5 seen along its equatorial plane, parallel: the outline is its
// top and bottom circles (seen as lines) and its two tube circles square to the view, each
// circle in two halves; the inner half of each tube circle is hidden behind the near side of
// the tube (a point of it at angle v from the outside, cos v < 0, has a point of the torus in
// front at x^2 = -4 R r cos v), the rest seen: hidden 2 pi r, seen 2 (2 pi R) + 2 pi r. From 1e-8
// off, the same circles, but the far half of the one on the eye's side is hidden behind the near
// half (the line of sight from it rises into the tube): pi R more hidden. There the view is
// taken as in the plane; the rays meet what the silhouette moves by within resabs as ties.
TEST_F(HiddenLineComputation, ATorusSeenEdgeOn) {
    double const R = 2, r = 0.5, pi = 3.14159265358979323846;
    add_torus(R, r);
    struct row {
        double turn, lift;  // the view direction's angle about the axis and its elevation
    };
    for (row const &c : {row{0, 0}, row{pi / 2, 0}, row{pi / 4, 0}, row{0, 1e-8}, row{pi / 4, 1e-8}, row{pi / 3, -1e-8}}) {
        SCOPED_TRACE(testing::Message() << "turn " << c.turn << " lift " << c.lift);
        vector const out(cos(c.lift) * cos(c.turn), cos(c.lift) * sin(c.turn), sin(c.lift));
        ASSERT_TRUE(compute(position(0, 0, 0) + 10.0 * out, position(0, 0, 0), 0).ok());
        int wrong = 0, ties = 0;
        double seen = 0, hidden = 0;
        for (PHL_EDGE *e : results())
            for (segment_of const &sg : segments(e)) {
                if (c.lift != 0)
                    check_against_decided_rays(e, sg, {0.01, 0.2, 0.5, 0.8, 0.99}, wrong, ties);
                else
                    check_against_rays(e, sg, {0.01, 0.2, 0.5, 0.8, 0.99}, wrong);
                (sg.vis == PHL_SEGMENT::PHL_SEG_HIDDEN ? hidden : seen) += length_of(e, sg.a, sg.b, point_of);
            }
        EXPECT_EQ(wrong, 0);
        // Off the plane the far half of the circle on the eye's side of it is hidden as well.
        double want_seen = 2 * (2 * pi * R) + 2 * pi * r - (c.lift == 0 ? 0 : pi * R);
        double want_hidden = 2 * pi * r + (c.lift == 0 ? 0 : pi * R);
        EXPECT_EQ(results().size(), 8u);
        EXPECT_NEAR(seen, want_seen, 1e-3);
        EXPECT_NEAR(hidden, want_hidden, 1e-3);
    }
}

// The true outline of the torus of radii R and r about the z axis seen along d = (cos a, 0,
// sin a), 0 < a < pi/2: the points where the normal (cos v cos u, cos v sin u, sin v) is square
// to d, (cos v, sin v) = s (-sin a, cos u cos a) / |...|, s = 1 the inner loop (through the
// inner equator where cos u = 0), s = -1 the outer. The outer loop is seen whole. The inner one
// is seen only between its two cusps on the near top circle, where its picture turns back
// (the tangent along d, (d x T).n changing sign): from there it runs behind its own tube.
struct torus_outline {
    double R, r, a;
    position at(int s, double u) const {
        double const cu = cos(u) * cos(a), sa = -sin(a), k = s / sqrt(sa * sa + cu * cu);
        double const cv = k * sa, sv = k * cu;
        return position((R + r * cv) * cos(u), (R + r * cv) * sin(u), r * sv);
    }
    // The length from u0 to u1, chords halved until they agree (the loop turns fast where
    // cos u = 0).
    double length(int s, double u0, double u1, int depth = 0) const {
        double const m = 0.5 * (u0 + u1);
        double const whole = (at(s, u1) - at(s, u0)).len();
        double const halves = (at(s, m) - at(s, u0)).len() + (at(s, u1) - at(s, m)).len();
        if (depth > 40 || (depth > 6 && halves - whole < 1e-13))
            return halves;
        return length(s, u0, m, depth + 1) + length(s, m, u1, depth + 1);
    }
    // (d x T).n along the inner loop at u.
    double turn(double u) const {
        double const h = 1e-7;
        vector const T = at(1, u + h) - at(1, u - h);
        position const p = at(1, u);
        vector const radial = normalise(vector(p.x(), p.y(), 0));
        vector const n = normalise(p - (position(0, 0, 0) + R * radial));
        vector const d(cos(a), 0, sin(a));
        return (d * T) % n;
    }
    // The cusp of the inner loop on the near top circle, 0 < u < pi/2.
    double cusp() const {
        double lo = 0.01, hi = 1.5707963267948966 - 1e-12;
        double const s0 = turn(lo) > 0 ? 1 : -1;
        // Outwards from the middle of the near top circle to where the sign first changes.
        int const n = 20000;
        for (int i = 1; i <= n; ++i) {
            double const u = 0.01 + (hi - 0.01) * i / n;
            if (turn(u) * s0 <= 0) {
                hi = u;
                lo = 0.01 + (hi - 0.01) * (i - 1) / n;
                break;
            }
        }
        for (int k = 0; k < 60; ++k) {
            double const m = 0.5 * (lo + hi);
            (turn(m) * s0 > 0 ? lo : hi) = m;
        }
        return 0.5 * (lo + hi);
    }
};

// The torus seen close to its equatorial plane but not in it, from 2.5e-7 of a radian (resabs
// over its diameter) to 1e-2 above and below, along a direction and from an eye 10 away: every
// segment agrees with the rays; along a direction the outline's length and what is hidden of it
// are the closed form's (the inner loop hidden but between its cusps on the near top circle;
// below the plane the same by the mirror).
TEST_F(HiddenLineComputation, ATorusSeenJustOffItsPlane) {
    double const R = 2, r = 0.5, pi = 3.14159265358979323846;
    add_torus(R, r);
    struct row {
        double turn, lift;
        int perspective;
    };
    std::vector<row> rows;
    for (double lift : {1e-4, -1e-4, 1e-8, 3.3e-7, -1e-6, 1e-3, 1e-2})
        for (int perspective : {0, 1})
            rows.push_back({lift < 0 ? pi / 3 : 0.0, lift, perspective});
    rows.push_back({pi / 4, 1e-4, 0});
    for (row const &c : rows) {
        SCOPED_TRACE(testing::Message() << "turn " << c.turn << " lift " << c.lift << " perspective " << c.perspective);
        vector const out(cos(c.lift) * cos(c.turn), cos(c.lift) * sin(c.turn), sin(c.lift));
        ASSERT_TRUE(compute(position(0, 0, 0) + 10.0 * out, position(0, 0, 0), c.perspective).ok());
        int wrong = 0, ties = 0;
        double seen = 0, hidden = 0;
        for (PHL_EDGE *e : results())
            for (segment_of const &sg : segments(e)) {
                check_against_decided_rays(e, sg, {0.02, 0.2, 0.5, 0.8, 0.98}, wrong, ties);
                (sg.vis == PHL_SEGMENT::PHL_SEG_HIDDEN ? hidden : seen) += length_of(e, sg.a, sg.b, point_of);
            }
        EXPECT_EQ(wrong, 0);
        // Within resabs over the size of the plane the view is taken as in it (the test above).
        if (c.perspective || fabs(c.lift) * 2 * (R + r) < resabs)
            continue;
        EXPECT_EQ(results().size(), 2u);
        torus_outline const o{R, r, fabs(c.lift)};
        double const outer = o.length(-1, -pi, pi), inner = o.length(1, -pi, pi), uc = o.cusp();
        double const between = o.length(1, -uc, uc);
        // (A cusp is found to 1/100 of its mini-edge along the loop, where the picture barely
        // moves: within 1/500 of the size.)
        EXPECT_NEAR(seen, outer + between, 0.01);
        EXPECT_NEAR(hidden, inner - between, 0.01);
    }
}

// Sweeps of views over models (the example models of examples/, made by the same code, and
// models of several bodies, holes and outlines that are not convex): eyes spread over a sphere
// round each, on and near each axis through its middle, among its bodies inside its box, 1e-6,
// 1e-3 and 0.1 of its size off each plane face's and circle's plane (looking at the face's
// middle), and inside each solid, parallel and from the eye. Every segment of every result
// agrees with exact ray tests at five points (ties, where a line of sight turned by 1e-7 gets
// the other answer, aside).
struct sweep_model {
    char const *name;
    // Adds the bodies and their solids.
    void (*build)(std::vector<BODY *> &bodies, std::vector<solid> &solids);
    position lo, hi;  // the box
    std::vector<std::pair<position, vector>> extra_planes = {};
    std::vector<position> inner_points = {};  // one inside each solid
};

solid box_solid(position const &lo, position const &hi) { return {solid::box, lo, hi}; }

solid prism_solid(std::vector<obri_test::profile_piece> const &profile, double h) {
    solid s{solid::prism, position(1e300, 1e300, 0), position(-1e300, -1e300, h)};
    for (obri_test::profile_piece const &q : profile) {
        s.profile.push_back(position(q.x, q.y, 0));
        s.lo = position(std::min(s.lo.x(), q.x), std::min(s.lo.y(), q.y), 0);
        s.hi = position(std::max(s.hi.x(), q.x), std::max(s.hi.y(), q.y), h);
    }
    return s;
}

void add_prism(std::vector<BODY *> &bodies, std::vector<solid> &solids,
               std::vector<obri_test::profile_piece> const &profile, double h) {
    bodies.push_back(obri_test::make_prism_body(profile, h).body);
    solids.push_back(prism_solid(profile, h));
}

std::vector<obri_test::profile_piece> star_profile() {
    std::vector<obri_test::profile_piece> p;
    for (int k = 0; k < 10; ++k) {
        double const a = 0.3 + k * 3.14159265358979323846 / 5, r = k % 2 ? 0.8 : 2.0;
        p.push_back({r * cos(a), r * sin(a)});
    }
    return p;
}

// The holed block of the examples turned by 0.5 about (1, 2, 3) and moved by (1, -2, 0.5).
transf const &turned_holed_block() {
    static transf const t = rotate_transf(0.5, normalise(vector(1, 2, 3))) * translate_transf(vector(1, -2, 0.5));
    return t;
}

// Blocks, each with its box for the rays.
void add_blocks(std::vector<BODY *> &b, std::vector<solid> &s, std::vector<std::pair<position, position>> const &boxes) {
    for (auto const &[lo, hi] : boxes) {
        b.push_back(obri_test::make_block_body(lo, hi).body);
        s.push_back(box_solid(lo, hi));
    }
}

std::vector<sweep_model> const &sweep_models() {
    static std::vector<sweep_model> const models = {
        {"block",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             b.push_back(obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body);
             s.push_back(box_solid(position(0, 0, 0), position(4, 3, 2)));
         },
         position(0, 0, 0), position(4, 3, 2), {}, {position(1, 1, 1)}},
        {"cylinder",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             b.push_back(obri_test::make_cylinder_body(1, 2).body);
             s.push_back({solid::cylinder, position(0, 0, 0), position(0, 0, 2), 1.0});
         },
         position(-1, -1, 0), position(1, 1, 2), {}, {position(0.2, 0.1, 0.5)}},
        {"sphere",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             b.push_back(obri_test::make_sphere_body(1).body);
             s.push_back({solid::sphere, position(0, 0, 0), position(0, 0, 0), 1.0});
         },
         position(-1, -1, -1), position(1, 1, 1), {}, {position(0.2, 0.1, 0.3)}},
        {"torus",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             b.push_back(obri_test::make_torus_body(2, 0.5).body);
             solid t{solid::torus, position(0, 0, 0), position(0, 0, 0), 2.0};
             t.minor = 0.5;
             s.push_back(t);
         },
         position(-2.5, -2.5, -0.5), position(2.5, 2.5, 0.5), {{position(0, 0, 0), vector(0, 0, 1)}},
         {position(2, 0.1, 0.1)}},
        {"holed_block",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             b.push_back(obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.75).body);
             solid h{solid::holed_box, position(0, 0, 0), position(4, 3, 2), 0.75};
             h.axis = position(2, 1.5, 0);
             s.push_back(h);
         },
         position(0, 0, 0), position(4, 3, 2), {}, {position(0.5, 0.5, 1)}},
        {"blocks_side_by_side",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             for (double x : {0.0, 1.5}) {
                 b.push_back(obri_test::make_block_body(position(x, 0, 0), position(x + 1, 1, 1)).body);
                 s.push_back(box_solid(position(x, 0, 0), position(x + 1, 1, 1)));
             }
         },
         position(0, 0, 0), position(2.5, 1, 1), {}, {position(0.5, 0.4, 0.3), position(2, 0.6, 0.7)}},
        {"blocks_stacked",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             b.push_back(obri_test::make_block_body(position(0, 0, 0), position(2, 2, 1)).body);
             s.push_back(box_solid(position(0, 0, 0), position(2, 2, 1)));
             b.push_back(obri_test::make_block_body(position(0.5, 0.5, 1), position(1.5, 1.5, 2)).body);
             s.push_back(box_solid(position(0.5, 0.5, 1), position(1.5, 1.5, 2)));
         },
         position(0, 0, 0), position(2, 2, 2), {}, {position(1.6, 0.3, 0.5), position(1.1, 0.8, 1.4)}},
        {"block_beside_a_cylinder",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             b.push_back(obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)).body);
             s.push_back(box_solid(position(0, 0, 0), position(1, 1, 1)));
             transf const at = translate_transf(vector(2, 0.5, 0));
             b.push_back(obri_test::make_cylinder_body(0.5, 1, &at).body);
             solid c{solid::cylinder, position(0, 0, 0), position(0, 0, 1), 0.5};
             c.axis = position(2, 0.5, 0);
             s.push_back(c);
         },
         position(0, 0, 0), position(2.5, 1, 1), {}, {position(0.5, 0.4, 0.3), position(2.1, 0.4, 0.6)}},
        {"spheres_behind_a_wall",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             b.push_back(obri_test::make_block_body(position(-3, -2.5, -0.5), position(3, -2, 0.5)).body);
             s.push_back(box_solid(position(-3, -2.5, -0.5), position(3, -2, 0.5)));
             for (double x : {-1.2, 1.2}) {
                 transf const at = translate_transf(vector(x, 0, 0));
                 b.push_back(obri_test::make_sphere_body(1, &at).body);
                 s.push_back({solid::sphere, position(x, 0, 0), position(x, 0, 0), 1.0});
             }
         },
         position(-3, -2.5, -1), position(3, 1, 1), {{position(0, 0, 0), vector(0, 0, 1)}},
         {position(0.1, -2.2, 0.1), position(-1.1, 0.2, 0.1), position(1.3, -0.1, 0.2)}},
        {"l_prism",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             add_prism(b, s, {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {0, 2}}, 1);
         },
         position(0, 0, 0), position(3, 2, 1), {}, {position(0.5, 1.5, 0.5)}},
        {"u_prism",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             add_prism(b, s, {{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 1);
         },
         position(0, 0, 0), position(3, 2, 1), {}, {position(2.5, 1.5, 0.5)}},
        {"star_prism", [](std::vector<BODY *> &b, std::vector<solid> &s) { add_prism(b, s, star_profile(), 1); },
         position(-2, -2, 0), position(2, 2, 1), {}, {position(0.1, 0.2, 0.5)}},
        {"plate_with_two_holes",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             std::vector<position> const holes = {position(1, 1, 0.5), position(3, 1, 0.4)};
             b.push_back(obri_test::make_holed_plate_body(4, 2, 0.5, holes).body);
             solid p = prism_solid({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, 0.5);
             p.holes = holes;
             s.push_back(p);
         },
         position(0, 0, 0), position(4, 2, 0.5), {}, {position(2, 0.3, 0.2)}},
        {"tube",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             b.push_back(obri_test::make_tube_body(1, 0.5, 2).body);
             solid t{solid::tube, position(-1, -1, 0), position(1, 1, 2), 1.0};
             t.minor = 0.5;
             s.push_back(t);
         },
         position(-1, -1, 0), position(1, 1, 2), {}, {position(0.7, 0.1, 1.3)}},
        {"turned_holed_block",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             transf const &t = turned_holed_block();
             obri_test::lop_body h = obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.75);
             h.body->set_transform(new TRANSFORM(t));
             b.push_back(h.body);
             solid k{solid::holed_box, position(0, 0, 0), position(4, 3, 2), 0.75};
             k.axis = position(2, 1.5, 0);
             k.placed = true;
             k.origin = position(0, 0, 0) * t;
             k.ax = vector(1, 0, 0) * t;
             k.ay = vector(0, 1, 0) * t;
             k.az = vector(0, 0, 1) * t;
             s.push_back(k);
         },
         // The box of the turned block's corners (about; the views only need it round the model).
         position(-2.2, -2.5, -1.3), position(5.3, 3.4, 4.4), {}, {position(0.5, 0.5, 1) * turned_holed_block()}},
        // Hiders thinner than any face of what they hide: a pole before a block with a wall
        // behind it, a rod 1,000 long and 0.01 thick before a block, a plate 1e-4 as thick as
        // it is wide among blocks.
        {"pole_before_a_block_and_a_wall",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             for (auto const &[lo, hi] : {std::pair{position(-0.01, -5, 5), position(0.01, 5, 6)},
                                          std::pair{position(-3, -3, 10), position(3, 3, 11)},
                                          std::pair{position(-5, -5, -2), position(5, 5, -1)}}) {
                 b.push_back(obri_test::make_block_body(lo, hi).body);
                 s.push_back(box_solid(lo, hi));
             }
         },
         position(-5, -5, -2), position(5, 5, 11), {},
         {position(0.001, 0.1, 5.5), position(0.1, 0.2, 10.5), position(0.1, 0.2, -1.5)}},
        {"rod_before_a_block",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             for (auto const &[lo, hi] : {std::pair{position(-500, 0.995, 4.995), position(500, 1.005, 5.005)},
                                          std::pair{position(-40, 2, -30), position(40, 40, 30)}}) {
                 b.push_back(obri_test::make_block_body(lo, hi).body);
                 s.push_back(box_solid(lo, hi));
             }
         },
         position(-500, 0.995, -30), position(500, 40, 30), {}, {position(0.3, 1.001, 5.001), position(1, 20, 0.5)}},
        {"thin_plate_among_blocks",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             for (auto const &[lo, hi] : {std::pair{position(-5, -5, -0.0005), position(5, 5, 0.0005)},
                                          std::pair{position(-12, -3, -1), position(-10, 3, 1)},
                                          std::pair{position(7, 1, -1), position(9, 2, 1)},
                                          std::pair{position(7, -2, -1), position(12, -1, 1)}}) {
                 b.push_back(obri_test::make_block_body(lo, hi).body);
                 s.push_back(box_solid(lo, hi));
             }
         },
         position(-12, -5, -1), position(12, 5, 1), {},
         {position(0.1, 0.2, 0.0001), position(-11, 0.1, 0.1), position(8, 1.5, 0.1), position(10, -1.5, 0.1)}},
        // Open sheets, seen near their axes and through their ends among the views: a band
        // of two circles of radius 1.5 (a cone face) and a tapered square tube of four planes.
        {"open_band",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             read_bodies("band-open-at-both-ends-cone.txt", b);
             solid t{solid::cylinder, position(0, 0, 0), position(0, 0, 3), 1.5};
             t.sheet = true;
             s.push_back(t);
         },
         position(-1.5, -1.5, 0), position(1.5, 1.5, 3), {}, {}},
        {"open_tapered_tube",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             read_bodies("square-tube-tapered-open.txt", b);
             double const bx[4] = {-1, 1, 1, -1}, by[4] = {-1, -1, 1, 1};
             for (int k = 0; k < 4; ++k) {
                 int const j = (k + 1) % 4;
                 solid q{solid::polygon, position(0, 0, 0), position(0, 0, 0)};
                 q.profile = {position(bx[k], by[k], 0), position(bx[j], by[j], 0),
                              position(0.5 * bx[j], 0.5 * by[j], 1.5), position(0.5 * bx[k], 0.5 * by[k], 1.5)};
                 s.push_back(q);
             }
         },
         position(-1, -1, 0), position(1, 1, 1.5), {}, {}},
        // A plate with a hole of radius 1 about (2, 2) and a pin of radius 0.5 in it, not
        // touching (with occlusion on and off below).
        {"pin_in_a_hole",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             read_bodies("pin-in-a-hole.txt", b);
             solid plate{solid::holed_box, position(0, 0, 0), position(4, 4, 1), 1.0};
             plate.axis = position(2, 2, 0);
             solid pin{solid::cylinder, position(0, 0, -1), position(0, 0, 2), 0.5};
             pin.axis = position(2, 2, 0);
             s.push_back(plate);
             s.push_back(pin);
         },
         position(0, 0, -1), position(4, 4, 2), {}, {position(0.5, 0.5, 0.5), position(2.1, 2.1, 1.5)}},
        // The example block with every face double-sided: no material, its faces hide.
        {"double_sided_block",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             read_bodies("block-every-face-double-sided.txt", b);
             solid k{solid::box, position(0, 0, 0), position(4, 3, 2)};
             k.sheet = true;
             s.push_back(k);
         },
         position(0, 0, 0), position(4, 3, 2), {}, {}},
        // Parts 1e-3 and 1e4 in size in one model: cubes of side 1e-3 on a block 1e4 cubed.
        {"small_cubes_on_a_big_block",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             read_bodies("big-block-with-small-cubes-on-top.txt", b);
             s.push_back(box_solid(position(0, 0, 0), position(1e4, 1e4, 1e4)));
             s.push_back(box_solid(position(5000, 5000, 1e4), position(5000.001, 5000.001, 10000.001)));
             s.push_back(box_solid(position(5000, 5000, 10001), position(5000.001, 5000.001, 10001.001)));
         },
         position(0, 0, 0), position(1e4, 1e4, 10001.001), {}, {position(100, 200, 300)}},
        // Bodies that touch: face to face (one beside, one on part of a face), stacked flush, edge
        // to edge, at a vertex, a plate 1e-5 thick lying on a block, and a grid of cubes.
        {"blocks_face_to_face",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             add_blocks(b, s,
                        {{position(0, 0, 0), position(1, 1, 1)},
                         {position(1, 0, 0), position(2, 1, 1)},
                         {position(0.25, -0.5, 0.25), position(0.75, 0, 0.75)}});
         },
         position(0, -0.5, 0), position(2, 1, 1), {},
         {position(0.5, 0.5, 0.5), position(1.5, 0.5, 0.5), position(0.5, -0.25, 0.5)}},
        {"blocks_stacked_flush",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             add_blocks(b, s, {{position(0, 0, 0), position(1, 1, 1)}, {position(0, 0, 1), position(1, 1, 2)}});
         },
         position(0, 0, 0), position(1, 1, 2), {}, {position(0.5, 0.5, 0.5), position(0.4, 0.6, 1.5)}},
        {"blocks_edge_to_edge",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             add_blocks(b, s, {{position(0, 0, 0), position(1, 1, 1)}, {position(-1, 0, 1), position(0, 1, 2)}});
         },
         position(-1, 0, 0), position(1, 1, 2), {}, {position(0.5, 0.5, 0.5), position(-0.5, 0.5, 1.5)}},
        {"blocks_at_a_vertex",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             add_blocks(b, s, {{position(0, 0, 0), position(1, 1, 1)}, {position(1, 1, 1), position(2, 1.8, 1.6)}});
         },
         position(0, 0, 0), position(2, 1.8, 1.6), {}, {position(0.5, 0.5, 0.5), position(1.5, 1.4, 1.3)}},
        {"plate_on_a_block",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             add_blocks(b, s,
                        {{position(0, 0, -1), position(10, 10, -0.99999)}, {position(2, 2, -3), position(8, 8, -1)}});
         },
         position(0, 0, -3), position(10, 10, -0.99999), {},
         {position(5, 5, -0.999995), position(5, 5, -2)}},
        {"cubes_3_by_3",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             for (int i = 0; i < 3; ++i)
                 for (int j = 0; j < 3; ++j)
                     add_blocks(b, s, {{position(i, j, 0), position(i + 1, j + 1, 1)}});
         },
         position(0, 0, 0), position(3, 3, 1), {}, {position(1.5, 1.5, 0.5), position(0.5, 2.5, 0.5)}},
        // Solids that run into one another (separate bodies whose volumes overlap): two blocks, a
        // slab through a block, a cylinder through a block and cylinders partly in one.
        {"blocks_running_into_one_another",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             add_blocks(b, s, {{position(0, 0, 0), position(2, 2, 2)}, {position(1, 1, 1), position(3, 3, 3)}});
         },
         position(0, 0, 0), position(3, 3, 3), {}, {position(0.5, 0.5, 0.5), position(2.5, 2.5, 2.5)}},
        {"slab_through_a_block",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             add_blocks(b, s, {{position(0, 0, 0), position(2, 2, 2)}, {position(-1, 0.5, 0.7), position(3, 1.5, 1.3)}});
         },
         position(-1, 0, 0), position(3, 2, 2), {}, {position(0.5, 0.2, 0.5), position(-0.5, 1, 1)}},
        {"cylinders_in_a_block",
         [](std::vector<BODY *> &b, std::vector<solid> &s) {
             add_blocks(b, s, {{position(0, 0, 0), position(2, 2, 2)}});
             for (double const *c : {(double const[]){0.5, 1, 1, -1, 3}, (double const[]){0.3, 2, 1.2, 1.5, 2.5}}) {
                 transf const at = translate_transf(vector(c[1], c[2], c[3]));
                 b.push_back(obri_test::make_cylinder_body(c[0], c[4] - c[3], &at).body);
                 solid k{solid::cylinder, position(c[1], c[2], c[3]), position(c[1], c[2], c[4]), c[0]};
                 k.axis = position(c[1], c[2], 0);
                 s.push_back(k);
             }
         },
         position(-0.3, 0, -1), position(2.3, 2, 3), {},
         {position(0.2, 0.2, 0.2), position(1, 1, -0.5), position(2.1, 1.2, 2.3)}},
    };
    return models;
}

// The sweep over the models named (all when none is), each in a fresh modeller.
std::string HiddenLineComputation::sweep_over(eyes group, std::set<std::string> const &names) {
    std::string failed;
    for (sweep_model const &m : sweep_models()) {
        if (!names.empty() && !names.count(m.name))
            continue;
        std::vector<solid> solids;
        in_board([&] { m.build(bodies_, solids); });
        failed += sweep(m.name, m.lo, m.hi, solids, group, m.extra_planes, m.inner_points);
        TearDown();
        SetUp();
    }
    RecordProperty("close_calls", close_calls_);
    return failed;
}

TEST_F(HiddenLineComputation, ASweepOfViewsOverTheExampleModels) {
    EXPECT_EQ(sweep_over(eyes::in_front, {"block", "cylinder", "sphere", "torus", "holed_block"}), "");
}

TEST_F(HiddenLineComputation, ASweepOfViewsOverSeveralBodies) {
    EXPECT_EQ(sweep_over(eyes::in_front,
                         {"blocks_side_by_side", "blocks_stacked", "block_beside_a_cylinder", "spheres_behind_a_wall"}),
              "");
}

TEST_F(HiddenLineComputation, ASweepOfViewsOverPrismsThatAreNotConvex) {
    EXPECT_EQ(sweep_over(eyes::in_front, {"l_prism", "u_prism", "star_prism"}), "");
}

TEST_F(HiddenLineComputation, ASweepOfViewsOverHolesAndATube) {
    EXPECT_EQ(sweep_over(eyes::in_front, {"plate_with_two_holes", "tube", "turned_holed_block"}), "");
}

TEST_F(HiddenLineComputation, ASweepOfViewsFromEyesBehindPartOfTheModel) {
    EXPECT_EQ(sweep_over(eyes::behind, {}), "");
}

TEST_F(HiddenLineComputation, ASweepOfViewsFromEyesInsideASolid) {
    EXPECT_EQ(sweep_over(eyes::inside, {}), "");
}

// Open sheets seen near their axes and through their ends, a pin in a hole with occlusion off
// and on, parts 1e-3 and 1e4 in size in one model, and a shell of double-sided faces.
TEST_F(HiddenLineComputation, ASweepOfViewsOverSheetsPinsAndSmallParts) {
    std::set<std::string> const names = {"open_band", "open_tapered_tube", "pin_in_a_hole", "double_sided_block",
                                         "small_cubes_on_a_big_block"};
    for (eyes group : {eyes::in_front, eyes::behind})
        EXPECT_EQ(sweep_over(group, names), "");
    // (Each model's sweep ends in a fresh modeller, with the switch back off.)
    for (eyes group : {eyes::in_front, eyes::behind}) {
        set_occlusion_switch(1);
        EXPECT_EQ(sweep_over(group, {"pin_in_a_hole"}), "") << "occlusion on";
    }
}

TEST_F(HiddenLineComputation, ASweepOfViewsOverBodiesThatTouch) {
    EXPECT_EQ(sweep_over(eyes::in_front, {"blocks_face_to_face", "blocks_stacked_flush", "blocks_edge_to_edge",
                                          "blocks_at_a_vertex", "plate_on_a_block", "cubes_3_by_3"}),
              "");
}

TEST_F(HiddenLineComputation, ASweepOfViewsOverSolidsThatRunIntoOneAnother) {
    std::set<std::string> const names = {"blocks_running_into_one_another", "slab_through_a_block",
                                         "cylinders_in_a_block"};
    for (eyes group : {eyes::in_front, eyes::behind, eyes::inside})
        EXPECT_EQ(sweep_over(group, names), "");
}

// Eyes among and inside the example models: on a 5 x 5 x 5 grid over each one's box grown by a
// fifth each way (so in its material, in its hole, close to its faces and across their planes),
// looking three ways, from the eye, wherever the eye plane cuts the model's box: every segment
// agrees with the rays where they decide (behind the eye plane: hidden).
TEST_F(HiddenLineComputation, ASweepOfEyesAmongTheExampleModels) {
    struct example_model {
        char const *name;
        int which;
        position lo, hi;                             // the box
        std::vector<std::pair<int, double>> planes;  // axis, coordinate
    };
    std::vector<example_model> const models = {
        {"block", 0, position(0, 0, 0), position(4, 3, 2), {}},
        {"cylinder", 1, position(-1, -1, 0), position(1, 1, 2), {}},
        {"sphere", 2, position(-1, -1, -1), position(1, 1, 1), {}},
        {"torus", 3, position(-2.5, -2.5, -0.5), position(2.5, 2.5, 0.5), {}},
        {"holed_block", 4, position(0, 0, 0), position(4, 3, 2), {}},
    };
    std::string failed;
    int views = 0, points = 0;
    FILE *previous = get_debug_file_ptr();
    set_debug_file_ptr(nullptr);
    for (example_model const &m : models) {
        add_example_model(m.which);
        vector const size = m.hi - m.lo;
        position const from = m.lo - 0.2 * size;
        for (int i = 0; i < 125; ++i) {
            // Off the grid of the models' own planes by a little.
            position const eye = from + vector((i % 5 + 0.013) * 0.35 * size.x(), (i / 5 % 5 + 0.029) * 0.35 * size.y(),
                                               (i / 25 + 0.041) * 0.35 * size.z());
            for (vector const &look : {vector(1, 0.3, 0.2), vector(-0.2, -1, 0.5), vector(0.1, 0.2, -1)}) {
                // Only where the eye plane cuts the model's box (the sweep above has the rest).
                bool cut = false;
                for (int k = 0; k < 8; ++k) {
                    position const c((k & 1) ? m.hi.x() : m.lo.x(), (k & 2) ? m.hi.y() : m.lo.y(),
                                     (k & 4) ? m.hi.z() : m.lo.z());
                    cut = cut || (c - eye) % look <= 0;
                }
                if (!cut)
                    continue;
                ++views;
                if (!compute(eye, eye + look, 1).ok()) {
                    failed += std::string(m.name) + " eye " + std::to_string(i) + ": failed\n";
                    continue;
                }
                int wrong = 0, ties = 0;
                std::string first;
                for (PHL_EDGE *r : results())
                    for (segment_of const &sg : segments(r))
                        for (double f : {0.02, 0.3, 0.5, 0.7, 0.98}) {
                            position const p = point_of(r, sg.a + f * (sg.b - sg.a));
                            int const h = decided_hidden(p);
                            ++points;
                            if (h < 0)
                                ++ties;
                            else if ((sg.vis == PHL_SEGMENT::PHL_SEG_HIDDEN) != (h == 1) && ++wrong == 1)
                                first = std::string(h ? " seen" : " hidden") + (r->face() ? " outline" : "") + " at " +
                                        std::to_string(p.x()) + " " + std::to_string(p.y()) + " " +
                                        std::to_string(p.z());
                        }
                if (wrong)
                    failed += std::string(m.name) + " eye " + std::to_string(eye.x()) + "," + std::to_string(eye.y()) +
                              "," + std::to_string(eye.z()) + " look " + std::to_string(look.x()) + "," +
                              std::to_string(look.y()) + "," + std::to_string(look.z()) + ": " +
                              std::to_string(wrong) + " wrong" + first + "\n";
            }
        }
        TearDown();
        SetUp();
    }
    set_debug_file_ptr(previous);
    EXPECT_EQ(failed, "");
    EXPECT_GT(views, 1000);
    EXPECT_GT(points, 20 * views);
}

// The thin hiders' models from eyes among them, behind part of them and inside them (and, for
// the picture, from outside): every segment agrees with the rays.
TEST_F(HiddenLineComputation, ASweepOfEyesAmongThinHiders) {
    std::set<std::string> const thin = {"pole_before_a_block_and_a_wall", "rod_before_a_block",
                                        "thin_plate_among_blocks"};
    EXPECT_EQ(sweep_over(eyes::behind, thin), "");
    EXPECT_EQ(sweep_over(eyes::inside, thin), "");
    EXPECT_EQ(sweep_over(eyes::in_front, thin), "");
}

// The block with a hole seen from above, tilted by a towards +x: the bottom circle is seen
// through the hole where the line of sight stays in it, cos t < -h tan a / 2r (h the depth, r
// the radius), an arc of r (2 pi - 2 acos(-h tan a / 2r)); the wall of the hole, a reversed face,
// faces the eye on its far side. Every segment agrees with the rays.
TEST_F(HiddenLineComputation, TheBottomOfAHoleIsSeenThroughIt) {
    double const r = 0.75, h = 2, pi = 3.14159265358979323846;
    obri_test::lop_body b;
    in_board([&] { b = obri_test::make_holed_block_body(4, 3, h, 2, 1.5, r); });
    bodies_.push_back(b.body);
    solid s{solid::holed_box, position(0, 0, 0), position(4, 3, h), r};
    s.axis = position(2, 1.5, 0);
    solids_.push_back(s);
    for (double tilt : {0.05, 0.1, 0.2}) {
        SCOPED_TRACE(tilt);
        ASSERT_TRUE(compute(position(2, 1.5, 1) + 20.0 * normalise(vector(tilt, 0, 1)), position(2, 1.5, 1), 0).ok());
        int wrong = 0, ties = 0;
        double seen = 0;
        for (PHL_EDGE *e : results())
            for (segment_of const &sg : segments(e)) {
                // (The sides y = 0 and y = 3 are seen edge-on: their edges are ties.)
                check_against_decided_rays(e, sg, {0.01, 0.2, 0.5, 0.8, 0.99}, wrong, ties);
                position const a = point_of(e, sg.a), m = point_of(e, 0.5 * (sg.a + sg.b));
                if (!e->face() && fabs(a.z()) < 1e-9 && fabs(m.z()) < 1e-9 &&
                    fabs((m - position(2, 1.5, 0)).len() - r) < 1e-9 && sg.vis != PHL_SEGMENT::PHL_SEG_HIDDEN)
                    seen += length_of(e, sg.a, sg.b, point_of);
            }
        EXPECT_EQ(wrong, 0);
        // (The ends of the arc where the rim's outline crosses it are found to about 1e-5.)
        EXPECT_NEAR(seen, r * (2 * pi - 2 * acos(-h * tilt / (2 * r))), 1e-4);
    }
}

// The block with a hole seen nearly along its bottom (or top) face, from 1e-3 and 1e-5 of its
// size below (above) that face's plane: the face is grazed but seen, and it hides what lies
// above it inside the block. The two silhouette lines of the hole's wall lie in the material
// over their whole length: hidden to their ends on the grazed face. Every segment agrees with
// the rays.
TEST_F(HiddenLineComputation, TheWallOfAHoleIsHiddenPastAGrazedEndFace) {
    double const r = 0.75, h = 2;
    obri_test::lop_body b;
    in_board([&] { b = obri_test::make_holed_block_body(4, 3, h, 2, 1.5, r); });
    bodies_.push_back(b.body);
    solid s{solid::holed_box, position(0, 0, 0), position(4, 3, h), r};
    s.axis = position(2, 1.5, 0);
    solids_.push_back(s);
    double const size = sqrt(4 * 4 + 3 * 3 + h * h);
    for (double z : {0.0, h})
        for (double off : {1e-3, 1e-5})
            for (int perspective : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "face " << z << " off " << off << " perspective " << perspective);
                position const target(2, 1.5, z);
                vector const w = normalise(vector(1, 0.4, 0));
                double const below = z == 0 ? -1 : 1;
                ASSERT_TRUE(compute(target + 3 * size * w + below * off * size * vector(0, 0, 1), target, perspective).ok());
                int wrong = 0, ties = 0, walls = 0;
                for (PHL_EDGE *e : results())
                    for (segment_of const &sg : segments(e)) {
                        check_against_decided_rays(e, sg, {0.02, 0.2, 0.5, 0.8, 0.98}, wrong, ties);
                        if (e->face()) {
                            ++walls;
                            EXPECT_EQ(sg.vis, PHL_SEGMENT::PHL_SEG_HIDDEN);
                        }
                    }
                EXPECT_EQ(wrong, 0);
                EXPECT_EQ(walls, 2);
            }
}

TEST_F(HiddenLineComputation, ResultsAreStoredPerBodyAndToken) {
    BODY *b = add_block(position(0, 0, 0), position(4, 3, 2));
    ASSERT_TRUE(compute(position(10, 10, 10), position(2, 1.5, 1), 0, 7).ok());
    ASSERT_NE(ATTRIB_PHL_VW::attrib(b, 7), nullptr);
    ENTITY_LIST found;
    PHL_CAMERA *camera = nullptr;
    ASSERT_TRUE(api_phl_retrieve(bodies(), 7, found, camera).ok());
    EXPECT_EQ(found.count(), 12);
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR((camera->eyepos() - position(10, 10, 10)).len(), 0, 1e-12);
    in_board([&] {
        for (int i = 0; i < found.count(); ++i) {
            static_cast<PHL_EDGE *>(found[i])->clean();
            found[i]->lose();
        }
        camera->lose();
    });
    // Saved with the model and restored equal: the same records, the view with its twelve edges.
    ENTITY_LIST list, back;
    list.add(b);
    std::string const text = saved(list);
    ASSERT_EQ(restored(text, 1, back), 0);
    ASSERT_EQ(live(back).size(), 1u);
    EXPECT_EQ(records(saved(back)), records(text));
    ATTRIB_PHL_VW *r = ATTRIB_PHL_VW::attrib(live(back)[0], 7);
    ASSERT_NE(r, nullptr);
    int n = 0;
    for (PHL_EDGE *e = r->edge_list(); e; e = e->next())
        ++n;
    EXPECT_EQ(n, 12);
    in_board([&] { live(back)[0]->lose(); });
    EXPECT_TRUE(api_phl_clean(bodies(), 7).ok());
    EXPECT_EQ(ATTRIB_PHL_VW::attrib(b, 7), nullptr);
}

// ---------------------------------------------------------------------------------------
// The driver.

std::vector<int> stages_seen;
int fail_at = 0, raise_at = 0;
int watching_stage(int n) {
    stages_seen.push_back(n);
    if (n == raise_at)
        sys_error(PHL_COMPUTE_FAILED);
    return n != fail_at;
}

int count_of(std::string const &text, char const *what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(HiddenLineComputation, StagesRunInOrderAndStopAtAFailure) {
    add_block(position(0, 0, 0), position(4, 3, 2));
    ENTITY_LIST const &entities = bodies();
    find_option("timing")->set(1);
    for (int raising : {0, 1})
        for (int k = 0; k <= 8; ++k) {
            SCOPED_TRACE(raising * 10 + k);
            stages_seen.clear();
            fail_at = raising ? 0 : k;
            raise_at = raising ? k : 0;
            set_phl_stage_hook(watching_stage);
            captured_file out;
            FILE *previous = get_debug_file_ptr();
            set_debug_file_ptr(out.fp());
            ENTITY_LIST *results = nullptr;
            outcome const r = Compute_Hidden_Lines(entities, position(10, 10, 10), position(2, 1.5, 1), 0, results);
            set_debug_file_ptr(previous);
            set_phl_stage_hook(nullptr);
            EXPECT_EQ(r.ok(), k == 0);
            std::vector<int> want;
            for (int i = 1; i <= (k == 0 ? 8 : k); ++i)
                want.push_back(i);
            EXPECT_EQ(stages_seen, want);
            std::string const text = out.text();
            // The seven lines after a stage's failure; cut after a raised error.
            int const lines = count_of(text, "time for create_view_model = ") +
                              count_of(text, "time for get_silhouettes_of_sedges = ") +
                              count_of(text, "time for visibility_of_turned_hedges = ") +
                              count_of(text, "time for set_view_limits = ") +
                              count_of(text, "time for get_occlusions = ") +
                              count_of(text, "time for assign_sedges_to_nodes = ") +
                              count_of(text, "time for visibility_of_lines = ");
            int const before[9] = {7, 0, 1, 2, 2, 3, 4, 5, 6};
            EXPECT_EQ(lines, raising && k ? before[k] : 7);
            // The results list is made unless an error came before it.
            EXPECT_EQ(results != nullptr, !(raising && k > 0 && k < 8));
            if (k == 0) {
                ASSERT_NE(results, nullptr);
                EXPECT_EQ(results->count(), 12);
            }
            if (results) {
                in_board([&] {
                    for (int i = 0; i < results->count(); ++i) {
                        static_cast<PHL_EDGE *>((*results)[i])->clean();
                        (*results)[i]->lose();
                    }
                });
                delete results;
            }
            EXPECT_EQ(first_hedge_of_list(), nullptr);
            EXPECT_EQ(first_sedge_of_list(), nullptr);
            EXPECT_EQ(phl_temp_allocator, nullptr);
            EXPECT_EQ(current_memory(), 0u);
        }
    find_option("timing")->reset();
}

TEST_F(HiddenLineComputation, AGivenResultsListIsKept) {
    add_block(position(0, 0, 0), position(4, 3, 2));
    ENTITY_LIST const &entities = bodies();
    ENTITY_LIST *given = &results_;
    ASSERT_TRUE(Compute_Hidden_Lines(entities, position(10, 10, 10), position(2, 1.5, 1), 0, given).ok());
    EXPECT_EQ(given, &results_);
    EXPECT_EQ(results_.count(), 12);
}

MEDGE *leaked = nullptr;
int leaking_stage(int n) {
    if (n == 8)
        leaked = new MEDGE(first_sedge_of_list());
    return 1;
}

TEST_F(HiddenLineComputation, MemoryLeftIsReported) {
    add_block(position(0, 0, 0), position(4, 3, 2));
    set_phl_stage_hook(leaking_stage);
    testing::internal::CaptureStdout();
    outcome const r = compute(position(10, 10, 10), position(2, 1.5, 1), 0);
    std::string const text = testing::internal::GetCapturedStdout();
    set_phl_stage_hook(nullptr);
    EXPECT_TRUE(r.ok());
    EXPECT_NE(text.find(" 104 bytes of memory are not deleted \n"), std::string::npos) << text;
    delete leaked;
    leaked = nullptr;
    reset_memory_counters();
}

int hook_calls = 0;
int stop_at_once() {
    ++hook_calls;
    return 1;
}

TEST_F(HiddenLineComputation, AHookAnsweringAtOnceFailsAfterTheViewModel) {
    add_block(position(0, 0, 0), position(4, 3, 2));
    stages_seen.clear();
    fail_at = raise_at = 0;
    set_phl_stage_hook(watching_stage);
    set_phl_interrupted(stop_at_once);
    ENTITY_LIST const &entities = bodies();
    ENTITY_LIST *results = nullptr;
    outcome const r = Compute_Hidden_Lines(entities, position(10, 10, 10), position(2, 1.5, 1), 0, results);
    EXPECT_EQ(r.error_number(), PHL_COMPUTE_FAILED);
    EXPECT_EQ(stages_seen, std::vector<int>{1});
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->count(), 0);
    delete results;
}

outcome nested;
int nesting_hook() {
    ENTITY_LIST none;
    ENTITY_LIST *results = nullptr;
    nested = Compute_Hidden_Lines(none, position(0, 0, 10), position(0, 0, 0), 0, results);
    delete results;
    return 0;
}

TEST_F(HiddenLineComputation, ANestedComputationIsRefused) {
    add_block(position(0, 0, 0), position(4, 3, 2));
    set_phl_interrupted(nesting_hook);
    ENTITY_LIST const &entities = bodies();
    nested = outcome(0);
    ENTITY_LIST *given = &results_;
    ASSERT_TRUE(Compute_Hidden_Lines(entities, position(10, 10, 10), position(2, 1.5, 1), 0, given).ok());
    EXPECT_EQ(nested.error_number(), PHL_COMPUTE_FAILED);
    EXPECT_EQ(phl_computation_running(), 0);
    EXPECT_EQ(results_.count(), 12);
}

// The application's checker raises when asked under the computation's name; the driver's frame
// keeps the error and the computation fails with it.
int checks = 0;
void raising_checker(char const *name) {
    if (std::string(name) == "api_phl_compute") {
        ++checks;
        sys_error(SIGINT_FAULT);
    }
}

TEST_F(HiddenLineComputation, TheApplicationsCheckerInterrupts) {
    add_block(position(0, 0, 0), position(4, 3, 2));
    set_obri_interrupt_checker(raising_checker);
    outcome const r = compute(position(10, 10, 10), position(2, 1.5, 1), 0);
    set_obri_interrupt_checker(nullptr);
    EXPECT_GT(checks, 0);
    EXPECT_EQ(r.error_number(), SIGINT_FAULT) << find_err_ident(r.error_number());
    EXPECT_EQ(results_.count(), 0);
}

TEST_F(HiddenLineComputation, AnEyeAtTheTargetBuildsNothing) {
    add_block(position(0, 0, 0), position(4, 3, 2));
    stages_seen.clear();
    fail_at = raise_at = 0;
    set_phl_stage_hook(watching_stage);
    EXPECT_EQ(compute(position(2, 1.5, 1), position(2, 1.5, 1), 0).error_number(), PHL_COMPUTE_FAILED);
    EXPECT_TRUE(stages_seen.empty());
}

TEST_F(HiddenLineComputation, OptionsReachTheirSettersAtEveryComputation) {
    add_block(position(0, 0, 0), position(4, 3, 2));
    set_resolution_curve(30);
    phl_rescrv_option.set(0.0);
    phl_reshoot_option.set(0.0005);
    phl_cell_factor_option.set(2.0);
    phl_occlusion_option.set(1);
    // A resolution of 0 keeps the previous one.
    EXPECT_TRUE(compute(position(10, 10, 10), position(2, 1.5, 1), 0).ok());
    EXPECT_EQ(get_resolution_curve(), 30.0);
    EXPECT_EQ(get_shooting_precision(), 0.0005);
    EXPECT_EQ(get_cell_factor(), 2.0);
    EXPECT_EQ(get_occlusion_switch(), 1);
    phl_approx_evaluators_option.set(1);
    EXPECT_TRUE(compute(position(10, 10, 10), position(2, 1.5, 1), 0).ok());
    EXPECT_EQ(get_phl_evaluation_flag(), 1);
    phl_approx_evaluators_option.reset();
    EXPECT_TRUE(compute(position(10, 10, 10), position(2, 1.5, 1), 0).ok());
    EXPECT_EQ(get_phl_evaluation_flag(), 0);
}

TEST_F(HiddenLineComputation, SmoothAngleCases) {
    EXPECT_EQ(set_smooth_angle(0.0), 0);
    EXPECT_EQ(get_smooth_cosine(), 1.0);
    EXPECT_EQ(set_smooth_angle(200.0), 1);
    EXPECT_EQ(phl_smooth_angle_option.value(), 200.0);
    EXPECT_EQ(get_smooth_cosine(), cos((180.0 - resabs) * 3.1415926535898 / 180));
    set_smooth_angle(-30.0);
    double const c = get_smooth_cosine();
    set_smooth_angle(30.0);
    EXPECT_EQ(get_smooth_cosine(), c);
    EXPECT_EQ(c, cos(30.0 * 3.1415926535898 / 180));
    phl_smooth_angle_option.reset();

    // Perpendicular faces: smooth above 90, not below; the edges of the outline stay outlines.
    add_block(position(0, 0, 0), position(4, 3, 2));
    for (double angle : {89.0, 91.0}) {
        phl_smooth_angle_option.set(angle);
        ASSERT_TRUE(compute(position(10, 10, 10), position(2, 1.5, 1), 0).ok());
        int smooth = 0;
        for (PHL_EDGE *e : results())
            for (segment_of const &s : segments(e))
                smooth += s.vis == PHL_SEGMENT::PHL_SEG_SMOOTH;
        EXPECT_EQ(smooth, angle > 90 ? 6 : 0) << angle;
    }
    phl_smooth_angle_option.reset();
    set_smooth_angle(0.0);
    phl_smooth_angle_option.reset();
}

// The outline sums as the smooth stage finds them: per sub-edge between two sub-faces, its sum
// and whether both sub-faces face the eye (1), one does (0) or neither (-1).
std::vector<std::pair<int, int>> sums;  // (silhouette sum, both faces front)
int outline_sums(int n) {
    if (n != 3)
        return 1;
    for (SEDGE *s = first_sedge_of_list(); s; s = s->next) {
        COSEDGE *a = s->cosedge, *b = a ? a->partner : nullptr;
        if (!a || !b || a == b || !a->sloop || !b->sloop || !a->sloop->sface || !b->sloop->sface)
            continue;
        sums.push_back({s->silhouette, a->sloop->sface->sense > 0 && b->sloop->sface->sense > 0 ? 1
                                       : a->sloop->sface->sense != b->sloop->sface->sense ? 0 : -1});
    }
    return 1;
}

TEST_F(HiddenLineComputation, OutlineSumsOnACubeFromACorner) {
    add_block(position(0, 0, 0), position(1, 1, 1));
    sums.clear();
    set_phl_stage_hook(outline_sums);
    ASSERT_TRUE(compute(position(10, 9, 8), position(0.5, 0.5, 0.5), 0).ok());
    set_phl_stage_hook(nullptr);
    int front = 0, mixed = 0;
    for (auto const &s : sums) {
        if (s.second == 1) {
            EXPECT_EQ(s.first, 0);
            ++front;
        } else if (s.second == 0) {
            EXPECT_NE(s.first, 0);
            ++mixed;
        }
    }
    EXPECT_EQ(front, 3);
    EXPECT_EQ(mixed, 6);
}

// A grid of unit blocks of pitch 2 seen exactly along (1, 1, 1): nodes lie exactly behind the
// corners of nearer blocks and edges project onto one another, end to end. Each block shows 9 of
// its 12 edges, each of projected length sqrt(2/3), and no block hides another's; with the view
// displaced or not, every segment agrees with the rays.
TEST_F(HiddenLineComputation, AnAlignedGrid) {
    for (int i = 0; i < 100; ++i) {
        position const lo(2.0 * (i % 10), 2.0 * (i / 10), 0);
        add_block(lo, lo + vector(1, 1, 1));
    }
    for (double displacement : {0.0, 1.0}) {
        SCOPED_TRACE(displacement);
        along_the_diagonal const r = seen_along_the_diagonal(displacement);
        EXPECT_EQ(results().size(), 1200u);
        EXPECT_EQ(r.wrong, 0);
        EXPECT_EQ(r.hidden_segments, 300);
        EXPECT_NEAR(r.seen, 900 * sqrt(2.0 / 3), 1e-6);
        EXPECT_NEAR(r.hidden, 300 * sqrt(2.0 / 3), 1e-6);
    }
}

// A unit block and nearer blocks placed so that a corner of the first lies exactly behind one of
// their corners along (1, 1, 1): behind the far corner of a block twice as large (the ray then
// runs through it, and the first block's edges there lie behind its back edges), behind a corner
// of a unit block's outline (the ray only grazes it; the edge leaving the corner lies behind the
// near edge of two faces), the neighbours of the aligned grid, and an edge of the first block
// whose two ends lie behind outline corners of two blocks of the grid.
TEST_F(HiddenLineComputation, ABlockExactlyBehindAnothersCorner) {
    struct row {
        std::vector<std::pair<position, position>> nearer;
        int hidden;  // segments: the back edges of all and the first's edges behind the others
    };
    row const rows[] = {{{{position(2, 2, 2), position(4, 4, 4)}}, 15},
                        {{{position(2, 2, 1), position(3, 3, 2)}}, 9},
                        {{{position(0, 2, 0), position(1, 3, 1)}}, 6},
                        {{{position(2, 0, 0), position(3, 1, 1)}}, 6},
                        {{{position(0, 2, 0), position(1, 3, 1)}, {position(2, 2, 0), position(3, 3, 1)}}, 9}};
    for (row const &c : rows) {
        SCOPED_TRACE(testing::Message() << c.nearer[0].first.x() << " " << c.nearer[0].first.y() << " "
                                        << c.nearer[0].first.z() << " of " << c.nearer.size());
        // Where the grid has the first block.
        vector const at(4, 0, 0);
        add_block(position(0, 0, 0) + at, position(1, 1, 1) + at);
        for (auto const &b : c.nearer)
            add_block(b.first + at, b.second + at);
        along_the_diagonal const r = seen_along_the_diagonal(0.0);
        EXPECT_EQ(results().size(), 12 * (1 + c.nearer.size()));
        EXPECT_EQ(r.wrong, 0);
        EXPECT_EQ(r.hidden_segments, c.hidden);
        give_back();
        in_board([&] {
            for (BODY *b : bodies_)
                b->lose();
        });
        bodies_.clear();
        solids_.clear();
    }
}

// The whole result, bit for bit, of a 6 x 6 grid of unit blocks (pitch 2) seen from (1, 1, 1)
// in parallel and from (60, 50, 40) in perspective, and of cylinders, spheres, a torus, a cone
// and a cut sphere seen obliquely, against the listing kept in the data folder: each result edge in list order (its
// model edge by its end points), then each segment in list order, parameters to the last bit.
// Work on speed must leave it as it is; to write a new listing where results are meant to
// change, run the test with OBRI_WRITE_HIDLINES_LISTING set to the file to write.
std::string listing_of(std::vector<PHL_EDGE *> const &results) {
    std::string out;
    char line[256];
    for (PHL_EDGE const *r : results) {
        EDGE const *e = r->edge();
        position const a = e->start_pos(), b = e->end_pos();
        snprintf(line, sizeof line, "edge %a %a %a  %a %a %a  sense %d face %d\n", a.x(), a.y(), a.z(), b.x(),
                 b.y(), b.z(), (int)e->sense(), r->face() ? 1 : 0);
        out += line;
        for (PHL_SEGMENT const *s = r->segment(); s; s = s->next()) {
            snprintf(line, sizeof line, "  %a %a state %d vis %d\n", s->start_pt(), s->end_pt(), (int)s->state(),
                     (int)s->visibility());
            out += line;
        }
    }
    return out;
}

TEST_F(HiddenLineComputation, ResultsOfGridsAndRoundBodiesAreKeptBitForBit) {
    std::string got;
    for (int i = 0; i < 36; ++i) {
        position const lo(2.0 * (i % 6), 2.0 * (i / 6), 0);
        add_block(lo, lo + vector(1, 1, 1));
    }
    position const centre(5.5, 5.5, 0.5);
    ASSERT_TRUE(compute(position(100, 100, 100), position(0, 0, 0), 0).ok());
    got += "grid parallel\n" + listing_of(results());
    ASSERT_TRUE(compute(position(60, 50, 40), centre, 1).ok());
    got += "grid perspective\n" + listing_of(results());
    give_back();
    in_board([&] {
        for (BODY *b : bodies_)
            b->lose();
    });
    bodies_.clear();
    solids_.clear();
    for (int i = 0; i < 4; ++i) {
        double const x = 3.0 * (i % 2), y = 3.0 * (i / 2);
        add_round(obri_test::make_cylinder_body, 0.5, 1.0, vector(x, y, 0));
        add_round([](double r, double, transf const *t) { return obri_test::make_sphere_body(r, t); }, 0.5, 0,
                  vector(x + 1.5, y + 1.5, 0.5));
    }
    add_round(obri_test::make_torus_body, 1.0, 0.25, vector(1.5, -2, 0));
    // A cone to its apex (a loop of one vertex on the cone face) and a cut sphere.
    add_round([](double r, double h, transf const *t) { return obri_test::make_cone_body(r, 0, h, t); }, 0.6, 1.2,
              vector(-2, 1.5, 0));
    add_round([](double r, double, transf const *t) {
        return obri_test::make_cut_sphere_body(r, normalise(vector(1, 2, 3)), 0.2, t);
    }, 0.7, 0, vector(4.5, -1.5, 0.5));
    ASSERT_TRUE(compute(position(20, 12, 15), position(1.5, 1.5, 0.5), 0).ok());
    got += "round parallel\n" + listing_of(results());
    ASSERT_TRUE(compute(position(9, -7, 6), position(1.5, 1.5, 0.5), 1).ok());
    got += "round perspective\n" + listing_of(results());

    if (char const *to = getenv("OBRI_WRITE_HIDLINES_LISTING")) {
        FILE *f = fopen(to, "w");
        ASSERT_NE(f, nullptr);
        fputs(got.c_str(), f);
        fclose(f);
    }
    FILE *f = fopen(HIDLINES_DATA_DIR "/grid_and_round_results.txt", "r");
    ASSERT_NE(f, nullptr);
    std::string kept;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
        kept.append(buf, n);
    fclose(f);
    if (got == kept)
        return;
    // The first line that differs.
    size_t at = 0;
    while (at < got.size() && at < kept.size() && got[at] == kept[at])
        ++at;
    size_t const from = got.rfind('\n', at == 0 ? 0 : at - 1);
    size_t const start = from == std::string::npos ? 0 : from + 1;
    ADD_FAILURE() << "results differ at line " << std::count(got.begin(), got.begin() + start, '\n') + 1 << ": got \""
                  << got.substr(start, got.find('\n', start) - start) << "\", kept \""
                  << kept.substr(start, kept.find('\n', start) - start) << "\"";
}

// An L-shaped prism seen from above and a unit block behind it, moved from it straight away
// from the eye, whose top corner lies exactly behind a point of the prism's outline: the lower
// end of its inner vertical edge (the block's edge along x to the corner then lies exactly behind
// a line inside the bottom face, turned away, from behind the outline's edge x = 0, z = 0: its
// line of sight runs through the prism but for its start), a point inside that edge x = 0, z = 0
// (the edge along x ends there from outside the outline, seen), a point inside the inner vertical
// edge. Every segment agrees with the rays, near its ends too.
TEST_F(HiddenLineComputation, BlockEdgesEndingExactlyBehindTheOutline) {
    struct tie_row {
        position behind;  // the point of the outline the block's top corner lies behind
        double away;      // how far behind it
        int hidden;       // whether the block's edge along x to the corner is hidden
    };
    tie_row const rows[] = {
        {position(1, 1, 0), 4, 1},   {position(1, 1, 0), 1, 1},   {position(1, 1, 0), 2, 1},
        {position(1, 1, 0), 8, 1},   {position(1, 1, 0), 2.5, 1}, {position(0, 1, 0), 4, 0},
        {position(0, 1, 0), 2, 0},   {position(0, 0.5, 0), 4, 0}, {position(1, 1, 0.5), 4, 1},
        {position(1, 1, 0.5), 8, 1},
    };
    position const eye(-10, 20, 15);
    unit_vector const e = normalise(eye - position(0, 0, 0));
    obri_test::lop_body L;
    in_board([&] { L = obri_test::make_prism_body({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 1.0); });
    bodies_.push_back(L.body);
    solids_.push_back({solid::box, position(0, 0, 0), position(2, 1, 1)});
    solids_.push_back({solid::box, position(0, 1, 0), position(1, 2, 1)});
    for (tie_row const &t : rows) {
        SCOPED_TRACE(testing::Message() << "behind " << t.behind.x() << " " << t.behind.y() << " " << t.behind.z()
                                        << " by " << t.away);
        position const corner = t.behind - t.away * e;
        add_block(corner - vector(1, 1, 1), corner);
        ASSERT_TRUE(compute(eye, position(0, 0, 0), 0).ok());
        int wrong = 0, along = 0;
        for (PHL_EDGE *r : results()) {
            position const a = point_of(r, r->edge()->start_param()), b = point_of(r, r->edge()->end_param());
            bool const to_corner = r->body() == bodies_[1] &&
                                   ((a - corner).len() < 1e-9 || (b - corner).len() < 1e-9) &&
                                   fabs(a.y() - b.y()) < 1e-9 && fabs(a.z() - b.z()) < 1e-9;
            for (segment_of const &sg : segments(r)) {
                check_against_rays(r, sg, {0.001, 0.1, 0.5, 0.9, 0.999}, wrong);
                if (to_corner) {
                    ++along;
                    EXPECT_EQ(sg.vis == PHL_SEGMENT::PHL_SEG_HIDDEN, t.hidden != 0);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(along, 1);
        give_back();
        in_board([&] { bodies_.back()->lose(); });
        bodies_.pop_back();
        solids_.pop_back();
    }
}

}  // namespace
}  // namespace hidlines_test

