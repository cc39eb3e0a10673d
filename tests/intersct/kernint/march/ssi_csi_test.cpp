// The boundary curves of the surface-surface intersector against the other surface through the
// general curve-surface intersector: when it is used, that it finds what the closed forms give,
// and which of its coincident regions stand as coincident stretches.
#include <gtest/gtest.h>

#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/numeric/two_param/terminator.h"
#include "tests/intersct/kernint/march/ssi_support.h"

using namespace ssi_test;

namespace {

class open_ssi : public SSI {
public:
    using SSI::SSI;
    using SSI::entry_point_list;
    using SSI::exit_point_list;
    using SSI::help_point_list;
    using SSI::isolated_point_list;
    using SSI::terminator_list;
};

// The part of the plane y = 0 above the curve (x, 0, z(x)), x in [-2, 1], with z = (x + 1)^2 up
// to -1, 0 from -1 to 0 and x^2 beyond: a quadratic spline, C1 at its knots, in x; linear in
// the height s in [0, 1] above the curve. Its boundary s = 0 is the curve.
surface *lifted_strip() {
    double const xs[5] = {-2, -1.5, -0.5, 0.5, 1}, zs[5] = {1, 0, 0, 0, 1};
    std::vector<position> P;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 2; ++j)
            P.push_back(position(xs[i], 0, zs[i] + j));
    double const ku[8] = {-2, -2, -2, -1, 0, 1, 1, 1}, kv[4] = {0, 0, 1, 1};
    return new spline(bs3_surface_from_ctrlpts(2, 0, 0, 0, 5, 1, 0, 0, 0, 2, P.data(), nullptr, 1e-12, 8, ku, 4, kv, 1e-12));
}

int count(surf_surf_int *r) {
    int n = 0;
    for (; r; r = r->next)
        ++n;
    return n;
}

// Every tracer point the intersector holds, of whatever kind.
std::vector<position> all_points(open_ssi &s) {
    std::vector<position> out = points(s.terminator_list());
    for (HELP_POINT *list : {s.help_point_list(), s.entry_point_list(), s.exit_point_list(), s.isolated_point_list()})
        for (position const &P : points(list))
            out.push_back(P);
    return out;
}

// The cylinder of radius 2 about the z axis, analytic, for z in [-1, 2].
patch analytic_cylinder() {
    cone *c = new cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0);
    return patch(c, par_box(interval(-1, 2), c->param_range().v_range()));
}

class raising_ssi : public open_ssi {
public:
    int evaluations = 0, raise_at = 0;
    using open_ssi::open_ssi;
    int evaluate_surf_fval(SURF_FVAL &v) override {
        if (++evaluations == raise_at)
            sys_error(MATH_DOMAIN);
        return SSI::evaluate_surf_fval(v);
    }
};

}  // namespace

// Intersection curves and spline or irregular surfaces have no closed form with a curve: those
// go to the general curve-surface intersector, the rest to the analytic one.
TEST_F(SsiTest, WhichBoundariesGoToTheCurveSurfaceIntersector) {
    patch spline_pl(spline_plane(position(-1, -1, 0), vector(2, 0, 0), vector(0, 2, 0)));
    patch flat = plane_patch(position(0, 0, 0), unit_vector(0, 0, 1), 1.0);
    sphere *sp = new sphere(position(0, 0, 0), 1.0);
    patch whole_sphere(sp);  // its poles are degenerate boundaries
    torus *tr = new torus(position(0, 0, 0), unit_vector(0, 0, 1), 3.0, 1.0);
    patch ring(tr);
    patch cyl = analytic_cylinder();
    ASSERT_FALSE(whole_sphere.bs->regular());
    ASSERT_TRUE(ring.bs->regular());
    BOUNDED_CURVE *spline_edge = spline_pl.bs->geometric_boundary(0)->bcu();
    BOUNDED_CURVE *straight_edge = flat.bs->geometric_boundary(0)->bcu();
    struct row {
        char const *what;
        BOUNDED_CURVE *edge;
        BOUNDED_SURFACE *opposite;
        int want;
    } const rows[] = {
        {"intersection curve against a torus", spline_edge, ring.bs.get(), 1},
        {"line against a spline", straight_edge, spline_pl.bs.get(), 1},
        {"line against a sphere with its poles", straight_edge, whole_sphere.bs.get(), 1},
        {"line against a torus", straight_edge, ring.bs.get(), 0},
        {"line against a cylinder", straight_edge, cyl.bs.get(), 0},
        {"line against a plane", straight_edge, flat.bs.get(), 0},
    };
    for (row const &w : rows)
        EXPECT_EQ(SSI::use_csi_from_ssi(*w.edge, *w.opposite), w.want) << w.what;
}

