/*
 * Checks the edges that api_silhouette_edges makes for the outline of a face seen from an eye
 * point towards a target. The shape tests build a face inside trial, get its edges, mostly through
 * parallel_silhouette, and sample them against closed-form lines and circles, or against the rule
 * that the surface normal is square to the view. Later tests cover refused arguments, trace output
 * and errors raised in mid-call, after which the caller's list must hold just what it held before.
 * The last test opens and ends a bulletin board by hand around zk_make_silhouette_edges and
 * compares free-list counts to show that nothing stays behind.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/kernint/makesil/view_spec.h"
#include "intersct/meshsupport/mesh_silhouettes.h"
#include "intersct/zk_husk/utils/trim_curves.h"
#include "intersct/zk_husk/utils/silhouette_edges.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/spline_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/spline/bs3_curve_make_ell.h"
#include "kernel/kernutil/spline/bs3_curve_make_str.h"
#include "kernel/kernutil/spline/bs3_surface_revolve_curve.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kernbody/round_patches.h"
#include "tests/intersct/meshsupport/mesh_faces.h"
#include "tests/intersct/zk_husk/curve_faces.h"
#include "tests/support/boards.h"
#include "tests/support/raising_poll.h"
#include "tests/support/round_bodies.h"

namespace {

using namespace curve_faces;
using obri_test::in_board;
using obri_test::trial;

using SilhouetteEdges = CrossingsTest;

position const origin(0, 0, 0);

// Runs the API with 0 as its projection argument, which selects a parallel view; the perspective
// test passes 1. The eye is set 10 times towards_viewer from the target, so the vector must not be
// zero: an eye on the target is refused. Without tr the face is taken where it lies.
std::vector<EDGE *> parallel_silhouette(FACE *face, vector const &towards_viewer, transf const &tr = NULL_REF) {
    ENTITY_LIST list;
    position const target(0, 0, 0);
    outcome const r = api_silhouette_edges(face, tr, target + 10 * towards_viewer, target, 0, &list);
    // EXPECT and not ASSERT, because a gtest ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(r.ok()) << find_err_ident(r.error_number());
    return edges_of(list);
}

// The unit sphere band of latitudes -1.2 to 1.2 as a spline, turned about z.
bs3_surface sphere_band() {
    // With normal -y and major axis x the angle runs from x towards z, so it equals the latitude:
    // 1.2 gives (cos 1.2, 0, sin 1.2), about (0.36, 0, 0.93). Stopping short of pi/2 keeps out the
    // poles, where the turned profile would shrink to a point.
    ellipse const meridian(position(0, 0, 0), -y_axis, vector(1, 0, 0), 1.0);
    double achieved = 0;
    bs3_curve prof = bs3_curve_make_ell(meridian, -1.2, 1.2, 0.0, achieved);
    double err = 0;
    bs3_surface s = bs3_surface_revolve_curve(prof, straight(position(0, 0, 0), z_axis), 0.0, 6.283185307179586,
                                              0.0, err);
    // The profile is needed just for the revolving and is freed here; the surface goes to the
    // caller.
    bs3_curve_delete(prof);
    return s;
}

TEST_F(SilhouetteEdges, ASphereSeenAlongZIsOneClosedCircle) {
    trial([&] {
        FACE *ball = new FACE(nullptr, nullptr, new SPHERE(origin, 2.0), 0);
        std::vector<EDGE *> const edges = parallel_silhouette(ball, vector(0, 0, 1));
        // An ASSERT in the lambda returns from the lambda and not from the test body, but it still
        // protects the indexing that follows.
        ASSERT_EQ(edges.size(), 1u);
        EDGE *e = edges[0];
        EXPECT_EQ(e->start(), e->end()) << "one vertex";
        // The edge stands alone: no coedge or other topology owns it.
        EXPECT_EQ(e->owner(), nullptr);
        EXPECT_EQ(e->geometry()->equation().type(), 2);
        for (double f : {0.0, 0.2, 0.5, 0.9}) {
            position const p = edge_point(e, f);
            EXPECT_NEAR(p.z(), 0.0, 1e-9);
            EXPECT_NEAR((p - origin).len(), 2.0, 1e-9);
        }
        // The full circumference, 2 * pi * 2, which tells one whole turn from a part of one.
        EXPECT_NEAR(e->geometry()->equation().length(e->param_range().start_pt(), e->param_range().end_pt()),
                    4 * pi, 1e-6);
    });
}

TEST_F(SilhouetteEdges, TheUpperHemisphereSeenAlongXIsAHalfCircle) {
    trial([&] {
        patch_test::round_surface const s{false, 0.0, 2.0};
        FACE *upper = patch_test::make_u_band(s, 0.0, pi / 2, 0.0).patch;
        // The north pole must be inside the face. Otherwise the fixture would have built the other
        // half, and the checks below would judge the wrong arc.
        ASSERT_EQ(point_in_face(position(0, 0, 2), upper), point_face_inside) << "the fixture's face";
        std::vector<EDGE *> const edges = parallel_silhouette(upper, vector(1, 0, 0));
        ASSERT_EQ(edges.size(), 1u);
        EDGE *e = edges[0];
        position const a = e->start()->geometry()->coords(), b = e->end()->geometry()->coords();
        // From (0, -2, 0) to (0, 2, 0), one way or the other.
        EXPECT_NEAR(fabs(a.y() - b.y()), 4.0, 1e-6);
        EXPECT_LT(fabs(a.x()) + fabs(a.z()) + fabs(b.x()) + fabs(b.z()), 1e-6);
        for (double f : {0.1, 0.5, 0.9}) {
            position const p = edge_point(e, f);
            EXPECT_NEAR(p.x(), 0.0, 1e-9);
            EXPECT_NEAR((p - origin).len(), 2.0, 1e-9);
            // The great circle x = 0 has two arcs between these ends; this one must be the arc
            // that lies on the upper half.
            EXPECT_GT(p.z(), 0.0);
        }
        // Both ends are on the rim, a quarter circle from the pole, so the middle of the range is
        // the pole itself.
        EXPECT_NEAR(edge_point(e, 0.5).z(), 2.0, 1e-6);
    });
}

TEST_F(SilhouetteEdges, ACylinderAcrossItsAxisGivesTwoLinesTrimmedToItsLength) {
    trial([&] {
        obri_test::round_body const cyl = obri_test::make_cylinder_body(1.0, 2.0);
        std::vector<EDGE *> const edges = parallel_silhouette(cyl.side, vector(1, 0, 0));
        ASSERT_EQ(edges.size(), 2u);
        double ysum = 0;
        // Seen along x the normal (cos a, sin a, 0) is square to the view where cos a = 0, which
        // gives the lines x = 0, y = 1 and x = 0, y = -1. Each must run from z = 0 to z = 2, in
        // either direction.
        for (EDGE *e : edges) {
            EXPECT_EQ(e->geometry()->equation().type(), 1);
            position const a = e->start()->geometry()->coords(), b = e->end()->geometry()->coords();
            EXPECT_NEAR(a.x(), 0.0, 1e-9);
            EXPECT_NEAR(b.x(), 0.0, 1e-9);
            EXPECT_NEAR(fabs(a.y()), 1.0, 1e-9);
            EXPECT_NEAR(a.y(), b.y(), 1e-9);
            EXPECT_NEAR(fabs(a.z() - b.z()), 2.0, 1e-6);
            EXPECT_NEAR(fmin(a.z(), b.z()), 0.0, 1e-6);
            // One line on each side sums to 1 - 1 = 0, while two on the same side would give 2 or
            // -2.
            ysum += a.y();
        }
        EXPECT_NEAR(ysum, 0.0, 1e-9) << "one on each side";
    });
}

// The face turned over: its sense and every coedge's reversed (each loop is one coedge).
FACE *turned(FACE *f) {
    // Senses are 0 or 1, so 1 - sense swaps them. Face and coedges have to change together: with
    // the face alone reversed, its loops would run the wrong way round for the new normal and
    // bound the other part of the surface.
    f->set_sense(1 - f->sense());
    for (LOOP *l = f->loop(); l; l = l->next())
        l->start()->set_sense(1 - l->start()->sense());
    return f;
}

// The cylinder x² + y² = 1, 0 <= z <= 2, as a spline surface of revolution.
bs3_surface spline_cylinder() {
    double achieved = 0;
    // The profile is the line x = 1, y = 0 from z = 0 to z = 2, parallel to the axis, so turning
    // it once round keeps the radius at 1.
    bs3_curve prof = bs3_curve_make_str(straight(position(1, 0, 0), z_axis), 0.0, 2.0, 0.0, achieved);
    double err = 0;
    bs3_surface s = bs3_surface_revolve_curve(prof, straight(position(0, 0, 0), z_axis), 0.0, 6.283185307179586,
                                              0.0, err);
    bs3_curve_delete(prof);
    return s;
}

// Open sheets of either sense seen along x: a silhouette is where the view is tangent to the
// surface, whichever way the face looks. Each outline against its closed form: the lines
// x = 0, y = ±r(z) of a cylinder or cone, the half circle x = 0 of a hemisphere.
TEST_F(SilhouetteEdges, OpenSheetsOfEitherSenseHaveTheirOutlines) {
    struct Case {
        char const *what;
        std::function<FACE *()> make;
        // How many edges the outline has: two lines for a cylinder or frustum, one arc for the
        // hemisphere.
        size_t count;
        double length;                              // of all the pieces together
        std::function<double(position const &)> off;  // distance-like, from the closed form
    };
    auto cone_line = [](double r0, double r1, double h) {
        // Captures by value, as the returned lambda outlives the arguments of the outer one. The
        // height is clamped to 0..h and the overshoot added as its own term: on the cylinder with
        // h = 2 the point (0, 1, 2.1) gives 0.1. On the frustum with radii 1 and 2 and h = 1, the
        // point (0, -1.5, 0.5) gives 0.
        return [=](position const &p) {
            double const z = std::min(std::max(p.z(), 0.0), h);
            return fabs(p.x()) + fabs(fabs(p.y()) - (r0 + (r1 - r0) * z / h)) + fabs(p.z() - z);
        };
    };
    auto hemisphere = [](position const &p) {
        // The last term is zero on the upper half and grows below the rim, so the lower arc of the
        // same circle does not pass.
        return fabs(p.x()) + fabs(sqrt(p.y() * p.y() + p.z() * p.z()) - 2.0) + std::max(0.0, -p.z());
    };
    // The length of one frustum line: the radius grows by 1 over a height of 1, so it is sqrt(1 +
    // 1).
    double const slant = sqrt(2.0);
    patch_test::round_surface const ball{false, 0.0, 2.0};
    Case const cases[] = {
        {"open cylinder", [] { return obri_test::make_cone_sheet(1, 1, 2).side; }, 2, 4.0, cone_line(1, 1, 2)},
        {"open cylinder, reversed", [] { return obri_test::make_cone_sheet(1, 1, 2, true).side; }, 2, 4.0,
         cone_line(1, 1, 2)},
        {"open frustum", [] { return obri_test::make_cone_sheet(1, 2, 1).side; }, 2, 2 * slant, cone_line(1, 2, 1)},
        {"open frustum, reversed", [] { return obri_test::make_cone_sheet(1, 2, 1, true).side; }, 2, 2 * slant,
         cone_line(1, 2, 1)},
        {"hemisphere", [&] { return patch_test::make_u_band(ball, 0.0, pi / 2, 0.0).patch; }, 1, 2 * pi, hemisphere},
        {"hemisphere, reversed", [&] { return turned(patch_test::make_u_band(ball, 0.0, pi / 2, 0.0).patch); }, 1,
         2 * pi, hemisphere},
        {"spline cylinder", [] { return new FACE(nullptr, nullptr, new SPLINE(spline(spline_cylinder())), 0); }, 2,
         4.0, cone_line(1, 1, 2)},
        {"spline cylinder, reversed face",
         [] { return new FACE(nullptr, nullptr, new SPLINE(spline(spline_cylinder())), 1); }, 2, 4.0,
         cone_line(1, 1, 2)},
        {"spline cylinder, reversed surface",
         [] {
             // Here the surface is reversed and the face sense stays 0; the row before reverses
             // the face and leaves the surface alone. Both turn the outward side over, and neither
             // may change the outline.
             spline sp(spline_cylinder());
             sp.negate();
             return new FACE(nullptr, nullptr, new SPLINE(sp), 0);
         },
         2, 4.0, cone_line(1, 1, 2)},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        trial([&] {
            FACE *face = c.make();
            std::vector<EDGE *> const edges = parallel_silhouette(face, vector(1, 0, 0));
            EXPECT_EQ(edges.size(), c.count);
            double length = 0;
            for (EDGE *e : edges) {
                interval const r = e->param_range();
                length += e->geometry()->equation().length(r.start_pt(), r.end_pt());
                for (int k = 0; k <= 8; ++k)
                    EXPECT_LT(c.off(edge_point(e, k / 8.0)), 1e-5) << k;
            }
            // Samples on the outline do not show that the pieces cover it, so the lengths are
            // added up as well: two lines of 2 make 4 for the cylinder, and half of a circle of
            // radius 2 makes 2 * pi.
            EXPECT_NEAR(length, c.length, 1e-4);
        });
    }
}

TEST_F(SilhouetteEdges, APerspectiveViewOfASphere) {
    trial([&] {
        FACE *ball = new FACE(nullptr, nullptr, new SPHERE(origin, 2.0), 0);
        ENTITY_LIST list;
        outcome const r = api_silhouette_edges(ball, NULL_REF, position(0, 0, 10), origin, 1, &list);
        ASSERT_TRUE(r.ok());
        std::vector<EDGE *> const edges = edges_of(list);
        ASSERT_EQ(edges.size(), 1u);
        // The circle of contact of the cone from the eye: at R²/d from the centre towards it,
        // radius R·sqrt(1 - (R/d)²).
        double const radius = 2.0 * sqrt(1.0 - 0.04);
        for (double f : {0.0, 0.3, 0.7}) {
            position const p = edge_point(edges[0], f);
            EXPECT_NEAR(p.z(), 0.4, 1e-9);
            EXPECT_NEAR(sqrt(p.x() * p.x() + p.y() * p.y()), radius, 1e-9);
            // Seen from the eye, the sphere's normal there is square to the line of sight.
            EXPECT_NEAR((p - origin) % (position(0, 0, 10) - p), 0.0, 1e-8);
        }
    });
}

TEST_F(SilhouetteEdges, APlaneHasNone) {
    trial([&] {
        FACE *face = holed_square();
        // A plane has the same normal everywhere, so there is no curve on it where the surface
        // turns from facing the viewer to facing away.
        EXPECT_TRUE(parallel_silhouette(face, normalise(vector(1, 2, 3))).empty());
    });
}

TEST_F(SilhouetteEdges, TorusAndSplinePiecesAreSquareToTheView) {
    struct Case {
        char const *what;
        bool torus;
        vector view;
    } const cases[] = {
        {"torus, oblique", true, vector(1, 0, 1)},
        {"torus, nearly edge on", true, vector(1, 0.2, 0.1)},
        {"spline sphere band, along x", false, vector(1, 0, 0)},
        {"spline sphere band, oblique", false, vector(1, 1, 0.5)},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        trial([&] {
            FACE *face = c.torus ? obri_test::make_torus_body(3.0, 1.0).side
                                 : new FACE(nullptr, nullptr, new SPLINE(spline(sphere_band())), 0);
            // Of unit length, so that its product with the unit normal below is the cosine of the
            // angle between them and 1e-6 means the same for each view.
            unit_vector const d = normalise(c.view);
            std::vector<EDGE *> const edges = parallel_silhouette(face, d);
            // With no edges the loops below would check nothing and the row would pass.
            ASSERT_FALSE(edges.empty());
            surface const &sf = face->geometry()->equation();
            for (EDGE *e : edges) {
                EXPECT_EQ(e->geometry()->equation().type(), 11) << "an intersection curve";
                for (int k = 0; k <= 8; ++k) {
                    position const p = edge_point(e, k / 8.0);
                    // These outlines are not compared with a formula. Each sample must instead
                    // meet the two conditions that define the silhouette: it lies on the surface,
                    // so its perpendicular foot is the point itself, and the normal there is
                    // square to the view.
                    position foot;
                    sf.point_perp(p, foot);
                    EXPECT_LT((foot - p).len(), 1e-6) << k;
                    EXPECT_LT(fabs(sf.point_normal(p) % d), 1e-6) << k;
                }
            }
        });
    }
}

// A tent of 2 x 2 unit squares, its ridge along x = 1 at height 1, as a mesh face bounded by
// the mesh's outer sides.
mesh_faces::mesh_face tent_face() {
    // Points are stored row by row, x fastest, and the index lambda below depends on that order:
    // at(1, 2) is 2 * 3 + 1 = 7. The heights along x are 0, 1, 0.
    std::vector<position> p;
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 2; ++i)
            p.push_back(position(i, j, 1.0 - fabs(i - 1.0)));
    std::vector<int> t;
    auto at = [](int i, int j) { return j * 3 + i; };
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            t.insert(t.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    tri3_msh_sur *mesh = mesh_faces::flat_mesh(p, t);
    // The eight outer points counter-clockwise from above. The centre, at(1, 1), is inside and
    // left out. Each side must begin where the last one ended, and the modulo below joins the
    // eighth point back to the first.
    int const ring[] = {at(0, 0), at(1, 0), at(2, 0), at(2, 1), at(2, 2), at(1, 2), at(0, 2), at(0, 1)};
    std::vector<mesh_faces::piece_desc> sides;
    for (int k = 0; k < 8; ++k)
        sides.push_back(mesh_faces::along_side(mesh, p[ring[k]], p[ring[(k + 1) % 8]]));
    return mesh_faces::make_mesh_face(mesh, {sides});
}

TEST_F(SilhouetteEdges, AMeshFaceGivesTheMeshsOwnTrimmedSilhouette) {
    trial([&] {
        // The two slopes z = x and z = 2 - x have normals along (-1, 0, 1) and (1, 0, 1). Against
        // the view along x these give opposite signs, so the outline follows the ridge between
        // them.
        mesh_faces::mesh_face const tent = tent_face();
        // The mesh's own answer with the face, as the edges should give it.
        surface *aux = nullptr;
        surf_surf_int *direct =
            mesh_silhouettes(static_cast<meshsurf const &>(tent.surf->equation()), view_spec(unit_vector(1, 0, 0)),
                             get_face_box(tent.face), tent.face, aux);
        std::vector<std::pair<position, position>> expected;
        // The end points are copied out first, because the curves go when the list of records is
        // deleted.
        for (surf_surf_int *r = direct; r; r = r->next) {
            interval const range = r->int_curve->param_range();
            expected.push_back({r->int_curve->eval_position(range.start_pt()), r->int_curve->eval_position(range.end_pt())});
        }
        zk_delete_ss_list(direct);
        ASSERT_FALSE(expected.empty());
        std::vector<EDGE *> const edges = parallel_silhouette(tent.face, vector(1, 0, 0));
        // The loop below uses one index for both vectors, so the sizes must match. It also fixes
        // the order and direction of the edges to those of the mesh's records.
        ASSERT_EQ(edges.size(), expected.size());
        for (size_t i = 0; i < edges.size(); ++i) {
            EXPECT_LT((edges[i]->start()->geometry()->coords() - expected[i].first).len(), resabs);
            EXPECT_LT((edges[i]->end()->geometry()->coords() - expected[i].second).len(), resabs);
            // Along the ridge.
            for (double f : {0.0, 0.25, 0.5, 1.0}) {
                position const q = edge_point(edges[i], f);
                EXPECT_NEAR(q.x(), 1.0, 1e-9);
                EXPECT_NEAR(q.z(), 1.0, 1e-9);
            }
        }
        // Placed by a transform, the same ridge moved.
        std::vector<EDGE *> const moved = parallel_silhouette(tent.face, vector(1, 0, 0), translate_transf(vector(0, 0, 5)));
        // Only the placement differs: the same number of edges, each starting 5 higher in z.
        ASSERT_EQ(moved.size(), expected.size());
        for (size_t i = 0; i < moved.size(); ++i)
            EXPECT_LT((moved[i]->start()->geometry()->coords() - (expected[i].first + vector(0, 0, 5))).len(), resabs);
    });
}

TEST_F(SilhouetteEdges, ALineAlongTheFaceBoundaryMakesNoShortEdge) {
    trial([&] {
        // Seen along x, the half cylinder's silhouette lines are its own straight edges.
        FACE *face = half_cylinder();
        std::vector<EDGE *> const edges = parallel_silhouette(face, vector(1, 0, 0));
        // Lines that coincide with the boundary can be cut into slivers by the trimming. Whatever
        // edges come back must be at least resabs long, with a midpoint inside the face or on its
        // boundary.
        for (EDGE *e : edges) {
            interval const r = e->param_range();
            EXPECT_GE(e->geometry()->equation().length(r.start_pt(), r.end_pt()), resabs);
            EXPECT_NE(point_in_face(edge_point(e, 0.5), face), point_face_outside);
        }
        // Seen along -y, one line through the face's middle.
        std::vector<EDGE *> const across = parallel_silhouette(face, vector(0, -1, 0));
        ASSERT_EQ(across.size(), 1u);
        // The line is at x = -1, and its midpoint is at height 1, half way up.
        EXPECT_LT(fabs(edge_point(across[0], 0.5).x() + 1.0) + fabs(edge_point(across[0], 0.5).z() - 1.0), 1e-6);
    });
}

TEST_F(SilhouetteEdges, ACircleTouchingTheBoundaryMakesNoEdge) {
    trial([&] {
        // The cap above latitude 0.5; seen from 0.5 off the equator's plane, the silhouette's
        // great circle rises to latitude 0.5 and touches the cap's rim there.
        patch_test::round_surface const s{false, 0.0, 2.0};
        FACE *cap = patch_test::make_u_band(s, 0.5, pi / 2, 0.0).patch;
        // The silhouette's highest latitude is 0.5 + tilt. The three values let the circle just
        // touch the rim, pass it by a hair and stay a hair below it, so the outcome does not hang
        // on how one rounding falls.
        for (double tilt : {0.0, 1e-9, -1e-9}) {
            SCOPED_TRACE(tilt);
            std::vector<EDGE *> const edges = parallel_silhouette(cap, vector(sin(0.5 + tilt), 0, cos(0.5 + tilt)));
            for (EDGE *e : edges) {
                interval const r = e->param_range();
                EXPECT_GE(e->geometry()->equation().length(r.start_pt(), r.end_pt()), resabs);
                EXPECT_NE(point_in_face(edge_point(e, 0.5), cap), point_face_outside);
            }
        }
    });
}

TEST_F(SilhouetteEdges, TheTransformGivesTheCoordinates) {
    trial([&] {
        obri_test::round_body const cyl = obri_test::make_cylinder_body(1.0, 2.0);
        transf const up = translate_transf(vector(0, 0, 5));
        std::vector<EDGE *> const edges = parallel_silhouette(cyl.side, vector(1, 0, 0), up);
        ASSERT_EQ(edges.size(), 2u);
        for (EDGE *e : edges) {
            position const a = e->start()->geometry()->coords(), b = e->end()->geometry()->coords();
            // The cylinder runs from z = 0 to z = 2, so raised by 5 it spans 5 to 7.
            EXPECT_NEAR(fmin(a.z(), b.z()), 5.0, 1e-6);
            EXPECT_NEAR(fmax(a.z(), b.z()), 7.0, 1e-6);
        }
    });
}

TEST_F(SilhouetteEdges, ArgumentChecks) {
    trial([&] {
        FACE *ball = new FACE(nullptr, nullptr, new SPHERE(origin, 2.0), 0);
        // A live entity of another class, so that the check for a face has a real object to read a
        // type from.
        VERTEX *v = vertex_at(origin);
        struct Case {
            char const *what;
            FACE *face;
            // The target is the origin in each row, so an eye there leaves no direction to look
            // along.
            position eye;
            char const *expect;
        } const cases[] = {
            {"null face", nullptr, position(0, 0, 5), "NULL_FACE"},
            {"not a face", reinterpret_cast<FACE *>(v), position(0, 0, 5), "NOT_FACE"},
            {"eye on the target", ball, origin, "NON_POS_LENGTH"},
            {"a sound call", ball, position(0, 0, 5), "SUCCESS"},
        };
        for (Case const &c : cases) {
            ENTITY_LIST list;
            outcome const r = api_silhouette_edges(c.face, NULL_REF, c.eye, origin, 0, &list);
            EXPECT_STREQ(find_err_ident(r.error_number()), c.expect) << c.what;
            // A refused call must add nothing to the list.
            if (!r.ok()) {
                EXPECT_EQ(list.count(), 0) << c.what;
            }
        }
    });
}

TEST_F(SilhouetteEdges, TheFrameTracesAndPolls) {
    trial([&] {
        FACE *ball = new FACE(nullptr, nullptr, new SPHERE(origin, 2.0), 0);
        captured_text out;
        // The debug file and the trace level are shared by the whole process. Both are saved here
        // and put back straight after the call, before any check, so that later output does not go
        // to the local capture.
        FILE *saved = get_debug_file_ptr();
        set_debug_file_ptr(out.fp());
        unsigned const level = api_module_header.level;
        api_module_header.level = 20;
        ENTITY_LIST list;
        outcome const r = api_silhouette_edges(ball, NULL_REF, position(0, 0, 5), origin, 0, &list);
        api_module_header.level = level;
        set_debug_file_ptr(saved);
        EXPECT_TRUE(r.ok());
        // The whole text is compared, so a line too many or too few fails as well.
        EXPECT_EQ(out.text(), "calling api_silhouette_edges\nleaving api_silhouette_edges: SUCCESS\n");
        // An interrupt at the frame's poll comes back in the outcome.
        ENTITY_LIST none;
        // Declared outside the block, so that the result can be examined once the injection has
        // ended.
        outcome failed(0);
        {
            obri_test::poll_injection inject;
            // With a count of 1 the very first poll raises.
            obri_test::checks_left = 1;
            failed = api_silhouette_edges(ball, NULL_REF, position(0, 0, 5), origin, 0, &none);
        }
        EXPECT_EQ(failed.error_number(), MATH_DOMAIN);
        EXPECT_EQ(none.count(), 0);
    });
}

TEST_F(SilhouetteEdges, AFailureLeavesTheListAsItCame) {
    trial([&] {
        obri_test::round_body const cyl = obri_test::make_cylinder_body(1.0, 2.0);
        ENTITY_LIST list;
        list.add(cyl.side);
        // The probe is a global hook. The destructor clears it when the block ends, even through
        // an exception, so the second call below runs without it.
        struct probe_scope {
            probe_scope() {
                zk_silhouette_edge_probe = [](int made) {
                    if (made == 1)
                        sys_error(MATH_DOMAIN);
                };
            }
            ~probe_scope() { zk_silhouette_edge_probe = nullptr; }
        };
        outcome r(0);
        {
            probe_scope probe;
            r = api_silhouette_edges(cyl.side, NULL_REF, position(10, 0, 0), origin, 0, &list);
        }
        EXPECT_EQ(r.error_number(), MATH_DOMAIN);
        // The face added before the call is still there and nothing has joined it.
        EXPECT_EQ(list.count(), 1) << "only what it held before";
        EXPECT_EQ(list[0], cyl.side);
        // Without the probe the same call makes both lines.
        r = api_silhouette_edges(cyl.side, NULL_REF, position(10, 0, 0), origin, 0, &list);
        EXPECT_TRUE(r.ok());
        // The face from the start and the two lines: 1 + 2.
        EXPECT_EQ(list.count(), 3);
    });
}

TEST_F(SilhouetteEdges, AnErrorAnywhereLeavesTheListAsItCame) {
    trial([&] {
        obri_test::round_body const cyl = obri_test::make_cylinder_body(1.0, 2.0);
        int raised = 0;
        bool done = false;
        // Moves the error one poll further on each round until the call gets through. If a run
        // polls five times, n = 1 to 5 fail and n = 6 succeeds and ends the loop. The limit stops
        // a sweep that would not end, and done then stays false.
        for (int n = 1; n < 4000; ++n) {
            // A new list for each round, holding one entry, so that the counts below do not depend
            // on earlier rounds.
            ENTITY_LIST list;
            list.add(cyl.side);
            outcome r(0);
            {
                obri_test::poll_injection inject;
                obri_test::checks_left = n;
                r = api_silhouette_edges(cyl.side, NULL_REF, position(10, 0, 0), origin, 0, &list);
            }
            if (r.ok()) {
                done = true;
                EXPECT_EQ(list.count(), 3) << n;
                break;
            }
            ++raised;
            EXPECT_EQ(r.error_number(), MATH_DOMAIN) << n;
            EXPECT_EQ(list.count(), 1) << n;
        }
        EXPECT_TRUE(done) << "the sweep reached a whole run";
        // More than one failure shows that the sweep went past the frame's own poll and into the
        // work behind it.
        EXPECT_GT(raised, 1);
    });
}

TEST_F(SilhouetteEdges, InADiscardedBoardTheyLeaveNothing) {
    FACE *ball = nullptr;
    // The face gets a board of its own, finished before the count is taken, so that it is part of
    // the starting state and is not undone with the edges.
    in_board([&] { ball = new FACE(nullptr, nullptr, new SPHERE(origin, 2.0), 0); });
    int const before = check_free_lists();
    ENTITY_LIST list;
    api_bb_begin(0);
    // The working function is called directly, without the API call, so the board opened by the
    // line above is the one that records the new entities.
    zk_make_silhouette_edges(ball, NULL_REF, position(0, 0, 5), origin, 0, &list);
    EXPECT_EQ(list.count(), 1);
    outcome r(0);
    api_bb_end(r, 0);
    // The list's own storage is the caller's; what it pointed at is gone.
    list.clear();
    EXPECT_EQ(check_free_lists(), before) << "the edge, its vertex, point and curve rolled back";
    // The input face comes through unchanged: it still has no loop and its surface still reports
    // the sphere's type.
    EXPECT_EQ(ball->loop(), nullptr);
    EXPECT_EQ(ball->geometry()->equation().type(), 3);
    // Deleting an entity is a recorded change too, so it is done within a board.
    in_board([&] { ball->lose(); });
}

}  // namespace
