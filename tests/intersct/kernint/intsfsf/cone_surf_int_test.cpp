// The cone generator toolkit: generators cut with a surface, the region of a box applied to
// point lists, spans refined, and intersection curves fitted through the lists.

#include <math.h>

#include <string>
#include <vector>

#include "intersct/kernint/intsfsf/cone_pair_owners.h"
#include "intersct/kernint/intsfsf/cone_surf_int.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/debug/debug.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/support/raising_poll.h"

namespace {

using ConeLists = CrossingsTest;

unit_vector const xax(1, 0, 0), zax(0, 0, 1);
double const rt2 = sqrt(0.5);
double const two_pi = 6.2831853071796;

// The 45 degree cone with its apex at the origin, opening up z (radius 1 at z = 1).
cone const cone45(ellipse(position(0, 0, 1), zax, vector(1, 0, 0), 1.0), rt2, rt2);
cone const cylinder1(ellipse(position(0, 0, 0), zax, vector(1, 0, 0), 1.0), 0.0, 1.0);

std::vector<position> points_of(cone_surf_int *list) {
    std::vector<position> out;
    cone_surf_int *p = list;
    do {
        out.push_back(p->point);
        p = p->next;
    } while (p && p != list);
    return out;
}

// Points of the cone's section by the plane z = h, at the given angles, in that order, with
// tangents N_cone × N_plane (increasing angle is their way when the plane's normal points
// down z).
cone_surf_int *section_list(double h, std::vector<double> const &angles, plane const &pl, bool closed) {
    cone_surf_int *head = nullptr, *last = nullptr;
    for (double a : angles) {
        position const P(h * cos(a), h * sin(a), h);
        unit_vector const T = point_int_tan(P, cone45, pl);
        cone_surf_int *p = new cone_surf_int(nullptr, P, &T);
        if (last)
            last->next = p;
        else
            head = p;
        last = p;
    }
    if (closed)
        last->next = head;
    return head;
}

TEST_F(ConeLists, GeneratorIsCutAtTheApex) {
    position const base(1, 0, 1);
    struct Case {
        char const *what;
        double z;  // the plane z = const met by the generator through (1, 0, 1)
        int count;
    } const cases[] = {
        {"above the apex", 0.5, 1},
        {"at the apex", 0.0, 0},
        {"within resabs of the apex", 0.5e-6, 0},
        {"beyond the apex", -0.5, 0},
    };
    for (Case const &c : cases) {
        cone_surf_int *got = intersect_generator(cone45, base, plane(position(0, 0, c.z), zax));
        int n = 0;
        for (cone_surf_int *p = got; p; p = p->next) {
            ++n;
            EXPECT_NEAR((p->point - position(c.z, 0, c.z)).len(), 0.0, 1e-9) << c.what;
        }
        EXPECT_EQ(n, c.count) << c.what;
        delete_int_lists(got);
    }
    // A cylinder's generator is a whole line.
    cone_surf_int *cyl = intersect_generator(cylinder1, position(1, 0, 0), plane(position(0, 0, -5), zax));
    ASSERT_NE(cyl, nullptr);
    EXPECT_NEAR((cyl->point - position(1, 0, -5)).len(), 0.0, 1e-9);
    delete_int_lists(cyl);
}

// The points come in the reverse of the order along the generator line, which runs from the
// base point down: the lower crossing first. A touching generator is marked.
TEST_F(ConeLists, GeneratorPointsReversedAndTouching) {
    sphere const ball(position(1, 0, 0), 0.5);
    cone_surf_int *got = intersect_generator(cylinder1, position(1, 0, 0), ball);
    ASSERT_NE(got, nullptr);
    ASSERT_NE(got->next, nullptr);
    EXPECT_NEAR(got->point.z(), -0.5, 1e-9);
    EXPECT_NEAR(got->next->point.z(), 0.5, 1e-9);
    EXPECT_EQ(got->touching, 0);
    EXPECT_EQ(got->next->touching, 0);
    // The tangent is N_cone × N_sphere.
    unit_vector const want = normalise(cylinder1.point_normal(got->point) * ball.point_normal(got->point));
    EXPECT_NEAR((got->tangent - want).len(), 0.0, 1e-9);
    delete_int_lists(got);
    cone_surf_int *touch = intersect_generator(cylinder1, position(1, 0, 0), sphere(position(1.5, 0, 0), 0.5));
    ASSERT_NE(touch, nullptr);
    EXPECT_EQ(touch->next, nullptr);
    EXPECT_EQ(touch->touching, 1);
    delete_int_lists(touch);
}

// The points alone, with no list made, are the list's: its count and its first two points,
// to the bit, over generators meeting spheres twice, once (touching) and not at all, planes
// above and beyond the apex, a cylinder's whole line; traced, the same text as the list's.
TEST_F(ConeLists, GeneratorPointsAreTheListsPoints) {
    struct Case {
        char const *what;
        cone const &co;
        position base;
        sphere sp;
    } const cases[] = {
        {"cone through a ball on its axis", cone45, position(1, 0, 1), sphere(position(0, 0, 3), 2.5)},
        {"cone through a ball off its axis", cone45, position(0.6, 0.8, 1), sphere(position(0.3, -0.2, 2), 1.7)},
        {"cone touching a ball", cone45, position(1, 0, 1), sphere(position(0, 0, 2), 2.0 * rt2)},
        {"cone missing a ball", cone45, position(1, 0, 1), sphere(position(0, 0, 3), 0.5)},
        {"ball over the apex", cone45, position(1, 0, 1), sphere(position(0, 0, 0), 0.5)},
        {"hollow ball", cone45, position(-1, 0, 1), sphere(position(0, 0, 3), -2.5)},
        {"cylinder through a ball", cylinder1, position(1, 0, 0), sphere(position(1, 0, 0), 0.5)},
        {"cylinder touching a ball", cylinder1, position(1, 0, 0), sphere(position(1.5, 0, 0), 0.5)},
    };
    auto same = [](position const &a, position const &b) {
        return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
    };
    for (Case const &c : cases) {
        for (bool traced : {false, true}) {
            captured_text list_text, points_text;
            FILE *was = get_debug_file_ptr();
            if (traced) {
                set_debug_file_ptr(list_text.fp());
                intsfsf_module().level = DEBUG_DETAILS;
            }
            cone_surf_int *list = intersect_generator(c.co, c.base, c.sp, false);
            if (traced)
                set_debug_file_ptr(points_text.fp());
            position got[2];
            int const n = generator_points(c.co, c.base, c.sp, got);
            intsfsf_module().level = DEBUG_OFF;
            set_debug_file_ptr(was);
            int want = 0;
            for (cone_surf_int *p = list; p; p = p->next, ++want) {
                if (want < 2) {
                    EXPECT_TRUE(same(got[want], p->point)) << c.what << ", point " << want;
                }
            }
            EXPECT_EQ(n, want) << c.what;
            if (traced) {
                EXPECT_EQ(points_text.text(), list_text.text()) << c.what;
                EXPECT_NE(points_text.text().find("generator intersections"), std::string::npos) << c.what;
            }
            delete_int_lists(list);
        }
    }
    // The ball on the axis: the generator x = z meets it where 2 z^2 - 6 z + 9 = 6.25.
    position got[2];
    ASSERT_EQ(generator_points(cone45, position(1, 0, 1), sphere(position(0, 0, 3), 2.5), got), 2);
    double const disc = sqrt(36.0 - 8.0 * 2.75);
    EXPECT_NEAR((got[0] - position((6.0 - disc) / 4.0, 0, (6.0 - disc) / 4.0)).len(), 0.0, 1e-12);
    EXPECT_NEAR((got[1] - position((6.0 + disc) / 4.0, 0, (6.0 + disc) / 4.0)).len(), 0.0, 1e-12);
}

// Pairs of lists longer than the few gathered on the stack go too: an open list of 40 points
// joined to a ring of 25 (the sanitizer build checks that each is freed once).
TEST_F(ConeLists, LongListsDeleted) {
    cone_surf_int *open = nullptr;
    for (int i = 0; i < 40; ++i)
        open = new cone_surf_int(open, position(i, 0, 0), nullptr);
    cone_surf_int *ring = new cone_surf_int(nullptr, position(0, 1, 0), nullptr);
    cone_surf_int *last = ring;
    for (int i = 1; i < 25; ++i)
        ring = new cone_surf_int(ring, position(i, 1, 0), nullptr);
    last->next = ring;
    EXPECT_EQ(gen_count(ring), 25);
    delete_int_lists(open, ring);
}

TEST_F(ConeLists, NullBoxLeavesTheLists) {
    plane const pl(position(0, 0, 2), -zax);
    cone_surf_int *list = section_list(2.0, {0.0, 1.0, 2.0}, pl, false);
    cone_surf_int *const head = list;
    cone_surf_int *none = nullptr;
    find_valid_spans(cone45, pl, NULL_REF, list, none, 1, 0);
    EXPECT_EQ(list, head);
    EXPECT_EQ(none, nullptr);
    for (cone_surf_int *p = list; p; p = p->next) {
        EXPECT_EQ(p->span, 1);
        EXPECT_EQ(p->param, 0.0);
    }
    delete_int_lists(list);
}

// A list crossing no border lies within the slab, which reaches 1 beyond the box axially, or
// wholly beyond it.
TEST_F(ConeLists, RegionReachesOneBeyondTheBox) {
    box const region(position(-5, -5, 1), position(5, 5, 2));
    for (double h : {2.5, 3.5}) {
        plane const pl(position(0, 0, h), -zax);
        cone_surf_int *list = section_list(h, {0.0, 2.0, 4.0}, pl, true);
        find_valid_spans(cone45, pl, region, list, NULL_REF, 1, 0);
        cone_surf_int *p = list;
        do {
            EXPECT_EQ(p->span, h < 3.0 ? 1 : 2) << h;
            p = p->next;
        } while (p != list);
        delete_int_lists(list);
    }
}

// The lower border of a shallow cone is the cross-section 10 resabs beyond the box corner
// farthest from the apex.
TEST_F(ConeLists, ShallowConeBorderEllipse) {
    double const c = 0.05, s = sqrt(1 - c * c);
    cone const co(ellipse(position(0, 0, 0), zax, vector(1, 0, 0), 1.0), s, c);
    position const apex(0, 0, -c / s);
    box const region(position(-1, -2, -1), position(3, 2, 1));
    ellipse const e = compute_radial_bound_ellipse(co, region, 10.0 * resabs);
    double const rho = sqrt(9.0 + 4.0);  // the corner (3, 2, z) is farthest from the axis
    double const H = rho * c / s + 10.0 * resabs;
    EXPECT_NEAR((e.centre - (apex + H * zax)).len(), 0.0, 1e-9);
    EXPECT_NEAR(e.major_axis.len(), H * s / c, 1e-7);
    EXPECT_EQ(e.radius_ratio, 1.0);
}

// Big gaps are always split, parameters closer than 1e-6 never.
TEST_F(ConeLists, SpansSplitByGapNotBelowTheLimit) {
    plane const pl(position(0, 0, 2), -zax);
    cone_surf_int *wide = section_list(2.0, {0.0, 1.75}, pl, false);
    expand_int_lists(cone45, pl, wide, nullptr, 1, 0);
    std::vector<position> pts = points_of(wide);
    EXPECT_GT(pts.size(), 2u);
    double last = -1.0;
    for (position const &p : pts) {
        EXPECT_NEAR(p.z(), 2.0, 1e-9);
        EXPECT_NEAR(sqrt(p.x() * p.x() + p.y() * p.y()), 2.0, 1e-9);
        double const a = atan2(p.y(), p.x());
        EXPECT_GT(a, last);
        last = a;
    }
    delete_int_lists(wide);
    // Two points 4e-7 apart in angle (under resabs apart), the last with no successor: a closed
    // curve by the test, yet never split.
    cone_surf_int *close = section_list(2.0, {0.3, 0.3 + 4e-7}, pl, false);
    expand_int_lists(cone45, pl, close, nullptr, 1, 0);
    EXPECT_EQ(points_of(close).size(), 2u);
    delete_int_lists(close);
}

// A split generator that meets nothing is an error; the lists stay the caller's.
TEST_F(ConeLists, NoGeneratorIntersectionRaises) {
    plane const below(position(0, 0, -5), zax);
    plane const pl(position(0, 0, 2), -zax);
    cone_surf_int *wide = section_list(2.0, {0.0, 1.75}, pl, false);
    EXPECT_EQ(raised_by([&] { expand_int_lists(cone45, below, wide, nullptr, 1, 0); }), NO_GEN_INT);
    delete_int_lists(wide);
}

// Whole periods by division: a parameter a million periods off comes back in one step.
TEST_F(ConeLists, PeriodsMovedByDivision) {
    double const t = 0.25 + 1e6 * two_pi;
    double const moved = move_by_periods(t, 0.0, 1.0, 1e-9, two_pi);
    EXPECT_NEAR(moved, 0.25, 1e-6);
    EXPECT_NEAR(move_by_periods(0.25 - 1e6 * two_pi, 0.0, 1.0, 1e-9, two_pi), 0.25, 1e-6);
    EXPECT_EQ(move_by_periods(0.5, 0.0, 1.0, 1e-9, two_pi), 0.5);
}

// A closed list all valid: one periodic curve, fitted through the points with the first
// repeated and the count negated.
TEST_F(ConeLists, ClosedListGivesOnePeriodicCurve) {
    plane const pl(position(0, 0, 2), -zax);
    std::vector<double> angles;
    for (int i = 0; i < 8; ++i)
        angles.push_back(i * two_pi / 8);
    cone_surf_int *list = section_list(2.0, angles, pl, true);
    surf_surf_term *start = new surf_surf_term(position(2, 0, 2));
    start->add();
    captured_text out;
    FILE *was = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    intsfsf_module().level = DEBUG_DETAILS;
    surf_surf_int *got = interpolate_curve(list, cone45, pl, NULL_REF, start, start);
    intsfsf_module().level = DEBUG_OFF;
    set_debug_file_ptr(was);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->next, nullptr);
    EXPECT_EQ(got->start_term, nullptr);
    EXPECT_EQ(got->end_term, nullptr);
    ASSERT_NE(got->int_curve, nullptr);
    interval const r = got->int_curve->param_range();
    position const a = got->int_curve->eval_position(r.start_pt()), b = got->int_curve->eval_position(r.end_pt());
    EXPECT_NEAR((a - b).len(), 0.0, 1e-9);
    for (int i = 0; i <= 10; ++i) {
        position const p = got->int_curve->eval_position(r.interpolate(i / 10.0));
        EXPECT_NEAR(p.z(), 2.0, 1e-3);
    }
    std::string const text = out.text();
    EXPECT_NE(text.find("\tarrays for constructor for periodic intcurve\n"), std::string::npos);
    // Nine points: the first again at the end.
    size_t n = 0;
    for (size_t at = text.find("\t\t"); at != std::string::npos; at = text.find("\t\t", at + 2))
        ++n;
    EXPECT_EQ(n, 9u);
    delete_surf_surf_list(got);
    start->remove();
}

