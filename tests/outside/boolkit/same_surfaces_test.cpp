/*
 * Checks same_surfaces, which tells whether two surface entities, with a sense given for each,
 * describe one oriented surface. A table pairs planes, cones, cylinders, spheres and tori that
 * agree, differ by a small amount or differ in orientation; spline surfaces have a test of their
 * own. Small helpers build the entities, and a row's surfaces are compared in both orders, since
 * the answer must not depend on which comes first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/spline_ent.h"
#include "kernel/kerndata/geometry/torus_ent.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/outside/boolkit/boolkit_test_support.h"

namespace {

using boolkit_test::BoolkitTest;

// With nz = -1 the plane covers the same points but its normal points down. The u direction alters
// the parametrisation alone and should not affect the comparison.
SURFACE *plane_at(double z, double nz = 1.0, vector const &u = vector(1, 0, 0)) {
    plane p(position(0, 0, z), unit_vector(0, 0, nz));
    p.u_deriv = u;
    return new PLANE(p);
}

// A cylinder is a cone with half-angle 0, hence sine 0 and cosine 1; the length of the major axis
// vector is the radius.
SURFACE *cylinder(double radius, position const &centre = position(0, 0, 0)) {
    return new CONE(centre, unit_vector(0, 0, 1), vector(radius, 0, 0), 1.0, 0.0, 1.0);
}

// A cone of half-angle 30 degrees about z, radius r at z = 0.
SURFACE *cone30(double radius) {
    return new CONE(position(0, 0, 0), unit_vector(0, 0, 1), vector(radius, 0, 0), 1.0, 0.5, 0.8660254037844386);
}

// A doubly curved bilinear patch.
spline saddle() {
    // The corners lie on z = x y: the middle of the patch, (0.5, 0.5), is at height 0.25. No plane
    // contains all four corners.
    position P[4] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}};
    double k[4] = {0, 0, 1, 1};
    return spline(bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 1e-6, 4, k, 4, k, 1e-10));
}

// One row of the table. The surfaces are given as functions so that the entities are created
// inside the row's trial and not while the table is built.
struct surfaces_case {
    char const *name;
    std::function<SURFACE *()> a;
    // Sense of the first surface: 0 takes its normal as it is, 1 reverses it.
    int ra;
    std::function<SURFACE *()> b;  // null: a itself again
    int rb;
    // Expected answer, compared as true or false and not as an exact number.
    int same;
};

TEST_F(BoolkitTest, SameSurfacesTable) {
    double const r = resabs;
    // A sense and a normal combine: z = 0 with normal +z and sense 0 equals z = 0 with normal -z
    // and sense 1, as both point up. The distance rows bracket the tolerance, with half of resabs
    // still the same and ten times resabs different.
    surfaces_case const cases[] = {
        {"planes z=0, senses 0 0", [] { return plane_at(0); }, 0, [] { return plane_at(0); }, 0, 1},
        {"planes z=0, senses 0 1", [] { return plane_at(0); }, 0, [] { return plane_at(0); }, 1, 0},
        {"normals +z and -z, rb 1", [] { return plane_at(0); }, 0, [] { return plane_at(0, -1.0); }, 1, 1},
        {"normals +z and -z, rb 0", [] { return plane_at(0); }, 0, [] { return plane_at(0, -1.0); }, 0, 0},
        {"other u direction", [] { return plane_at(0); }, 0, [] { return plane_at(0, 1.0, vector(0, 1, 0)); }, 0, 1},
        {"half resabs apart", [] { return plane_at(0); }, 0, [r] { return plane_at(0.5 * r); }, 0, 1},
        {"ten resabs apart", [] { return plane_at(0); }, 0, [r] { return plane_at(10 * r); }, 0, 0},
        {"one entity twice", [] { return plane_at(0); }, 0, nullptr, 0, 1},
        {"one entity, opposite senses", [] { return plane_at(0); }, 0, nullptr, 1, 0},
        {"coaxial cylinders", [] { return cylinder(2.0); }, 0, [] { return cylinder(2.0, position(0, 0, 3)); }, 0, 1},
        {"cylinder radius off 1e-4", [] { return cylinder(2.0); }, 0, [] { return cylinder(2.0 + 1e-4); }, 0, 0},
        {"cylinders reversed", [] { return cylinder(2.0); }, 0, [] { return cylinder(2.0); }, 1, 0},
        {"cones", [] { return cone30(2.0); }, 0, [] { return cone30(2.0); }, 0, 1},
        {"cones reversed", [] { return cone30(2.0); }, 0, [] { return cone30(2.0); }, 1, 0},
        {"cones radius off", [] { return cone30(2.0); }, 0, [] { return cone30(2.0 + 1e-4); }, 0, 0},
        {"cone and cylinder", [] { return cone30(2.0); }, 0, [] { return cylinder(2.0); }, 0, 0},
        {"spheres", [] { return new SPHERE(position(1, 2, 3), 2.0); }, 0,
         [] { return new SPHERE(position(1, 2, 3), 2.0); }, 0, 1},
        {"spheres radius off", [] { return new SPHERE(position(1, 2, 3), 2.0); }, 0,
         [] { return new SPHERE(position(1, 2, 3), 2.0 + 1e-4); }, 0, 0},
        {"spheres both reversed", [] { return new SPHERE(position(1, 2, 3), 2.0); }, 1,
         [] { return new SPHERE(position(1, 2, 3), 2.0); }, 1, 1},
        {"tori", [] { return new TORUS(position(0, 0, 0), unit_vector(0, 0, 1), 5.0, 1.0); }, 0,
         [] { return new TORUS(position(0, 0, 0), unit_vector(0, 0, 1), 5.0, 1.0); }, 0, 1},
        {"tori minor off", [] { return new TORUS(position(0, 0, 0), unit_vector(0, 0, 1), 5.0, 1.0); }, 0,
         [] { return new TORUS(position(0, 0, 0), unit_vector(0, 0, 1), 5.0, 1.0 + 1e-4); }, 0, 0},
        {"plane and cylinder", [] { return plane_at(0); }, 0, [] { return cylinder(1.0); }, 0, 0},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        boolkit_test::trial([&] {
            SURFACE *a = c.a();
            // An empty function makes the row compare an entity with itself, where the senses
            // alone decide.
            SURFACE *b = c.b ? c.b() : a;
            EXPECT_EQ(same_surfaces(a, c.ra, b, c.rb) != 0, c.same != 0);
            // The same question with the surfaces and their senses exchanged.
            EXPECT_EQ(same_surfaces(b, c.rb, a, c.ra) != 0, c.same != 0);
        });
    }
}

TEST_F(BoolkitTest, TwoEntitiesOnOneSplineSurfaceAreTheSame) {
    boolkit_test::trial([] {
        spline const s = saddle();
        // Separate entities built from one spline, so comparing entity pointers would not be
        // enough to find them the same.
        auto *a = new SPLINE(s);
        auto *b = new SPLINE(s);
        EXPECT_NE(same_surfaces(a, 0, b, 0), 0);
        // The senses count for splines as well: the same surface with opposite orientation is a
        // different one.
        EXPECT_EQ(same_surfaces(a, 0, b, 1), 0);
        EXPECT_EQ(same_surfaces(a, 0, plane_at(0), 0), 0);
    });
}

}  // namespace
