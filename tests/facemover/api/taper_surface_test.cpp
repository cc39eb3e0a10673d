#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include "facemover/api/lop_error.h"
#include "facemover/api/taper_surface.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/ortho_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/splsur/swept_tpr_spl_sur.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using obri_test::trial;

using TaperSurface = FacemoverTest;

plane const ground(position(0, 0, 0), unit_vector(0, 0, 1));

FACE *face_on(surface const &s) { return new FACE(nullptr, nullptr, make_surface(s), 0); }

// A plane face parallel to the taper plane keeps its plane; a face across it turns about the
// line where they meet, leaning in for a positive face angle.
TEST_F(TaperSurface, PlaneFaces) {
    trial([&] {
        double const a = 0.2;
        std::unique_ptr<surface> same(
            taper_surface(ground, face_on(plane(position(0, 0, 2), unit_vector(0, 0, 1))), a, NULL_REF));
        ASSERT_TRUE(same);
        EXPECT_TRUE(*same == plane(position(0, 0, 2), unit_vector(0, 0, 1)));

        std::unique_ptr<surface> side(
            taper_surface(ground, face_on(plane(position(4, 0, 1), unit_vector(1, 0, 0))), a, NULL_REF));
        ASSERT_TRUE(side);
        ASSERT_EQ(side->type(), 1);
        plane const &p = static_cast<plane const &>(*side);
        EXPECT_NEAR((p.normal - vector(cos(a), 0, sin(a))).len(), 0.0, 1e-12);
        // The line x = 4 on the taper plane stays on the face.
        EXPECT_NEAR((position(4, 7, 0) - p.root_point) % p.normal, 0.0, 1e-12);
    });
}

// The cones of the taper: a cylinder keeps its radius on a base moved to the taper plane; a
// cone whose apex lies at or before the plane keeps its centre and scales its radius; an
// elliptical cone or one across the plane's normal cannot be tapered.
TEST_F(TaperSurface, Cones) {
    double const r2 = sqrt(0.5);
    struct row {
        char const *what;
        cone face;
        plane taper;
        double angle;
        bool made;
        position centre;
        double radius;
    } const rows[] = {
        {"cylinder", cone(position(0, 0, -5), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, 1.0), ground, 0.1,
         true, position(0, 0, 0), 1.0},
        {"at the apex", cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, -r2, r2),
         plane(position(0, 0, 1), unit_vector(0, 0, 1)), 0.1, true, position(0, 0, 0), 0.0},
        {"beyond the apex", cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, -r2, r2),
         plane(position(0, 0, 2), unit_vector(0, 0, 1)), 0.1, true, position(0, 0, 0), 0.0},
        {"elliptical", cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 0.5, 0.0, 1.0), ground, 0.1,
         false, position(), 0.0},
        {"across", cone(position(0, 0, 0), unit_vector(1, 0, 0), vector(0, 1, 0), 1.0, 0.0, 1.0), ground, 0.1,
         false, position(), 0.0},
    };
    for (row const &r : rows)
        trial([&] {
            SCOPED_TRACE(r.what);
            std::unique_ptr<surface> s(taper_surface(r.taper, face_on(r.face), r.angle, NULL_REF));
            ASSERT_EQ(s != nullptr, r.made);
            if (!s)
                return;
            ASSERT_EQ(s->type(), 2);
            cone const &c = static_cast<cone const &>(*s);
            // The axis runs along the plane's normal, so the angle is turned back.
            double const q = -r.angle;
            double const s0 = r.face.sine_angle, k0 = r.face.cosine_angle;
            double const s1 = cos(q) * s0 + sin(q) * k0, k1 = cos(q) * k0 - sin(q) * s0;
            EXPECT_NEAR(c.sine_angle, s1, 1e-12);
            EXPECT_NEAR(c.cosine_angle, k1, 1e-12);
            EXPECT_NEAR((c.base.centre - r.centre).len(), 0.0, 1e-12);
            double const want = r.radius > 0.0 ? r.radius : s1 * k0 / (k1 * s0);
            EXPECT_NEAR(c.base.major_axis.len(), want, 1e-12);
        });
}

// A cone turned to a plane or past its axis is refused with the error, the partial work freed.
TEST_F(TaperSurface, AConeTurnedFlatIsRefused) {
    double const r2 = sqrt(0.5);
    trial([&] {
        FACE *f = face_on(cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, r2, r2));
        EXPECT_EQ(obri_test::trapped([&] { delete taper_surface(ground, f, -M_PI / 4, NULL_REF); }),
                  lop_code("LOP_TAP_BAD_ANGLE"));
    });
}

