// Mass and area of round bodies and of faces of cones, spheres and tori: closed forms of whole
// solids, faces that sum to the whole, and faces against a direct surface integration.

#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "intersct/kerndata/makeint/ff_int.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/kernbody/faceprop/area_props.h"
#include "intersct/kernbody/faceprop/faceprop_errmod.h"
#include "intersct/kernbody/massprop/cone_mass.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "intersct/kernbody/massprop/massprop_errmod.h"
#include "intersct/kernbody/massprop/sphere_mass.h"
#include "intersct/kernbody/massprop/torus_mass.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/spline/bs3_surface_make_sur.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kernbody/props_model.h"
#include "tests/intersct/kernbody/round_patches.h"
#include "tests/support/round_bodies.h"

namespace {

using namespace obri_test;
using namespace patch_test;
using props_test::in_board;

class RoundMass : public CrossingsTest {};

double constexpr pi = 3.14159265358979323846;

// The normal is parallel to no coordinate axis and the plane misses the origin, so a term that
// would vanish for an axis-aligned plane still has to come out right here.
plane const tilted(position(0.3, -0.2, 0.5), normalise(vector(1, 2, 3)));

double rel(double got, double want) { return fabs(got - want) / std::max(fabs(want), 1.0); }

// The largest error of the three moments of m against truth about the origin, relative to the
// size of each true moment (the volume's for a vanishing first moment).
double moments_error(moments m, moments truth) {
    // Both arguments are copies, so moving them to the origin leaves the caller's values alone.
    // The move has to come before any comparison, because first and second moments depend on the
    // point they are taken about.
    m.set_origin(position(0, 0, 0));
    truth.set_origin(position(0, 0, 0));
    // The volume is a divisor here, so truth must not have a zero one. A hollow body's is
    // negative, and the absolute value keeps the error positive.
    double const V = fabs(truth.zeroth_moment());
    double e = fabs(m.zeroth_moment() - truth.zeroth_moment()) / V;
    // The truth decides what is compared: a moment it does not carry is left out even if m has it.
    // That lets results computed without second moments go through the same check.
    if (truth.first_set())
        e = std::max(e, (m.first_moment() - truth.first_moment()).len() / std::max(truth.first_moment().len(), V));
    if (truth.second_set()) {
        symtensor const a = m.second_moment(), b = truth.second_moment();
        // Diagonal and off-diagonal sizes are added in the error and in the scale alike, so a body
        // whose true products vanish is still measured against its diagonal, and a false product
        // counts as an error.
        double const scale = b.diagonal().len() + b.off_diagonal().len();
        e = std::max(e, ((a.diagonal() - b.diagonal()).len() + (a.off_diagonal() - b.off_diagonal()).len()) / scale);
    }
    return e;
}

// Builds a reference value from moments about the origin. The first moment is volume times
// centroid, not the centroid itself, and the products of inertia are taken as zero, which holds
// for solids symmetric about the coordinate planes through the z axis.
mass_property solid(double V, vector const &m1, vector const &diag) {
    symtensor const m2(diag, null_vector);
    mass_property m(V, &m1, &m2);
    m.set_origin(position(0, 0, 0));
    return m;
}

// The solid of revolution r(z) linear from r0 to r1 over [0, h], about the origin.
mass_property revolution_truth(double r0, double r1, double h) {
    std::vector<double> x, w;
    // An eight-point Gauss rule is exact up to degree 15. With a linear radius the integrands
    // below reach only degree 4, such as r squared times z squared, so the result is exact but for
    // rounding.
    gauss_rule(8, x, w);
    double V = 0, Mz = 0, Sxx = 0, Szz = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        // Maps the node from [-1, 1] to a height in [0, h] and scales its weight by h / 2. The
        // height h must not be zero, as the radius is interpolated with z / h.
        double const z = 0.5 * h * (x[i] + 1), dz = 0.5 * h * w[i], r = r0 + (r1 - r0) * z / h;
        double const disc = pi * r * r * dz;
        V += disc;
        Mz += disc * z;
        Szz += disc * z * z;
        // A thin disc has a second moment of pi r^4 / 4 about its own diameter; by symmetry the
        // same sum serves for y.
        Sxx += pi * r * r * r * r / 4 * dz;
    }
    return solid(V, vector(0, 0, Mz), vector(Sxx, Sxx, Szz));
}

// One solid with its expected results. The maker takes an optional placement, while the truth
// stays unplaced, so a test that passes a placement has to transform the truth as well.
struct closed_form {
    char const *name;
    round_body (*make)(transf const *);
    mass_property truth;  // in the body's own space
    double area;
};

