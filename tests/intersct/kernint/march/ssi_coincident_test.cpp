// Coincident boundary stretches of the surface-surface intersector: a boundary curve lying on the
// other surface becomes coincident records, split where the surfaces touch.
#include <gtest/gtest.h>

#include "intersct/kernint/march/ssi.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/kernint/intsfsf/int_rel.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/numeric/two_param/terminator.h"
#include "tests/intersct/kernint/march/ssi_support.h"

using namespace ssi_test;

namespace {

class open_ssi : public SSI {
public:
    using SSI::SSI;
    using SSI::process_ssi_stretch;
    using SSI::terminator_list;
};

// The bicubic form of the saddle z = x y over x, y in [-1, 1]: bilinear, so its control points
// are its values at the thirds.
surface *spline_saddle() {
    std::vector<position> P;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double const x = -1 + 2 * i / 3.0, y = -1 + 2 * j / 3.0;
            P.push_back(position(x, y, x * y));
        }
    double const k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return new spline(bs3_surface_from_ctrlpts(3, 0, 0, 0, 4, 3, 0, 0, 0, 4, P.data(), nullptr, 1e-12, 8, k, 8, k, 1e-12));
}

int count(surf_surf_int *r) {
    int n = 0;
    for (; r; r = r->next)
        ++n;
    return n;
}

int count(TERMINATOR *t) {
    int n = 0;
    for (; t; t = static_cast<TERMINATOR *>(t->next()))
        ++n;
    return n;
}

// The cylinder of radius 2 about the z axis for z in [-1, 2], analytic.
patch analytic_cylinder() {
    cone *c = new cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0);
    return patch(c, par_box(interval(-1, 2), c->param_range().v_range()));
}

// Every point of the record's curve on the circle of radius R in z = 0 / the line given.
void expect_on_circle(curve const &c, double R) {
    interval r = c.param_range();
    for (int k = 0; k <= 10; ++k) {
        position P = c.eval_position(r.interpolate(k / 10.0));
        EXPECT_NEAR(hypot(P.x(), P.y()), R, 1e-6);
        EXPECT_NEAR(P.z(), 0.0, 1e-6);
    }
}

}  // namespace

