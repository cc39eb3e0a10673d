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

double constexpr pi = 3.14159265358979323846;

TEST_F(SplineMass, Explore) {
    in_board([&] {
        struct { char const *name; spline_face f; plane proj; double V, A; } cases[] = {
            {"flat", make_flat_square(0.25, 0.75), plane(position(0, 0, -1), z_axis), 4.0, 4.0},
            {"pole", make_pole_triangle(), plane(position(0, 0, -1), z_axis), 2.25, 2.25},
            {"seam", make_seam_patch(), plane(position(0, 0, 0), x_axis), 0.5 * (0.2 * pi + sin(0.4 * pi) / 2), 0.2 * pi},
        };
        for (auto &c : cases) {
            int count = 0;
            mass_property m = face_mass_pr(c.f.face, c.proj, 0, 1e-9, 1e-9, 1e-9, count);
            double e = 0;
            area_property a = face_area_prop(c.f.face, 1e-9, e);
            printf("%s: V %.12g (want %.12g) A %.12g (want %.12g) e %g count %d\n", c.name, m.volume(), c.V, a.area(), c.A, e, count);
            lose_spline_face(c.f);
        }
    });
}

}  // namespace
