// The silhouettes of a skin of two circles one apart, from radius 1 to the largest the skinner
// makes, seen from eyes that scale with it: each is the ruling of the band where the line of
// sight touches it, from one circle to the other, as the closed form of the cylinder gives.
// Evaluated with the sections' own coordinates in its v derivative, such a band's normal was
// rounded by 1e-10 of its radius, and the silhouette march of a large one wandered across the
// ruling and back.

#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "intersct/zk_husk/utils/silhouette_edges.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/curve/curve.h"
#include "tests/lofter/lofter_test_support.h"

namespace {

using namespace lofter_test;

struct view {
    position eye;  // as a multiple of the radius
    int perspective;
};

TEST_F(LofterTest, SilhouettesOfLargeSkinsAreTheRulingsTheClosedFormGives) {
    std::vector<view> const views = {
        {position(3, 0, 0.5), 0}, {position(3, 0, 0.5), 1}, {position(3, 2, 1), 0},
        {position(3, 2, 1), 1},   {position(0, 0, 5), 1},   {position(-2, 1, -0.3), 1},
    };
    for (double r : {1.0, 1e3, 1e6, 1e7, 7e7}) {
        SCOPED_TRACE(r);
        trial([&] {
            std::vector<BODY *> in = {circle(position(0, 0, 0), r), circle(position(0, 0, 1), r)};
            BODY *body = nullptr;
            ASSERT_TRUE(api_skin_wires(2, in.data(), body, 0, 0, 0, 0).ok());
            ENTITY_LIST faces;
            get_faces(body, faces);
            ASSERT_EQ(1, faces.count());
            FACE *face = static_cast<FACE *>(faces[0]);
            for (view const &v : views) {
                position const eye(r * v.eye.x(), r * v.eye.y(), r * v.eye.z());
                SCOPED_TRACE(testing::Message() << eye.x() << " " << eye.y() << " " << eye.z() << " "
                                                << (v.perspective ? "perspective" : "parallel"));
                ENTITY_LIST edges;
                ASSERT_TRUE(api_silhouette_edges(face, NULL_REF, eye, position(0, 0, 0), v.perspective, &edges).ok());
                // On the axis the band is seen from inside its circles: no line of sight touches it.
                bool const on_axis = v.eye.x() == 0 && v.eye.y() == 0;
                EXPECT_EQ(on_axis ? 0 : 2, edges.count());
                for (int i = 0; i < edges.count(); ++i) {
                    EDGE *e = static_cast<EDGE *>(edges[i]);
                    curve const &c = e->geometry()->equation();
                    interval const range = e->param_range();
                    // The ruling's ends on the two circles.
                    position const ends[2] = {vertex_pos(e->start()), vertex_pos(e->end())};
                    EXPECT_NEAR(1.0, fabs(ends[1].z() - ends[0].z()), 1e-6);
                    double last_z = ends[0].z();
                    for (double f : {0.0, 0.1, 0.3, 0.5, 0.7, 0.9, 1.0}) {
                        double const t = range.start_pt() + f * range.length();
                        position const p = c.eval_position(e->sense() == 1 ? -t : t);
                        // On the band, between the circles, moving one way.
                        EXPECT_NEAR(r, sqrt(p.x() * p.x() + p.y() * p.y()), 1e-6 * r) << f;
                        EXPECT_GE(p.z(), -1e-6);
                        EXPECT_LE(p.z(), 1 + 1e-6);
                        if (f > 0) {
                            EXPECT_GE((p.z() - last_z) * (ends[1].z() - ends[0].z()), -1e-6) << f;
                        }
                        last_z = p.z();
                        // Where the line of sight touches the cylinder: the normal (x, y) / r
                        // square to the view (parallel), or x ex + y ey = r² (perspective); off
                        // the ruling by the distance along the circle.
                        double const off =
                            v.perspective
                                ? (p.x() * eye.x() + p.y() * eye.y() - r * r) / sqrt(eye.x() * eye.x() + eye.y() * eye.y())
                                : (p.x() * eye.x() + p.y() * eye.y()) / sqrt(eye.x() * eye.x() + eye.y() * eye.y());
                        EXPECT_LT(fabs(off), 1e-5) << f;
                    }
                }
            }
            drop({body});
            drop(in);
        });
    }
}

}  // namespace
