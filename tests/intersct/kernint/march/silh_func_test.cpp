// The silhouette functions on a spline sphere of radius 1 and on the exact sphere: the traced
// curves against the closed-form circles, the zero tolerances, the exclusion of subdivision
// nodes and the kind of curve made.

#include <gtest/gtest.h>
#include <math.h>

#include "intersct/kernint/march/silh_func.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/silh_int_cur.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/kernint/march/height_fn.h"

namespace {

using SilhFunc = CrossingsTest;

// Largest distance of the curve's points from the circle of radius r at height z.
double circle_error(curve const &c, double z, double r, int n = 100) {
    // The n + 1 samples include both ends of the range. Each sample counts the larger of its
    // height error and its radius error, not their root sum of squares, so the straight-line
    // distance can be up to sqrt(2) times the result.
    interval rg = c.param_range();
    double worst = 0;
    for (int i = 0; i <= n; ++i) {
        position P = c.eval_position(rg.start_pt() + rg.length() * i / n);
        worst = fmax(worst, fmax(fabs(P.z() - z), fabs(hypot(P.x(), P.y()) - r)));
    }
    return worst;
}

// The next link is read before the delete, because it goes with the record. A null list is
// accepted and does nothing.
void free_records(surf_surf_int *r) {
    while (r) {
        surf_surf_int *n = r->next;
        delete r;
        r = n;
    }
}

enum view_kind { parallel_view, perspective_view };

// taper is used by the parallel view only and eye by the perspective view only; the other kind's
// field is a filler.
struct silh_case {
    char const *what;
    view_kind kind;
    double taper;
    position eye;
    double z, r;  // the circle expected
};

surf_surf_int *march(SURF_FUNC &f) { return f.solve(); }

TEST_F(SilhFunc, SilhouettesOfASplineSphereAreTheirCircles) {
    // On the unit sphere the normal at P is P itself up to sign, which gives the circles directly.
    // A taper of 0.5 along z asks for N.z = 0.5, so z = 0.5 and r = sqrt(1 - 0.25) = sqrt(3)/2. An
    // eye at (0, 0, 3) asks for P % (E - P) = 3z - 1 = 0, so z = 1/3 and r = sqrt(1 - 1/9) =
    // sqrt(8)/3.
    silh_case const cases[] = {
        {"along z", parallel_view, 0.0, position(0, 0, 0), 0.0, 1.0},
        {"taper 0.5", parallel_view, 0.5, position(0, 0, 0), 0.5, sqrt(3.0) / 2},
        {"eye at (0, 0, 3)", perspective_view, 0.0, position(0, 0, 3), 1.0 / 3, sqrt(8.0) / 3},
    };
    for (silh_case const &c : cases) {
        SCOPED_TRACE(c.what);
        // All three circles lie inside the zone: their latitudes are 0, asin(0.5) = 0.52 and
        // asin(1/3) = 0.34, well short of 1.2. None is cut by an edge, which is why one periodic
        // record is expected for each.
        owned_patch p(spline_sphere_zone(-1.2, 1.2, 13, 25), par_box(interval(-1.2, 1.2), interval(0, TWO_PI)));
        box region(position(-2, -2, -2), position(2, 2, 2));
        std::unique_ptr<SURF_FUNC> f;
        if (c.kind == parallel_view)
            f.reset(new PARALLEL_SILH(p.bs.get(), z_axis, c.taper, region, 1e-3, 5, 0));
        else
            f.reset(new PERSPECTIVE_SILH(p.bs.get(), c.eye, region, 1e-3, 5, 0));
        surf_surf_int *r = march(*f);
        // This comes before free_records, which deletes the list here while f still exists.
        f->remove_results();
        ASSERT_EQ(record_count(r), 1);
        ASSERT_NE(r->int_curve, nullptr);
        // The taper's circle lies on the side the surface's normal gives it.
        position P0 = p.sf->eval_position(par_pos(0.0, 0.0));
        // The sign tells whether the normal points away from the centre. Outward gives 1 and a
        // circle at z = 0.5, inward gives -1 and one at z = -0.5. Without taper the sign does not
        // matter, since turning N round leaves N % d = 0 and N % (E - P) = 0 as they are.
        double side = p.sf->eval_normal(par_pos(0.0, 0.0)) % (P0 - position(0, 0, 0)) > 0 ? 1.0 : -1.0;
        EXPECT_LT(circle_error(*r->int_curve, c.taper ? side * c.z : c.z, c.r), 2e-3);
        EXPECT_TRUE(r->int_curve->periodic());
        free_records(r);
    }
}

TEST_F(SilhFunc, OptionChoosesTheKindOfCurve) {
    struct row {
        int option;
        view_kind kind;
    } const rows[] = {{1, parallel_view}, {1, perspective_view}, {0, parallel_view}, {0, perspective_view}};
    for (row const &rw : rows) {
        // The trace number holds both settings: 11 is the option on with the perspective view, 10
        // the option on with the parallel view, 1 and 0 the same views with it off.
        SCOPED_TRACE(rw.option * 10 + rw.kind);
        // The option has to be set before the march that reads it. It is popped straight after,
        // ahead of the assertions, because a failing ASSERT returns from the test and would leave
        // the value pushed for whatever runs next.
        silhouette_curves_option().push(rw.option);
        owned_patch p(spline_sphere_zone(-1.2, 1.2, 13, 25), par_box(interval(-1.2, 1.2), interval(0, TWO_PI)));
        box region(position(-2, -2, -2), position(2, 2, 2));
        std::unique_ptr<SURF_FUNC> f;
        if (rw.kind == parallel_view)
            f.reset(new PARALLEL_SILH(p.bs.get(), z_axis, 0.0, region, 1e-3, 5, 0));
        else
            f.reset(new PERSPECTIVE_SILH(p.bs.get(), position(0, 0, 3), region, 1e-3, 5, 0));
        surf_surf_int *r = march(*f);
        f->remove_results();
        silhouette_curves_option().pop();
        ASSERT_EQ(record_count(r), 1);
        // The cast of a null curve is null too, so the assertion below covers a missing curve as
        // well as one of another type.
        intcurve const *ic = dynamic_cast<intcurve const *>(r->int_curve);
        ASSERT_NE(ic, nullptr);
        int_cur const *def = &ic->get_int_cur();
        // Both types are tested in each row, so a curve of the wrong view fails as surely as a
        // plain one. With the option off neither cast may succeed.
        bool para = dynamic_cast<para_silh_int_cur const *>(def) != nullptr;
        bool persp = dynamic_cast<persp_silh_int_cur const *>(def) != nullptr;
        EXPECT_EQ(para, rw.option && rw.kind == parallel_view);
        EXPECT_EQ(persp, rw.option && rw.kind == perspective_view);
        // Off, the plain curve takes the parameter curves; on, the caller keeps copies.
        EXPECT_EQ(r->pcurve1 != nullptr, rw.option == 1);
        if (rw.option) {
            // The silhouette curve evaluates on the silhouette.
            interval rg = ic->param_range();
            for (int i = 0; i <= 10; ++i) {
                position P = ic->eval_position(rg.start_pt() + rg.length() * i / 10);
                // The normal is taken from the exact sphere, as the direction from the centre, and
                // not from the spline, so the check does not lean on the surface that was marched.
                // For the eye at (0, 0, 3) and P = (sqrt(8)/3, 0, 1/3), N % E = 1 and N % P = 1,
                // hence g = 0.
                unit_vector N = normalise(P - position(0, 0, 0));
                double g = rw.kind == parallel_view ? N % z_axis : N % (position(0, 0, 3) - P);
                EXPECT_NEAR(g, 0.0, 5e-3);
            }
        }
        free_records(r);
    }
}

TEST_F(SilhFunc, ZeroTolerances) {
    owned_patch p(unit_sphere(), par_box(interval(-1.2, 1.2), interval(-1.0, 1.5)));
    box small(position(-1, -1, -1), position(1, 1, 1)), big(position(-20, -20, -20), position(20, 20, 20));
    box const all(unbounded_interval(), unbounded_interval(), unbounded_interval());
    // Diagonal of a cube of side 40, about 69.3. The expected values below equal resnor times the
    // largest of 10, the box diagonal and the distance of the eye from the box's middle. The
    // corner eye is only 34.6 from the middle, so the diagonal still decides; the small box has a
    // diagonal of 3.46, so 10 holds until the eye is 30 away.
    double big_diag = sqrt(3.0) * 40;
    struct row {
        char const *what;
        box const *region;
        position eye;
        double expect;
    } const rows[] = {
        {"eye inside", &big, position(1, 2, 3), big_diag * resnor},
        {"eye at a corner", &big, position(20, 20, 20), big_diag * resnor},
        {"eye 3 from the middle", &small, position(0, 0, 3), 10 * resnor},
        {"eye 30 from the middle", &small, position(0, 30, 0), 30 * resnor},
        // An unbounded box has no size to scale by: the least scale.
        {"unbounded box", &all, position(1, 2, 3), 10 * resnor},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        PERSPECTIVE_SILH f(p.bs.get(), r.eye, *r.region, 1e-3, 5, 0);
        // The allowance is a fraction of the expected value, so that it stays meaningful at the
        // size of resnor.
        EXPECT_NEAR(f.epsilon(), r.expect, 1e-12 * r.expect);
        EXPECT_EQ(f.order_elevation(), 1);
    }
    // A parallel view has no eye distance to count, and the diagonal of 3.46 is below 10, so the
    // least scale applies.
    PARALLEL_SILH g(p.bs.get(), z_axis, 0.0, small, 1e-3, 5, 0);
    EXPECT_DOUBLE_EQ(g.epsilon(), 10 * resnor);
    EXPECT_EQ(g.order_elevation(), 1);
}

TEST_F(SilhFunc, NodesThatCannotHoldASilhouette) {
    // A cap about the north pole: every normal within 10 degrees of z.
    owned_patch p(unit_sphere(), par_box(interval(1.4, 1.5), interval(-1.0, 1.0)));
    BISPAN *node = p.bs->root();
    ASSERT_NE(node, nullptr);
    box const &nb = node->bx();
    box region(position(-2, -2, -2), position(2, 2, 2));
    // An answer of 1 says that no root is possible, 0 only that one could not be ruled out. Along
    // x the normal's component runs from cos(1.5) cos(1) = 0.04 to cos(1.4) = 0.17 and does not
    // vanish on the cap, yet the node is kept. From an eye at (0, 0, 10), N % (E - P) = 10 sin u -
    // 1 is at least 8.8, and the node is dropped.
    struct row {
        char const *what;
        bool parallel;
        vector dir;
        position eye;
        int excluded;
    } const rows[] = {
        {"parallel along z", true, vector(0, 0, 1), position(0, 0, 0), 1},
        {"parallel along -z", true, vector(0, 0, -1), position(0, 0, 0), 1},
        {"parallel along x", true, vector(1, 0, 0), position(0, 0, 0), 0},
        {"eye far above", false, vector(0, 0, 0), position(0, 0, 10), 1},
        {"eye far to the side", false, vector(0, 0, 0), position(10, 0, 1), 0},
        {"eye in the node", false, vector(0, 0, 0), nb.mid(), 0},
        {"eye at a corner of the node", false, vector(0, 0, 0), nb.high(), 0},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        if (r.parallel) {
            PARALLEL_SILH f(p.bs.get(), normalise(r.dir), 0.0, region, 1e-3, 5, 0);
            EXPECT_EQ(f.no_root_in_bispan(*node), r.excluded);
        } else {
            // An eye inside the node's box or on its corner has no bounded cone of view directions
            // towards the node, so those rows must come back as not excluded.
            PERSPECTIVE_SILH f(p.bs.get(), r.eye, region, 1e-3, 5, 0);
            EXPECT_EQ(f.no_root_in_bispan(*node), r.excluded);
        }
    }
}

}  // namespace
