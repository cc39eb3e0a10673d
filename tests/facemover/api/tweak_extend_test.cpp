/*
 * Checks which geometry a TWEAK stretches so that moved faces can still meet their neighbours. It
 * starts with the test for a single curve, then runs extend() on whole bodies and looks for the
 * extension attribute on each surface, and finally calls the estimate and the per-coedge step
 * directly. The "lop_geometry_extension" option governs extend(): its registered value is 1.1, and
 * 0 turns the extension off.
 */
#include <gtest/gtest.h>

#include "facemover/api/attrib_lop_ext.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/tweak.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/roundkit/blend_attribs.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"

namespace {

using facemover_test::FacemoverTest;
using obri_test::trial;

using TweakExtend = FacemoverTest;

// The option for a stretch, put back afterwards.
class extension_option {
    option_header *o_;

public:
    // The value goes on top of the registered one, so the pop in the destructor brings that back
    // even after a failed ASSERT.
    explicit extension_option(double v) : o_(find_option("lop_geometry_extension")) { o_->push(v); }
    ~extension_option() { o_->pop(); }
};

TEST_F(TweakExtend, TheOptionIsRegistered) {
    option_header *o = find_option("lop_geometry_extension");
    ASSERT_NE(o, nullptr);
    EXPECT_DOUBLE_EQ(o->value(), 1.1);
}

TEST_F(TweakExtend, ExtendableCurves) {
    trial([] {
        position const pts[] = {position(0, 0, 0), position(1, 1, 0), position(2, -1, 0), position(3, 0, 0)};
        // Degree 3 with 4 control points needs 4 + 3 + 1 = 8 knots. Four equal knots at each end
        // make a single cubic piece that starts and ends on the outer control points.
        double const knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
        bs3_curve bs = bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, 1e-10, 8, knots, 1e-10);
        straight limited(position(0, 0, 0), unit_vector(1, 0, 0));
        // Cutting the line to 0..1 does not make it extendable: a bounded range alone is not
        // enough, the kind of curve decides.
        limited.limit(interval(0, 1));
        struct row {
            char const *what;
            CURVE *c;
            int extendable;
        } const rows[] = {
            {"spline", new INTCURVE(intcurve(bs, 0.0)), 1},
            {"circle", new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0), 0},
            {"line, unlimited first", make_curve(limited), 0},
        };
        for (row const &r : rows)
            EXPECT_EQ(extendable_curve(r.c), r.extendable) << r.what;
        // Null is an accepted argument and counts as not extendable.
        EXPECT_EQ(extendable_curve(nullptr), 0);
    });
}

// The filleted block whose side y = 3 is an exact spline, its top moving up: the spline next to
// the moving face gets an extension attribute, the planes none; with the option at 0 nothing.
TEST_F(TweakExtend, SplineNeighboursAreExtendedPlanesAreNot) {
    for (int off = 0; off < 2; ++off) {
        trial([&] {
            extension_option opt(off ? 0.0 : 1.1);
            obri_test::lop_body b = obri_test::make_spline_side_fillet_block_body(4, 3, 2, 1);
            // The block is 2 high, so its top rises from z = 2 to z = 3 and the neighbouring sides
            // have to reach further up.
            SURFACE *up = make_surface(plane(position(0, 0, 3), unit_vector(0, 0, 1)));
            int ok = 0;
            TWEAK t(1, &b.faces[1], &up, 0, nullptr, position(0, 0, 0), position(0, 0, 0), ok);
            ASSERT_EQ(t.check(), 1);
            // The result is 1 with the option at 0 as well: having nothing to extend is no
            // failure.
            EXPECT_EQ(t.extend(), 1);
            SURFACE *spline_side = b.faces[2]->geometry();
            // The attribute must be there exactly when the option is on, so one line serves both
            // passes.
            EXPECT_EQ(find_lop_attrib(spline_side) != nullptr, off == 0) << "off " << off;
            EXPECT_EQ(t.extended_surface_count(), off ? 0 : 1);
            for (FACE *f : b.faces) {
                if (f != b.faces[2]) {
                    EXPECT_EQ(find_lop_attrib(f->geometry()), nullptr);
                }
            }
            // The tool of the moving face is a plane too and gets no attribute.
            EXPECT_EQ(find_lop_attrib(up), nullptr);
            if (!off) {
                ATTRIB_LOP_SURFACE_EXT *a = find_lop_attrib(spline_side);
                // The attribute lists the faces lying on the surface, here just the spline side.
                EXPECT_EQ(a->face_count(), 1);
                EXPECT_EQ(a->face(0), b.faces[2]);
            }
            // Once only.
            int const count = t.extended_surface_count();
            // A second call must succeed without adding surfaces, so the count is taken before it
            // and compared after.
            EXPECT_EQ(t.extend(), 1);
            EXPECT_EQ(t.extended_surface_count(), count);
        });
    }
}

