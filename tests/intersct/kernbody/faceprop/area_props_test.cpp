/*
 * Compares the areas, first moments and second moments computed for faces and bodies with values
 * worked out by hand. Planar faces bounded by lines and circles must come out in closed form,
 * which shows as an achieved accuracy of exactly 0; a strip surface, a null geometry and a wire
 * must raise their own error codes. Results come either in model space or, when O, e1 and e2 are
 * passed, in a frame on the face, and the two forms are checked against each other. Further cases
 * cover a placed body, numerical integration by Simpson's rule and a closed spline surface without
 * loops.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "intersct/kernbody/faceprop/area_props.h"
#include "intersct/kernbody/faceprop/facearea_calculator.h"
#include "intersct/kernbody/faceprop/faceprop_errmod.h"
#include "intersct/kernbody/faceprop/plane_area.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/stripc_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/stripc.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/spline/bs3_surface_make_sur.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kernbody/props_model.h"
#include "tests/support/block_body.h"

namespace {

using namespace props_test;

class AreaProps : public CrossingsTest {};

double constexpr pi = 3.14159265358979323846;

void expect_vector(vector const &a, vector const &b, double tol) {
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}

// The origins are compared too, because moments taken about different points cannot be compared
// component by component. The tolerance is absolute for every quantity.
void expect_same(area_property const &a, area_property const &b, double tol) {
    EXPECT_NEAR(a.area(), b.area(), tol);
    expect_vector(a.origin() - b.origin(), null_vector, tol);
    expect_vector(a.first_moment(), b.first_moment(), tol);
    expect_vector(a.second_moment().diagonal(), b.second_moment().diagonal(), tol);
    expect_vector(a.second_moment().off_diagonal(), b.second_moment().off_diagonal(), tol);
}

// Gives the corners counterclockwise seen from +z, the order a face with normal +z needs for its
// outer loop. For centre (0, 0, 0), w = h = 4 and angle 0 they are (-2, -2), (2, -2), (2, 2), (-2,
// 2).
std::vector<position> rectangle(position const &centre, double w, double h, double angle) {
    vector const a(cos(angle), sin(angle), 0), b(-sin(angle), cos(angle), 0);
    return {centre - 0.5 * w * a - 0.5 * h * b, centre + 0.5 * w * a - 0.5 * h * b, centre + 0.5 * w * a + 0.5 * h * b,
            centre - 0.5 * w * a + 0.5 * h * b};
}

TEST_F(AreaProps, BlockSurface) {
    in_board([&] {
        BODY *b = obri_test::make_block_body(position(0, 0, 0), position(2, 3, 4)).body;
        // Starts at -1 so that the 0 expected below proves the call wrote it.
        double achieved = -1;
        area_property const a = body_area_prop(b, 1e-6, achieved);
        // 2 (2·3 + 3·4 + 2·4) = 2 (6 + 12 + 8) = 52.
        EXPECT_NEAR(a.area(), 52, 1e-12);
        EXPECT_EQ(achieved, 0.0) << "closed forms only";
        // The surface's centroid is the block's centre.
        expect_vector(a.centroid() - position(1, 1.5, 2), null_vector, 1e-12);
        double e = -1;
        EXPECT_NEAR(ent_area(b, 1e-6, e), 52, 1e-12);
        EXPECT_NEAR(ent_area(b->lump(), 1e-6, e), 52, 1e-12);
        EXPECT_NEAR(ent_area(b->lump()->shell(), 1e-6, e), 52, 1e-12);
        // One face of the block, 3 by 4; the body, its lump and its shell above each give the sum
        // over six faces.
        EXPECT_NEAR(ent_area(b->lump()->shell()->first_face(), 1e-6, e), 12, 1e-12);
    });
}

// A circle of radius r about c in the plane z = 0: area, first and second moments in closed form.
TEST_F(AreaProps, CircularFaceInClosedForm) {
    struct row {
        char const *what;
        double r, cx, cy;
        bool reversed_edge;
    };
    row const rows[] = {
        {"unit circle at the root", 1.0, 0, 0, false},
        {"circle off the root", 0.5, 2, -1, false},
        {"edge running the other way", 0.5, 2, -1, true},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        in_board([&] {
            position const c(r.cx, r.cy, 0);
            // The plane's root stays at the origin while the circle's centre moves, so the moments
            // of the last two rows do not vanish by symmetry.
            FACE *f = plane_face(circle_loop(c, unit_vector(0, 0, 1), vector(r.r, 0, 0), nullptr, r.reversed_edge),
                                 position(0, 0, 0), unit_vector(0, 0, 1));
            // Filled by the call: the origin and the two axes of the frame in which the moments
            // below are expressed.
            position O;
            unit_vector e1, e2;
            double achieved = -1;
            area_property const a = face_area_prop(f, 1e-6, achieved, O, e1, e2);
            EXPECT_EQ(achieved, 0.0);
            double const A = pi * r.r * r.r;
            EXPECT_NEAR(a.area(), A, 1e-14);
            // Frame coordinates of the centre.
            double const x = (c - O) % e1, y = (c - O) % e2;
            // The moments ending in _b weight the area by the coordinate along e1, those ending in
            // _a by the coordinate along e2; mixing the two up would go unnoticed for the circle
            // at the root.
            EXPECT_NEAR(a.first_moment_b(), A * x, 1e-13);
            EXPECT_NEAR(a.first_moment_a(), A * y, 1e-13);
            // A disc has the second moment A r²/4 about its own diameter, and the shift to the
            // frame origin adds A x². With r = 0.5 and a centre at x = 2, y = -1 in the frame, A
            // is 0.7854 and this is 0.7854 · (4 + 0.0625) = 3.1907.
            EXPECT_NEAR(a.second_moment_b(), A * (x * x + r.r * r.r / 4), 1e-13);
            EXPECT_NEAR(a.second_moment_a(), A * (y * y + r.r * r.r / 4), 1e-13);
            // The mixed moment has no term of the disc's own, since a disc is symmetric about its
            // centre; what remains is the shift.
            EXPECT_NEAR(a.second_moment_ab(), A * x * y, 1e-13);
        });
    }
}

TEST_F(AreaProps, HoleSubtracts) {
    in_board([&] {
        // The circle is passed as the loop that follows the rectangle, and its normal -z makes it
        // run against the outer loop, so its area counts as negative.
        FACE *f = plane_face(
            polygon_loop(rectangle(position(0, 0, 0), 4, 4, 0), circle_loop(position(0.5, 0, 0), unit_vector(0, 0, -1),
                                                                             vector(1, 0, 0))),
            position(0, 0, 0), unit_vector(0, 0, 1));
        double achieved = -1;
        area_property const a = face_area_prop(f, 1e-6, achieved);
        EXPECT_NEAR(a.area(), 16 - pi, 1e-13);
        // The square is centred on the origin and adds nothing here, so the whole first moment is
        // that of the hole: -(π · 0.5) = -1.5708.
        EXPECT_NEAR(a.first_moment().x(), -pi * 0.5, 1e-13);
        EXPECT_EQ(achieved, 0.0);
    });
}

TEST_F(AreaProps, TinyAreasReportMinusOne) {
    in_board([&] {
        // The face has the area 1e-14. That is not an error: the calls return, and the tiny area
        // is reported through achieved.
        double const s = 1e-7;
        FACE *f = plane_face(polygon_loop(rectangle(position(0, 0, 0), s, s, 0)), position(0, 0, 0),
                             unit_vector(0, 0, 1));
        BODY *b = body_of({f});
        double achieved = 0;
        face_area_prop(f, 1e-6, achieved);
        EXPECT_EQ(achieved, -1.0);
        // Reset so that the -1 from the face call cannot pass for the result of the body call.
        achieved = 0;
        body_area_prop(b, 1e-6, achieved);
        EXPECT_EQ(achieved, -1.0);
        double area = -1, ma = -1, mb = -1;
        position c;
        unit_vector aa, ab;
        // Empties the warning list first, so that the single warning counted below must come from
        // planar_face_pr.
        init_warnings();
        planar_face_pr(f, 1e-6, area, c, ma, mb, aa, ab, achieved);
        int *warnings = nullptr;
        int const n = get_warnings(warnings);
        ASSERT_EQ(n, 1);
        EXPECT_EQ(warnings[0], TINY_AREA);
        init_warnings();
        // ma and mb started at -1, so these zeros were written by the call.
        EXPECT_EQ(ma, 0.0);
        EXPECT_EQ(mb, 0.0);
    });
}

// A triangle on a STRIPC surface, for which no area calculator is registered. The errors arise
// from the surface type, so the loop needs no more than plausible edges.
FACE *strip_face() {
    straight const line(position(0, 0, 0), unit_vector(1, 0, 0));
    plane const pl(position(0, 0, 0), unit_vector(0, 0, 1));
    return new FACE(polygon_loop({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0)}), nullptr,
                    new STRIPC(stripc(line, pl)), 0);
}

// Has the signature of an area calculator but raises as soon as it is called. sys_error does not
// come back here; the return statement satisfies the return type.
area_property raising_calculator(FACE *, surface const &, double, double &, position &, unit_vector &,
                                 unit_vector &) {
    sys_error(AREA_UNDEF_EDGE_GEOM);
    return area_property();
}

TEST_F(AreaProps, ErrorsOfTheDriversFreeTheSurfaceCopy) {
    in_board([&] {
        FACE *face = strip_face();
        double achieved = 0;
        // The two error checks rest on this: were a calculator already registered for the type,
        // the first call would not give AREA_UNKNOWN_GEOM.
        ASSERT_EQ(find_facearea_function(face->geometry()->equation()), nullptr);
        EXPECT_EQ(raised_by([&] { face_area_prop(face, 1e-6, achieved); }), AREA_UNKNOWN_GEOM);
        {
            // Registers the raising calculator for the strip's type. The face that failed for want
            // of a calculator now reaches one, and the calculator's own error must come through
            // the driver unchanged.
            facearea_calculator const raising(face->geometry()->equation().type(), raising_calculator);
            EXPECT_EQ(raised_by([&] { face_area_prop(face, 1e-6, achieved); }), AREA_UNDEF_EDGE_GEOM);
        }
        FACE *good = plane_face(polygon_loop(rectangle(position(0, 0, 0), 2, 3, 0)), position(0, 0, 0),
                                unit_vector(0, 0, 1));
        area_property a;
        // An ordinary face must still work after the two errors: 2 · 3 = 6.
        ASSERT_EQ(raised_by([&] { a = face_area_prop(good, 1e-6, achieved); }), 0);
        EXPECT_NEAR(a.area(), 6, 1e-14);
        WIRE *w = new WIRE(nullptr, nullptr);
        EXPECT_EQ(raised_by([&] { ent_area_prop(w, 1e-6, achieved); }), NO_AREA);
        EXPECT_STREQ(find_err_mess(NO_AREA), "cannot calculate an area for this entity type");
        // A missing geometry has a code of its own, distinct from a geometry of unknown type.
        face->set_geometry(nullptr);
        EXPECT_EQ(raised_by([&] { face_area_prop(face, 1e-6, achieved); }), AREA_UNDEF_FACE_GEOM);
    });
}

// Axes equal up to sign.
bool same_axis(unit_vector const &a, vector const &b) { return (a * b).len() < 1e-9 && fabs(a % b) > 0.5; }

TEST_F(AreaProps, PlanarSectionPrincipalAxes) {
    // About the long direction the moment is 3 · 1³ / 12 = 0.25, about the short one 1 · 3³ / 12 =
    // 2.25. They differ, so the principal axes are determined up to sign and order.
    double const w = 3, h = 1;
    for (double angle : {0.0, pi / 6}) {
        SCOPED_TRACE(angle);
        in_board([&] {
            position const centre(1, 2, 0);
            FACE *f = plane_face(polygon_loop(rectangle(centre, w, h, angle)), position(0, 0, 0), unit_vector(0, 0, 1));
            double area = 0, ma = 0, mb = 0, achieved = -1;
            position c;
            unit_vector aa, ab;
            planar_face_pr(f, 1e-6, area, c, ma, mb, aa, ab, achieved);
            EXPECT_NEAR(area, 3, 1e-13);
            expect_vector(c - centre, null_vector, 1e-13);
            position O;
            unit_vector e1, e2;
            // Called for its frame alone; the test below needs e1 and e2 to tell whether
            // planar_face_pr turned them.
            face_area_prop(f, 1e-6, achieved, O, e1, e2);
            vector const along(cos(angle), sin(angle), 0), across(-sin(angle), cos(angle), 0);
            double const I_along = w * h * h * h / 12, I_across = h * w * w * w / 12;
            // At angle 0 the sides lie along the frame axes, the mixed moment vanishes and there
            // is nothing to rotate.
            if (angle == 0) {
                EXPECT_TRUE(same_axis(aa, e1) && same_axis(ab, e2)) << "the frame axes unchanged";
            }
            // The rectangle's own directions, in either order, with their moments.
            if (same_axis(aa, along)) {
                // The order of the two axes is left open, but a moment must stay with its axis:
                // the branch taken decides which of 0.25 and 2.25 belongs to ma.
                EXPECT_TRUE(same_axis(ab, across));
                EXPECT_NEAR(ma, I_along, 1e-12);
                EXPECT_NEAR(mb, I_across, 1e-12);
            } else {
                EXPECT_TRUE(same_axis(aa, across));
                EXPECT_TRUE(same_axis(ab, along));
                EXPECT_NEAR(ma, I_across, 1e-12);
                EXPECT_NEAR(mb, I_along, 1e-12);
            }
        });
    }
}

TEST_F(AreaProps, FrameResultTransformsToTheFramelessOne) {
    in_board([&] {
        // A tilted triangle, so that a frame on its plane differs from the model axes. The edge
        // vectors (2, 0, 1) and (1, 2, 2) have the cross product (-2, -3, 4), which is parallel to
        // the normal given.
        FACE *f = plane_face(polygon_loop({position(0, 0, 1), position(2, 0, 2), position(1, 2, 3)}),
                             position(0, 0, 1), normalise(vector(-1, -1.5, 2)));
        double e1a = 0, e2a = 0;
        position O;
        unit_vector e1, e2;
        area_property framed = face_area_prop(f, 1e-6, e1a, O, e1, e2);
        area_property const plain = face_area_prop(f, 1e-6, e2a);
        // framed is expressed in frame coordinates, where (0, 0, 0) stands for O. The origin must
        // be set before the transform, which then carries the moments into model space.
        framed.set_origin(position(0, 0, 0));
        framed *= coordinate_transf(O, e1, e2);
        expect_same(framed, plain, 1e-12);
        // The triangle's area and centroid, independently.
        vector const n = (position(2, 0, 2) - position(0, 0, 1)) * (position(1, 2, 3) - position(0, 0, 1));
        // The cross product has the length √29, so the area is 2.6926; the centroid is the mean of
        // the corners, (1, 2/3, 2).
        EXPECT_NEAR(plain.area(), 0.5 * n.len(), 1e-13);
        expect_vector(plain.centroid() - position(1, 2.0 / 3, 2), null_vector, 1e-13);
    });
}

TEST_F(AreaProps, TransformedBody) {
    in_board([&] {
        obri_test::block_body blk = obri_test::make_block_body(position(0, 0, 0), position(2, 3, 4));
        transf const t = rotate_transf(0.5, vector(0, 1, 1)) * translate_transf(vector(1, 2, 3)) * scale_transf(3.0);
        place(blk.body, t);
        double e = 0;
        area_property const body = body_area_prop(blk.body, 1e-6, e);
        // Rotation and translation keep areas, and the scale 3 multiplies them by 3² = 9, giving
        // 468.
        EXPECT_NEAR(body.area(), 52 * 9, 1e-10);
        expect_vector(body.centroid() - position(1, 1.5, 2) * t, null_vector, 1e-12);
        // The body call applies the transform placed on the body, the face call does not, so the
        // centroid expected below is the one of the unplaced face at x = 0.
        area_property const face = face_area_prop(blk.faces[0], 1e-6, e);
        EXPECT_NEAR(face.area(), 12, 1e-12) << "a face answers in the body's own space";
        expect_vector(face.centroid() - position(0, 1.5, 2), null_vector, 1e-12);
    });
}

// A straight coedge and a quarter of a circle against Simpson's rule with the plane's own
// integrand: the closed forms agree with the numerical integration.
TEST_F(AreaProps, ClosedFormsAgreeWithSimpson) {
    plane const pl(position(0.5, -0.25, 0), unit_vector(0, 0, 1));
    // Built by hand with e1, e2 and the normal at right angles. Both methods get this same frame,
    // since the contribution of a single open edge depends on where the frame lies.
    plane_area_frame f;
    f.O = pl.root_point;
    f.e1 = normalise(pl.u_axis());
    f.e2 = normalise(pl.normal * f.e1);
    straight const line(position(1, 2, 0), normalise(vector(2, -1, 0)));
    ellipse const ell(position(-1, 1, 0), unit_vector(0, 0, 1), vector(1.5, 0.5, 0), 0.6);
    struct row {
        curve const *cu;
        interval range;
        area_property closed;
    };
    // The ranges include negative parameters, and the last arc spans 6.2 of the 2π = 6.283 of a
    // full turn, so the closed form must handle nearly a whole ellipse.
    row const rows[] = {
        {&line, interval(-1, 2.5), str_pla_area(line, interval(-1, 2.5), f)},
        {&ell, interval(0.3, 2.1), ell_pla_area(ell, interval(0.3, 2.1), f)},
        {&ell, interval(-2, 4.2), ell_pla_area(ell, interval(-2, 4.2), f)},
    };
    for (row const &r : rows) {
        double achieved = 0;
        // Simpson's rule is asked for 1e-13, well below the 1e-11 and 1e-10 allowed in the
        // comparison, so a difference points to the formulas and not to the integration.
        area_property const s = area_simpson(*r.cu, NULL_REF, r.range, pl, pt_on_plane_fa, 1e-13, achieved, &f);
        EXPECT_NEAR(r.closed.area(), s.area(), 1e-11);
        expect_vector(r.closed.first_moment(), s.first_moment(), 1e-10);
        expect_vector(r.closed.second_moment().diagonal(), s.second_moment().diagonal(), 1e-10);
        EXPECT_NEAR(r.closed.second_moment_ab(), s.second_moment_ab(), 1e-10);
    }
}

// A face without loops on a spline closed both ways (a torus fitted over both its periods) is
// all of its surface: the torus's area, about its centre.
TEST_F(AreaProps, LooplessFaceOnAClosedSplineIsTheWholeSurface) {
    in_board([&] {
        double const R = 3.0, r = 1.0;
        torus const tor(position(1, 2, 3), unit_vector(0, 0, 1), R, r);
        double achieved_fit = 0.0;
        // One full period in each direction; the fit's opposite edges then coincide, which the two
        // periodic calls below rely on.
        par_box const range(interval(-pi, pi), interval(-pi, pi));
        bs3_surface fit = bs3_surface_make_sur(tor, NULL_REF, 1e-7, achieved_fit, range);
        ASSERT_NE(fit, nullptr);
        bs3_surface_set_periodic_u(fit);
        bs3_surface_set_periodic_v(fit);
        // Without loops there are no edges to bound the area, so it must come from the surface's
        // own parameter range.
        FACE *f = new FACE(nullptr, nullptr, make_surface(spline(fit)), 0);
        double achieved = 0.0;
        area_property const a = face_area_prop(f, 1e-8, achieved);
        // 4π²Rr with R = 3 and r = 1 is 118.435; the tolerance below is relative, about 1.2e-4 in
        // area.
        double const whole = 4.0 * pi * pi * R * r;
        EXPECT_NEAR(a.area(), whole, whole * 1e-6);
        expect_vector(a.centroid() - position(1, 2, 3), null_vector, 1e-6);
    });
}

TEST_F(AreaProps, ErrorModuleTable) {
    struct row {
        int code;
        char const *ident, *text;
    };
    row const rows[] = {
        {NO_AREA, "NO_AREA", "cannot calculate an area for this entity type"},
        {TINY_AREA, "TINY_AREA", "area too small to calculate first and second moments"},
        {AREA_UNDEF_FACE_GEOM, "UNDEF_FACE_GEOM", "face has undefined geometry"},
        {AREA_UNDEF_EDGE_GEOM, "UNDEF_EDGE_GEOM", "face has edge with undefined geometry"},
        {AREA_UNDEF_COEDGE_GEOM, "UNDEF_COEDGE_GEOM", "parametric face has coedge with undefined geometry"},
        {AREA_UNKNOWN_GEOM, "UNKNOWN_GEOM", "face has an unrecognised geometry type"},
        {AREA_BAD_ISO_VERTEX, "BAD_ISO_VERTEX", "coedge on isolated vertex has partner"},
    };
    // Walks the module's table in step with rows, so the rows must stay in the module's own order.
    int index = 0;
    for (row const &r : rows) {
        EXPECT_EQ(r.code, intersct_faceprop_errmod.message_code(index++));
        // Several identifiers lack the AREA_ of the constant's name, so they are spelled out and
        // not derived from it. The lookup goes by code.
        EXPECT_STREQ(find_err_ident(r.code), r.ident);
        EXPECT_STREQ(find_err_mess(r.code), r.text);
        EXPECT_STREQ(find_err_module(r.code), "intersct/kernbody/faceprop");
    }
    // Fails when a message is added to the module without a row here, which the loop alone would
    // miss.
    EXPECT_EQ(intersct_faceprop_errmod.count(), 7);
}

}  // namespace
