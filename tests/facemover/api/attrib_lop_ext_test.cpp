/*
 * Drives the attributes that sit on a curve or surface during a face move and remember its initial
 * range and box, to see when geometry is grown, cut back or left alone. A case builds small
 * geometry inside a trial, attaches an attribute, sets a working range or box on it, then calls
 * extend or trim and reads the geometry back. Curve growth is observed through the file-wide
 * request list, which has to be cleared before each count. The later cases cover how the
 * attributes end, their refusal to be saved or copied, and the mending of pcurves on a periodic
 * surface.
 */
#include <gtest/gtest.h>
#include <stdio.h>

#include <vector>

#include "facemover/api/attrib_lop_ext.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/tweak.h"
#include "intersct/kernint/extend/extend_registry.h"
#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "kernel/kernutil/spline/bs3_surface_make_sur.h"
#include "kernel/kerngeom/splsur/spline.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using obri_test::trial;

using LopExtension = FacemoverTest;

// A straight extender that records what it is handed and grows the line to it.
std::vector<interval> requests;
// Returns the request unchanged, so the caller is told that the whole range was reached. The old
// limits are dropped before the new ones are set.
interval recording_extender(curve &cu, interval const &request, int, extension_info &) {
    requests.push_back(request);
    cu.unlimit();
    cu.limit(request);
    return request;
}

// The line starts from the origin with a unit direction along x, so a parameter equals the x
// coordinate. The tests rely on this when they compare boxes in space with parameter ranges.
CURVE *line_over(double a, double b) {
    straight s(position(0, 0, 0), unit_vector(1, 0, 0));
    s.limit(interval(a, b));
    return make_curve(s);
}

// With only the box estimated beyond the curve's, each parameter value of its range grows by a
// tenth; a working range equal to the initial one is set back and nothing is extended.
TEST_F(LopExtension, CurveExtendedFromItsBoxOrItsRange) {
    curve_extend_calculator reg(1, recording_extender);
    struct row {
        double a, b;
        // A tenth of each value's size is added at both ends, so a negative start moves up: -5 +
        // 0.5 = -4.5, while 5 becomes 5.5 and 0 stays 0.
        double want_a, want_b;
    } const rows[] = {{0, 10, 0, 11}, {-5, 5, -4.5, 5.5}};
    for (row const &r : rows) {
        trial([&] {
            requests.clear();
            CURVE *c = line_over(r.a, r.b);
            int ok = 0;
            ATTRIB_LOP_CURVE_EXT *a = new ATTRIB_LOP_CURVE_EXT(c, nullptr, ok);
            EXPECT_EQ(ok, 1);
            EXPECT_EQ(a->curv(), c);
            EXPECT_NEAR(a->orig_tbox().start_pt(), r.a, resnor);
            EXPECT_NEAR(a->orig_mbox().x_range().end_pt(), r.b, resabs);
            // No working range has been set yet, so the first extend has no estimate to act on;
            // its 1 means success, not that something grew.
            EXPECT_TRUE(a->tbox().empty());
            EXPECT_EQ(a->extend(), 1);
            EXPECT_TRUE(requests.empty()) << "the box reaches no further";
            // The box only triggers the growth and does not size it: in the second row it reaches
            // from -6 to 6, yet the range asked for is [-4.5, 5.5].
            a->set_mbox(box(position(r.a - 1, 0, 0), position(r.b + 1, 0, 0)));
            EXPECT_EQ(a->extend(), 1);
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_NEAR(requests[0].start_pt(), r.want_a, resnor) << r.a;
            EXPECT_NEAR(requests[0].end_pt(), r.want_b, resnor) << r.b;
        });
    }
    trial([] {
        requests.clear();
        CURVE *c = line_over(0, 10);
        int ok = 0;
        ATTRIB_LOP_CURVE_EXT *a = new ATTRIB_LOP_CURVE_EXT(c, nullptr, ok);
        // Half of resnor beyond the end is within tolerance and counts as equal to the initial
        // range.
        a->set_tbox(interval(0, 10 + 0.5 * resnor));
        EXPECT_EQ(a->extend(), 1);
        EXPECT_TRUE(requests.empty());
        // The zero tolerance demands exactly 10, so a leftover of half resnor would fail here.
        EXPECT_NEAR(a->tbox().end_pt(), 10, 0.0) << "set back to the initial range";
        // A working range that really differs is requested as it stands, without the added tenth.
        a->set_tbox(interval(-2, 12));
        EXPECT_EQ(a->extend(), 1);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_NEAR(requests[0].start_pt(), -2, resnor);
        EXPECT_NEAR(requests[0].end_pt(), 12, resnor);
    });
}