// These wrappers fix the dimensions, so that makers with different parameters fit the one function
// pointer type of the table. The truths in closed_forms() are worked out for exactly these numbers
// and must change with them.
round_body cylinder(transf const *t) { return make_cylinder_body(1, 2, t); }
round_body cone_to_apex(transf const *t) { return make_cone_body(1, 0, 3, t); }
round_body frustum(transf const *t) { return make_cone_body(2, 1, 3, t); }
round_body ball(transf const *t) { return make_sphere_body(2, t); }
// The negative radius turns the sphere inside out: its expected volume and second moments are
// those of the ball with the sign changed, while its area stays positive.
round_body cavity(transf const *t) { return make_sphere_body(-2, t); }
round_body ring(transf const *t) { return make_torus_body(3, 1, t); }

std::vector<closed_form> closed_forms() {
    // For radius 2 the volume is 4/3 pi 8 = 32 pi / 3, and each diagonal second moment is 4 pi R^5
    // / 15 with R^5 = 32.
    double const Vb = 32 * pi / 3, Sb = 4 * pi * 32 / 15;
    // For radii 3 and 1 the volume is 2 pi^2 * 3 * 1 = 6 pi^2. Across the axis the second moment
    // is V (9 + 3/4) / 2, and along it V / 4 = 3 pi^2 / 2.
    double const Vt = 6 * pi * pi, St = Vt * (9 + 0.75) / 2, Szt = pi * pi * 3 / 2;
    return {
        {"cylinder", cylinder, solid(2 * pi, vector(0, 0, 2 * pi), vector(pi / 2, pi / 2, 8 * pi / 3)), 6 * pi},
        {"cone", cone_to_apex, revolution_truth(1, 0, 3), pi + pi * sqrt(10.0)},
        {"frustum", frustum, revolution_truth(2, 1, 3), 5 * pi + 3 * pi * sqrt(10.0)},
        {"sphere", ball, solid(Vb, null_vector, vector(Sb, Sb, Sb)), 16 * pi},
        {"hollow sphere", cavity, solid(-Vb, null_vector, vector(-Sb, -Sb, -Sb)), 16 * pi},
        {"torus", ring, solid(Vt, null_vector, vector(St, St, Szt)), 12 * pi * pi},
    };
}

TEST_F(RoundMass, RevolutionTruthHasTheKnownValues) {
    // The reference integrals themselves, against the values everyone knows.
    mass_property f = revolution_truth(2, 1, 3);
    // For radii 2 and 1 over height 3: pi * 3 / 3 * (4 + 2 + 1) = 7 pi.
    EXPECT_NEAR(f.volume(), 7 * pi, 1e-12);
    EXPECT_NEAR(f.first_moment().z() / f.volume(), 33.0 / 28, 1e-12);
    mass_property c = revolution_truth(1, 1, 2);
    // Equal radii make a cylinder, and (0, 0, 1) is its centroid. Sums of two second moments then
    // give the familiar inertias: pi / 2 + pi / 2 = pi about the axis, and pi / 2 + 2 pi / 3 = 7
    // pi / 6 across it.
    c.set_origin(position(0, 0, 1));
    symtensor const S = c.second_moment();
    EXPECT_NEAR(S.diagonal().x() + S.diagonal().y(), pi, 1e-12);          // Izz
    EXPECT_NEAR(S.diagonal().y() + S.diagonal().z(), 7 * pi / 6, 1e-12);  // Ixx
}

TEST_F(RoundMass, ClosedFormsOfWholeSolids) {
    transf const placed = rotate_transf(0.7, vector(1, -2, 0.5)) * translate_transf(vector(3, -1, 2));
    for (closed_form const &cf : closed_forms())
        for (transf const *t : {static_cast<transf const *>(nullptr), &placed})
            for (double accuracy : {1e-6, 1e-10}) {
                SCOPED_TRACE(testing::Message() << cf.name << (t ? " placed" : "") << " at " << accuracy);
                in_board([&] {
                    round_body b = cf.make(t);
                    // A copy, since the placement is multiplied into it and the table entry is
                    // used again for the other accuracy and placement.
                    mass_property truth = cf.truth;
                    if (t)
                        truth *= *t;
                    int count = 0;
                    mass_property const m = body_mass_pr(b.body, tilted, 0, accuracy, count);
                    double const e = moments_error(m, truth);
                    double const reported = m.zeroth_error() / fabs(m.volume());
                    EXPECT_LT(e, accuracy);
                    // Never below the true error, and the literal π alone is 7e-15 off.
                    EXPECT_LE(reported, accuracy);
                    // The reported error has to be an upper bound and not just a small number, so
                    // it is held between the true error and the requested accuracy.
                    EXPECT_GE(reported, fabs(m.volume() - truth.volume()) / fabs(truth.volume()));
                    // Starts at a value no error can have: if the call left it untouched, the
                    // check against the true error below would fail.
                    double achieved = -1;
                    double const A = ent_area(b.body, accuracy, achieved);
                    EXPECT_LT(rel(A, cf.area) / cf.area, accuracy);
                    EXPECT_LE(achieved, accuracy);
                    EXPECT_GE(achieved, fabs(A - cf.area) / cf.area);
                });
            }
}

