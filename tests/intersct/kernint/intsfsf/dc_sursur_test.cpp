// The surface-surface subdivision setup: the kinds of point made at a position and the
// directions in which curves leave it, the refusals, and the point record of an isolated point.

#include <math.h>

#include "intersct/kernint/intsfsf/dc_sursur.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "tests/intersct/crossings_fixture.h"

namespace {

using SurSurSetup = CrossingsTest;

unit_vector const xax(1, 0, 0), yax(0, 1, 0), zax(0, 0, 1);

// A point made and not handed to a region: its links own it.
void free_point(dc_point *p) {
    if (!p)
        return;
    if (!p->branches) {
        delete p;
        return;
    }
    for (;;) {
        dc_neighbour *b = p->branches;
        bool const last = b->ring_next == b;
        delete b;
        if (last)
            break;
    }
}

struct point_owner {
    dc_point *p;
    ~point_owner() { free_point(p); }
};

int links(dc_point const *p) { return p ? p->branch_count() : 0; }

TEST_F(SurSurSetup, PlanesAtRightAnglesGiveANormalPointWithTwoLinks) {
    plane const p0(position(0, 0, 0), zax), p1(position(0, 0, 0), xax);
    dc_sursur set(p0, p1, 2);
    point_owner got{set.make_point(position(0, 1, 0), NULL_REF, NULL_REF, dc_normal)};
    ASSERT_NE(got.p, nullptr);
    EXPECT_EQ(got.p->type, dc_normal);
    ASSERT_EQ(links(got.p), 2);
    unit_vector const t = normalise(zax * xax);
    int senses[3] = {0, 0, 0};
    dc_neighbour *b = got.p->branches;
    for (int i = 0; i < 2; ++i, b = b->ring_next) {
        EXPECT_NEAR((b->dir - t).len(), 0.0, 1e-12);
        ++senses[b->sense];
    }
    EXPECT_EQ(senses[dc_entering], 1);
    EXPECT_EQ(senses[dc_leaving], 1);
}

// The cases that make an isolated point: definite relative curvature, or a degenerate one.
TEST_F(SurSurSetup, TouchingPointsBecomeIsolated) {
    sphere const a(position(0, 0, 0), 1.0), b(position(2, 0, 0), 1.0);
    cone const cyl(position(0, 0, 0), zax, vector(1, 0, 0), 1.0, 0.0, 1.0);
    plane const side(position(1, 0, 0), xax);
    struct row {
        surface const *s0, *s1;
        dc_point_type given;
        char const *what;
    } const rows[] = {
        {&a, &b, dc_term, "spheres touching outside"},
        {&side, &cyl, dc_normal, "plane along a cylinder line"},
    };
    for (row const &r : rows) {
        dc_sursur set(*r.s0, *r.s1, 2);
        point_owner got{set.make_point(position(1, 0, 0), NULL_REF, NULL_REF, r.given)};
        ASSERT_NE(got.p, nullptr) << r.what;
        EXPECT_EQ(got.p->type, dc_isol) << r.what;
        ASSERT_EQ(links(got.p), 1) << r.what;
        EXPECT_EQ(got.p->branches->dir.len(), 0.0) << r.what;
    }
}

// At the inner equator the torus is saddle shaped: two branches cross, one pair of links
// leaving and one entering, each pair along one line, both on the tangent plane.
TEST_F(SurSurSetup, PlaneAtInnerEquatorGivesTwoPairsOfLinks) {
    torus const t(position(0, 0, 0), zax, 3.0, 1.0);
    plane const pl(position(2, 0, 0), -xax);
    dc_sursur set(pl, t, 2);
    point_owner got{set.make_point(position(2, 0, 0), NULL_REF, NULL_REF, dc_term)};
    ASSERT_NE(got.p, nullptr);
    EXPECT_EQ(got.p->type, dc_term);
    ASSERT_EQ(links(got.p), 4);
    int senses[3] = {0, 0, 0};
    dc_neighbour *b = got.p->branches;
    for (int i = 0; i < 4; ++i, b = b->ring_next) {
        ++senses[b->sense];
        EXPECT_NEAR(b->dir % xax, 0.0, 1e-9);
        // Along the branch the torus stays on the plane to second order: its normal curvature
        // there is 0 (k = cos²θ·(-1/2)... solved: the asymptotic directions).
        double const kn = t.point_cross(position(2, 0, 0), normalise(xax * b->dir));
        EXPECT_NEAR(kn, 0.0, 1e-9);
    }
    EXPECT_EQ(senses[dc_entering], 2);
    EXPECT_EQ(senses[dc_leaving], 2);
}

// make_point refuses: type none, a "term" where the surfaces cross, a split point of a surface
// the setup does not use, and a point where a normal vanishes (a lemon's apex).
TEST_F(SurSurSetup, MakePointRefuses) {
    plane const p0(position(0, 0, 0), zax), p1(position(0, 0, 0), xax);
    torus const lemon(position(0, 0, 0), zax, -0.5, 1.0);
    plane const flat(position(0, 0, lemon.apex_dist()), zax);
    dc_sursur both(p0, p1, 2), second_only(p0, p1, 1), first_only(p0, p1, 0);
    dc_sursur at_apex(lemon, flat, 2);
    position const O(0, 1, 0), apex(0, 0, lemon.apex_dist());
    struct row {
        dc_sursur *set;
        position P;
        dc_point_type type;
        char const *what;
    } rows[] = {
        {&both, O, dc_none, "none"},
        {&both, O, dc_term, "crossing term"},
        {&second_only, O, dc_split1, "split1, surface 0 unused"},
        {&second_only, O, dc_split1_bw, "split1_bw, surface 0 unused"},
        {&first_only, O, dc_split2, "split2, surface 1 unused"},
        {&at_apex, apex, dc_term, "singular normal"},
    };
    for (row &r : rows) {
        dc_point *p = r.set->make_point(r.P, NULL_REF, NULL_REF, r.type);
        EXPECT_EQ(p, nullptr) << r.what;
        free_point(p);
    }
    point_owner made{first_only.make_point(O, NULL_REF, NULL_REF, dc_split1)};
    ASSERT_NE(made.p, nullptr);
    EXPECT_EQ(links(made.p), 1);
    EXPECT_NEAR((made.p->normal[1] - x_axis).len(), 0.0, 0.0);
}

TEST_F(SurSurSetup, IsolatedPointRecords) {
    sphere const big(position(0, 0, 0), 2.0), small(position(1, 0, 0), 1.0);
    dc_sursur set(big, small, 2);
    position const P(2, 0, 0);
    point_owner pt{set.make_point(P, NULL_REF, NULL_REF, dc_isol)};
    ASSERT_NE(pt.p, nullptr);
    box const far(position(5, 5, 5), position(6, 6, 6)), near(position(1, -1, -1), position(3, 1, 1));
    EXPECT_EQ(set.isol_point(pt.p->branches, far), nullptr);
    surf_surf_int *rec = set.isol_point(pt.p->branches, near);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->int_curve, nullptr);
    EXPECT_EQ(rec->start_term, rec->end_term);
    EXPECT_EQ(rec->start_param, 0.0);
    EXPECT_EQ(rec->end_param, 1.0);
    EXPECT_EQ(rec->int_kind, int_tangent);
    // The small sphere curves more: its side near the point lies inside the big one.
    EXPECT_EQ(rec->left_containment[0], surf_outside);
    EXPECT_EQ(rec->right_containment[0], surf_outside);
    EXPECT_EQ(rec->left_containment[1], surf_inside);
    EXPECT_EQ(rec->right_containment[1], surf_inside);
    delete rec;
    // Touching from outside with opposite normals: antitangent; crossing: unknown.
    sphere const out(position(3, 0, 0), 1.0);
    dc_sursur set2(big, out, 2);
    point_owner pt2{set2.make_point(P, NULL_REF, NULL_REF, dc_isol)};
    surf_surf_int *rec2 = set2.isol_point(pt2.p->branches, NULL_REF);
    ASSERT_NE(rec2, nullptr);
    EXPECT_EQ(rec2->int_kind, int_antitangent);
    EXPECT_EQ(rec2->left_containment[0], surf_outside);
    EXPECT_EQ(rec2->left_containment[1], surf_outside);
    delete rec2;
    plane const cut(position(2, 0, 0), yax);
    dc_sursur set3(big, cut, 2);
    point_owner pt3{set3.make_point(P, NULL_REF, NULL_REF, dc_isol)};
    surf_surf_int *rec3 = set3.isol_point(pt3.p->branches, NULL_REF);
    ASSERT_NE(rec3, nullptr);
    EXPECT_EQ(rec3->int_kind, int_normal);
    EXPECT_EQ(rec3->left_containment[0], surf_unknown);
    EXPECT_EQ(rec3->right_containment[1], surf_unknown);
    delete rec3;
}

// A parameter line of the first surface against the second.
TEST_F(SurSurSetup, ParameterLineMeetsTheOtherSurface) {
    torus const t(position(0, 0, 0), zax, 3.0, 1.0);
    plane const pl(position(0, 0, 0), xax);
    dc_sursur set(t, pl, 0);
    dc_region *root = new dc_region(&set);
    // The circle about the axis at u = 0 (the outer equator) crosses the plane x = 0 twice.
    dc_param_line line(dc_surf1_u, 0.0, interval(-3.1415926535898, 3.1415926535898));
    set.make_param(line);
    ASSERT_NE(line.line, nullptr);
    curve_surf_int *hits = set.int_param(line, *root);
    int n = 0;
    for (curve_surf_int *h = hits; h; h = h->next) {
        ++n;
        EXPECT_NEAR(h->point.x(), 0.0, 1e-9);
        EXPECT_NEAR(fabs(h->point.y()), 4.0, 1e-9);
    }
    EXPECT_EQ(n, 2);
    while (hits) {
        curve_surf_int *x = hits->next;
        delete hits;
        hits = x;
    }
}

}  // namespace