// An open list with an "out" span: two records, newest first; the start term goes to the
// record whose run began at the head, the end term to the one ending at the last point.
TEST_F(ConeLists, RunsBecomeRecordsNewestFirst) {
    plane const pl(position(0, 0, 2), -zax);
    cone_surf_int *list = section_list(2.0, {0.0, 0.4, 0.8, 1.6, 2.0, 2.4}, pl, false);
    list->next->next->span = 2;  // the span from 0.8 to 1.6 lies outside
    surf_surf_term *start = new surf_surf_term(list->point);
    surf_surf_term *end = new surf_surf_term(position(2 * cos(2.4), 2 * sin(2.4), 2));
    start->add();
    end->add();
    surf_surf_int *got = interpolate_curve(list, cone45, pl, NULL_REF, start, end);
    ASSERT_NE(got, nullptr);
    ASSERT_NE(got->next, nullptr);
    EXPECT_EQ(got->next->next, nullptr);
    // The head is the later run, from 1.6 to 2.4.
    interval const r = got->int_curve->param_range();
    position const p = got->int_curve->eval_position(r.start_pt());
    EXPECT_NEAR(atan2(p.y(), p.x()), 1.6, 1e-6);
    EXPECT_EQ(got->start_term, nullptr);
    EXPECT_EQ(got->end_term, end);
    EXPECT_EQ(got->next->start_term, start);
    EXPECT_EQ(got->next->end_term, nullptr);
    delete_surf_surf_list(got);
    start->remove();
    end->remove();
}

