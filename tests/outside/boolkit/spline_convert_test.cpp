/*
 * Checks convert_to_spline, which replaces the geometry of a face or body by splines in place. The
 * tests follow one path: build an analytic shape, record copies of its surfaces and curves,
 * convert, then compare the new geometry with the copies point by point and the areas or volumes
 * with closed formulas. The recording has to come before the conversion, because afterwards the
 * entities hold the new equations. The shapes run from flat faces through part and whole turns of
 * round ones to closed solids whose face has no loop.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "intersct/kernbody/faceprop/area_props.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface.h"
#include "outside/buildkit/analytic_faces.h"
#include "tests/outside/boolkit/boolkit_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/round_bodies.h"

namespace {

using boolkit_test::BoolkitTest;

constexpr double pi = 3.14159265358979323846;

// Serves the round solids as well as the block; the plane z = 0 is the base handed to the mass
// property calculation.
double block_volume(BODY *body) {
    int count = 0;
    plane const base(position(0, 0, 0), unit_vector(0, 0, 1));
    return body_mass_pr(body, base, 2, 1e-8, count).volume();
}

double area_of(FACE *f) {
    double achieved = 0.0;
    return face_area_prop(f, 1e-8, achieved).area();
}

// What a face and its edges were before the conversion.
struct before {
    // The entity itself, not a copy: it survives the conversion and leads to the new surface.
    FACE *face;
    // An owned copy, since the equation held by the face is replaced.
    std::unique_ptr<surface> surf;
    int sense;
    // Parameter box of the old surface over the face's box, from which the sample points are
    // taken.
    par_box range;
    std::vector<EDGE *> edges;
    // Copies of the old curves, in step with edges: curves[k] belongs to edges[k]. An edge shared
    // by two faces is recorded once for each of them.
    std::vector<std::unique_ptr<curve>> curves;
};

std::vector<before> record(std::vector<FACE *> const &faces) {
    std::vector<before> out;
    for (FACE *f : faces) {
        before b{f, std::unique_ptr<surface>(f->geometry()->equation().make_copy()), f->sense(),
                 f->geometry()->equation().param_range(get_face_box(f)), {}, {}};
        // A loop is a ring, so the walk stops when the next coedge is the start again; a loop of
        // one closed edge is visited once. A face without loops leaves both lists empty.
        for (LOOP *l = f->loop(); l; l = l->next())
            for (COEDGE *c = l->start(); c; c = c->next() == l->start() ? nullptr : c->next()) {
                b.edges.push_back(c->edge());
                b.curves.emplace_back(c->edge()->geometry()->equation().make_copy());
            }
        out.push_back(std::move(b));
    }
    return out;
}

// 25 points of each face and 9 of each edge lie within resabs of the new geometry, and the
// face normals agree.
void check_converted(std::vector<before> const &old) {
    for (before const &b : old) {
        surface const &now = b.face->geometry()->equation();
        EXPECT_NE(dynamic_cast<spline const *>(&now), nullptr);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                // The fractions 0, 1/4, 1/2, 3/4 and 1 include both ends of the range, so the
                // borders of the box are tested too.
                par_pos const uv(b.range.u_range().interpolate(i / 4.0), b.range.v_range().interpolate(j / 4.0));
                position const p = b.surf->eval_position(uv);
                position foot;
                unit_vector n;
                // The nearest point is looked up instead of evaluating the new surface at uv, so
                // the spline may have another parametrisation than the old surface.
                now.point_perp(p, foot, n);
                EXPECT_LE((foot - p).len(), resabs);
                // Outward normals, the face senses applied.
                double const signs = (b.face->sense() ? -1.0 : 1.0) * (b.sense ? -1.0 : 1.0);
                // The conversion may turn the surface normal round if it turns the face sense with
                // it. The bound 0.999 allows an angle of about 2.5 degrees.
                EXPECT_GT(signs * (n % b.surf->point_normal(p)), 0.999);
            }
        for (size_t k = 0; k < b.edges.size(); ++k) {
            EDGE *e = b.edges[k];
            curve const &c = e->geometry()->equation();
            EXPECT_NE(dynamic_cast<intcurve const *>(&c), nullptr);
            interval const r = e->param_range();
            for (int i = 0; i <= 8; ++i) {
                // An edge's range is given in the edge's direction. When the edge runs against its
                // curve the parameter is negated: an edge range of [-2, 0] covers the curve from 2
                // back to 0.
                double t = r.interpolate(i / 8.0);
                if (e->sense())
                    t = -t;
                // Unlike the surfaces, the curves are compared at equal parameters, so the new
                // curve must keep the old parametrisation as well as the shape.
                EXPECT_LE((c.eval_position(t) - b.curves[k]->eval_position(t)).len(), resabs);
            }
        }
    }
}

TEST_F(BoolkitTest, ConvertBlockToSplines) {
    boolkit_test::trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 3, 4));
        std::vector<before> const old = record(std::vector<FACE *>(b.faces, b.faces + 6));
        EXPECT_NEAR(block_volume(b.body), 24.0, 1e-9);
        ENTITY *result = nullptr;
        EXPECT_EQ(convert_to_spline(b.body, result), 1);
        // The result is the body passed in, which shows that the conversion works in place.
        EXPECT_EQ(result, b.body);
        check_converted(old);
        // The mass properties of the spline faces give the block back.
        EXPECT_NEAR(block_volume(b.body), 24.0, 24.0 * 1e-6);
        // Two faces each of 2 by 3, 2 by 4 and 3 by 4, 52 in total.
        double const areas[6] = {6, 6, 8, 8, 12, 12};
        double total = 0.0;
        for (FACE *f : b.faces)
            total += area_of(f);
        double want = 0.0;
        for (double a : areas)
            want += a;
        EXPECT_NEAR(total, want, want * 1e-6);
        EXPECT_EQ(boolkit_test::body_faults(b.body), "");
    });
}

class ConvertCylinder : public BoolkitTest, public testing::WithParamInterface<double> {};

// Half cylinders starting at the angle given: across the period's end too.
TEST_P(ConvertCylinder, FaceToSplines) {
    double const from = GetParam();
    boolkit_test::trial([from] {
        // The major axis of length 2 sets the radius, and the angles span half a turn from the
        // test's parameter.
        FACE *f = make_cnface(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0, from, from + pi,
                              3.0);
        ASSERT_NE(f, nullptr);
        std::vector<before> const old = record({f});
        // Half of a cylinder of radius 2 and height 3.
        double const area = 2.0 * pi * 3.0;
        EXPECT_NEAR(area_of(f), area, area * 1e-9);
        ENTITY *result = nullptr;
        EXPECT_EQ(convert_to_spline(f, result), 1);
        EXPECT_EQ(result, f);
        check_converted(old);
        EXPECT_NEAR(area_of(f), area, area * 1e-6);
        for (LOOP *l = f->loop(); l; l = l->next())
            for (COEDGE *c = l->start(); c; c = c->next() == l->start() ? nullptr : c->next())
                EXPECT_NE(c->geometry(), nullptr);
    });
}

// The last case runs from 1.5 pi to 2.5 pi, beyond one full turn.
INSTANTIATE_TEST_SUITE_P(Angles, ConvertCylinder, testing::Values(0.0, pi, 1.5 * pi));

// Every coedge of the face has a parameter curve that the surface maps onto its edge curve.
void check_pcurves(FACE *f) {
    surface const &s = f->geometry()->equation();
    for (LOOP *l = f->loop(); l; l = l->next())
        for (COEDGE *c = l->start(); c; c = c->next() == l->start() ? nullptr : c->next()) {
            ASSERT_NE(c->geometry(), nullptr);
            pcurve const pc = c->geometry()->equation();
            EDGE *e = c->edge();
            // The curve is taken in the coedge's direction: it is reversed when the coedge and
            // edge senses differ, since two reversals cancel.
            std::unique_ptr<curve> k(e->geometry()->trans_curve(NULL_REF, c->sense() != e->sense()));
            double const es = e->start_param(), ef = e->end_param();
            // Reversing a curve negates its parameter, so a reversed coedge over an edge range of
            // [0, 2] runs from -2 to 0.
            double const t0 = c->sense() == 0 ? es : -ef, t1 = c->sense() == 0 ? ef : -es;
            for (int i = 0; i <= 32; ++i) {
                double const t = t0 + (t1 - t0) * i / 32.0;
                // Composing the parameter curve with the surface must give the edge's point at the
                // same t. The bound is the fit tolerance resfit, not resabs; a failure prints the
                // parameter.
                EXPECT_LE((s.eval_position(pc.eval_position(t)) - k->eval_position(t)).len(), resfit) << t;
            }
        }
}

// Whole round faces, whose boundaries are full circles of one closed edge each, on the
// periodic fit of their surface.
struct whole_round {
    char const *name;
    double r0, r1, h;  // a body of revolution (round_bodies), or r0 = 0 for a torus band
};

class ConvertWholeRound : public BoolkitTest, public testing::WithParamInterface<whole_round> {};

TEST_P(ConvertWholeRound, SideOfClosedBodyToSplines) {
    whole_round const w = GetParam();
    boolkit_test::trial([w] {
        obri_test::round_body b = obri_test::make_cone_body(w.r0, w.r1, w.h);
        std::vector<before> const old = record(b.faces);
        // For the frustum with radii 2 and 1 and height 1.5 the slant is sqrt(3.25), about 1.803,
        // which gives a side area of about 16.99. With equal radii the slant is just the height.
        double const slant = sqrt(w.h * w.h + (w.r1 - w.r0) * (w.r1 - w.r0));
        double const side = pi * (w.r0 + w.r1) * slant;
        // The frustum formula also covers the cylinder: radii 1 and 1 with height 1 give pi, and
        // radii 2 and 1 with height 1.5 give 3.5 pi.
        double const volume = pi * w.h * (w.r0 * w.r0 + w.r0 * w.r1 + w.r1 * w.r1) / 3.0;
        ENTITY *result = nullptr;
        EXPECT_EQ(convert_to_spline(b.body, result), 1);
        EXPECT_EQ(result, b.body);
        check_converted(old);
        for (FACE *f : b.faces)
            check_pcurves(f);
        EXPECT_NEAR(area_of(b.side), side, side * 1e-6);
        EXPECT_NEAR(block_volume(b.body), volume, volume * 1e-6);
        EXPECT_EQ(boolkit_test::body_faults(b.body), "");
    });
}

// The name function turns the text of each case into the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(Bodies, ConvertWholeRound,
                         testing::Values(whole_round{"Cylinder", 1.0, 1.0, 1.0}, whole_round{"Frustum", 2.0, 1.0, 1.5}),
                         [](testing::TestParamInfo<whole_round> const &i) { return std::string(i.param.name); });

// Bands of a torus all round its axis, between two circles round the tube (angles from the
// outer equator): narrow, wider than half the tube, and across the tube's inner side.
struct torus_band {
    char const *name;
    // Start and end angle round the tube, in radians: 0 is the outer equator and pi the inner one.
    double s0, s1;
};

class ConvertTorusBand : public BoolkitTest, public testing::WithParamInterface<torus_band> {};

TEST_P(ConvertTorusBand, WholeTurnToSplines) {
    torus_band const band = GetParam();
    boolkit_test::trial([band] {
        double const R = 3.0, r = 1.0;
        // The reference point (4, 0, 0) lies on the outer equator, from which the tube angles
        // count; the last two angles make the whole turn about the axis.
        FACE *f = make_trface(position(0, 0, 0), unit_vector(0, 0, 1), R, r, position(R + r, 0, 0), band.s0, band.s1,
                              0.0, 2.0 * pi);
        ASSERT_NE(f, nullptr);
        std::vector<before> const old = record({f});
        // The band's area: the integral of r (R + r cos s) ds over the tube angles, all round.
        double const area = 2.0 * pi * r * (R * (band.s1 - band.s0) + r * (sin(band.s1) - sin(band.s0)));
        EXPECT_NEAR(area_of(f), area, area * 1e-9);
        ENTITY *result = nullptr;
        EXPECT_EQ(convert_to_spline(f, result), 1);
        check_converted(old);
        check_pcurves(f);
        EXPECT_NEAR(area_of(f), area, area * 1e-6);
    });
}

INSTANTIATE_TEST_SUITE_P(Bands, ConvertTorusBand,
                         testing::Values(torus_band{"Narrow", -1.0, 1.5}, torus_band{"Wide", -2.0, 2.0},
                                         torus_band{"Inner", 2.5, 4.5}),
                         [](testing::TestParamInfo<torus_band> const &i) { return std::string(i.param.name); });

// Whole solids of one face without loops, a torus and a sphere: their areas and volumes.
struct whole_solid {
    char const *name;
    // A plain function pointer, which the lambdas in the list below convert to because they
    // capture nothing.
    obri_test::round_body (*make)();
    // Exact values. The torus has area 4 pi^2 R r = 12 pi^2 and volume 2 pi^2 R r^2 = 6 pi^2; the
    // sphere of radius 2 has area 16 pi and volume 32 pi / 3.
    double area, volume;
};

class ConvertWholeSolid : public BoolkitTest, public testing::WithParamInterface<whole_solid> {};

TEST_P(ConvertWholeSolid, ToSplines) {
    whole_solid const w = GetParam();
    boolkit_test::trial([w] {
        obri_test::round_body b = w.make();
        std::vector<before> const old = record(b.faces);
        EXPECT_NEAR(area_of(b.side), w.area, w.area * 1e-9);
        ENTITY *result = nullptr;
        EXPECT_EQ(convert_to_spline(b.body, result), 1);
        // With no loops there are no edges to compare, so this tests the surface points and
        // normals alone.
        check_converted(old);
        EXPECT_NEAR(area_of(b.side), w.area, w.area * 1e-6);
        EXPECT_NEAR(block_volume(b.body), w.volume, w.volume * 1e-6);
        EXPECT_EQ(boolkit_test::body_faults(b.body), "");
    });
}

// R = 3, r = 1; radius 2.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ConvertWholeSolid,
    testing::Values(whole_solid{"Torus", [] { return obri_test::make_torus_body(3.0, 1.0); }, 12.0 * pi * pi,
                                6.0 * pi * pi},
                    whole_solid{"Sphere", [] { return obri_test::make_sphere_body(2.0); }, 16.0 * pi, 32.0 * pi / 3.0}),
    [](testing::TestParamInfo<whole_solid> const &i) { return std::string(i.param.name); });

}  // namespace