TEST_F(RoundMass, CylinderValuesOfTheNote) {
    in_board([&] {
        round_body b = make_cylinder_body(1, 2);
        int count = 0;
        mass_property m = body_mass_pr(b.body, tilted, 0, 1e-6, count);
        EXPECT_NEAR(m.volume(), 2 * pi, 2 * pi * 1e-6);
        position const c = m.centroid();
        EXPECT_LT((c - position(0, 0, 1)).len(), 1e-6);
        // The inertias expected below are about the centroid, so the origin moves there before the
        // second moments are read.
        m.set_origin(c);
        symtensor const S = m.second_moment();
        EXPECT_NEAR(S.diagonal().x() + S.diagonal().y(), pi, 1e-5);
        EXPECT_NEAR(S.diagonal().y() + S.diagonal().z(), 7 * pi / 6, 1e-5);
        double e = 0;
        EXPECT_NEAR(ent_area(b.body, 1e-6, e), 6 * pi, 6 * pi * 1e-6);
        EXPECT_NEAR(ent_area(b.side, 1e-6, e), 4 * pi, 4 * pi * 1e-6);
    });
}

// Cones.

TEST_F(RoundMass, CylinderAlongTheProjectionAddsNothing) {
    in_board([&] {
        round_body b = make_cylinder_body(1, 2);
        // With the plane's normal along the axis, the side's own normals are perpendicular to the
        // projection direction, so the side sweeps no volume onto the plane. The expected result
        // is unset, not a zero volume, and no coedge is counted.
        plane const along(position(0, 0, -1), z_axis);
        int count = 0;
        EXPECT_TRUE(face_mass_pr(b.side, along, 3, 0, 0, 0, count).unset());
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(face_mass_pr(b.side, along, 0, 1e-9, 1e-9, 1e-9, count).unset());
        EXPECT_EQ(count, 0);
        // Across the axis the same face counts its two coedges.
        face_mass_pr(b.side, tilted, 3, 0, 0, 0, count);
        EXPECT_EQ(count, 2);
    });
}

TEST_F(RoundMass, WholeConeVolumeFromTheApexTerm) {
    in_board([&] {
        round_body b = make_cone_body(1, 0, 3);
        // The cone's base disc lies in this plane and encloses no volume with it, so the side face
        // alone has to give the whole solid, pi * 1 * 3 / 3 = pi.
        plane const base(position(0, 0, 0), z_axis);
        int count = 0;
        mass_property const side = face_mass_pr(b.side, base, 0, 1e-9, 1e-9, 1e-9, count);
        // The pointer owns the surface and the cone reference below only looks into it, so it has
        // to live as long as the cone is used. The cast relies on the side face of a cone body
        // lying on a cone.
        std::unique_ptr<surface> surf(b.side->geometry()->trans_surface(NULL_REF, 0));
        cone const &con = static_cast<cone const &>(*surf);
        mass_property apex = cone_apex_mp(con, make_cone_mass_setup(con, base, 0));
        EXPECT_NEAR(fabs(apex.volume()), pi, 1e-12);  // a third of base area times height
        EXPECT_NEAR(side.volume(), apex.volume(), 1e-9);
        EXPECT_LT(moments_error(side, apex), 1e-9);
    });
}

