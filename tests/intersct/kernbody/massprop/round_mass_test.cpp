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
