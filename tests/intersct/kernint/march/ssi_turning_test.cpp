// Boundary curves touching the other surface: where the two surfaces are tangent nearby, the
// tangency becomes the tracer's terminator; where they are not (or the tangency lies outside
// either surface), the touching point becomes a help point or an isolated point by side.
#include <gtest/gtest.h>

#include <memory>

#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/sphere.h"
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

// The points found are those wanted, in any order, each within tol.
void expect_points(std::vector<position> const &got, std::vector<position> const &want, char const *what,
                   double tol = 1e-6) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (position const &w : want) {
        bool found = false;
        for (position const &g : got)
            found = found || (g - w).len() < tol;
        EXPECT_TRUE(found) << what << " (" << w.x() << ", " << w.y() << ", " << w.z() << ")";
    }
}

// The torus of major radius 3 and minor radius 1 about the z axis; bounded away from the major
// angle 0 by v0 when given.
patch ring(double v0 = 0.0) {
    torus *t = new torus(position(0, 0, 0), unit_vector(0, 0, 1), 3.0, 1.0);
    if (v0 > 0)
        return patch(t, par_box(t->param_range_u(), interval(v0, two_pi - v0)));
    return patch(t);
}

double const r5 = sqrt(5.0);

}  // namespace

// The plane x = 2 is tangent to the torus at its inner equator point (2, 0, 0), a saddle of the
// torus, where the intersection crosses itself (z = +-y / sqrt 2 to first order). The plane's
// edge z = 1 touches the torus at (2, +-sqrt 5, 1) on its top circle, across the torus normal.
// From either touching point the function's turning point is the tangency: one terminator there.
// On an edge that is an end of the plane's own parameter range (the spline form over [0, 1]^2)
// the turning point may be an artefact of that end, so the touching points stay help points too.
TEST_F(SsiTest, TouchingBoundaryNearATangencyGivesItsTerminator) {
    struct row {
        bool own_end;  // the edge ends the plane's own parameters
    } const rows[] = {{false}, {true}};
    for (row const &w : rows) {
        for (bool plane_base : {true, false}) {
            patch pl = w.own_end ? patch(spline_plane(position(2, -3, -5), vector(0, 6, 0), vector(0, 0, 6)))
                                 : plane_patch(position(2, 0, -2), unit_vector(1, 0, 0), 3.0);
            patch to = ring();
            BOUNDED_SURFACE *a = plane_base ? pl.bs.get() : to.bs.get(), *b = plane_base ? to.bs.get() : pl.bs.get();
            open_ssi s(a, b, big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
            GEOMETRIC_BOUNDARY *edge = boundary_through(*pl.bs, position(2, 0, 1));
            ASSERT_NE(edge, nullptr);
            s.process_ssi_boundary(*edge, 0);
            std::string const what = std::string(w.own_end ? "own end" : "bounded") + (plane_base ? ", plane base" : ", torus base");
            expect_points(points(s.terminator_list()), {position(2, 0, 0)}, (what + ": terminators").c_str());
            if (w.own_end)
                expect_points(points(s.help_point_list()), {position(2, r5, 1), position(2, -r5, 1)},
                              (what + ": help points").c_str());
            else
                EXPECT_EQ(s.help_point_list(), nullptr) << what;
            EXPECT_EQ(s.isolated_point_list(), nullptr) << what;
            EXPECT_EQ(s.entry_point_list(), nullptr) << what;
            EXPECT_EQ(s.exit_point_list(), nullptr) << what;
        }
    }
}

// Without a tangency in reach (outside the plane, or outside the torus bounded away from it),
// a touching point stays where it is: a help point when the intersection lies on the plane's
// side of the edge (z <= 1), an isolated point when the plane lies beyond (z >= 1).
TEST_F(SsiTest, TouchingBoundaryWithoutATangencyIsAHelpOrIsolatedPoint) {
    struct row {
        char const *what;
        position root;
        double half;
        double v0;  // torus bounded away from the tangency's major angle 0
        bool help;
        std::vector<position> at;
    } const rows[] = {
        {"tangency off the plane, plane below", position(2, 2.5, -0.5), 1.5, 0.0, true, {position(2, r5, 1)}},
        {"tangency off the plane, plane above", position(2, 2.5, 2.5), 1.5, 0.0, false, {position(2, r5, 1)}},
        {"tangency off the torus", position(2, 0, -2), 3.0, 0.5, true, {position(2, r5, 1), position(2, -r5, 1)}},
    };
    for (row const &w : rows) {
        for (bool plane_base : {true, false}) {
            patch pl = plane_patch(w.root, unit_vector(1, 0, 0), w.half);
            patch to = ring(w.v0);
            BOUNDED_SURFACE *a = plane_base ? pl.bs.get() : to.bs.get(), *b = plane_base ? to.bs.get() : pl.bs.get();
            open_ssi s(a, b, big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
            GEOMETRIC_BOUNDARY *edge = boundary_through(*pl.bs, position(2, w.root.y(), 1));
            ASSERT_NE(edge, nullptr) << w.what;
            s.process_ssi_boundary(*edge, 0);
            std::string const what = std::string(w.what) + (plane_base ? ", plane base" : ", torus base");
            expect_points(points(w.help ? s.help_point_list() : s.isolated_point_list()), w.at, what.c_str());
            EXPECT_EQ(w.help ? s.isolated_point_list() : s.help_point_list(), nullptr) << what;
            EXPECT_EQ(s.terminator_list(), nullptr) << what;
            EXPECT_EQ(s.entry_point_list(), nullptr) << what;
            EXPECT_EQ(s.exit_point_list(), nullptr) << what;
        }
    }
}

namespace {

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

// An error at any evaluation of the turning-point searches comes out with its number; the
// fixture checks the free lists and the sanitizer build the heap.
TEST_F(SsiTest, AnErrorInATurningPointSearchComesOutAndFreesEverything) {
    for (bool own_end : {false, true}) {
        patch pl = own_end ? patch(spline_plane(position(2, -3, -5), vector(0, 6, 0), vector(0, 0, 6)))
                           : plane_patch(position(2, 0, -2), unit_vector(1, 0, 0), 3.0);
        patch to = ring();
        GEOMETRIC_BOUNDARY *edge = boundary_through(*pl.bs, position(2, 0, 1));
        ASSERT_NE(edge, nullptr);
        int total = 0;
        {
            raising_ssi s(pl.bs.get(), to.bs.get(), big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
            s.process_ssi_boundary(*edge, 0);
            ASSERT_NE(s.terminator_list(), nullptr);
            total = s.evaluations;
        }
        ASSERT_GT(total, 4);
        for (int at = 1; at <= total; at += (total > 60 ? total / 30 : 1)) {
            raising_ssi s(pl.bs.get(), to.bs.get(), big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
            s.raise_at = at;
            EXPECT_EQ(raised_by([&] { s.process_ssi_boundary(*edge, 0); }), MATH_DOMAIN) << own_end << " at " << at;
        }
    }
}

namespace {
class tp_ssi : public open_ssi {
public:
    using open_ssi::open_ssi;
    using SSI::turning_point_made;
};
}  // namespace

// The turning point found from a value near a tangency of the two surfaces, off the
// intersection at distance `off` from the contact: the unit sphere resting on the plane x = 0 at
// the origin (an isolated contact) gives an isolated point at the contact, which stands for the
// value only when the two are one point; the cylinder of radius 1 along y lying on z = 0 (a line
// of contact) gives a terminator on the line, which does.
TEST_F(SsiTest, TurningPointAtAnIsolatedOrALineContact) {
    struct Case {
        char const *what;
        bool sphere;
        double off;
        int done;
    } const cases[] = {
        {"sphere, at the contact", true, 0.0, 1},
        {"sphere, 1e-7 from it", true, 1e-7, 1},
        {"sphere, 0.3 from it", true, 0.3, 0},
        {"cylinder, on the line", false, 0.0, 1},
        {"cylinder, 0.05 from it", false, 0.05, 1},
        {"cylinder, 0.3 from it", false, 0.3, 1},
    };
    for (Case const &c : cases) {
        patch pl = plane_patch(position(0, 0, 0), unit_vector(c.sphere ? 1 : 0, 0, c.sphere ? 0 : 1), 2.0);
        patch other = c.sphere ? patch(new sphere(position(1, 0, 0), 1.0))
                               : patch(new cone(position(0, 0, 1), unit_vector(0, 1, 0), vector(0, 0, -1), 1.0, 0.0, 1.0),
                                       par_box(interval(-3, 3), interval(-M_PI, M_PI)));
        tp_ssi s(pl.bs.get(), other.bs.get(), big_box(), 1e-4, resabs, 5, 0, 1, 0.0, 0.0);
        // The value: a plane point and the nearest point of the other surface.
        position const X = c.sphere ? position(0, 0.3 * c.off, c.off) : position(c.off, 0.3 * c.off, 0);
        position const Y = c.sphere ? position(1, 0, 0) + normalise(X - position(1, 0, 0))
                                    : position(X.x(), X.y(), 1) + normalise(vector(X.x(), 0, -1));
        SSI_FVAL &v = s.ssi_fval();
        v.base().overwrite(pl.sf->param(X), 99, 99);
        v.other().overwrite(other.sf->param(Y), 99, 99);
        ASSERT_TRUE(s.evaluate(v)) << c.what;
        std::unique_ptr<FVAL_2V> k(v.copy());
        EXPECT_EQ(s.turning_point_made(*pl.bs->geometric_boundary(0), *k, 0.01), c.done) << c.what;
        if (c.sphere) {
            expect_points(points(s.isolated_point_list()), {position(0, 0, 0)}, c.what);
            EXPECT_EQ(s.terminator_list(), nullptr) << c.what;
        } else {
            std::vector<position> const t = points(s.terminator_list());
            ASSERT_EQ(t.size(), 1u) << c.what;
            EXPECT_NEAR(t[0].x(), 0.0, 1e-6) << c.what;
            EXPECT_NEAR(t[0].z(), 0.0, 1e-6) << c.what;
            EXPECT_EQ(s.isolated_point_list(), nullptr) << c.what;
        }
        EXPECT_EQ(s.help_point_list(), nullptr) << c.what;
    }
}