// The sector v0 ≤ v ≤ v1 of the cone of radius 1 at z = 0 to its apex at z = 3: down one
// generator from the apex, along the base arc, up the other, the loop started at coedge first.
FACE *cone_sector(double v0, double v1, int first) {
    // The angles must satisfy v0 < v1, because the arc runs anticlockwise about z from b0 to b1.
    // An end angle beyond 2 pi is fine, since only its sine and cosine are used.
    position const apex(0, 0, 3), b0(cos(v0), sin(v0), 0), b1(cos(v1), sin(v1), 0);
    auto *va = new VERTEX(new APOINT(apex));
    auto *v_0 = new VERTEX(new APOINT(b0));
    auto *v_1 = new VERTEX(new APOINT(b1));
    auto *down = new EDGE(va, v_0, new STRAIGHT(apex, normalise(b0 - apex)), 0);
    auto *arc = new EDGE(v_0, v_1, new ELLIPSE(position(0, 0, 0), z_axis, b0 - position(0, 0, 0), 1.0), 0);
    auto *up = new EDGE(v_1, va, new STRAIGHT(b1, normalise(apex - b1)), 0);
    std::vector<std::pair<EDGE *, int>> sides = {{down, 0}, {arc, 0}, {up, 0}};
    // The rotation changes which coedge the loop starts at but keeps the cyclic order, so the face
    // stays the same. With first = 1 the loop reads arc, up, down.
    std::rotate(sides.begin(), sides.begin() + first, sides.end());
    // The generator's length for radius 1 and height 3. The half-angle has sine 1 / sqrt(10) and
    // cosine 3 / sqrt(10); the sine is passed as negative because the radius shrinks along z.
    double const slant = sqrt(10.0);
    return new FACE(loop_of(sides), nullptr,
                    new CONE(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, -1 / slant, 3 / slant), 0);
}

TEST_F(RoundMass, BoundaryThroughTheApex) {
    // The loop touches the apex: points there have no generator and are left out, the gap
    // between the generators' angles is integrated along the apex.
    in_board([&] {
        double const v0 = 0.4, v1 = 2.1;
        mass_property first_values;
        double first_area = 0;
        for (int first = 0; first < 3; ++first) {
            SCOPED_TRACE(first);
            FACE *sector = cone_sector(v0, v1, first);
            // The complement starts at v1 and goes round to v0 one turn later, from 2.1 to about
            // 6.68, so the two sectors cover the side exactly once.
            FACE *rest = cone_sector(v1, v0 + 2 * pi, first);
            int count = 0;
            mass_property const a = face_mass_pr(sector, tilted, 0, 1e-10, 1e-10, 1e-10, count);
            mass_property const b = face_mass_pr(rest, tilted, 0, 1e-10, 1e-10, 1e-10, count);
            // The whole side equals the side face of the round cone.
            round_body whole = make_cone_body(1, 0, 3);
            mass_property const side = face_mass_pr(whole.side, tilted, 0, 1e-10, 1e-10, 1e-10, count);
            EXPECT_LT(moments_error(a + b, side), 1e-8);
            // The face does not depend on where its loop begins, so the later starts are compared
            // with the first one.
            if (first == 0)
                first_values = a;
            else
                EXPECT_LT(moments_error(a, first_values), 1e-9);
            double e = 0;
            double const A = face_area_prop(sector, 1e-10, e).area();
            // The apex vertex adds nothing: the sector is its share of the lateral area.
            EXPECT_NEAR(A, (v1 - v0) / (2 * pi) * pi * sqrt(10.0), 1e-8);
            if (first == 0)
                first_area = A;
            EXPECT_NEAR(A, first_area, 1e-10);
        }
    });
}

// Spheres.

struct split_case {
    char const *name;
    round_surface s;
    // Returns the patch together with the rest of the same surface, so that the two can be added
    // and compared with the whole.
    split_faces (*make)(round_surface const &);
    double u0, u1, v0, v1;  // the rectangle of the first face, for the direct integration
};

// In these makers u is the latitude on the sphere or the angle round the tube, and v the angle
// about the axis. The limits are written again in split_cases(), and the two places have to agree.
split_faces sphere_equator(round_surface const &s) { return make_u_band(s, -pi / 2, 0, 0); }
split_faces sphere_latitude(round_surface const &s) { return make_u_band(s, -pi / 2, 0.4, 1.0); }
split_faces sphere_patch(round_surface const &s) { return make_patch(s, -0.3, 0.5, -0.4, 1.2); }
split_faces sphere_patch_off_seam(round_surface const &s) { return make_patch(s, -0.3, 0.5, 1.4, 2.2); }
split_faces sphere_patch_on_seam(round_surface const &s) { return make_patch(s, -0.3, 0.5, 0, 1.2); }
split_faces sphere_lune(round_surface const &s) { return make_lune(s, -0.5, 1.0); }
split_faces sphere_lune_off_seam(round_surface const &s) { return make_lune(s, 0.5, 2.0); }
split_faces torus_u_band(round_surface const &s) { return make_u_band(s, -0.5, 1.0, 0.3); }
split_faces torus_u_band_on_seam(round_surface const &s) { return make_u_band(s, -0.5, 1.0, 0); }
split_faces torus_v_band(round_surface const &s) { return make_v_band(s, -0.5, 1.0, 0.3); }
split_faces torus_v_band_off_seam(round_surface const &s) { return make_v_band(s, 0.5, 1.0, 0.3); }
split_faces torus_v_band_on_seam(round_surface const &s) { return make_v_band(s, 0, 1.0, 0.3); }
split_faces torus_patch(round_surface const &s) { return make_patch(s, -0.5, 1.0, -0.4, 1.2); }
// Round the tube this patch lies about u = pi, on the side facing the hole, where the distance
// from the axis is about 3 + cos(pi) = 2.
split_faces torus_patch_off_seam(round_surface const &s) { return make_patch(s, 2.5, 3.5, 0.4, 1.2); }