surf_surf_int *raising(surface const &, surface const &, box const &) {
    sys_error(lop_code("LOP_TWK_INTERNAL"));
    return nullptr;
}

// An error in the intersection goes on to the caller with nothing of the taper left behind.
TEST_F(TaperSurface, AnIntersectorErrorPassesThrough) {
    surf_surf_intersector const planes(1, 1, raising), splines(1, 10, raising);
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        EXPECT_EQ(obri_test::trapped([&] { delete taper_surface(ground, b.faces[1], 0.1, NULL_REF); }),
                  lop_code("LOP_TWK_INTERNAL"));
        obri_test::put_on_flat_spline(b.faces[1], position(4, 0, 0), vector(0, 3, 0), vector(0, 0, 2));
        EXPECT_EQ(obri_test::trapped([&] { delete taper_surface(ground, b.faces[1], 0.1, NULL_REF); }),
                  lop_code("LOP_TWK_INTERNAL"));
    });
}

// A spline face swept along the plane's normal becomes a swept taper through its line on the
// plane, leaning as the plane face would; one meeting the plane twice cannot be tapered.
TEST_F(TaperSurface, SplineFaces) {
    double const a = 0.15;
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        obri_test::put_on_flat_spline(b.faces[1], position(4, 0, 0), vector(0, 3, 0), vector(0, 0, 2));
        std::unique_ptr<surface> s(taper_surface(ground, b.faces[1], a, NULL_REF));
        ASSERT_TRUE(s);
        EXPECT_STREQ(s->type_name(), "swepttapersur-spline");
        interval const ur = s->param_range_u(), vr = s->param_range_v();
        for (double fu : {0.1, 0.5, 0.9})
            for (double fv : {0.2, 0.7}) {
                position P;
                s->eval(par_pos(ur.interpolate(fu), vr.interpolate(fv)), P);
                EXPECT_NEAR(P.x() - 4.0 + P.z() * tan(a), 0.0, 1e-9) << fu << " " << fv;
            }
    });
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(-2, 0, -1), position(2, 3, 3));
        // z = x^2 - 1 across the block, straight along y: it meets z = 0 on two lines.
        position const pts[6] = {position(-2, 0, 3), position(-2, 3, 3), position(0, 0, -5),
                                 position(0, 3, -5), position(2, 0, 3),  position(2, 3, 3)};
        double const ku[6] = {0, 0, 0, 1, 1, 1}, kv[4] = {0, 0, 3, 3};
        bs3_surface const bs =
            bs3_surface_from_ctrlpts(2, 0, 0, 0, 3, 1, 0, 0, 0, 2, pts, nullptr, 1e-9, 6, ku, 4, kv, 1e-10);
        b.faces[5]->set_geometry(make_surface(spline(bs)));
        surf_surf_list_owner meet{int_surf_surf(ground, nullptr, NULL_REF, b.faces[5]->geometry()->equation(), nullptr,
                                                NULL_REF, box(position(-4, 0, -2), position(4, 6, 6)))};
        int count = 0;
        for (surf_surf_int *r = meet.list; r; r = r->next)
            count += r->int_curve != nullptr;
        ASSERT_EQ(count, 2) << "the face meets the plane twice";
        EXPECT_EQ(taper_surface(ground, b.faces[5], a, NULL_REF), nullptr);
    });
}

// A flat bilinear spline has straight rows and columns: the rulings go the way that leaves the
// draft further; one swept along the draft is swept.
TEST_F(TaperSurface, RuledOrSweptSplines) {
    unit_vector const z(0, 0, 1);
    struct row {
        char const *what;
        vector du, dv;
        edge_taper_type kind;
    } const rows[] = {
        {"v near the draft", vector(1, 0, 0), vector(0, 1, 3), edge_taper_u_ruled},
        {"u near the draft", vector(0, 1, 3), vector(1, 0, 0), edge_taper_v_ruled},
        {"v along the draft", vector(1, 0, 0), vector(0, 0, 2), edge_taper_swept},
        {"u along the draft", vector(0, 0, 2), vector(1, 0, 0), edge_taper_swept},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        position const o(0, 0, 0);
        position const pts[4] = {o, o + r.dv, o + r.du, o + r.du + r.dv};
        double const lu = r.du.len(), lv = r.dv.len();
        double const ku[4] = {0, 0, lu, lu}, kv[4] = {0, 0, lv, lv};
        spline const s(bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, pts, nullptr, 1e-9, 4, ku, 4, kv, 1e-10));
        EXPECT_EQ(lop_surface_ruled_or_swept(&s, nullptr, z), r.kind);
    }
    // Planes: swept when the draft lies in them.
    plane const wall(position(0, 0, 0), unit_vector(1, 0, 0));
    EXPECT_EQ(lop_surface_ruled_or_swept(&wall, nullptr, z), edge_taper_swept);
    cone const cyl(position(0, 0, 0), z, vector(1, 0, 0), 1.0, 0.0, 1.0);
    EXPECT_EQ(lop_surface_ruled_or_swept(&cyl, nullptr, z), edge_taper_swept);
    EXPECT_EQ(lop_surface_ruled_or_swept(&cyl, nullptr, unit_vector(1, 0, 0)), edge_taper_v_ruled);
}

