// The surface-surface blend under the blend machinery that takes any variable-radius blend:
// a spring curve of its edge (evaluated, saved at 107 under the old spring name and read back
// with its blend through the older record), and the base's approximation march.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/spring_int_cur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/kernel/zk_husk/vrbln/srf_srf_v_bl_test_support.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace splsur_test;
using namespace srf_srf_test;
using entity_test::operation;

// As in the other blend tests, the faces need an operation around their creation, and the history
// keeps them after the fixture lets go of its pointers.
class SrfSrfSpringTest : public SplsurTest {
protected:
    std::unique_ptr<blend_faces> faces;
    void SetUp() override {
        SplsurTest::SetUp();
        operation([&] { faces.reset(new blend_faces); });
    }
};

// The left spring of the two-plane blend, (1 + v/8, v, 0), or the right one, (0, v, 1 + v/8).
position spring_point(bool left, double v) {
    // The radius is linear in v, so both springs are straight lines with a constant first
    // derivative and zero higher ones.
    double const r = 1 + v / 8;
    return left ? position(r, v, 0) : position(0, v, r);
}

// Interpolates nine points at v = 0 to 8 with the exact tangent at both ends. Points and tangents
// come from one straight line, so the fit reproduces the spring up to rounding.
bs3_curve spring_fit(bool left) {
    int const n = 9;
    std::vector<position> pts(n);
    std::vector<double> knots(n + 4);
    for (int i = 0; i < n; ++i) {
        pts[i] = spring_point(left, i);
        knots[i + 2] = i;
    }
    // The points fill knots[2] to knots[10] with 0 to 8. Two more copies at either end make the
    // end knots triple: 0, 0, 0, 1, ..., 7, 8, 8, 8.
    knots[0] = knots[1] = 0.0;
    knots[n + 2] = knots[n + 3] = 8.0;
    vector const d = left ? vector(0.125, 1, 0) : vector(0, 1, 0.125);
    return bs3_curve_interp_knots(n, pts.data(), knots.data(), d, d);
}

TEST_F(SrfSrfSpringTest, ASpringCurveOfTheBlendsEdgeEvaluatesOnTheContactLine) {
    // The unique_ptr gives the blend up here and the spline takes it over.
    spline const blend(two_plane_blend(*faces).release());
    plane const floor(position(0, 0, 0), unit_vector(0, 0, 1));
    plane const wall(position(0, 0, 0), unit_vector(1, 0, 0));
    for (int left : {1, 0}) {
        SCOPED_TRACE(left);
        // The support must match the side: the left contact runs on the floor, the right one on
        // the wall.
        spring_int_cur c(spring_fit(left), 1e-6, blend, left ? floor : wall, nullptr, nullptr, left);
        for (double t : {0.5, 3.0, 7.25}) {
            position P;
            vector d[3];
            vector *slots[3] = {&d[0], &d[1], &d[2]};
            ASSERT_EQ(c.evaluate(t, P, slots, 3), 3);
            expect_same_point(P, spring_point(left, t), 1e-9, "point");
            // With r = 1 + v/8, r changes by 0.125 per unit of v while y follows v itself.
            vector const d1 = left ? vector(0.125, 1, 0) : vector(0, 1, 0.125);
            EXPECT_LE((d[0] - d1).len(), 1e-9);
            EXPECT_LE(d[1].len(), 1e-9);
            EXPECT_LE(d[2].len(), 1e-9);
        }
    }
}