// The plane z = 0.5 over x in [-3, 0]: its boundary x = 0 crosses the cylinder of radius 2 at
// y = +-2, found by the general intersector on the spline cylinder and by the analytic one on
// the analytic cylinder (whose normal points the other way). Either way one entry point and
// one exit point at the crossings, the entry where the curve runs into the plane (x < 0).
TEST_F(SsiTest, BothCurveSurfaceIntersectorsGiveTheSameCrossings) {
    for (bool spline_cylinder_kind : {true, false}) {
        for (bool plane_base : {true, false}) {
            patch pl(spline_plane(position(-3, -3, 0.5), vector(3, 0, 0), vector(0, 6, 0)));
            patch cy = spline_cylinder_kind ? patch(spline_cylinder(2.0, -1, 2)) : analytic_cylinder();
            BOUNDED_SURFACE *a = plane_base ? pl.bs.get() : cy.bs.get(), *b = plane_base ? cy.bs.get() : pl.bs.get();
            open_ssi s(a, b, big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
            GEOMETRIC_BOUNDARY *edge = boundary_through(*pl.bs, position(0, 0, 0.5));
            ASSERT_NE(edge, nullptr);
            std::string const what = std::string(spline_cylinder_kind ? "spline" : "analytic") + (plane_base ? ", plane base" : ", cylinder base");
            s.process_ssi_boundary(*edge, 0);
            std::vector<position> ys;
            auto check = [&](HELP_POINT *list, double want_sign, char const *kind) {
                int n = 0;
                for (HELP_POINT *h = list; h; h = h->next(), ++n) {
                    SSI_FVAL &v = static_cast<SSI_FVAL &>(*h->fval());
                    EXPECT_NEAR(fabs(v.P().y()), 2.0, 1e-6) << what << " " << kind;
                    EXPECT_NEAR(v.P().x(), 0.0, 1e-6) << what << " " << kind;
                    EXPECT_NEAR(v.P().z(), 0.5, 1e-6) << what << " " << kind;
                    ys.push_back(v.P());
                    par_dir t = v.tangent();
                    vector T = v.T(s.map_norm_to_surf(par_vec(t.u, t.v)));
                    EXPECT_GT(want_sign * T.x(), 0.5) << what << " " << kind;
                }
                EXPECT_EQ(n, 1) << what << " " << kind;
            };
            check(s.entry_point_list(), -1.0, "entry");
            check(s.exit_point_list(), 1.0, "exit");
            ASSERT_EQ(ys.size(), 2u) << what;
            EXPECT_NEAR(ys[0].y() + ys[1].y(), 0.0, 1e-6) << what;
            EXPECT_EQ(s.help_point_list(), nullptr) << what;
            EXPECT_EQ(s.terminator_list(), nullptr) << what;
            EXPECT_EQ(count(s.results()), 0) << what;
        }
    }
}

namespace {

// The plane z = 0 over the box of a row, against which the strip's curve lies in the plane from
// x = -1 to 0 (within resabs a little beyond).
struct coi_row {
    char const *what;
    position O;
    vector e1, e2;
    bool stands;  // a coincident record, else one tracer point at an end
};

coi_row const coi_rows[] = {
    // The stretch ends inside the plane, where the curve lifts off it.
    {"ends inside", position(-3, -3, 0), vector(6, 0, 0), vector(0, 6, 0), false},
    // The stretch runs along the plane's edge y = 0.
    {"along an edge", position(-3, 0, 0), vector(6, 0, 0), vector(0, 3, 0), false},
    // The plane over x in [-1, 0]: the stretch crosses it from edge to edge.
    {"across", position(-1, -3, 0), vector(1, 0, 0), vector(0, 6, 0), true},
};

}  // namespace

// A coincident region of the curve intersector stands as a coincident stretch only when it
// crosses the other surface: one that ends inside it, or runs along its edge, is one point at
// an end of the stretch, from which the tracer follows the intersection.
TEST_F(SsiTest, CoincidentRegionsThatEndInsideOrRunAlongAnEdgeAreOnePoint) {
    for (coi_row const &w : coi_rows) {
        for (bool strip_first : {true, false}) {
            patch own(lifted_strip());
            patch pl(spline_plane(w.O, w.e1, w.e2));
            BOUNDED_SURFACE *a = strip_first ? own.bs.get() : pl.bs.get(), *b = strip_first ? pl.bs.get() : own.bs.get();
            open_ssi s(a, b, big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
            GEOMETRIC_BOUNDARY *edge = boundary_through(*own.bs, position(-0.5, 0, 0));
            ASSERT_NE(edge, nullptr);
            std::string const what = std::string(w.what) + (strip_first ? ", strip first" : ", plane first");
            s.process_ssi_boundary(*edge, 0);
            if (w.stands) {
                ASSERT_EQ(count(s.results()), 1) << what;
                curve const &c = *s.results()->int_curve;
                interval pr = c.param_range();
                position p0 = c.eval_position(pr.start_pt()), p1 = c.eval_position(pr.end_pt());
                // Along the first surface's normal across the second's: the strip's (0, -1, 0)
                // across the plane's (0, 0, 1) is -x.
                double const dir = strip_first ? -1.0 : 1.0;
                EXPECT_NEAR((p0 - position(dir > 0 ? -1 : 0, 0, 0)).len(), 0.0, 1e-9) << what;
                EXPECT_NEAR((p1 - position(dir > 0 ? 0 : -1, 0, 0)).len(), 0.0, 1e-9) << what;
                for (int k = 0; k <= 4; ++k) {
                    position P = c.eval_position(pr.interpolate(k / 4.0));
                    EXPECT_NEAR(P.y(), 0.0, 1e-9) << what;
                    EXPECT_NEAR(P.z(), 0.0, 1e-9) << what;
                }
                EXPECT_TRUE(all_points(s).empty()) << what;
            } else {
                EXPECT_EQ(count(s.results()), 0) << what;
                std::vector<position> pts = all_points(s);
                ASSERT_EQ(pts.size(), 1u) << what;
                position const &P = pts[0];
                EXPECT_NEAR(P.y(), 0.0, 1e-9) << what;
                EXPECT_NEAR(P.z(), 0.0, 1e-6) << what;
                EXPECT_LT(fmin(fabs(P.x() + 1), fabs(P.x())), 2e-3) << what;
            }
        }
    }
}

// An error at any evaluation while the general intersector's points are placed comes out with
// its number; the fixture checks the free lists and the sanitizer build the heap.
TEST_F(SsiTest, AnErrorOnTheCurveSurfaceIntersectorPathComesOutAndFreesEverything) {
    for (coi_row const &w : coi_rows) {
        if (w.stands)
            continue;  // a stretch without touching points evaluates nothing of the intersector
        patch own(lifted_strip());
        patch pl(spline_plane(w.O, w.e1, w.e2));
        GEOMETRIC_BOUNDARY *edge = boundary_through(*own.bs, position(-0.5, 0, 0));
        ASSERT_NE(edge, nullptr);
        int total = 0;
        {
            raising_ssi s(own.bs.get(), pl.bs.get(), big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
            s.process_ssi_boundary(*edge, 0);
            total = s.evaluations;
        }
        ASSERT_GE(total, 1) << w.what;
        for (int at = 1; at <= total; ++at) {
            raising_ssi s(own.bs.get(), pl.bs.get(), big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
            s.raise_at = at;
            EXPECT_EQ(raised_by([&] { s.process_ssi_boundary(*edge, 0); }), MATH_DOMAIN) << w.what << " at " << at;
        }
    }
}