// The fields are whether it is a torus, then the two radii; a sphere uses only the second, here 2.
round_surface const sph{false, 0, 2}, tor{true, 3, 1};

// A band covers the full range of the other parameter, so its rectangle has 0 to 2 pi in v or -pi
// to pi in u. A lune runs from pole to pole.
std::vector<split_case> split_cases() {
    return {
        {"sphere equator", sph, sphere_equator, -pi / 2, 0, 0, 2 * pi},
        {"sphere latitude", sph, sphere_latitude, -pi / 2, 0.4, 0, 2 * pi},
        {"sphere patch", sph, sphere_patch, -0.3, 0.5, -0.4, 1.2},
        {"sphere patch off the seam", sph, sphere_patch_off_seam, -0.3, 0.5, 1.4, 2.2},
        {"sphere patch on the seam", sph, sphere_patch_on_seam, -0.3, 0.5, 0, 1.2},
        {"sphere lune", sph, sphere_lune, -pi / 2, pi / 2, -0.5, 1.0},
        {"sphere lune off the seam", sph, sphere_lune_off_seam, -pi / 2, pi / 2, 0.5, 2.0},
        {"torus latitude band", tor, torus_u_band, -0.5, 1.0, 0, 2 * pi},
        {"torus latitude band from the seam", tor, torus_u_band_on_seam, -0.5, 1.0, 0, 2 * pi},
        {"torus tube band", tor, torus_v_band, -pi, pi, -0.5, 1.0},
        {"torus tube band off the seam", tor, torus_v_band_off_seam, -pi, pi, 0.5, 1.0},
        {"torus tube band on the seam", tor, torus_v_band_on_seam, -pi, pi, 0, 1.0},
        {"torus patch", tor, torus_patch, -0.5, 1.0, -0.4, 1.2},
        {"torus patch inside", tor, torus_patch_off_seam, 2.5, 3.5, 0.4, 1.2},
    };
}

TEST_F(RoundMass, SplitFacesSumToTheWholeAndMatchTheSurfaceIntegral) {
    // Two projection planes: along the axis (the seams of the mass and area frames coincide)
    // and tilted.
    plane const level(position(0.2, 0.1, -3), z_axis);
    for (split_case const &c : split_cases())
        for (plane const *proj : {&level, &tilted}) {
            SCOPED_TRACE(testing::Message() << c.name << (proj == &level ? ", level" : ", tilted"));
            in_board([&] {
                split_faces const f = c.make(c.s);
                round_body whole = c.s.is_torus ? make_torus_body(c.s.a, c.s.b) : make_sphere_body(c.s.b);
                int count = 0;
                double const tol = 1e-10;
                // A single face's mass is that of the region between it and the projection plane,
                // so patch, rest, whole and the direct integral all have to use the same plane to
                // be comparable.
                mass_property const a = face_mass_pr(f.patch, *proj, 0, tol, tol, tol, count);
                mass_property const b = face_mass_pr(f.rest, *proj, 0, tol, tol, tol, count);
                mass_property const all = face_mass_pr(whole.side, *proj, 0, tol, tol, tol, count);
                EXPECT_LT(moments_error(a + b, all), 1e-8);
                // The sum alone would not notice an error that moves volume from one part to the
                // other; the direct integration pins down the patch by itself.
                EXPECT_LT(moments_error(a, patch_mass(c.s, c.u0, c.u1, c.v0, c.v1, *proj)), 1e-8);
                double e = 0;
                area_property const aa = face_area_prop(f.patch, tol, e);
                area_property const ab = face_area_prop(f.rest, tol, e);
                area_property const aw = face_area_prop(whole.side, tol, e);
                // Areas need no projection plane, so this part gives the same expectation for both
                // planes of the loop.
                EXPECT_LT(moments_error(aa + ab, aw), 1e-8);
                EXPECT_LT(moments_error(aa, patch_area(c.s, c.u0, c.u1, c.v0, c.v1)), 1e-8);
            });
        }
}

