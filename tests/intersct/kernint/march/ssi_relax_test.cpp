// Relaxation of a surface-surface value onto the intersection, one solver for each pairing
// of surface kinds, with and without a plane direction and with offsets, checked against the
// closed-form intersection curves.

#include <math.h>

#include <functional>
#include <memory>

#include "intersct/kernint/march/ssi_relax.h"
#include "tests/intersct/kernint/march/ssi_support.h"

using namespace ssi_test;

// Each row is run from a start point off the curve, and the result is measured against the curve's
// equation, not against a stored point, since without a direction the solver may settle anywhere
// along the curve.
TEST_F(SsiTest, RelaxationOntoTheIntersection) {
    struct Case {
        char const *what;
        std::function<patch()> a, b;
        double oa, ob;
        position start, target;
        // The distance of a position from the closed-form (offset) intersection.
        std::function<double(position const &)> off;
    } const cases[] = {
        {"spline planes at right angles: both parametric",
         [] { return patch(spline_plane(position(-2, -2, 0), vector(4, 0, 0), vector(0, 4, 0))); },
         [] { return patch(spline_plane(position(0.5, -2, -2), vector(0, 4, 0), vector(0, 0, 4))); }, 0, 0,
         position(0.8, 0.3, 0.0), position(0.5, 0.3, 0.1),
         [](position const &p) { return hypot(p.x() - 0.5, p.z()); }},
        {"spline cylinder through an analytic plane: parametric and plane",
         [] { return patch(spline_cylinder(2.0, -1.0, 1.0)); },
         [] { return plane_patch(position(0, 0, 0.25), unit_vector(0, 0, 1), 5); }, 0, 0, position(2, 0.3, 0.5),
         position(2, 0.5, 0.25), [](position const &p) { return fabs(p.z() - 0.25) + fabs(hypot(p.x(), p.y()) - 2); }},
        {"analytic plane through a spline cylinder: plane first",
         [] { return plane_patch(position(0, 0, 0.25), unit_vector(0, 0, 1), 5); },
         [] { return patch(spline_cylinder(2.0, -1.0, 1.0)); }, 0, 0, position(2, 0.3, 0.25),
         position(2, 0.5, 0.25), [](position const &p) { return fabs(p.z() - 0.25) + fabs(hypot(p.x(), p.y()) - 2); }},
        {"spline cylinder through an analytic sphere: parametric and analytic",
         [] { return patch(spline_cylinder(2.0, -1.0, 1.0)); },
         [] { return patch(new sphere(position(2, 0, 0), 1.0), par_box(interval(-1.5, 1.5), interval(0, two_pi))); },
         0, 0, position(1.9, 0.6, 0.7), position(1.9, 0.6, 0.7),
         [](position const &p) {
             // A sum of two distances is zero only where both surfaces are met. In the plane y =
             // 0.6 of the target that is x = sqrt(4 - 0.36) = 1.908 and z = 0.795.
             return fabs(hypot(p.x(), p.y()) - 2) + fabs((p - position(2, 0, 0)).len() - 1);
         }},
        {"analytic plane and sphere: the circle of radius sqrt(3)/2",
         [] { return plane_patch(position(0, 0, 0.5), unit_vector(0, 0, 1), 5); },
         [] { return patch(new sphere(position(0, 0, 0), 1.0), par_box(interval(-1.5, 1.5), interval(0, two_pi))); },
         0, 0, position(0.9, 0.1, 0.5), position(0.9, 0.1, 0.6),
         [](position const &p) { return fabs(p.z() - 0.5) + fabs(hypot(p.x(), p.y()) - sqrt(0.75)); }},
        {"spline planes with offsets: the line moved by both",
         [] { return patch(spline_plane(position(-2, -2, 0), vector(4, 0, 0), vector(0, 4, 0))); },
         [] { return patch(spline_plane(position(0.5, -2, -2), vector(0, 4, 0), vector(0, 0, 4))); }, 0.2, 0.1,
         position(0.8, 0.3, 0.0), position(0.5, 0.3, 0.1),
         // Normals: the first (4x) x (4y) = +z, the second (4y) x (4z) = +x.
         [](position const &p) { return hypot(p.x() - 0.6, p.z() - 0.2); }},
    };
    for (Case const &c : cases) {
        for (int with_dir : {0, 1}) {
            // The rows hold factories, so both runs get fresh surfaces and neither starts from
            // what the other left behind.
            patch a = c.a(), b = c.b();
            // In the last row the offsets 0.2 and 0.1 move the planes z = 0 and x = 0.5 along
            // their normals to z = 0.2 and x = 0.6, the line that row measures from.
            std::unique_ptr<SSI> s = make_ssi(a, b, 1, c.oa, c.ob);
            SSI_FVAL &v = s->ssi_fval();
            // Null parameters mark the base point as not set, so that it is found from the start
            // position alone.
            v.base().overwrite(par_pos(null, null), 99, 99);
            ASSERT_TRUE(v.base().estimate_and_relax(c.start, 0)) << c.what;
            // Both points must lie on their own surfaces before the joint relaxation. They need
            // not agree yet: in the first row they are (0.8, 0.3, 0) and (0.5, 0.3, 0), 0.3 apart.
            ASSERT_TRUE(v.other().estimate_and_relax(c.start, 0)) << c.what;
            unit_vector const d(0, 1, 0);
            // The direction adds the condition that the result lies in the plane through the
            // target normal to d, which picks one point of the curve.
            int const ok = with_dir ? v.relax(c.target, d) : v.relax(c.target);
            ASSERT_EQ(ok, 1) << c.what << " dir " << with_dir;
            // The offset point is set only when offsets are in play; a null x means there is none,
            // and the base point itself is the result.
            position const P = v.offset_point().x() != null ? v.offset_point() : v.base().P();
            EXPECT_LT(c.off(P), 10 * resabs) << c.what << " dir " << with_dir;
            EXPECT_TRUE(v.zero()) << c.what;
            if (with_dir) {
                // For the target (2, 0.5, 0.25) on the cylinder y stays 0.5 while x moves to
                // sqrt(3.75) = 1.936, so only y can be compared with the target.
                EXPECT_NEAR(P.y(), c.target.y(), 10 * resabs) << c.what << ": in the plane through the target";
            }
        }
    }
}