// An operation that moves nothing: every sample's point stays where it is, so the point pushed
// off the edge lies on the neighbour's surface itself; the estimate takes the straight-off
// branch rather than normalising a null vector.
class still_tweak : public TWEAK {
public:
    still_tweak(FACE **f, SURFACE **s, int &ok)
        : TWEAK(1, f, s, 0, nullptr, position(0, 0, 0), position(0, 0, 0), ok) {}
    // Returns success with the point unchanged, whatever the parameter and directions: (2, 1, 2)
    // comes back as (2, 1, 2). The displacement the estimate works from is therefore a null
    // vector.
    int correspond_point(COEDGE *, position const &p, double const &, unit_vector const &, unit_vector const &,
                         position &out) const override {
        out = p;
        return 1;
    }
};

TEST_F(TweakExtend, AnEstimateThatMovesNothing) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        // The plane the top already lies on, so the tool agrees with the override in moving
        // nothing.
        SURFACE *same = make_surface(plane(position(0, 0, 2), unit_vector(0, 0, 1)));
        int ok = 0;
        still_tweak t(&b.faces[5], &same, ok);
        ASSERT_EQ(ok, 1);
        EDGE *e = obri_test::block_detail::edge_between(b, 6, 7);
        interval range;
        box space;
        // Two results are tested at once: the estimate must return 1 inside, and trapped() must
        // report 0 for the call as a whole.
        EXPECT_EQ(obri_test::trapped([&] { EXPECT_EQ(t.extension_est(e->coedge(), &range, nullptr, &space, 0), 1); }),
                  0);
        ASSERT_FALSE(range.empty());
        // One-sided bounds: the range may be wider than the edge, but within resnor it must cover
        // all of 0 to 2.
        EXPECT_LE(range.start_pt(), 0.0 + resnor);
        EXPECT_GE(range.end_pt(), 2.0 - resnor) << "both ends of the edge";
    });
}

// The spline side itself changing, onto its own surface: extended as a changing face, but not
// when it is a blend face.
TEST_F(TweakExtend, AChangingBlendFaceIsNotExtended) {
    for (int blend = 0; blend < 2; ++blend) {
        trial([&] {
            obri_test::lop_body b = obri_test::make_spline_side_fillet_block_body(4, 3, 2, 1);
            FACE *side = b.faces[2];
            if (blend)
                new ATTRIB_BLEND_FACE(side, 1.0, 1);
            // The tool is the surface the face already has, so an attribute found on it at the end
            // belongs to both the face and its tool.
            SURFACE *own = side->geometry();
            int ok = 0;
            TWEAK t(1, &side, &own, 0, nullptr, position(0, 0, 0), position(0, 0, 0), ok);
            ASSERT_EQ(ok, 1);
            // Asks for the surface of one coedge directly. A blend face yields null here, which is
            // an answer and not an error, since extend() still returns 1 below.
            EXPECT_EQ(t.extend_sf(side->loop()->start()) != nullptr, blend == 0) << "blend " << blend;
            EXPECT_EQ(t.extend(), 1);
            EXPECT_EQ(find_lop_attrib(own) != nullptr, blend == 0) << "blend " << blend;
        });
    }
}

}  // namespace