TEST_F(RoundMass, CrossingAtTheEndOfAnEdgeLiesAtItsVertex) {
    // The path of the point test from the pole below the tilted plane runs through the nearest vertex; the
    // crossing found at the end of the edge before it is a rounding step past the edge's end
    // and still belongs to the vertex (it used to raise BODY_VERTEX_CRUMBLE).
    in_board([&] {
        split_faces const f = make_patch(sph, -0.3, 0.5, 1.4, 2.2);
        // Two units from the centre against the plane's normal, which is on the surface of the
        // sphere of radius 2.
        position const south = position(0, 0, 0) - 2.0 * tilted.normal;
        // Starting from unknown keeps a call that raised before assigning from looking like an
        // answer.
        point_face_containment in_patch = point_face_unknown, in_rest = point_face_unknown;
        EXPECT_EQ(raised_by([&] {
                      in_patch = point_in_face(south, f.patch);
                      in_rest = point_in_face(south, f.rest);
                  }),
                  0);
        EXPECT_EQ(in_patch, point_face_outside);
        EXPECT_EQ(in_rest, point_face_inside);
    });
}

TEST_F(RoundMass, ClosedCircleOffTheSeamInTwoHalves) {
    in_board([&] {
        // A cap about -x: its circle meets neither seam (both run through +x here).
        double const R = 2, alpha = 0.6;
        unit_vector const d(-1, 0, 0);
        // The circle's plane lies R cos(alpha) = 1.65 from the centre and its radius is R
        // sin(alpha) = 1.13; the squares add up to 4, so the circle lies on the sphere.
        position const centre = position(0, 0, 0) + R * cos(alpha) * d;
        auto *v = new VERTEX(new APOINT(centre + vector(0, 0, R * sin(alpha))));
        // One closed edge starts and ends at the same vertex. The two faces use it in opposite
        // senses, so they share the circle and between them make up the sphere.
        auto *e = new EDGE(v, v, new ELLIPSE(centre, d, vector(0, 0, R * sin(alpha)), 1.0), 0);
        FACE *cap = new FACE(loop_of({{e, 0}}), nullptr, new SPHERE(position(0, 0, 0), R), 0);
        FACE *rest = new FACE(loop_of({{e, 1}}), nullptr, new SPHERE(position(0, 0, 0), R), 0);
        plane const level(position(0, 0, -3), z_axis);
        int count = 0;
        mass_property const a = face_mass_pr(cap, level, 0, 1e-10, 1e-10, 1e-10, count);
        EXPECT_EQ(count, 2);
        // Zeroed so that the next count belongs to that call alone: the same circle counts twice
        // in the first call and once in this one.
        count = 0;
        face_mass_pr(cap, level, 3, 0, 0, 0, count);
        EXPECT_EQ(count, 1);
        mass_property const b = face_mass_pr(rest, level, 0, 1e-10, 1e-10, 1e-10, count);
        round_body whole = make_sphere_body(R);
        EXPECT_LT(moments_error(a + b, face_mass_pr(whole.side, level, 0, 1e-10, 1e-10, 1e-10, count)), 1e-8);
        double err = 0;
        // The area of a spherical cap, 2 pi * 4 * (1 - cos 0.6), about 4.39.
        EXPECT_NEAR(face_area_prop(cap, 1e-10, err).area(), 2 * pi * R * R * (1 - cos(alpha)), 1e-8);
    });
}

TEST_F(RoundMass, SeamMeridianPointsOfferTheOtherLongitude) {
    sphere_mass_setup s;
    s.c = position(0, 0, 0);
    s.R = 2;
    s.O = position(0, 0, -3);
    s.n = z_axis;
    s.e1 = x_axis;
    s.e2 = y_axis;
    // The set-up is filled in by hand, so its values have to agree: this difference is (0, 0, 3),
    // and t repeats the 3. Moving O means changing both.
    s.a = s.c - s.O;
    s.t = 3;
    s.which = 2;
    // Hides the round_surface of the same name declared above; the point function takes the
    // kernel's sphere.
    sphere const sph(position(0, 0, 0), 2);
    position const P(2 * cos(0.3), 0, 2 * sin(0.3));  // on the seam meridian
    // The unit tangent of the meridian at P, towards increasing latitude. Reversing it tests a
    // coedge that runs down the seam.
    vector const north(-sin(0.3), 0, cos(0.3));
    for (bool on_seam : {true, false}) {
        // The piece holds a pointer to the set-up, which therefore has to outlive the calls that
        // receive the piece.
        sphere_mass_piece const piece{&s, on_seam};
        for (double dir : {1.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << (on_seam ? "flagged" : "along") << (dir > 0 ? " north" : " south"));
            vector const D = dir * north;
            mass_property const at = pt_on_sphere_mass(P, D, NULL_REF, sph, interval_interior, 0, 0, 0, &piece);
            mass_property const other = pt_on_sphere_mass(P, D, NULL_REF, sph, interval_alternative, 0, 0, 0, &piece);
            ASSERT_FALSE(at.unset());
            ASSERT_FALSE(other.unset());
            // One of the two is the longitude 0 and adds nothing.
            EXPECT_EQ(at.volume() == 0, other.volume() != 0);
            // The sum and the difference of two numbers have the same size only when one of them
            // is zero, so this agrees with the check above.
            EXPECT_NEAR(fabs(at.volume() + other.volume()), fabs(at.volume() - other.volume()), 1e-15);
        }
    }
    // A coedge crossing the seam has one value only.
    sphere_mass_piece const crossing{&s, false};
    // Here the direction is at right angles to the meridian. The alternative has to be unset, not
    // zero, so that it cannot be taken for a second candidate value.
    EXPECT_TRUE(pt_on_sphere_mass(P, vector(0, 1, 0), NULL_REF, sph, interval_alternative, 0, 0, 0, &crossing).unset());
    EXPECT_FALSE(pt_on_sphere_mass(P, vector(0, 1, 0), NULL_REF, sph, interval_end, 0, 0, 0, &crossing).unset());
}