// Rows and columns of control points: straight within resabs, and along the draft for swept.
TEST_F(TaperSurface, RowAndColumnTests) {
    unit_vector const z(0, 0, 1);
    // Two rows of three points along z (v), the second row bent.
    position pts[6] = {position(0, 0, 0), position(0, 0, 1), position(0, 0, 2),
                       position(1, 0, 0), position(1, 0.1, 1), position(1, 0, 2)};
    EXPECT_EQ(u_ruled(2, 3, pts), 0);
    EXPECT_EQ(u_swept(2, 3, pts, z), 0);
    EXPECT_EQ(v_ruled(2, 3, pts), 1);
    pts[4] = position(1, 0, 1);
    EXPECT_EQ(u_ruled(2, 3, pts), 1);
    EXPECT_EQ(u_swept(2, 3, pts, z), 1);
    EXPECT_EQ(v_swept(2, 3, pts, z), 0);
}

// One curve lying on the other is enough.
TEST_F(TaperSurface, CurvesEqualBySampling) {
    straight shorter(position(1, 0, 0), unit_vector(1, 0, 0));
    shorter.limit(interval(0.0, 1.0));
    straight longer(position(0, 0, 0), unit_vector(1, 0, 0));
    longer.limit(interval(-5.0, 5.0));
    straight beside(position(0, 1, 0), unit_vector(1, 0, 0));
    beside.limit(interval(0.0, 1.0));
    EXPECT_EQ(lop_curves_equal(&shorter, &longer), 1);
    EXPECT_EQ(lop_curves_equal(&longer, &shorter), 1);
    EXPECT_EQ(lop_curves_equal(&shorter, &shorter), 1);
    EXPECT_EQ(lop_curves_equal(&shorter, &beside), 0);
}

// A vent of no width is given the least width the fit allows, on the other side.
TEST_F(TaperSurface, AVentWidthOfNothing) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        obri_test::put_on_flat_spline(b.faces[1], position(4, 0, 0), vector(0, 3, 0), vector(0, 0, 2));
        SURFACE *s = make_ortho_surface(b.faces[1]->loop()->start(), 0.0, null_unitvec);
        ASSERT_TRUE(s);
        ASSERT_STREQ(s->equation().type_name(), "orthosur-spline");
        auto const *o = static_cast<ortho_spl_sur const *>(static_cast<spline const &>(s->equation()).get_spl_sur());
        EXPECT_NEAR(o->v_range().start_pt(), -1.5 * resfit, 1e-15);
        EXPECT_NEAR(o->v_range().end_pt(), 0.0, 1e-15);
        s->lose();
    });
}

// The vent of a straight edge on a plane stands at right angles to the plane, into the face.
TEST_F(TaperSurface, InwardDirectionAndStraightVent) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        COEDGE *c = b.faces[5]->loop()->start();
        unit_vector const w = coedge_inward_dir(c);
        position const m = edge_mid_pos(c->edge());
        // Into the top face from its edge.
        position const inside = m + 0.1 * w;
        EXPECT_TRUE(inside.x() > 0 && inside.x() < 4 && inside.y() > 0 && inside.y() < 3);
        EXPECT_NEAR(inside.z(), 2.0, 1e-12);
        SURFACE *s = make_ortho_surface(c, 1.0, null_unitvec);
        ASSERT_EQ(s->equation().type(), 1);
        EXPECT_NEAR((static_cast<plane const &>(s->equation()).normal - w).len(), 0.0, 1e-12);
        s->lose();
    });
}

}  // namespace
