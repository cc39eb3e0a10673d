// Mass and area of spline faces: planar faces against the prism and the plane figure, a loop
// through a pole, pcurves a period apart, and a left-handed parametrisation.

#include <gtest/gtest.h>

#include <math.h>

#include "intersct/kernbody/faceprop/area_props.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kerngeom/surface/plane.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kerndata/ptinface/spline_faces.h"
#include "tests/intersct/kernbody/props_model.h"

namespace {

using namespace spline_faces;
using props_test::in_board;

class SplineMass : public CrossingsTest {};

double constexpr tol = 1e-10;

// The moments of a triangle or square of the plane z = 0 (area A, centroid c, ∫ x⊗x dA about
// the origin S2) and of the prism from it down to the plane z = -depth.
struct planar_truth {
    double A;
    position c;
    symtensor S2;
};

void expect_prism(mass_property m, planar_truth const &t, double depth) {
    m.set_origin(position(0, 0, 0));
    double const V = t.A * depth;
    EXPECT_NEAR(m.volume(), V, 1e-8);
    vector const c = t.c - position(0, 0, 0);
    EXPECT_LT((m.first_moment() - V * (c + vector(0, 0, -depth / 2))).len(), 1e-8);
    // The plane moments times the depth, with the z terms of the column.
    symtensor const S = m.second_moment();
    vector const d = t.S2.diagonal() * depth;
    EXPECT_NEAR(S.diagonal().x(), d.x(), 1e-7);
    EXPECT_NEAR(S.diagonal().y(), d.y(), 1e-7);
    EXPECT_NEAR(S.diagonal().z(), V * depth * depth / 3, 1e-7);
    EXPECT_NEAR(S.off_diagonal().z(), t.S2.off_diagonal().z() * depth, 1e-7);
    EXPECT_NEAR(S.off_diagonal().x(), -depth / 2 * V * c.y(), 1e-7);
}

void expect_figure(area_property a, planar_truth const &t) {
    a.set_origin(position(0, 0, 0));
    EXPECT_NEAR(a.area(), t.A, 1e-8);
    EXPECT_LT((a.first_moment() - t.A * (t.c - position(0, 0, 0))).len(), 1e-8);
    EXPECT_LT((a.second_moment().diagonal() - t.S2.diagonal()).len(), 1e-7);
    EXPECT_LT((a.second_moment().off_diagonal() - t.S2.off_diagonal()).len(), 1e-7);
}

// The square [1, 3]²: ∫x² = ∫y² = 2·26/3, ∫xy = 16.
planar_truth const square{4, position(2, 2, 0), symtensor(vector(52.0 / 3, 52.0 / 3, 0), vector(0, 0, 16))};

TEST_F(SplineMass, PlanarFaceParallelToTheProjection) {
    in_board([&] {
        spline_face f = make_flat_square(0.25, 0.75);
        int count = 0;
        expect_prism(face_mass_pr(f.face, plane(position(5, -2, -1.5), z_axis), 0, tol, tol, tol, count), square, 1.5);
        EXPECT_EQ(count, 4);
        double e = -1;
        expect_figure(face_area_prop(f.face, tol, e), square);
        EXPECT_LE(e, 1e-6);
        lose_spline_face(f);
    });
}

TEST_F(SplineMass, LoopThroughAPoleIsBridged) {
    // The triangle (0, 0), (3, 0.75), (3, 2.25): its pcurves leave the pole at v = 0.25 and
    // come back at v = 0.75, and the bridge along the pole closes the path.
    in_board([&] {
        spline_face f = make_pole_triangle();
        // The plane moments from the corners: ∫x² = A/6 (Σ x_i² + Σ_{i<j} x_i x_j) and
        // ∫xy = A/12 (2 Σ x_i y_i + Σ_{i<j} (x_i y_j + x_j y_i)), one edge per pair.
        double const A = 2.25;
        double const xs[3] = {0, 3, 3}, ys[3] = {0, 0.75, 2.25};
        double sxx = 0, syy = 0, sxy = 0;
        for (int i = 0; i < 3; ++i) {
            int const j = (i + 1) % 3;
            sxx += xs[i] * xs[i] + xs[i] * xs[j];
            syy += ys[i] * ys[i] + ys[i] * ys[j];
            sxy += 2 * xs[i] * ys[i] + xs[i] * ys[j] + xs[j] * ys[i];
        }
        planar_truth const tri{A, position(2, 1, 0),
                               symtensor(vector(A / 6 * sxx, A / 6 * syy, 0), vector(0, 0, A / 12 * sxy))};
        int count = 0;
        expect_prism(face_mass_pr(f.face, plane(position(0, 0, -1), z_axis), 0, tol, tol, tol, count), tri, 1.0);
        EXPECT_EQ(count, 4);  // three coedges and the bridge
        double e = -1;
        expect_figure(face_area_prop(f.face, tol, e), tri);
        lose_spline_face(f);
    });
}

TEST_F(SplineMass, PcurvesInDifferentPeriodsFollowOnePath) {
    // The cylinder patch across the seam, between the angles ±alpha and heights 0.25 and 0.75;
    // two of its pcurves lie a period back.
    in_board([&] {
        spline_face f = make_seam_patch();
        position const b = f.coedges[1]->start()->geometry()->coords();
        double const alpha = atan2(b.y(), b.x());
        int count = 0;
        mass_property m = face_mass_pr(f.face, plane(position(0, 0, 0), x_axis), 0, tol, tol, tol, count);
        // ∫ x (n · x) dA = 0.5 ∫ cos²θ dθ.
        EXPECT_NEAR(m.volume(), 0.5 * (alpha + sin(2 * alpha) / 2), 1e-8);
        double e = -1;
        area_property a = face_area_prop(f.face, tol, e);
        a.set_origin(position(0, 0, 0));
        EXPECT_NEAR(a.area(), alpha, 1e-8);
        // The area alone steers the integration; the moments come out to the accuracy of 1e-6.
        EXPECT_LT((a.first_moment() - vector(sin(alpha), 0, 0.5 * alpha)).len(), 1e-6);
        lose_spline_face(f);
    });
}

TEST_F(SplineMass, LeftHandedParametrisationGivesAPositiveArea) {
    in_board([&] {
        spline s = flat_spline();
        s.negate();
        ASSERT_TRUE(s.left_handed_uv());
        auto P = [](double u, double v) { return position(4 * u, 4 * v, 0); };
        auto line = [&](double u0, double v0, double u1, double v1) {
            position const p = P(u0, v0), q = P(u1, v1);
            return side{new STRAIGHT(p, normalise(q - p)), par_pos(u0, v0), par_pos(u1, v1), 0.0, (q - p).len()};
        };
        double const lo = 0.25, hi = 0.75;
        spline_face f = make_spline_face(s, {P(lo, lo), P(lo, hi), P(hi, hi), P(hi, lo)},
                                         {line(lo, lo, lo, hi), line(lo, hi, hi, hi), line(hi, hi, hi, lo),
                                          line(hi, lo, lo, lo)});
        double e = -1;
        expect_figure(face_area_prop(f.face, tol, e), square);
        // Facing down, the face is the bottom of a slab: a negative prism.
        int count = 0;
        mass_property const m = face_mass_pr(f.face, plane(position(0, 0, -1.5), z_axis), 0, tol, tol, tol, count);
        EXPECT_NEAR(m.volume(), -6, 1e-8);
        lose_spline_face(f);
    });
}

}  // namespace