// Trimming keeps the initial range and what the edges use: [2, 3] of [0, 10] keeps [0, 10];
// grown to [-5, 15], it is cut back to [0, 10].
TEST_F(LopExtension, CurveTrimmedBackToTheInitialRange) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(2, 0, 0), position(3, 1, 1));
        EDGE *e = b.edges[0];
        // Edge 0 has to lie along the x axis, because its curve is about to be replaced by a line
        // on that axis. Its start at x = 2 then has parameter 2.
        ASSERT_EQ(e->start()->geometry()->coords().x(), 2.0);
        CURVE *c = line_over(0, 10);
        e->set_geometry(c);
        int ok = 0;
        ATTRIB_LOP_CURVE_EXT *a = new ATTRIB_LOP_CURVE_EXT(c, nullptr, ok);
        a->edge_add(e);
        EXPECT_EQ(a->edge_count(), 1);
        EXPECT_EQ(a->edge(0), e);
        EXPECT_EQ(a->trim(), 1);
        interval r = c->equation().param_range();
        EXPECT_NEAR(r.start_pt(), 0, resnor);
        EXPECT_NEAR(r.end_pt(), 10, resnor);
        // The curve is grown directly, without telling the attribute, which took its initial range
        // at construction. Trimming has to remove 5 at each end.
        c->equation_for_update().unlimit();
        c->equation_for_update().limit(interval(-5, 15));
        EXPECT_EQ(a->trim(), 1);
        r = c->equation().param_range();
        EXPECT_NEAR(r.start_pt(), 0, resnor);
        EXPECT_NEAR(r.end_pt(), 10, resnor);
    });
}

// A surface whose estimate set only a box in space cannot be grown when that box reaches
// beyond its own; within it there is nothing to do.
TEST_F(LopExtension, SurfaceWithOnlyASpaceBox) {
    trial([] {
        plane square(position(0, 0, 0), unit_vector(0, 0, 1));
        // An unlimited plane has no finite box, and the comparisons below need one to lie within
        // or reach beyond.
        square.limit_u(interval(0, 1));
        square.limit_v(interval(0, 1));
        SURFACE *s = make_surface(square);
        int ok = 0;
        ATTRIB_LOP_SURFACE_EXT *a = new ATTRIB_LOP_SURFACE_EXT(s, nullptr, ok);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(a->surf(), s);
        EXPECT_EQ(s->use_count(), 1) << "the attribute holds one use";
        EXPECT_EQ(find_lop_attrib(s), a);
        ASSERT_TRUE(a->orig_mbox().x_range().finite());
        EXPECT_TRUE(a->pbox().u_range().empty());
        EXPECT_EQ(a->extend(), 1);
        box within = a->orig_mbox();
        a->set_mbox(within);
        EXPECT_EQ(a->extend(), 1);
        box beyond = a->orig_mbox();
        // The point lies in the plane but outside the unit square, so only the extent is exceeded.
        // With no parameter box to say how far to grow, extend reports failure with 0.
        beyond |= box(position(5, 5, 0));
        a->set_mbox(beyond);
        EXPECT_EQ(a->extend(), 0);
        // The test takes its own use first. Otherwise losing the attribute would give back the
        // last one, and the surface could not be examined afterwards.
        s->add();
        a->lose();
        EXPECT_EQ(s->use_count(), 1) << "losing gives the use back";
        s->remove();
    });
}

TEST_F(LopExtension, SavingAndCopyingAreRefused) {
    int const refused = lop_code("LOP_TWK_BAD_OP_ON_ATT");
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        int ok = 0;
        // The pointers are not kept: the attributes belong to the geometry they are attached to,
        // and the save and the copy meet them by walking down from the body.
        new ATTRIB_LOP_CURVE_EXT(b.edges[0]->geometry(), nullptr, ok);
        new ATTRIB_LOP_SURFACE_EXT(b.faces[0]->geometry(), nullptr, ok);
        FILE *fp = tmpfile();
        ENTITY_LIST list;
        list.add(b.body);
        EXPECT_EQ(api_save_entity_list(fp, 1, list).error_number(), refused);
        fclose(fp);
        BODY *copy = nullptr;
        EXPECT_EQ(api_copy_body(b.body, copy).error_number(), refused);
    });
}

// Deleting an operation whose tools are held loses the surface attributes of its tools.
TEST_F(LopExtension, TheOperationLosesItsToolsAttributes) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        SURFACE *tool = make_surface(plane(position(0, 0, 3), unit_vector(0, 0, 1)));
        // This use keeps the surface alive past the end of the operation, so that it can still be
        // asked for its attribute.
        tool->add();
        {
            int ok = 0;
            TWEAK t(1, &b.faces[5], &tool, 0, nullptr, position(0, 0, 0), position(0, 0, 0), ok);
            ASSERT_EQ(t.check(), 1);
            new ATTRIB_LOP_SURFACE_EXT(t.tool_surface(0), &t, ok);
            // Confirms that the attribute was attached, so that finding none after the block shows
            // it was lost. The operation is destroyed at the closing brace.
            ASSERT_NE(find_lop_attrib(t.tool_surface(0)), nullptr);
        }
        EXPECT_EQ(find_lop_attrib(tool), nullptr);
        EXPECT_EQ(tool->use_count(), 1);
        tool->remove();
    });
}