TEST_F(SrfSrfSpringTest, AtVersion107TheSpringAndItsBlendReadBackThroughTheOldNames) {
    plane const floor(position(0, 0, 0), unit_vector(0, 0, 1));
    plane const wall(position(0, 0, 0), unit_vector(1, 0, 0));
    for (int left : {1, 0}) {
        SCOPED_TRACE(left);
        spline const blend(two_plane_blend(*faces).release());
        intcurve const ic(new spring_int_cur(spring_fit(left), 1e-6, blend, left ? floor : wall, nullptr, nullptr,
                                             left));
        // Must come before the save, since the version decides which names and records are
        // written.
        set_versions(107);
        std::string text;
        {
            text_file f;
            init_subtype_io_table();
            ic.get_int_cur().save();
            empty_subtype_io_table();
            text = f.bytes();
        }
        EXPECT_NE(text.find("blndedgecur"), std::string::npos);
        EXPECT_NE(text.find("varblndsur"), std::string::npos);
        subtype_object *back = nullptr;
        // The restore reads from a FILE, so the saved text goes through a temporary file, rewound
        // to its start.
        FILE *fp = tmpfile();
        fwrite(text.data(), 1, text.size(), fp);
        rewind(fp);
        QtxFile qf(fp);
        set_savres_file(&qf);
        // Writing and reading each get a freshly initialised subtype table, so the read has to
        // rebuild the objects from the text.
        init_subtype_io_table();
        int const err = trapped([&] { back = dispatch_restore_subtype("cur", nullptr, 0); });
        // Takes a use of the object before the table is emptied, matched by the remove_ref at the
        // end of the loop.
        if (back != nullptr)
            back->add_ref();
        empty_subtype_io_table();
        // The global file is reset before the assertions, because a failing ASSERT leaves the test
        // at once and would keep a pointer to the local qf in place.
        set_savres_file(nullptr);
        fclose(fp);
        ASSERT_EQ(err, 0);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->type(), spring_int_cur::id());
        // The type check above is what makes this static_cast valid.
        spring_int_cur const *got = static_cast<spring_int_cur const *>(back);
        EXPECT_EQ(got->is_left(), left);
        // Its blend came back through the older record as this kind, and still solves.
        spline const *sf = dynamic_cast<spline const *>(got->surf1());
        ASSERT_NE(sf, nullptr);
        EXPECT_EQ(sf->get_spl_sur()->type(), srf_srf_v_bl_spl_sur::id());
        position P;
        vector d1;
        vector *slots[1] = {&d1};
        EXPECT_EQ(got->evaluate(2.0, P, slots, 1), 1);
        // At t = 2 the radius is 1.25, so the point is (1.25, 2, 0) on the left or (0, 2, 1.25) on
        // the right.
        expect_same_point(P, spring_point(left, 2.0), 1e-9, "point");
        back->remove_ref();
    }
}

TEST_F(SrfSrfSpringTest, TheBasesApproximationMarchRunsOnTheBlend) {
    std::unique_ptr<srf_srf_v_bl_spl_sur> made = two_plane_blend(*faces);
    // Kept because made gives up its pointer on the next line. It stays valid as long as held
    // lives.
    srf_srf_v_bl_spl_sur *b = made.get();
    spline const held(made.release());
    interval const r = b->default_approx_range();
    EXPECT_EQ(r.start_pt(), 0.0);
    EXPECT_EQ(r.end_pt(), 8.0);
    ASSERT_EQ(b->make_approximating_surface(1e-4), 1);
    ASSERT_NE(b->sur(), nullptr);
    // The approximation lies on the ball's sections.
    for (double v : {0.3, 2.0, 5.5, 7.9})
        for (double u : {0.0, 0.25, 0.5, 1.0}) {
            position const P = bs3_surface_position(par_pos(u, v), b->sur());
            // The radius is taken at the point's own y and not at v, so a small shift along the
            // spine is not counted as an error of the section.
            double const rv = 1 + P.y() / 8;
            // Offsets from the centre (rv, y, rv) in units of the radius, so a point on the ball
            // gives x * x + z * z = 1. A radial error of 1e-4 at rv = 1 changes that sum by about
            // 2e-4, well inside the 1e-3 allowed.
            double const x = (P.x() - rv) / rv, z = (P.z() - rv) / rv;
            EXPECT_NEAR(x * x + z * z, 1.0, 1e-3) << u << " " << v;
        }
}

}  // namespace