TEST_F(RoundMass, FacesOfDifferentSurfacesInterleaved) {
    // Each call keeps its set-up to itself: a sphere face's value does not change when a torus
    // face and a cone face are computed between two of its passes, nor theirs.
    in_board([&] {
        split_faces const s = make_patch(sph, -0.3, 0.5, -0.4, 1.2);
        split_faces const t = make_patch(tor, -0.5, 1.0, -0.4, 1.2);
        FACE *c = cone_sector(0.4, 2.1, 0);
        int count = 0;
        double const tol = 1e-10;
        mass_property const s1 = face_mass_pr(s.patch, tilted, 0, tol, tol, tol, count);
        mass_property const t1 = face_mass_pr(t.patch, plane(position(1, 2, 3), y_axis), 0, tol, tol, tol, count);
        mass_property const c1 = face_mass_pr(c, tilted, 1, tol, tol, tol, count);
        mass_property const s2 = face_mass_pr(s.patch, tilted, 0, tol, tol, tol, count);
        mass_property const c2 = face_mass_pr(c, tilted, 1, tol, tol, tol, count);
        mass_property const t2 = face_mass_pr(t.patch, plane(position(1, 2, 3), y_axis), 0, tol, tol, tol, count);
        // Exactly zero, without tolerance: a repeated call has to give the same numbers to the
        // last bit, and any state carried over from the faces in between would show.
        EXPECT_EQ(moments_error(s1, s2), 0.0);
        EXPECT_EQ(moments_error(t1, t2), 0.0);
        EXPECT_EQ(moments_error(c1, c2), 0.0);
        // The cone calls pass 1 where the others pass 0, which leaves out the second moments;
        // moments_error then compares only volume and first moment.
        EXPECT_FALSE(c1.second_set());
    });
}

TEST_F(RoundMass, IsolatedVertexWithAPartnerIsAnError) {
    in_board([&] {
        // A point edge without curve carrying two coedges, each a loop of its own face.
        auto *v = new VERTEX(new APOINT(position(0, 0, 2)));
        auto *e = new EDGE(v, v, nullptr, 0);
        FACE *f1 = new FACE(loop_of({{e, 0}}), nullptr, new SPHERE(position(0, 0, 0), 2), 0);
        FACE *f2 = new FACE(loop_of({{e, 1}}), nullptr, new TORUS(position(0, 0, -1), z_axis, 2, 1), 0);
        for (FACE *f : {f1, f2}) {
            int count = 0;
            double achieved = 0;
            // Mass and area each raise an error of their own module for the same topology, so both
            // codes are checked.
            EXPECT_EQ(raised_by([&] { face_mass_pr(f, tilted, 0, 1e-6, 1e-6, 1e-6, count); }), MASS_BAD_ISO_VERTEX);
            EXPECT_EQ(raised_by([&] { face_area_prop(f, 1e-6, achieved); }), AREA_BAD_ISO_VERTEX);
        }
        // Both calls leave through an error, so this count shows that no face intersection data
        // stays held on that path.
        EXPECT_EQ(face_face_ints_in_use(), 0);
    });
}

// Tori.