// The section of the cone by a tilted plane, its points at the given angles about the axis.
cone_surf_int *tilted_list(plane const &pl, std::vector<double> const &angles) {
    double const sp = -pl.normal.x(), cp = -pl.normal.z();
    cone_surf_int *head = nullptr, *last = nullptr;
    for (double a : angles) {
        double const r = 2.0 * cp / (sp * cos(a) + cp);
        position const P(r * cos(a), r * sin(a), r);
        unit_vector const T = point_int_tan(P, cone45, pl);
        cone_surf_int *p = new cone_surf_int(nullptr, P, &T);
        if (last)
            last->next = p;
        else
            head = p;
        last = p;
    }
    last->next = head;
    return head;
}

// A closed section running above the slab's upper border (1 above the box): the border's
// crossings join the list with their marks, the part beyond goes out, and the curve fitted
// runs from the entry to the exit.
TEST_F(ConeLists, BorderCrossingsCutTheList) {
    double const phi = 30.0 * 3.1415926535898 / 180.0;
    plane const pl(position(0, 0, 2), unit_vector(-sin(phi), 0, -cos(phi)));
    std::vector<double> angles;
    for (int i = 0; i < 12; ++i)
        angles.push_back(i * two_pi / 12);
    cone_surf_int *list = tilted_list(pl, angles);
    box const region(position(-10, -10, 1), position(10, 10, 2));
    construct_int_lists(cone45, pl, region, list, NULL_REF, 1, 0);
    int in = 0, out = 0, at_border = 0;
    cone_surf_int *p = list;
    do {
        (p->span == 2 ? out : in) += 1;
        if (fabs(p->point.z() - 3.0) < 1e-6)
            ++at_border;
        EXPECT_EQ(p->mark, 0);
        p = p->next;
    } while (p != list);
    EXPECT_EQ(at_border, 2);
    EXPECT_GT(out, 0);
    surf_surf_int *got = interpolate_curve(list, cone45, pl, region, nullptr, nullptr);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->next, nullptr);
    interval const r = got->int_curve->param_range();
    EXPECT_NEAR(got->int_curve->eval_position(r.start_pt()).z(), 3.0, 1e-6);
    EXPECT_NEAR(got->int_curve->eval_position(r.end_pt()).z(), 3.0, 1e-6);
    for (int i = 1; i < 10; ++i) {
        position const q = got->int_curve->eval_position(r.interpolate(i / 10.0));
        EXPECT_LT(q.z(), 3.0);
        EXPECT_NEAR((q - pl.root_point) % pl.normal, 0.0, 1e-3);
    }
    delete_surf_surf_list(got);
}