// The unit cylinder's face (a periodic spline) bounded by the circle z = 0 in two halves, their pcurves fitted,
// the second one period off the first (the fit's own jump at the seam, or one made) and shared with another holder: the box walk copies
// it and shifts the copy back to join the first.
TEST_F(LopExtension, PcurvesJumpingByAPeriodAreShiftedToJoin) {
    trial([] {
        using obri_test::lop_detail::loop_of;
        CURVE *circle = new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
        VERTEX *v0 = new VERTEX(new APOINT(position(1, 0, 0))), *v1 = new VERTEX(new APOINT(position(-1, 0, 0)));
        // Both edges run forward on the one circle: a1 from (1, 0, 0) through positive y to (-1,
        // 0, 0), a2 on through negative y back to the start.
        EDGE *a1 = new EDGE(v0, v1, circle, 0), *a2 = new EDGE(v1, v0, circle, 0);
        // The cylinder as a periodic B-spline: only parametric surfaces carry pcurves to mend.
        cone const cyl(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, 1.0);
        par_box const whole = cyl.param_range();
        // The cylinder is unbounded along its axis, but the fit needs a finite patch. An infinite
        // range becomes [-1, 1], whichever parameter it belongs to.
        interval const u = whole.u_range().finite() ? whole.u_range() : interval(-1, 1);
        interval const v = whole.v_range().finite() ? whole.v_range() : interval(-1, 1);
        double achieved = 0;
        bs3_surface fit = bs3_surface_make_sur(cyl, NULL_REF, 1e-7, achieved, par_box(u, v));
        ASSERT_NE(fit, nullptr);
        if (cyl.periodic_u())
            bs3_surface_set_periodic_u(fit);
        if (cyl.periodic_v())
            bs3_surface_set_periodic_v(fit);
        FACE *side = new FACE(loop_of({a1, a2}, {0, 0}), nullptr, make_surface(spline(fit)), 0);
        // The cap uses the same edges reversed and in the opposite order, which gives each edge a
        // coedge on both faces.
        FACE *cap = new FACE(loop_of({a2, a1}, {1, 1}), nullptr, new PLANE(position(0, 0, 0), unit_vector(0, 0, -1)), 0);
        side->set_next(cap);
        new BODY(new LUMP(new SHELL(side, nullptr, nullptr), nullptr));
        obri_test::lop_detail::fit_pcurves(side);
        surface const &sf = side->geometry()->equation();
        ASSERT_TRUE(sf.periodic_u() || sf.periodic_v());
        // One whole period in the periodic direction and nothing in the other, so a shifted pcurve
        // still describes the same points on the surface.
        par_vec const jump = sf.periodic_u() ? par_vec(sf.param_period_u(), 0) : par_vec(0, sf.param_period_v());
        COEDGE *c1 = side->loop()->start(), *c2 = c1->next();
        PCURVE *shared = c2->geometry();
        shared->add();
        // Gives the parameter positions at a coedge's start and end. A reversed coedge's pcurve
        // runs on the negated range, so [0, 3] is read as [-3, 0]. The pcurve is fetched anew at
        // each call, so a replaced one is seen.
        auto ends = [](COEDGE *c) {
            interval r = static_cast<EDGE const *>(c->edge())->param_range();
            if (c->sense())
                r = -r;
            return std::make_pair(c->geometry()->equation().eval_position(r.start_pt()),
                                  c->geometry()->equation().eval_position(r.end_pt()));
        };
        par_pos const end1 = ends(c1).second;
        // The fit may already leave the jump at the seam; otherwise make one.
        if (fabs(ends(c2).first.u - end1.u) + fabs(ends(c2).first.v - end1.v) < 1.0)
            shared->shift(jump);
        par_pos const before = ends(c2).first;
        ASSERT_GT(fabs(before.u - end1.u) + fabs(before.v - end1.v), 1.0) << "a jump to mend";
        double tol = 0;
        // Asking for the box is what mends the pcurves, so the old position had to be read before
        // this call. The tolerance passed in as 0 comes back as at least resnor.
        par_box const b = face_pcurve_box(side, tol);
        EXPECT_GE(tol, resnor);
        EXPECT_FALSE(b.u_range().empty());
        EXPECT_NE(c2->geometry(), shared) << "the shared pcurve copied first";
        par_pos const after = ends(c2).first;
        EXPECT_NEAR(after.u, end1.u, 1e-6);
        EXPECT_NEAR(after.v, end1.v, 1e-6);
        // Evaluated through the saved pointer, since the coedge now has the copy. Because a2 is
        // used forward, its range needs no negation. The tight 1e-9 shows that the other holder's
        // pcurve did not move.
        par_pos const untouched = shared->equation().eval_position(static_cast<EDGE const *>(a2)->param_range().start_pt());
        EXPECT_NEAR(untouched.u, before.u, 1e-9);
        EXPECT_NEAR(untouched.v, before.v, 1e-9);
        shared->remove();
    });
}

}  // namespace
