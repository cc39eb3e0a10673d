/*
 * Takes lines of constant parameter from analytic surfaces inside a box and checks the
 * surf_surf_int records that come back. The first test runs a table of surfaces and compares each
 * record's curve, end terminators and parameter curve with the surface's own evaluation and with
 * closed-form geometry. The other two follow one list through successive calls: new records go
 * behind the head, and a degenerate line at a cone's apex adds none. The calls change the list
 * pointer and the auxiliary surface pointer they are given, so each test seeds both beforehand and
 * frees the whole chain at the end.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <memory>

#include "intersct/zk_husk/utils/param_line.h"
#include "intersct/zk_husk/utils/trim_curves.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"

namespace {

using ParamLine = CrossingsTest;

double const pi = 3.14159265358979323846;

// The distance of p from the box's boundary faces (0 when it lies on one).
double off_box_boundary(box const &b, position const &p) {
    // HUGE_VAL lets the first distance win whatever its size. The distances are to the planes that
    // hold the six faces, so p is expected within the box or on it: in the box 0..2, 0..2, -1..1
    // the point (0, 1, 0) gives 0 and the centre (1, 1, 0) gives 1.
    double best = HUGE_VAL;
    interval const r[3] = {b.x_range(), b.y_range(), b.z_range()};
    for (int a = 0; a < 3; ++a) {
        best = fmin(best, fabs(p.coordinate(a) - r[a].start_pt()));
        best = fmin(best, fabs(p.coordinate(a) - r[a].end_pt()));
    }
    return best;
}

TEST_F(ParamLine, LinesOfEachKindOfSurface) {
    struct Case {
        char const *what;
        std::function<surface *()> make;
        // When true, v is held at the value from at and u runs along the line; when false, u is
        // held and v runs.
        bool along_u;
        // The value at which the line is taken, from the surface's ranges in the box.
        std::function<double(surface const &, box const &)> at;
        box region;
        // The type number the curve must report: 1 in the rows with a straight line, 2 in those
        // with a circular one.
        int curve_type;
        int terms;  // 0 none, 2 both
        // Independent truth: a point of the line, given its parameter.
        std::function<void(position const &, double)> on_line;
    } const cases[] = {
        {"plane, the u line at v = 1", [] { return new plane(position(0, 0, 0), z_axis); }, true,
         [](surface const &, box const &) { return 1.0; }, box(interval(0, 2), interval(0, 2), interval(-1, 1)), 1, 2,
         [](position const &p, double) { EXPECT_NEAR(p.z(), 0.0, 1e-12); }},
        {"cylinder seam", [] { return new cone(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0); }, true,
         [](surface const &s, box const &b) { return s.param_range_v(b).start_pt(); },
         box(interval(-1, 1), interval(-1, 1), interval(0, 3)), 1, 2,
         [](position const &p, double) {
             // The generator at the start of the angle range, -pi: x = -1, y = 0.
             EXPECT_NEAR(p.x(), -1.0, 1e-9);
             EXPECT_NEAR(p.y(), 0.0, 1e-9);
         }},
        {"sphere seam", [] { return new sphere(position(0, 0, 0), 2.0); }, true,
         [](surface const &s, box const &b) { return s.param_range_v(b).start_pt(); },
         box(interval(-2, 2), interval(-2, 2), interval(-2, 2)), 2, 2,
         [](position const &p, double) {
             // Three conditions pin down the half circle: length 2 puts p on the sphere, y = 0
             // puts it in the plane of the seam, and x <= 0 picks longitude -pi rather than 0.
             EXPECT_NEAR((p - position(0, 0, 0)).len(), 2.0, 1e-9);
             EXPECT_NEAR(p.y(), 0.0, 1e-9) << "the meridian at longitude -pi";
             EXPECT_LE(p.x(), 1e-9);
         }},
        {"torus, the v line at the start of u", [] { return new torus(position(0, 0, 0), z_axis, 3.0, 1.0); }, false,
         [](surface const &s, box const &b) { return s.param_range_u(b).start_pt(); },
         box(interval(-4, 4), interval(-4, 4), interval(-1, 1)), 2, 0,
         [](position const &p, double) {
             // Tube angle -pi: the inner equator.
             EXPECT_NEAR(p.z(), 0.0, 1e-9);
             // Major radius 3 less tube radius 1 leaves 2.
             EXPECT_NEAR(sqrt(p.x() * p.x() + p.y() * p.y()), 2.0, 1e-9);
         }},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<surface> sf(c.make());
        double const at = c.at(*sf, c.region);
        surf_surf_int *list = nullptr;
        // Seeded with a real surface, so that finding null afterwards proves the call wrote to it.
        surface *aux = sf.get();
        if (c.along_u)
            zk_surface_u_param_line(*sf, at, c.region, list, aux);
        else
            zk_surface_v_param_line(*sf, at, c.region, list, aux);
        EXPECT_EQ(aux, nullptr) << "no auxiliary surface";
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->next, nullptr);
        curve const *line = list->int_curve;
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->type(), c.curve_type);
        EXPECT_EQ(list->pcurve1 != nullptr, line->pcur_present(1) != 0) << "the line's first parameter curve";
        // The line's parameter is the surface parameter along it.
        interval const run = c.along_u ? sf->param_range_u(c.region) : sf->param_range_v(c.region);
        // Both ends are included as well as two inner points; on a range from 0 to 3, s = 0.3
        // gives t = 0.9.
        for (double s : {0.0, 0.3, 0.8, 1.0}) {
            double const t = run.start_pt() + s * run.length();
            position const p = line->eval_position(t);
            position const q = sf->eval_position(c.along_u ? par_pos(t, at) : par_pos(at, t));
            EXPECT_LT((p - q).len(), 1e-9) << s;
            c.on_line(p, t);
        }
        // The torus line closes on itself, so it has no ends to mark.
        if (c.terms == 0) {
            EXPECT_EQ(list->start_term, nullptr);
            EXPECT_EQ(list->end_term, nullptr);
        } else {
            ASSERT_NE(list->start_term, nullptr);
            ASSERT_NE(list->end_term, nullptr);
            EXPECT_LT((list->start_term->point - line->eval_position(run.start_pt())).len(), 1e-9);
            EXPECT_LT((list->end_term->point - line->eval_position(run.end_pt())).len(), 1e-9);
            // The two terminators must be different ends. The shortest line that has them is the
            // plane's, 2 long; the cylinder's is 3 and the sphere's poles are 4 apart.
            EXPECT_GT((list->start_term->point - list->end_term->point).len(), 1.0);
            if (c.curve_type == 1) {
                // The ends of a straight line's range lie where it leaves the box.
                EXPECT_LT(off_box_boundary(c.region, list->start_term->point), 1e-9);
                EXPECT_LT(off_box_boundary(c.region, list->end_term->point), 1e-9);
            } else {
                // The sphere's meridian ends at its poles.
                EXPECT_NEAR(fabs(list->start_term->point.z()), 2.0, 1e-9);
                EXPECT_NEAR(fabs(list->end_term->point.z()), 2.0, 1e-9);
            }
        }
        zk_delete_ss_list(list);
    }
}

TEST_F(ParamLine, RecordsAreAppendedInCallOrder) {
    torus const tor(position(0, 0, 0), z_axis, 3.0, 1.0);
    box const region(interval(-4, 4), interval(-4, 4), interval(-1, 1));
    surf_surf_int *list = nullptr;
    surface *aux_u = nullptr, *aux_v = nullptr;
    zk_surface_u_param_line(tor, tor.param_range_v(region).start_pt(), region, list, aux_u);
    // Kept from before the second call, to show that the head is unchanged and the new record
    // hangs behind it.
    surf_surf_int *const first = list;
    zk_surface_v_param_line(tor, tor.param_range_u(region).start_pt(), region, list, aux_v);
    ASSERT_EQ(list, first) << "the head stays";
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->next, nullptr);
    // The u line is a tube circle (about a point of radius 3), the v line a circle about the axis.
    position const p = first->int_curve->eval_position(0.3), q = first->next->int_curve->eval_position(0.3);
    double const rho_p = sqrt(p.x() * p.x() + p.y() * p.y()), rho_q = sqrt(q.x() * q.x() + q.y() * q.y());
    EXPECT_NEAR((rho_p - 3.0) * (rho_p - 3.0) + p.z() * p.z(), 1.0, 1e-9);
    // The v line is taken where u starts, on the inner equator, hence 3 - 1 = 2.
    EXPECT_NEAR(rho_q, 2.0, 1e-9);
    EXPECT_NEAR(q.z(), 0.0, 1e-9);
    zk_delete_ss_list(list);
}

TEST_F(ParamLine, TheConesApexHasNoVLine) {
    // Radius 1 at z = 0 closing to an apex at z = 1.
    cone const co(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, -sqrt(0.5), sqrt(0.5));
    // The apex parameter comes from the cone itself. The next line makes sure that it evaluates to
    // the apex at an arbitrary v, since there the whole v line shrinks to one point.
    double const apex_u = co.param(position(0, 0, 1)).u;
    ASSERT_LT((co.eval_position(par_pos(apex_u, 0.4)) - position(0, 0, 1)).len(), 1e-9);
    box const region(interval(-1, 1), interval(-1, 1), interval(0, 1));
    // A real record with its own curve, so that the list is not empty and the ordinary delete can
    // free it with the rest.
    surf_surf_int *const sentinel = new surf_surf_int(new straight(position(0, 0, 0), x_axis), nullptr, nullptr, nullptr);
    surf_surf_int *list = sentinel;
    // The address is just a recognisable non-null value: it is compared below and not followed.
    surface *aux = reinterpret_cast<surface *>(sentinel);
    zk_surface_v_param_line(co, apex_u, region, list, aux);
    EXPECT_EQ(list, sentinel);
    EXPECT_EQ(list->next, nullptr);
    EXPECT_EQ(aux, reinterpret_cast<surface *>(sentinel)) << "left alone";
    // Away from the apex, a circle is appended behind the sentinel.
    zk_surface_v_param_line(co, 0.5 * apex_u, region, list, aux);
    // At half the apex parameter the radius is not zero, so this call must add a record and also
    // clear aux, which the apex call left as it was.
    ASSERT_NE(sentinel->next, nullptr);
    EXPECT_EQ(sentinel->next->int_curve->type(), 2);
    EXPECT_EQ(aux, nullptr);
    zk_delete_ss_list(list);
    // A null list is accepted.
    zk_delete_ss_list(nullptr);
}

}  // namespace
