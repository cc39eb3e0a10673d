/*
 * Compares the closed-form loop tests for planes and cylinders with the general test they
 * shortcut. Set-up code builds a range of bodies, from which tables of rays and points are
 * derived, crowded around edges, vertices and tangencies where the two could part. Each ray or
 * point is run with the closed forms on and again inside a scope that switches them off, and the
 * results have to agree. A last test checks known points on a square and a cylinder side,
 * including those the closed forms must decline. Random numbers come from fixed seeds, so a
 * failing index can be found again.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/kerndata/ptinface/quick_loops.h"
#include "intersct/kerndata/raytest/hit.h"
#include "intersct/kerndata/raytest/ray.h"
#include "intersct/kerndata/raytest/raytest.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/support/block_body.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/round_bodies.h"

namespace {

constexpr double kTwoPi = 6.2831853071796;

void in_board(auto work) {
    open_bulletin_board(0);
    work();
    close_bulletin_board(1, 0);
}

// The closed forms switched off for one scope.
struct general_only {
    // The initialiser itself does the switching and keeps the former setting. Restoring that
    // value, not plain true, lets scopes nest and also puts things right when a failed assertion
    // leaves the test early.
    bool was = set_quick_loops(false);
    ~general_only() { set_quick_loops(was); }
};

struct subject {
    char const *name;
    BODY *body;
};

// Bodies whose faces the closed forms take (blocks, prisms, cylinders, a plate with a round
// hole whose wall is a reversed cylinder, a reversed cylinder sheet, a cut sphere's disc) and
// bodies whose faces they leave to the general test (arcs, cones, a torus band, a window).
std::vector<subject> make_subjects() {
    std::vector<subject> s;
    in_board([&] {
        std::vector<obri_test::profile_piece> hexagon;
        // The corners start at a quarter step, 15 degrees for k = 0, so no side of the hexagon
        // runs along x or y.
        for (int k = 0; k < 6; ++k)
            hexagon.push_back({1.5 * cos(kTwoPi * (k + 0.25) / 6), 1.5 * sin(kTwoPi * (k + 0.25) / 6)});
        s = {{"block", obri_test::make_block_body(position(-1, -1, -1), position(1, 1, 1)).body},
             {"long block", obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3)).body},
             {"cylinder", obri_test::make_cylinder_body(1, 2).body},
             {"hexagonal prism", obri_test::make_prism_body(hexagon, 1.0).body},
             {"holed block", obri_test::make_holed_block_body(4, 3, 2, 1.5, 1.5, 0.75).body},
             {"reversed cylinder sheet", obri_test::make_cone_sheet(1, 1, 2, true).body},
             {"cut sphere", obri_test::make_cut_sphere_body(1, normalise(vector(1, 2, 2)), 0.3).body},
             {"fillet block", obri_test::make_fillet_block_body(2, 2, 1, 0.5).body},
             {"frustum", obri_test::make_cone_body(2, 1, 3).body},
             {"torus top", obri_test::make_torus_top_cylinder_body().body},
             {"window cylinder", obri_test::make_window_cylinder_body(1, 2, 1, 2, 0.5, 1.5).body}};
    });
    return s;
}

// Walks the first shell of the first lump only, so a subject with more shells would be covered
// only in part.
std::vector<FACE *> faces_of(BODY *b) {
    std::vector<FACE *> out;
    for (FACE *f = b->lump()->shell()->first_face(); f; f = f->next_face())
        out.push_back(f);
    return out;
}

// An edge is met once for each coedge on it, so the search keeps it from being listed twice. The
// order is that of first meeting, which keeps the random numbers drawn per edge repeatable.
std::vector<EDGE *> edges_of(BODY *b) {
    std::vector<EDGE *> out;
    for (FACE *f : faces_of(b))
        for (LOOP *l = f->loop(); l; l = l->next())
            for (coedge_walk w(l->start()); !w.done(); w.advance())
                if (std::find(out.begin(), out.end(), w.current()->edge()) == out.end())
                    out.push_back(w.current()->edge());
    return out;
}

struct shot {
    position root;
    unit_vector dir;
};

// An even spread in z together with an even spread in angle gives directions spread evenly over
// the sphere.
unit_vector random_dir(std::mt19937 &gen) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    double const z = 2.0 * u(gen) - 1.0, phi = kTwoPi * u(gen), s = sqrt(1.0 - z * z);
    return unit_vector(s * cos(phi), s * sin(phi), z);
}

// Random rays through the box; rays through every vertex, along every edge and along the
// tangent at its middle (in the faces' planes, grazing cylinders at their rims), each also
// moved off by distances about the ray's radius; rays tangent to the cylinders of radius 1 and
// 0.75 about their axes and to the torus band.
std::vector<shot> ray_table(BODY *b, std::mt19937 &gen) {
    std::vector<shot> rays;
    box const bb = get_body_box(b);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < 300; ++i) {
        position const p(bb.low().x() + u(gen) * (bb.high().x() - bb.low().x()),
                         bb.low().y() + u(gen) * (bb.high().y() - bb.low().y()),
                         bb.low().z() + u(gen) * (bb.high().z() - bb.low().z()));
        unit_vector const d = random_dir(gen);
        // The root is moved back 10 along the ray, so the chosen point lies at distance 10 ahead
        // of it.
        rays.push_back({p - 10.0 * d, d});
    }
    // These bracket the two radii the rays are tried with, 1e-6 and 1e-3. For the larger one, 1e-3
    // - 1e-7 falls just within the radius and 1e-3 + 1e-7 just beyond it.
    double const offs[] = {0.0, 1e-9, 1e-6, 2e-6, 1.2e-5, 3e-5, 5e-4, 1e-3 - 1e-7, 1e-3 + 1e-7, 2e-3, 1e-2};
    for (EDGE *e : edges_of(b)) {
        std::vector<position> at = {e->start_pos(), edge_mid_pos(e)};
        // An edge without a curve has no middle to aim at, so only its start stays in the list.
        if (e->geometry() == nullptr)
            at.pop_back();
        for (position const &p : at)
            for (int k = 0; k < 3; ++k) {
                unit_vector const d = random_dir(gen);
                // The side is perpendicular to the ray, so the offset is exactly how far the ray
                // passes from the point.
                unit_vector const side = normalise(d.make_ortho());
                for (double o : offs)
                    rays.push_back({p + side * o - 5.0 * d, d});
            }
        if (e->geometry() == nullptr)
            continue;
        unit_vector const t = edge_mid_dir(e);
        unit_vector const side = normalise(t.make_ortho());
        for (double o : offs) {
            rays.push_back({edge_mid_pos(e) + side * o - 5.0 * t, t});
            rays.push_back({e->start_pos() + side * o - 5.0 * t, t});
        }
    }
    // The first ray runs along x at y = r + o and touches a circle of radius r about the origin;
    // the second does so for a circle centred on x = 1.5. With r = 0.75 and o = 0 it is the line x
    // = 2.25. The sign of o decides whether the ray misses or cuts.
    for (double r : {1.0, 0.75, 2.975})
        for (double z : {0.0, 0.5, 1.0, 1.999, 2.0, 4.89})
            for (double o : {0.0, 1e-9, -1e-9, 1e-6, -1e-6, 1e-3, -1e-3}) {
                rays.push_back({position(-10, r + o, z), x_axis});
                rays.push_back({position(1.5 + r + o, -10, z), y_axis});
            }
    return rays;
}

// Seventeen digits tell apart doubles that differ in the last bit, which is the difference
// same_hits looks for.
std::string describe(hit *list) {
    std::string s;
    char buf[96];
    for (hit *h = list; h; h = h->next) {
        snprintf(buf, sizeof buf, "[%s %d %d %.17g] ", h->entity_hit->type_name(), (int)h->hit_kind,
                 (int)h->curve_rel, (double)h->ray_param);
        s += buf;
    }
    return s;
}

// Order counts, and a list that ends early does not match, as both have to run out together.
// Comparing the bytes of the parameter is stricter than ==: 0.0 and -0.0 count as different.
bool same_hits(hit *a, hit *b) {
    for (; a && b; a = a->next, b = b->next)
        if (a->entity_hit != b->entity_hit || a->hit_kind != b->hit_kind || a->curve_rel != b->curve_rel ||
            memcmp(&a->ray_param, &b->ray_param, sizeof(double)) != 0)
            return false;
    return a == nullptr && b == nullptr;
}

class QuickLoops : public CrossingsTest {
protected:
    int hits_base = 0;
    void SetUp() override {
        CrossingsTest::SetUp();
        // Taken after the base set-up, so the check in TearDown sees only hits a test made and did
        // not give back.
        hits_base = hits_in_use();
    }
    void TearDown() override {
        EXPECT_EQ(hits_in_use(), hits_base) << "hits left";
        CrossingsTest::TearDown();
    }
};

// Every ray of the table gives the same hits, in the same order, on the same entities, with
// the same parameters to the bit, with the closed forms and with the general test alone.
TEST_F(QuickLoops, RayTestsAnswerAsTheGeneralTest) {
    // If the closed forms were off, both runs would use the general test and agree without proving
    // anything.
    ASSERT_TRUE(quick_loops_enabled());
    std::mt19937 gen(20270101);
    size_t total = 0;
    int raised = 0;
    for (subject const &s : make_subjects()) {
        std::vector<shot> const rays = ray_table(s.body, gen);
        int differ = 0;
        for (size_t i = 0; i < rays.size(); ++i) {
            for (double radius : {1e-3, 1e-6}) {
                // The second ray is copied before either run, so nothing the first run writes into
                // its ray can reach the other.
                ray r1(rays[i].root, rays[i].dir, radius, 0), r2(r1);
                hit *quick = nullptr, *general = nullptr;
                int const quick_error = raised_by([&] { quick = raytest_body(r1, s.body); });
                int general_error = 0;
                {
                    general_only off;
                    general_error = raised_by([&] { general = raytest_body(r2, s.body); });
                }
                raised += general_error != 0;
                // The count goes up only when the results differ. Just the first five per body are
                // printed, but later ones still fail the check after the loop.
                if ((quick_error != general_error || !same_hits(quick, general)) && ++differ <= 5)
                    ADD_FAILURE() << s.name << " ray " << i << " radius " << radius << "\n closed forms: "
                                  << describe(quick) << " error " << quick_error << "\n general:      "
                                  << describe(general) << " error " << general_error;
                delete_hit_list(quick);
                delete_hit_list(general);
            }
        }
        EXPECT_EQ(differ, 0) << s.name;
        total += rays.size();
    }
    // Each body gets 300 random rays and 3 * 6 * 7 * 2 = 252 tangent ones whatever its edges, so
    // the eleven bodies give at least 6072. The bound would catch a table that came out nearly
    // empty.
    EXPECT_GT(total, 5000u);
    RecordProperty("general_test_errors", raised);
}

// Points on the faces' surfaces, spread over their boxes and packed about their edges and
// vertices: wherever the closed form answers, the general test answers the same; and it
// answers for most of the spread points of the faces it takes.
TEST_F(QuickLoops, PointsAnswerAsTheGeneralTest) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int decided = 0, spread = 0, spread_decided = 0;
    for (subject const &s : make_subjects())
        for (FACE *f : faces_of(s.body)) {
            surface const &sf = f->geometry()->equation();
            bool const planar = sf.type() == 1;
            // Types 1 and 2 are the ones cast to plane and cone below; other faces are passed
            // over.
            if (!planar && sf.type() != 2)
                continue;
            std::vector<position> pts;
            std::vector<bool> is_spread;
            // The box is widened so that some spread points fall outside the face as well as on
            // it.
            box const fb = enlarge_box(get_face_box(f), 0.2);
            // Brings a point onto the surface: along the normal for a plane, else by scaling the
            // part perpendicular to the axis to the base radius. With radius 1 about z, (3, 4, 1)
            // becomes (0.6, 0.8, 1). A point on the axis has no radial direction and is returned
            // unchanged.
            auto onto = [&](position const &q) {
                if (planar) {
                    plane const &p = static_cast<plane const &>(sf);
                    return q - p.normal * ((q - p.root_point) % p.normal);
                }
                cone const &c = static_cast<cone const &>(sf);
                vector const rel = q - c.base.centre;
                double const h = rel % c.base.normal;
                vector const rad = rel - c.base.normal * h;
                double const len = rad.len();
                return len > 0.0 ? c.base.centre + c.base.normal * h + rad * (c.base.major_axis.len() / len) : q;
            };
            for (int i = 0; i < 200; ++i) {
                pts.push_back(onto(position(fb.low().x() + u(gen) * (fb.high().x() - fb.low().x()),
                                            fb.low().y() + u(gen) * (fb.high().y() - fb.low().y()),
                                            fb.low().z() + u(gen) * (fb.high().z() - fb.low().z()))));
                // Pushed together with the point, because both lists are read with the same index
                // later.
                is_spread.push_back(true);
            }
            for (LOOP *l = f->loop(); l; l = l->next())
                for (coedge_walk w(l->start()); !w.done(); w.advance()) {
                    EDGE *e = w.current()->edge();
                    if (e->geometry() == nullptr)
                        continue;
                    interval const range = e->param_range();
                    for (double frac : {0.0, 1e-7, 0.25, 0.5, 1.0 - 1e-7, 1.0}) {
                        double const t = range.start_pt() + frac * range.length();
                        position const p = edge_param_pos(e, t);
                        unit_vector const d = edge_param_dir(e, t);
                        unit_vector const n = f->geometry()->equation().point_normal(p);
                        // The cross product of normal and edge direction lies in the surface and
                        // points away from the edge, so steps along it go to either side of the
                        // boundary.
                        unit_vector const across = normalise(n * d);
                        // Steps across the edge test the distance to it, and steps along it run
                        // past its ends. A straight step leaves a curved surface, so onto brings
                        // each point back.
                        for (double o : {0.0, 1e-7, -1e-7, 2e-6, -2e-6, 1e-5, -1e-5, 1.2e-5, -1.2e-5, 3e-5, -3e-5, 1e-3, -1e-3, 0.1, -0.1}) {
                            pts.push_back(onto(p + across * o));
                            is_spread.push_back(false);
                            pts.push_back(onto(p + d * o));
                            is_spread.push_back(false);
                        }
                    }
                }
            bool const reversed = f->sense() != 0;
            for (size_t i = 0; i < pts.size(); ++i) {
                point_face_containment got = point_face_unknown;
                bool quick = false;
                if (planar) {
                    // The closed forms are given the surface as the face sees it. The negation is
                    // done on a copy, since sf is the face's own stored equation.
                    plane p(static_cast<plane const &>(sf));
                    if (reversed)
                        p.negate();
                    quick = quick_plane_loop(pts[i], f->loop(), p, 1, got);
                } else {
                    cone c(static_cast<cone const &>(sf));
                    if (reversed)
                        c.negate();
                    quick = quick_cylinder_loop(pts[i], f->loop(), c, 1, got);
                }
                point_face_containment general = point_face_unknown;
                {
                    general_only off;
                    general = point_in_face(pts[i], f);
                }
                // A false return means the closed form declined the point, and got then says
                // nothing, so it is compared only here.
                if (quick) {
                    ++decided;
                    EXPECT_EQ(got, general) << s.name << " point " << i << " (" << pts[i].x() << ", " << pts[i].y()
                                            << ", " << pts[i].z() << ")";
                }
                // Run with the closed forms on, so the whole path has to agree, including points
                // they pass on to the general test.
                EXPECT_EQ(point_in_face(pts[i], f), general) << s.name << " point " << i;
                if (is_spread[i]) {
                    ++spread;
                    spread_decided += quick;
                }
            }
        }
    EXPECT_GT(decided, 3000);
    // The faces the closed forms do not take keep this well below every point.
    EXPECT_GT(spread_decided, spread / 3);
}

// Closed forms against closed forms: the unit square face of the block and the cylinder's side
// answer by where the point lies, and a point on the boundary is left to the general test.
TEST_F(QuickLoops, AnswersOfTheSquareAndTheBand) {
    BODY *block = nullptr, *cyl = nullptr;
    in_board([&] {
        block = obri_test::make_block_body(position(-1, -1, -1), position(1, 1, 1)).body;
        cyl = obri_test::make_cylinder_body(1, 2).body;
    });
    FACE *top = nullptr, *side = nullptr;
    for (FACE *f : faces_of(block)) {
        plane const &p = static_cast<plane const &>(f->geometry()->equation());
        // Sense 0 is asked for so that the stored plane can be passed to the closed form as it is,
        // without negating.
        if (p.normal.z() > 0.5 && f->sense() == 0)
            top = f;
    }
    for (FACE *f : faces_of(cyl))
        if (f->geometry()->equation().type() == 2)
            side = f;
    ASSERT_TRUE(top && side);
    plane const &tp = static_cast<plane const &>(top->geometry()->equation());
    cone const &sc = static_cast<cone const &>(side->geometry()->equation());
    // For the square a and b are x and y on the top face, which spans -1 to 1; for the band they
    // are angle and height, from 0 to 2. A point 1e-3 beyond an edge is answered, one 1e-7 beyond
    // is left. Angle 0 at half height is left too, though it is far from both rims.
    struct row {
        double a, b;
        int want;  // 1 inside, 0 outside, -1 left to the general test, 2 inside if answered
    } const square[] = {{0, 0, 1},  {0.9, -0.99, 1},     {0.999, 0.999, 2}, {1.001, 0, 0}, {0, -3, 0},
                        {1, 0, -1}, {1 + 1e-7, 0.5, -1}, {-1, -1, -1},      {5, 5, 0},     {-0.5, 0.9999, 2},
                        {-0.5, 0.999999, -1}},
                band[] = {{0.3, 1.0, 1},  {2.0, 0.5, 1},        {1.0, 1.999, 1}, {0.5, 2.001, 0},
                          {3.0, -0.5, 0}, {1.0, 0.0, -1},       {4.0, 2.0 - 1e-7, -1}, {5.0, 1e-3, 1},
                          {0.0, 1.0, -1}, {1e-7, 1.0, -1}};
    for (row const &r : square) {
        point_face_containment got = point_face_unknown;
        bool const quick = quick_plane_loop(position(r.a, r.b, 1), top->loop(), tp, 1, got);
        if (r.want != 2) {
            EXPECT_EQ(quick, r.want >= 0) << r.a << ", " << r.b;
        }
        // A row marked 2 passes whether or not it is answered, but if it is, the answer has to be
        // inside.
        if (quick && r.want >= 0) {
            EXPECT_EQ(got, r.want ? point_face_inside : point_face_outside) << r.a << ", " << r.b;
        }
    }
    for (row const &r : band) {
        point_face_containment got = point_face_unknown;
        position const p(cos(r.a), sin(r.a), r.b);
        bool const quick = quick_cylinder_loop(p, side->loop(), sc, 1, got);
        if (r.want != 2) {
            EXPECT_EQ(quick, r.want >= 0) << r.a << ", " << r.b;
        }
        if (quick && r.want >= 0) {
            EXPECT_EQ(got, r.want ? point_face_inside : point_face_outside) << r.a << ", " << r.b;
        }
    }
    // Off the surface, or with a trace asked for, the general test decides.
    point_face_containment got = point_face_unknown;
    EXPECT_FALSE(quick_plane_loop(position(0, 0, 1 + 1e-6), top->loop(), tp, 1, got));
    EXPECT_FALSE(quick_cylinder_loop(position(1 + 1e-6, 0, 1), side->loop(), sc, 1, got));
    // Lives until the test returns, so the former setting comes back after the last check.
    general_only off;
    EXPECT_FALSE(quick_loops_enabled());
}

}  // namespace
