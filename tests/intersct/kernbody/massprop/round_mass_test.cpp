#include <gtest/gtest.h>

#include <math.h>

#include "intersct/kernbody/faceprop/area_props.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kerngeom/surface/plane.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kernbody/props_model.h"
#include "tests/support/round_bodies.h"

namespace {

using namespace props_test;
using namespace obri_test;

class RoundMass : public CrossingsTest {};

double constexpr pi = 3.14159265358979323846;

plane const proj(position(0.3, -0.2, 0.5), normalise(vector(1, 2, 3)));

TEST_F(RoundMass, Explore) {
    in_board([&] {
        struct { char const *name; round_body b; double V; double A; } cases[] = {
            {"cylinder", make_cylinder_body(1, 2), 2 * pi, 6 * pi},
            {"cone", make_cone_body(1, 0, 3), pi, pi + pi * sqrt(10.0)},
            {"frustum", make_cone_body(2, 1, 3), 7 * pi, 5 * pi + 3 * pi * sqrt(10.0)},
            {"sphere", make_sphere_body(2), 32 * pi / 3, 16 * pi},
            {"torus", make_torus_body(3, 1), 6 * pi * pi, 12 * pi * pi},
        };
        for (auto &c : cases) {
            int count = 0;
            mass_property m = body_mass_pr(c.b.body, proj, 0, 1e-6, count);
            double e = 0;
            double A = ent_area(c.b.body, 1e-6, e);
            position cen = m.volume() > 0 ? m.centroid() : position(0, 0, 0);
            printf("%s: V %.12g (want %.12g) A %.12g (want %.12g) centroid %g %g %g count %d\n", c.name, m.volume(),
                   c.V, A, c.A, cen.x(), cen.y(), cen.z(), count);
        }
    });
}

}  // namespace
#include "tests/intersct/kernbody/round_patches.h"
#include "intersct/kerndata/makeint/makeint_errmod.h"
#include <string>
namespace {
using namespace patch_test;
TEST_F(RoundMass, ExploreSplits) {
    in_board([&] {
        round_surface const sph{false, 0, 2}, tor{true, 3, 1};
        struct { char const *name; round_surface s; split_faces f; double V, A; } cases[] = {
            {"sphere equator", sph, make_u_band(sph, -2, 0, 0), 32 * pi / 3, 16 * pi},
            {"sphere lat 0.4 at v=1", sph, make_u_band(sph, -2, 0.4, 1.0), 32 * pi / 3, 16 * pi},
            {"sphere patch", sph, make_patch(sph, -0.3, 0.5, -0.4, 1.2), 32 * pi / 3, 16 * pi},
            {"sphere patch off seam", sph, make_patch(sph, -0.3, 0.5, 1.4, 2.0), 32 * pi / 3, 16 * pi},
            {"torus u band", tor, make_u_band(tor, -0.5, 1.0, 0.3), 6 * pi * pi, 12 * pi * pi},
            {"torus v band", tor, make_v_band(tor, -0.5, 1.0, 0.3), 6 * pi * pi, 12 * pi * pi},
            {"torus v band off", tor, make_v_band(tor, 0.5, 1.0, 0.3), 6 * pi * pi, 12 * pi * pi},
            {"torus patch", tor, make_patch(tor, -0.5, 1.0, -0.4, 1.2), 6 * pi * pi, 12 * pi * pi},
        };
        for (auto &c : cases) {
            int count = 0;
            printf("%s\n", c.name); fflush(stdout);
            if (std::string(c.name) == "sphere patch off seam") { makeint_module_header.level = 0; debug_file_ptr = stdout; }
            mass_property m1 = face_mass_pr(c.f.patch, proj, 0, 1e-9, 1e-9, 1e-9, count);
            mass_property m2 = face_mass_pr(c.f.rest, proj, 0, 1e-9, 1e-9, 1e-9, count);
            double e = 0;
            printf("area\n"); fflush(stdout);
            double A1 = face_area_prop(c.f.patch, 1e-9, e).area(), A2 = face_area_prop(c.f.rest, 1e-9, e).area();
            printf("%s: V %.12g + %.12g = %.12g (want %.12g) A %.12g + %.12g = %.12g (want %.12g)\n", c.name,
                   m1.volume(), m2.volume(), m1.volume() + m2.volume(), c.V, A1, A2, A1 + A2, c.A);
        }
    });
}
}  // namespace