// The cylinder of radius 2 standing on the plane z = 0: its bottom circle lies on the plane,
// which it crosses at right angles everywhere. One record, end to end, without terminators,
// whichever surface is the base.
TEST_F(SsiTest, WholeClosedBoundaryOnTheOtherSurfaceIsOneRecord) {
    for (bool cylinder_base : {false, true}) {
        patch pl(spline_plane(position(-4, -4, 0), vector(8, 0, 0), vector(0, 8, 0)));
        patch cy(spline_cylinder(2.0, 0, 2));
        BOUNDED_SURFACE *a = cylinder_base ? cy.bs.get() : pl.bs.get(), *b = cylinder_base ? pl.bs.get() : cy.bs.get();
        open_ssi s(a, b, big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
        GEOMETRIC_BOUNDARY *edge = nullptr;
        for (int i = 0; i < cy.bs->number_of_geometric_boundaries(); ++i) {
            GEOMETRIC_BOUNDARY *g = cy.bs->geometric_boundary(i);
            if (g && g->cu() && fabs(g->cu()->eval_position(g->bcu()->range().mid_pt()).z()) < 1e-9)
                edge = g;
        }
        ASSERT_NE(edge, nullptr);
        s.process_ssi_boundary(*edge, 0);
        ASSERT_EQ(count(s.results()), 1) << cylinder_base;
        surf_surf_int *r = s.results();
        ASSERT_NE(r->int_curve, nullptr);
        EXPECT_EQ(r->int_kind, int_normal);
        EXPECT_TRUE(r->int_curve->periodic() || r->int_curve->closed());
        expect_on_circle(*r->int_curve, 2.0);
        // Runs along the first surface's normal across the second's: the plane's +z across the
        // cylinder's normal at the axis turns clockwise seen from above, the other way round
        // anticlockwise.
        double const turn = cylinder_base ? 1.0 : -1.0;
        interval cr = r->int_curve->param_range();
        for (int k = 0; k < 8; ++k) {
            double t = cr.interpolate((k + 0.5) / 8.0);
            position P = r->int_curve->eval_position(t);
            vector D = r->int_curve->eval_deriv(t);
            EXPECT_GT(turn * (P.x() * D.y() - P.y() * D.x()), 0.0) << cylinder_base;
        }
        EXPECT_EQ(count(s.terminator_list()), 0) << cylinder_base;
    }
}

// The plane z = 0 over the square [-1, 1]^2 and the saddle z = x y: the plane's edge y = 0 is not
// a boundary, so take the plane over y in [0, 1] whose edge y = 0 lies on the saddle. The saddle's
// normal (0, -x, 1) holds the plane's direction across the edge only at x = 0: two records meet
// at one terminator there.
TEST_F(SsiTest, OpenStretchWithATouchingPointIsTwoRecordsMeetingThere) {
    for (bool plane_base : {true, false}) {
        patch pl(spline_plane(position(-1, 0, 0), vector(2, 0, 0), vector(0, 1, 0)));
        patch sd(spline_saddle());
        BOUNDED_SURFACE *a = plane_base ? pl.bs.get() : sd.bs.get(), *b = plane_base ? sd.bs.get() : pl.bs.get();
        open_ssi s(a, b, big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
        GEOMETRIC_BOUNDARY *edge = boundary_through(*pl.bs, position(0, 0, 0));
        ASSERT_NE(edge, nullptr);
        s.process_ssi_boundary(*edge, 0);
        ASSERT_EQ(count(s.terminator_list()), 1) << plane_base;
        position T = static_cast<SSI_FVAL &>(*s.terminator_list()->fval()).P();
        EXPECT_NEAR((T - position(0, 0, 0)).len(), 0.0, 1e-6);
        ASSERT_EQ(count(s.results()), 2) << plane_base;
        double total = 0;
        for (surf_surf_int *r = s.results(); r; r = r->next) {
            ASSERT_NE(r->int_curve, nullptr);
            interval pr = r->int_curve->param_range();
            position p0 = r->int_curve->eval_position(pr.start_pt()), p1 = r->int_curve->eval_position(pr.end_pt());
            EXPECT_NEAR(p0.y(), 0.0, 1e-9);
            EXPECT_NEAR(p1.y(), 0.0, 1e-9);
            // One end at the touching point, the other at an end of the stretch.
            EXPECT_NEAR(fmin(fabs(p0.x()), fabs(p1.x())), 0.0, 1e-6);
            EXPECT_NEAR(fmax(fabs(p0.x()), fabs(p1.x())), 1.0, 1e-6);
            total += (p1 - p0).len();
            // Along the first surface's normal across the second's: the plane's z across the
            // saddle's (0, -x, 1) is (x, 0, 0), away from the touching point; the other way
            // round towards it.
            position m = r->int_curve->eval_position(pr.mid_pt());
            vector D = r->int_curve->eval_deriv(pr.mid_pt());
            EXPECT_GT((plane_base ? 1.0 : -1.0) * m.x() * D.x(), 0.0) << plane_base;
        }
        EXPECT_NEAR(total, 2.0, 1e-6);
    }
}

// The plane x = 2 touches the cylinder of radius 2 along the line x = 2, y = 0, which is the
// plane's edge; both have zero normal curvature along it. One tangent record, antitangent when
// the plane's normal faces away from the cylinder's (which points at the axis).
TEST_F(SsiTest, TangentStretchIsOneRecordWithItsSense) {
    struct row {
        vector e1, e2;  // the plane's u and v: normal e1 x e2
        bool analytic;  // the analytic cylinder, whose normal points away from the axis
        int kind;
    } const rows[] = {
        {vector(0, 1, 0), vector(0, 0, 1), false, int_antitangent},  // normal +x, the cylinder's -x
        {vector(0, 0, 1), vector(0, 1, 0), false, int_tangent},      // normal -x
        {vector(0, 1, 0), vector(0, 0, 1), true, int_tangent},       // normal +x, the cylinder's +x
        {vector(0, 0, 1), vector(0, 1, 0), true, int_antitangent},   // normal -x
    };
    for (row const &w : rows) {
        patch pl(spline_plane(position(2, 0, 0), w.e1, w.e2));
        patch cy = w.analytic ? analytic_cylinder() : patch(spline_cylinder(2.0, -1, 2));
        open_ssi s(cy.bs.get(), pl.bs.get(), big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
        GEOMETRIC_BOUNDARY *edge = boundary_through(*pl.bs, position(2, 0, 0.5));
        ASSERT_NE(edge, nullptr);
        s.process_ssi_boundary(*edge, 0);
        ASSERT_EQ(count(s.results()), 1);
        EXPECT_EQ(s.results()->int_kind, w.kind);
        EXPECT_EQ(count(s.terminator_list()), 0);
    }
}


// Two planes sharing an edge: z = 0 over x, y in [0, 1] and x = 0 over y, z in [0, 1]. The
// first's edge x = 0 lies on the second and runs along its boundary z = 0, whose index comes
// back when asked for.
TEST_F(SsiTest, SharedBoundaryEdgeIsReportedByIndex) {
    patch a(spline_plane(position(0, 0, 0), vector(1, 0, 0), vector(0, 1, 0)));
    patch b(spline_plane(position(0, 0, 0), vector(0, 1, 0), vector(0, 0, 1)));
    GEOMETRIC_BOUNDARY *edge = boundary_through(*a.bs, position(0, 0.5, 0));
    GEOMETRIC_BOUNDARY *along = boundary_through(*b.bs, position(0, 0.5, 0));
    ASSERT_NE(edge, nullptr);
    ASSERT_NE(along, nullptr);
    for (int report : {1, 0}) {
        open_ssi s(a.bs.get(), b.bs.get(), big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
        EXPECT_EQ(s.process_ssi_boundary(*edge, report), report ? along->index() : -1);
        ASSERT_EQ(count(s.results()), 1) << report;
        interval pr = s.results()->int_curve->param_range();
        position p0 = s.results()->int_curve->eval_position(pr.start_pt());
        position p1 = s.results()->int_curve->eval_position(pr.end_pt());
        EXPECT_NEAR((p1 - p0).len(), 1.0, 1e-9);
        EXPECT_NEAR(p0.x(), 0.0, 1e-12);
        EXPECT_NEAR(p0.z(), 0.0, 1e-12);
    }
    // An edge that leaves the other plane's boundary: its own edge y = 0 lies on nothing.
    open_ssi s(a.bs.get(), b.bs.get(), big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
    GEOMETRIC_BOUNDARY *off = boundary_through(*a.bs, position(0.5, 1, 0));
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(s.process_ssi_boundary(*off, 1), -1);
    EXPECT_EQ(count(s.results()), 0);
}

namespace {

class raising_coi_ssi : public SSI {
public:
    int evaluations = 0, raise_at = 0;
    using SSI::SSI;
    int evaluate_surf_fval(SURF_FVAL &v) override {
        if (++evaluations == raise_at)
            sys_error(MATH_DOMAIN);
        return SSI::evaluate_surf_fval(v);
    }
};

}  // namespace

// An error at any evaluation while a coincident stretch is split comes out with its number;
// the fixture checks the free lists and the sanitizer build the heap.
TEST_F(SsiTest, AnErrorInsideACoincidentStretchComesOutAndFreesEverything) {
    patch pl(spline_plane(position(-1, 0, 0), vector(2, 0, 0), vector(0, 1, 0)));
    patch sd(spline_saddle());
    GEOMETRIC_BOUNDARY *edge = boundary_through(*pl.bs, position(0, 0, 0));
    ASSERT_NE(edge, nullptr);
    int total = 0;
    {
        raising_coi_ssi s(pl.bs.get(), sd.bs.get(), big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
        s.process_ssi_boundary(*edge, 0);
        ASSERT_EQ(count(s.results()), 2);
        total = s.evaluations;
    }
    ASSERT_GE(total, 1);
    for (int at = 1; at <= total; ++at) {
        raising_coi_ssi s(pl.bs.get(), sd.bs.get(), big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
        s.raise_at = at;
        EXPECT_EQ(raised_by([&] { s.process_ssi_boundary(*edge, 0); }), MATH_DOMAIN) << at;
    }
}

// The plane x = 2 over y in [-0.001, 3], z in [0.5, 3] touches the cylinder of radius 2 along
// the line y = 0; its edge z = 0.5 touches the cylinder at (2, 0, 0.5), a root whose fuzzy range
// (about 0.002 either side) reaches past the edge's start, where the two surfaces are still within
// resabs. The point the tracer gets lies at the start itself.
TEST_F(SsiTest, FuzzyRootReachingTheCurveStartMovesThere) {
    patch pl(spline_plane(position(2, -0.001, 0.5), vector(0, 3, 0), vector(0, 0, 2.5)));
    patch cy(spline_cylinder(2.0, -1, 4));
    GEOMETRIC_BOUNDARY *edge = boundary_through(*pl.bs, position(2, 1.499, 0.5));
    ASSERT_NE(edge, nullptr);
    interval r = edge->bcu()->range();
    position p0 = edge->cu()->eval_position(r.start_pt()), p1 = edge->cu()->eval_position(r.end_pt());
    if (p0.y() > p1.y())
        std::swap(p0, p1);
    curve_bounds bounds(&p0, r.start_pt(), &p1, r.end_pt());
    curve_surf_int *raw = int_cur_sur(*edge->cu(), *cy.sf, bounds);
    ASSERT_NE(raw, nullptr);
    bool const fuzzy = raw->fuzzy;
    for (curve_surf_int *n; raw; raw = n) {
        n = raw->next;
        delete raw;
    }
    ASSERT_TRUE(fuzzy);
    for (bool plane_base : {true, false}) {
        BOUNDED_SURFACE *a = plane_base ? pl.bs.get() : cy.bs.get(), *b = plane_base ? cy.bs.get() : pl.bs.get();
        open_ssi s(a, b, big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
        s.process_ssi_boundary(*edge, 0);
        SSI_FVAL &v = s.ssi_fval();
        SVEC &own = plane_base ? v.base() : v.other();
        EXPECT_NEAR((own.P() - p0).len(), 0.0, 1e-9) << plane_base;
    }
}

// The same shared edge in a whole intersection, from either base: one record along it, made by
// the base surface's boundary search alone.
TEST_F(SsiTest, SharedBoundaryEdgeIsOneRecordOfTheWholeIntersection) {
    for (int first_base : {1, 0}) {
        patch a(spline_plane(position(0, 0, 0), vector(1, 0, 0), vector(0, 1, 0)));
        patch b(spline_plane(position(0, 0, 0), vector(0, 1, 0), vector(0, 0, 1)));
        BOUNDED_SURFACE *p = first_base ? a.bs.get() : b.bs.get(), *q = first_base ? b.bs.get() : a.bs.get();
        open_ssi s(p, q, big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
        surf_surf_int *r = s.solve();
        ASSERT_EQ(count(r), 1) << first_base;
        ASSERT_NE(r->int_curve, nullptr);
        interval pr = r->int_curve->param_range();
        for (int k = 0; k <= 4; ++k) {
            position P = r->int_curve->eval_position(pr.interpolate(k / 4.0));
            EXPECT_NEAR(P.x(), 0.0, 1e-9);
            EXPECT_NEAR(P.z(), 0.0, 1e-9);
        }
    }
}

namespace {

// The ruled surface from the circle of radius 2 in z = 0 (v = 0) to the ellipse
// (3 cos a, 3 sin a, 1 - cos a) above it (v = 1), u the angle: the cylinder's control net with
// its top row moved by that affine map. Its direction across the bottom circle,
// (cos a, sin a, 1 - cos a), lies in the plane z = 0 only at a = 0: there the generator from
// (2, 0, 0) to (3, 0, 0) lies in the plane too.
surface *tilted_ruled() {
    std::unique_ptr<surface> cyl(spline_cylinder(2.0, 0, 1));
    int du, ru, fu, pu, nu, dv, rv, fv, pv, nv, nku, nkv;
    position *cp = nullptr;
    double *w = nullptr, *ku = nullptr, *kv = nullptr;
    bs3_surface_to_array(static_cast<spline &>(*cyl).sur(), du, ru, fu, pu, nu, dv, rv, fv, pv, nv, cp, w, nku, ku, nkv, kv);
    for (int j = 0; j < nv; ++j) {
        position &p = cp[(nu - 1) * nv + j];
        p = position(1.5 * p.x(), 1.5 * p.y(), 1.0 - p.x() / 2);
    }
    bs3_surface t = bs3_surface_from_ctrlpts(du, ru, fu, pu, nu, dv, rv, fv, pv, nv, cp, w, 1e-12, nku, ku, nkv, kv, 1e-12);
    delete[] cp;
    delete[] w;
    delete[] ku;
    delete[] kv;
    return new spline(t);
}

// At interior points the record runs along the first surface's normal across the second's.
void expect_along_normals(curve const &c, surface const &first, surface const &second, char const *what) {
    interval r = c.param_range();
    for (int k = 0; k < 8; ++k) {
        double const t = r.interpolate((k + 0.5) / 8.0);
        position const P = c.eval_position(t);
        vector const across = first.eval_normal(first.param(P)) * second.eval_normal(second.param(P));
        if (across.len() < 1e-3)
            continue;  // a touching point
        EXPECT_GT(c.eval_deriv(t) % across, 0.0) << what << " at " << t;
    }
}

}  // namespace

// The bottom circle of the tilted ruled surface lies on the plane z = 0 and touches it at
// (2, 0, 0) only: one closed record that starts and ends at the one terminator there, whichever
// surface is first.
TEST_F(SsiTest, WholeClosedBoundaryWithOneTouchingPointStartsAndEndsThere) {
    for (bool analytic : {false, true})
    for (bool ruled_first : {true, false}) {
        patch own(tilted_ruled());
        patch pl = analytic ? plane_patch(position(0, 0, 0), unit_vector(0, 0, 1), 4.0)
                            : patch(spline_plane(position(-4, -4, 0), vector(8, 0, 0), vector(0, 8, 0)));
        BOUNDED_SURFACE *a = ruled_first ? own.bs.get() : pl.bs.get(), *b = ruled_first ? pl.bs.get() : own.bs.get();
        open_ssi s(a, b, big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
        GEOMETRIC_BOUNDARY *edge = boundary_through(*own.bs, position(-2, 0, 0));
        if (!edge) {
            for (int i = 0; i < own.bs->number_of_geometric_boundaries(); ++i) {
                GEOMETRIC_BOUNDARY *g = own.bs->geometric_boundary(i);
                if (g && g->cu() && fabs(g->cu()->eval_position(g->bcu()->range().mid_pt()).z()) < 1e-9)
                    edge = g;
            }
        }
        ASSERT_NE(edge, nullptr);
        s.process_ssi_boundary(*edge, 0);
        ASSERT_EQ(count(s.terminator_list()), 1) << ruled_first;
        position const T = static_cast<SSI_FVAL &>(*s.terminator_list()->fval()).P();
        EXPECT_NEAR((T - position(2, 0, 0)).len(), 0.0, 1e-6) << ruled_first;
        ASSERT_EQ(count(s.results()), 1) << ruled_first;
        surf_surf_int *r = s.results();
        ASSERT_NE(r->int_curve, nullptr);
        EXPECT_EQ(r->int_kind, int_normal);
        ASSERT_NE(r->start_term, nullptr);
        EXPECT_EQ(r->start_term, r->end_term) << ruled_first;
        interval pr = r->int_curve->param_range();
        EXPECT_NEAR((r->int_curve->eval_position(pr.start_pt()) - position(2, 0, 0)).len(), 0.0, 1e-6);
        EXPECT_NEAR((r->int_curve->eval_position(pr.end_pt()) - position(2, 0, 0)).len(), 0.0, 1e-6);
        // Once round the whole circle.
        EXPECT_NEAR((r->int_curve->eval_position(pr.mid_pt()) - position(-2, 0, 0)).len(), 0.0, 1e-6);
        expect_on_circle(*r->int_curve, 2.0);
        expect_along_normals(*r->int_curve, ruled_first ? *own.sf : *pl.sf, ruled_first ? *pl.sf : *own.sf,
                             ruled_first ? "ruled first" : "plane first");
    }
}

// The plane z = 0 over y in [0, 1] on the saddle z = x y, the plane given with v along +y or
// (left-handed) along -y: the same two records, in the same directions, along the normals.
TEST_F(SsiTest, LeftHandedOwnSurfaceKeepsTheRecordsAlongTheNormals) {
    for (bool plane_first : {true, false}) {
        std::vector<std::pair<position, position>> ends[2];
        for (int left_handed : {0, 1}) {
            patch pl = plane_patch(position(0, 0.5, 0), unit_vector(0, 0, 1), 0.5, left_handed);
            ASSERT_EQ(pl.sf->left_handed_uv(), left_handed);
            patch sd(spline_saddle());
            BOUNDED_SURFACE *a = plane_first ? pl.bs.get() : sd.bs.get(), *b = plane_first ? sd.bs.get() : pl.bs.get();
            open_ssi s(a, b, big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
            GEOMETRIC_BOUNDARY *edge = boundary_through(*pl.bs, position(0, 0, 0));
            ASSERT_NE(edge, nullptr);
            s.process_ssi_boundary(*edge, 0);
            ASSERT_EQ(count(s.results()), 2) << left_handed;
            for (surf_surf_int *r = s.results(); r; r = r->next) {
                interval pr = r->int_curve->param_range();
                ends[left_handed].push_back({r->int_curve->eval_position(pr.start_pt()), r->int_curve->eval_position(pr.end_pt())});
                expect_along_normals(*r->int_curve, plane_first ? *pl.sf : *sd.sf, plane_first ? *sd.sf : *pl.sf,
                                     left_handed ? "left-handed" : "right-handed");
            }
        }
        ASSERT_EQ(ends[0].size(), ends[1].size());
        for (auto const &e : ends[0]) {
            bool same = false;
            for (auto const &f : ends[1])
                same = same || ((e.first - f.first).len() < 1e-6 && (e.second - f.second).len() < 1e-6);
            EXPECT_TRUE(same) << plane_first << ": (" << e.first.x() << ") to (" << e.second.x() << ")";
        }
    }
}

// A stretch of the shared edge whose ends are one point and whose parameter length times the
// speed is below resabs adds nothing; the whole of a closed curve (ends one point, a period
// long) and a real piece are stretches.
TEST_F(SsiTest, EmptyStretchAddsNothing) {
    patch a(spline_plane(position(0, 0, 0), vector(1, 0, 0), vector(0, 1, 0)));
    patch b(spline_plane(position(0, 0, 0), vector(0, 1, 0), vector(0, 0, 1)));
    GEOMETRIC_BOUNDARY *edge = boundary_through(*a.bs, position(0, 0.5, 0));
    ASSERT_NE(edge, nullptr);
    patch pl(spline_plane(position(-4, -4, 0), vector(8, 0, 0), vector(0, 8, 0)));
    patch cy(spline_cylinder(2.0, 0, 2));
    GEOMETRIC_BOUNDARY *circle = nullptr;
    for (int i = 0; i < cy.bs->number_of_geometric_boundaries(); ++i) {
        GEOMETRIC_BOUNDARY *g = cy.bs->geometric_boundary(i);
        if (g && g->cu() && fabs(g->cu()->eval_position(g->bcu()->range().mid_pt()).z()) < 1e-9)
            circle = g;
    }
    ASSERT_NE(circle, nullptr);
    interval const er = edge->bcu()->range(), cr = circle->bcu()->range();
    double const speed = edge->cu()->eval_deriv(er.mid_pt()).len();
    struct row {
        char const *what;
        bool closed;
        double t0, t1;
        int records;
    } const rows[] = {
        {"a point", false, er.mid_pt(), er.mid_pt(), 0},
        {"shorter than resabs", false, er.mid_pt(), er.mid_pt() + 0.5 * resabs / speed, 0},
        {"half the edge", false, er.start_pt(), er.mid_pt(), 1},
        {"the whole circle", true, cr.start_pt(), cr.end_pt(), 1},
    };
    for (row const &w : rows) {
        BOUNDED_SURFACE *own = w.closed ? cy.bs.get() : a.bs.get(), *opp = w.closed ? pl.bs.get() : b.bs.get();
        GEOMETRIC_BOUNDARY &g = w.closed ? *circle : *edge;
        open_ssi s(own, opp, big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
        CVEC c0(g.bcu(), w.t0, 0), c1(g.bcu(), w.t1, 0);
        SVEC s0(opp, null, null, 99, 99), s1(opp, null, null, 99, 99);
        s0.overwrite(c0.P(), 99, 99);
        s1.overwrite(c1.P(), 99, 99);
        int const got = s.process_ssi_stretch(g, c0, s0, c1, s1, 0);
        EXPECT_EQ(count(s.results()), w.records) << w.what;
        EXPECT_EQ(got, w.records ? -1 : -2) << w.what;
    }
}

// The plane z = 0 over x, y in [0, 1] on the saddle: the touching point at the origin is an end
// of the stretch along the edge y = 0. One record, and the terminator at that end.
TEST_F(SsiTest, TouchingPointAtAStretchEndIsOneRecordEndingAtItsTerminator) {
    for (bool plane_base : {true, false}) {
        patch pl(spline_plane(position(0, 0, 0), vector(1, 0, 0), vector(0, 1, 0)));
        patch sd(spline_saddle());
        BOUNDED_SURFACE *a = plane_base ? pl.bs.get() : sd.bs.get(), *b = plane_base ? sd.bs.get() : pl.bs.get();
        open_ssi s(a, b, big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
        GEOMETRIC_BOUNDARY *edge = boundary_through(*pl.bs, position(0.5, 0, 0));
        ASSERT_NE(edge, nullptr);
        s.process_ssi_boundary(*edge, 0);
        ASSERT_EQ(count(s.terminator_list()), 1) << plane_base;
        position const T = static_cast<SSI_FVAL &>(*s.terminator_list()->fval()).P();
        EXPECT_NEAR((T - position(0, 0, 0)).len(), 0.0, 1e-9) << plane_base;
        ASSERT_EQ(count(s.results()), 1) << plane_base;
        surf_surf_int *r = s.results();
        ASSERT_NE(r->int_curve, nullptr);
        interval pr = r->int_curve->param_range();
        position p0 = r->int_curve->eval_position(pr.start_pt()), p1 = r->int_curve->eval_position(pr.end_pt());
        EXPECT_NEAR(fmin(p0.x(), p1.x()), 0.0, 1e-9) << plane_base;
        EXPECT_NEAR(fmax(p0.x(), p1.x()), 1.0, 1e-9) << plane_base;
        // The terminator stands at the record's end at the origin.
        surf_surf_term *at_origin = p0.x() < p1.x() ? r->start_term : r->end_term;
        surf_surf_term *at_one = p0.x() < p1.x() ? r->end_term : r->start_term;
        EXPECT_NE(at_origin, nullptr) << plane_base;
        EXPECT_EQ(at_one, nullptr) << plane_base;
        expect_along_normals(*r->int_curve, plane_base ? *pl.sf : *sd.sf, plane_base ? *sd.sf : *pl.sf,
                             plane_base ? "plane first" : "saddle first");
    }
}