// Errors raised inside the generator and border intersections (an interrupt at each poll in
// turn) free every point and record held (the sanitizer build checks).
TEST_F(ConeLists, ErrorsPartWayFreeThePoints) {
    double const phi = 30.0 * 3.1415926535898 / 180.0;
    plane const pl(position(0, 0, 2), unit_vector(-sin(phi), 0, -cos(phi)));
    box const region(position(-10, -10, 1), position(10, 10, 2));
    obri_test::poll_injection inject;
    int raised = 0;
    for (int k = 1; k < 2000; ++k) {
        obri_test::checks_left = k;
        cone_surf_int *list = tilted_list(pl, {0.0, 1.75, 3.5, 5.25});
        int const err = raised_by([&] {
            construct_int_lists(cone45, pl, region, list, NULL_REF, 1, 0);
            cone_surf_int *taken = list;
            list = nullptr;
            surf_surf_int *got = interpolate_curve(taken, cone45, pl, region, nullptr, nullptr);
            delete_surf_surf_list(got);
        });
        if (list)
            delete_int_lists(list);
        if (err == 0)
            break;
        EXPECT_EQ(err, MATH_DOMAIN);
        ++raised;
    }
    EXPECT_GT(raised, 2);
}

}  // namespace

namespace {

// A span turning by the angle of cosine 0.6 is split against a cone that touches the list's
// cylinder along a generator (turns up to cosine 0.707 allowed) and kept against one moved
// off it (up to cosine 0.5).
TEST_F(ConeLists, TurningLimitOfATangentConeAndCylinder) {
    cone const cyl(ellipse(position(0, 0, 3), zax, vector(1, 0, 0), 1.0), 0.0, 1.0);
    unit_vector const A2 = normalise(vector(-1, 0, 1));
    auto tilted = [&](double shift) {
        position const apex(1 + shift, 0, 0);
        return cone(ellipse(apex + A2, A2, vector(0, 1, 0), 1.0), rt2, rt2);
    };
    double const theta = 0.5 * acos(0.6);
    for (double shift : {0.0, 0.01}) {
        cone const other = tilted(shift);
        position const P3(1, 0, 3), P4(cos(0.5), sin(0.5), 3);
        vector const D = P4 - P3;
        double const a = atan2(D.y(), D.x());
        unit_vector const T3(cos(a + theta), sin(a + theta), 0), T4(cos(a - theta), sin(a - theta), 0);
        cone_surf_int *list = new cone_surf_int(nullptr, P3, &T3);
        list->next = new cone_surf_int(nullptr, P4, &T4);
        captured_text out;
        FILE *was = get_debug_file_ptr();
        set_debug_file_ptr(out.fp());
        intsfsf_module().level = DEBUG_DETAILS;
        raised_by([&] { expand_int_lists(cyl, other, list, nullptr, 1, 0); });
        intsfsf_module().level = DEBUG_OFF;
        set_debug_file_ptr(was);
        std::string const text = out.text();
        EXPECT_EQ(text.find("Tangent!\n") != std::string::npos, shift == 0.0) << shift;
        std::string const first = text.substr(0, text.find("Test span from ", text.find("Test span from ") + 1));
        EXPECT_EQ(first.find("\tturns too much\n") != std::string::npos, shift == 0.0) << shift;
        delete_int_lists(list);
    }
}

// A thin cylinder across a torus: each of its generators meets the tube four times. Splitting a
// span of one branch keeps the two points it takes and frees the other two (the leak check of
// the sanitizer build holds); every point added lies on both surfaces.
TEST_F(ConeLists, SplitsKeepTwoOfFourGeneratorPoints) {
    cone const thin(ellipse(position(0, 0, 0), xax, vector(0, 0.5, 0), 1.0), 0.0, 1.0);
    torus const tor(position(0, 0, 0), zax, 3.0, 1.0);
    ellipse const &b = thin.base;
    cone_surf_int *n3 = intersect_generator(thin, b.eval_position(0.0), tor);
    cone_surf_int *n4 = intersect_generator(thin, b.eval_position(2.0), tor);
    ASSERT_EQ(points_of(n3).size(), 4u);
    ASSERT_EQ(points_of(n4).size(), 4u);
    // The first point of each, on the same branch; the rest freed.
    delete_int_lists(n3->next);
    delete_int_lists(n4->next);
    n3->param = 0.0;
    n4->param = 2.0;
    n3->next = n4;
    n4->next = nullptr;
    expand_int_lists(thin, tor, n3, nullptr, 1, 0);
    std::vector<position> const pts = points_of(n3);
    EXPECT_GT(pts.size(), 2u);
    for (position const &p : pts) {
        EXPECT_TRUE(thin.test_point(p)) << p.x() << " " << p.y() << " " << p.z();
        EXPECT_TRUE(tor.test_point(p)) << p.x() << " " << p.y() << " " << p.z();
    }
    delete_int_lists(n3);
}

}  // namespace