TEST_F(RoundMass, AppleAndLemonWithoutLoops) {
    for (double a : {0.6, -0.4}) {
        SCOPED_TRACE(a);
        in_board([&] {
            // The distance from the axis is a + b cos u, which reaches zero at this angle: about
            // 2.21 for a = 0.6 and 1.16 for a = -0.4. The surface runs between -u0 and u0 only, so
            // the reference stops there too.
            double const b = 1, u0 = acos(-a / b);
            round_surface const s{true, a, b};
            round_body t = make_torus_body(a, b);
            int count = 0;
            mass_property const m = face_mass_pr(t.side, tilted, 0, 1e-10, 1e-10, 1e-10, count);
            EXPECT_LT(moments_error(m, patch_mass(s, -u0, u0, 0, 2 * pi, tilted)), 1e-9);
            double e = 0;
            area_property const ar = face_area_prop(t.side, 1e-10, e);
            EXPECT_LT(moments_error(ar, patch_area(s, -u0, u0, 0, 2 * pi)), 1e-9);
        });
    }
}

TEST_F(RoundMass, QuarterTubeFilletInClosedForm) {
    for (bool hollow : {false, true}) {
        SCOPED_TRACE(hollow ? "hollow" : "convex");
        in_board([&] {
            split_faces const f = make_patch(tor, 0, pi / 2, 0.5, 1.5);
            double achieved = -1;
            area_property const a = face_area_prop(hollow ? f.reversed : f.patch, 1e-6, achieved);
            // An error of exactly zero, though 1e-6 was allowed, marks a value from a formula and
            // not from iteration. The area alone is 3 pi / 2 + 1, about 5.71.
            EXPECT_EQ(achieved, 0.0);
            EXPECT_LT(moments_error(a, patch_area(tor, 0, pi / 2, 0.5, 1.5)), 1e-12);
        });
    }
}

// Whole spheres and tori on splines: the one face without loops put on a bicubic fit of its round
// surface (closed where the surface is), outward and hollow; the closed forms to the fit's
// accuracy, the volume as much as the area.
TEST_F(RoundMass, LooplessSplineFacesOfWholeSolids) {
    for (closed_form const &cf : closed_forms()) {
        // Compared as strings, because the name is a char pointer and comparing it directly would
        // compare addresses.
        if (std::string(cf.name) != "sphere" && std::string(cf.name) != "torus")
            continue;
        for (bool hollow : {false, true}) {
            SCOPED_TRACE(testing::Message() << cf.name << (hollow ? " hollow" : ""));
            in_board([&] {
                round_body b = cf.make(nullptr);
                surface const &round = b.side->geometry()->equation();
                double fit_error = 0;
                bs3_surface fit = bs3_surface_make_sur(round, NULL_REF, 1e-7, fit_error, round.param_range());
                // A failure here leaves only the lambda, so the remaining combinations still run.
                ASSERT_NE(fit, nullptr);
                if (round.periodic_u())
                    bs3_surface_set_periodic_u(fit);
                if (round.periodic_v())
                    bs3_surface_set_periodic_v(fit);
                // Turned to face the round surface's way (a sphere's and a torus's parameters
                // are left-handed to their outward normals).
                spline faced(fit);
                if (round.left_handed_uv())
                    faced.negate();
                // The reference round was taken from the geometry being replaced, so everything
                // that reads it has to come before this line.
                b.side->set_geometry(make_surface(faced));
                if (hollow)
                    b.side->set_sense(1);
                int count = 0;
                mass_property const m = body_mass_pr(b.body, tilted, 0, 1e-7, count);
                EXPECT_EQ(count, 1);
                // The limit is ten times the requested 1e-7, leaving room for the error of the fit
                // on top of that of the integration.
                EXPECT_LT(moments_error(m, hollow ? -cf.truth : cf.truth), 1e-6);
                double achieved = -1;
                EXPECT_LT(rel(ent_area(b.body, 1e-7, achieved), cf.area) / cf.area, 1e-6);
            });
        }
    }
}

TEST_F(RoundMass, HollowFacesNegateTheVolume) {
    in_board([&] {
        split_faces const f = make_patch(tor, -0.5, 1.0, -0.4, 1.2);
        int count = 0;
        mass_property const a = face_mass_pr(f.patch, tilted, 0, 1e-10, 1e-10, 1e-10, count);
        mass_property const r = face_mass_pr(f.reversed, tilted, 0, 1e-10, 1e-10, 1e-10, count);
        EXPECT_LT(moments_error(r, -a), 1e-9);
        double e = 0;
        // Unlike the volume, the area moments keep their sign when the face is reversed, so they
        // are compared without negation.
        EXPECT_LT(moments_error(face_area_prop(f.reversed, 1e-10, e), face_area_prop(f.patch, 1e-10, e)), 1e-9);
    });
}

}  // namespace
