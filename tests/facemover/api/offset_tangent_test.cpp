#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/edge_convexity.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/offset.h"
#include "facemover/api/offset_tangent.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "outside/roundkit/blend_attribs.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/facemover/offset_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"

namespace {

using facemover_test::FacemoverTest;
using obri_test::trial;
using namespace offset_test;

using OffsetTangent = FacemoverTest;

// The operation's two scans by themselves: the checks, the tangent edges, then (with vertices
// set) the vertices; visited gets the edges the first scan marked.
void scan(OFFSET &op, std::vector<FACE *> &faces, bool vertices, std::vector<EDGE *> *visited = nullptr) {
    ASSERT_EQ(op.check(), 1);
    edge_list *edges = nullptr;
    tang_edge_data data(&op, edges);
    EXPECT_EQ(scan_face_array_coedge(static_cast<int>(faces.size()), faces.data(), offset_tangent_edges, &data), 1);
    for (edge_list *l = edges; l; l = l->next())
        if (visited)
            visited->push_back(l->edge());
    if (edges)
        edges->remove_list();
    if (vertices) {
        vertex_list *verts = nullptr;
        offs_vert_data vdata(&op, verts);
        EXPECT_EQ(scan_face_array_coedge(static_cast<int>(faces.size()), faces.data(), offset_vertices, &vdata), 1);
        if (verts)
            verts->remove_list();
    }
}

EDGE *edge_between(FACE *f, FACE *g) {
    COEDGE *c = coedge_between(f, g);
    return c ? c->edge() : nullptr;
}

curve const *pinned_curve(EDGE *e) {
    ATTRIB_LOP_EDGE *a = find_lop_attrib(e);
    return a && a->cu() ? &a->cu()->equation() : nullptr;
}

// The lists: adding makes a new head, the empty list answers 0 and frees nothing.
TEST_F(OffsetTangent, TheLists) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        edge_list *l = (new edge_list(b.edges[0], nullptr))->add_to_list(b.edges[1]);
        EXPECT_EQ(l->edge(), b.edges[1]);
        EXPECT_EQ(l->check_in_list(b.edges[0]), 1);
        EXPECT_EQ(l->check_in_list(b.edges[2]), 0);
        EXPECT_EQ(l->next()->check_in_list(b.edges[1]), 0);
        l->remove_list();
        vertex_list *v = (new vertex_list(b.vertices[0], nullptr))->add_to_list(b.vertices[1]);
        EXPECT_EQ(v->check_in_list(b.vertices[0]), 1);
        EXPECT_EQ(v->check_in_list(b.vertices[3]), 0);
        v->remove_list();
    });
}

// The filleted block: the plane handler moves the fillet's spring lines along the planes'
// normals, the tangent edges pinned before any intersection.
TEST_F(OffsetTangent, APlaneTangentToACylinder) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_fillet_block_body(4, 3, 2, 1);
        FACE *fillet = b.faces.back();
        // The side x = 4 (profile piece 3) and the side y = 3 (piece 0).
        EDGE *on_x = edge_between(b.faces[5], fillet), *on_y = edge_between(b.faces[2], fillet);
        ASSERT_NE(on_x, nullptr);
        ASSERT_NE(on_y, nullptr);
        EXPECT_EQ(lop_offset_surface_class(b.faces[5]->geometry()->equation()), 0);
        EXPECT_EQ(lop_offset_surface_class(fillet->geometry()->equation()), 2);
        with_offset(b.faces, 0.5, [&](OFFSET &op, int ok) {
            ASSERT_EQ(ok, 1);
            scan(op, b.faces, false);
            for (EDGE *e : {on_x, on_y}) {
                curve const *k = pinned_curve(e);
                ASSERT_NE(k, nullptr);
                straight const *s = dynamic_cast<straight const *>(k);
                ASSERT_NE(s, nullptr);
                position const want = e == on_x ? position(4.5, 2, 0) : position(3, 3.5, 0);
                position foot;
                s->point_perp(want, foot);
                EXPECT_NEAR((foot - want).len(), 0.0, 1e-12);
                EXPECT_NEAR(fabs(s->direction.z()), 1.0, 1e-12);
            }
            // The sharp edges are left to the solver.
            EXPECT_EQ(pinned_curve(edge_between(b.faces[1], b.faces[5])), nullptr);
        });
    });
}

// The cylinder of radius 2 from z = 0 to 3 under a hemisphere of the same radius: the sphere
// handler scales the circle where they meet about the sphere's centre.
obri_test::lop_body domed_cylinder() {
    using namespace obri_test::lop_detail;
    obri_test::lop_body b;
    for (double z : {0.0, 3.0}) {
        b.vertices.push_back(new VERTEX(new APOINT(position(2, 0, z))));
        b.edges.push_back(new EDGE(b.vertices.back(), b.vertices.back(),
                                   new ELLIPSE(position(0, 0, z), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0), 0));
    }
    LOOP *side = loop_of({b.edges[0]}, {0});
    side->set_next(loop_of({b.edges[1]}, {1}));
    b.faces = {new FACE(loop_of({b.edges[0]}, {1}), nullptr, new PLANE(position(0, 0, 0), -z_axis), 0),
               new FACE(side, nullptr, new CONE(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0, 0.0, 1.0), 0),
               new FACE(loop_of({b.edges[1]}, {0}), nullptr, new SPHERE(position(0, 0, 3), 2.0), 0)};
    finish(b);
    return b;
}

TEST_F(OffsetTangent, ACylinderTangentToASphere) {
    trial([&] {
        obri_test::lop_body b = domed_cylinder();
        with_offset(b.faces, 0.5, [&](OFFSET &op, int ok) {
            ASSERT_EQ(ok, 1);
            scan(op, b.faces, false);
            ellipse const *k = dynamic_cast<ellipse const *>(pinned_curve(b.edges[1]));
            ASSERT_NE(k, nullptr);
            EXPECT_NEAR((k->centre - position(0, 0, 3)).len(), 0.0, 1e-12);
            EXPECT_NEAR(k->major_axis.len(), 2.5, 1e-12);
            EXPECT_EQ(k->radius_ratio, 1.0);
        });
        // The whole body: a cylinder of radius 2.5 from -0.5 to 3 under a hemisphere of 2.5.
        ASSERT_TRUE(api_offset_body(b.body, 0.5, none, none).ok());
        check_solid(b.body);
        EXPECT_NEAR(volume(b.body), M_PI * 6.25 * 3.5 + 2.0 / 3.0 * M_PI * 2.5 * 2.5 * 2.5, 1e-4);
    });
}

// The torus handler: a circle about its axis or across its tube follows the offset tube; an
// ellipse that is not a circle gets nothing, and the other face's handler is not tried; a
// curve that is no ellipse leaves it to the other handler.
TEST_F(OffsetTangent, TheTorusHandler) {
    trial([&] {
        // The cylinder of radius 2 to z = 2.5, a quarter torus round of 0.5 to the top z = 3.
        obri_test::lop_body b = obri_test::make_chamfered_cylinder_body(2, 3, 0.5, true);
        with_offset(b.faces, 0.25, [&](OFFSET &op, int ok) {
            ASSERT_EQ(ok, 1);
            EXPECT_EQ(offset_tangent_edge_torus(&op, 2, 1, b.edges[1]), 1);
            ellipse const *k = dynamic_cast<ellipse const *>(pinned_curve(b.edges[1]));
            ASSERT_NE(k, nullptr);
            EXPECT_NEAR((k->centre - position(0, 0, 2.5)).len(), 0.0, 1e-9);
            EXPECT_NEAR(k->major_axis.len(), 2.25, 1e-9);
            find_lop_attrib(b.edges[1])->lose();
        });
        // The same edge on an oblique ellipse, and on a line.
        b.edges[1]->set_geometry(new ELLIPSE(position(0, 0, 2.5), normalise(vector(0, 1, 1)), vector(2, 0, 0), 0.5));
        with_offset(b.faces, 0.25, [&](OFFSET &op, int ok) {
            ASSERT_EQ(ok, 1);
            EXPECT_EQ(offset_tangent_edge_torus(&op, 2, 1, b.edges[1]), 1);
            EXPECT_EQ(find_lop_attrib(b.edges[1]), nullptr);
        });
        b.edges[1]->set_geometry(new STRAIGHT(position(2, 0, 2.5), unit_vector(0, 1, 0)));
        with_offset(b.faces, 0.25, [&](OFFSET &op, int ok) {
            ASSERT_EQ(ok, 1);
            EXPECT_EQ(offset_tangent_edge_torus(&op, 2, 1, b.edges[1]), 0);
            EXPECT_EQ(find_lop_attrib(b.edges[1]), nullptr);
        });
    });
    trial([&] {
        // The whole body: the round's tube grows to 0.75 about the same spine.
        obri_test::lop_body b = obri_test::make_chamfered_cylinder_body(2, 3, 0.5, true);
        ASSERT_TRUE(api_offset_body(b.body, 0.25, none, none).ok());
        check_solid(b.body);
        // Revolved profile: the rectangle r in [0, 2.25], z in [-0.25, 2.5], the rectangle r in
        // [0, 1.5], z in [2.5, 3.25], and the quarter disc of radius 0.75 about (1.5, 2.5),
        // revolved about its centroid (Pappus).
        double const rc = 1.5, t = 0.75;
        double const disc = 2 * M_PI * (M_PI * t * t / 4) * (rc + 4 * t / (3 * M_PI));
        EXPECT_NEAR(volume(b.body), M_PI * 2.25 * 2.25 * 2.75 + M_PI * 1.5 * 1.5 * 0.75 + disc, 1e-4);
    });
}

// The S-shaped prism: a convex fillet of radius 1 about (3, 1) running on into a concave one
// about (3, 3); the two cylinders meet tangentially along x = 3, y = 2, and the line moves
// along the own cylinder's normal there.
obri_test::lop_body s_prism() {
    return obri_test::make_prism_body({{0, 0},
                                       {4, 0},
                                       {4, 1, true, 3, 1, true},
                                       {3, 2, true, 3, 3, false},
                                       {2, 3},
                                       {2, 4},
                                       {0, 4}},
                                      2);
}

TEST_F(OffsetTangent, TwoCylindersTangentAlongALine) {
    trial([&] {
        obri_test::lop_body b = s_prism();
        EDGE *e = edge_between(b.faces[4], b.faces[5]);
        ASSERT_NE(e, nullptr);
        with_offset(b.faces, 0.25, [&](OFFSET &op, int ok) {
            ASSERT_EQ(ok, 1);
            scan(op, b.faces, false);
            straight const *s = dynamic_cast<straight const *>(pinned_curve(e));
            ASSERT_NE(s, nullptr);
            position foot;
            s->point_perp(position(3, 2.25, 1), foot);
            EXPECT_NEAR((foot - position(3, 2.25, 1)).len(), 0.0, 1e-12);
        });
        // By the Steiner formula with sharp corners: area + perimeter d + 4 d^2 (the four
        // right-angled corners; the two arcs' turns cancel), times the height 2 + 2d.
        double const d = 0.25;
        ASSERT_TRUE(api_offset_body(b.body, d, none, none).ok());
        shape const sh = check_solid(b.body);
        EXPECT_EQ(sh.faces, 9);
        EXPECT_EQ(sh.edges, 21);
        EXPECT_EQ(sh.vertices, 14);
        EXPECT_NEAR(volume(b.body), (12 + (12 + M_PI) * d + 4 * d * d) * (2 + 2 * d), 1e-5);
    });
}

// A circle on an elliptical cylinder whose plane is not a cross-section gets no curve from the
// cylinder handler; an ellipse across it does.
TEST_F(OffsetTangent, ACircleOnAnEllipticalCylinder) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_chamfered_cylinder_body(2, 3, 0.5);
        b.faces[1]->set_geometry(new CONE(position(0, 0, 0), z_axis, vector(2, 0, 0), 0.5, 0.0, 1.0));
        b.edges[1]->set_geometry(new ELLIPSE(position(0, 0, 2.5), normalise(vector(0, 1, 1)), vector(2, 0, 0), 1.0));
        with_offset({b.faces[1], b.faces[2]}, 0.25, [&](OFFSET &op, int ok) {
            ASSERT_EQ(ok, 1);
            EXPECT_EQ(offset_tangent_edge_cylinder(&op, 0, 1, b.edges[1]), 0);
            EXPECT_EQ(find_lop_attrib(b.edges[1]), nullptr);
        });
        b.edges[1]->set_geometry(new ELLIPSE(position(0, 0, 2.5), z_axis, vector(2, 0, 0), 0.5));
        with_offset({b.faces[1], b.faces[2]}, 0.25, [&](OFFSET &op, int ok) {
            ASSERT_EQ(ok, 1);
            EXPECT_EQ(offset_tangent_edge_cylinder(&op, 0, 1, b.edges[1]), 1);
            EXPECT_NE(pinned_curve(b.edges[1]), nullptr);
        });
    });
}

// The tangency tolerance is resabs / |d|: a fillet meeting its side at an angle of 1e-4 counts
// as tangent for an offset of 1e-3 and not for one of 1.
TEST_F(OffsetTangent, TheTangencyToleranceFollowsTheDistance) {
    double const a = 1e-4;
    double const cx = 4 - cos(a), cy = 2 - sin(a);
    double const qx = cx - sin(a), qy = cy + cos(a);
    for (double d : {1e-3, 1.0})
        trial([&] {
            SCOPED_TRACE(d);
            obri_test::lop_body b =
                obri_test::make_prism_body({{0, 0}, {4, 0}, {4, 2, true, cx, cy, true}, {qx, qy}, {0, qy}}, 2);
            EDGE *e = edge_between(b.faces[3], b.faces[4]);
            ASSERT_NE(e, nullptr);
            with_offset(b.faces, d, [&](OFFSET &op, int ok) {
                ASSERT_EQ(ok, 1);
                scan(op, b.faces, false);
                EXPECT_EQ(pinned_curve(e) != nullptr, d < 0.5);
            });
        });
}

// The block whose top is split into four faces meeting at (2, 1.5, 2): all meet smoothly there,
// and the vertex moves along the first face's normal.
TEST_F(OffsetTangent, ASmoothVertex) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_polyhedron_body(
            {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0},      // 0-3
             {0, 0, 2}, {2, 0, 2}, {4, 0, 2}, {4, 1.5, 2},    // 4-7
             {4, 3, 2}, {2, 3, 2}, {0, 3, 2}, {0, 1.5, 2},    // 8-11
             {2, 1.5, 2}},                                     // 12
            {{0, 3, 2, 1},
             {0, 1, 6, 5, 4},
             {1, 2, 8, 7, 6},
             {2, 3, 10, 9, 8},
             {3, 0, 4, 11, 10},
             {4, 5, 12, 11},
             {5, 6, 7, 12},
             {12, 7, 8, 9},
             {11, 12, 9, 10}});
        VERTEX *centre = b.vertices[12];
        with_offset(b.faces, 0.5, [&](OFFSET &op, int ok) {
            ASSERT_EQ(ok, 1);
            scan(op, b.faces, true);
            ATTRIB_LOP_VERTEX *a = find_lop_attrib(centre);
            ASSERT_NE(a, nullptr);
            ASSERT_NE(a->apoint(), nullptr);
            EXPECT_NEAR((a->apoint()->coords() - position(2, 1.5, 2.5)).len(), 0.0, 1e-12);
        });
        ASSERT_TRUE(api_offset_body(b.body, 0.5, none, none).ok());
        check_solid(b.body);
        EXPECT_NEAR(volume(b.body), 5 * 4 * 3, 1e-6);
    });
}

// A pyramid's apex of four faces, none tangent: each triple of the offset planes is relaxed
// onto; the square pyramid's triples agree and the apex is pinned, a lopsided one's do not.
TEST_F(OffsetTangent, AFourFaceVertex) {
    // Over (1, 2) the four side planes, of slopes 1, 1, 2 and 2/3, offset meet in no one point
    // (over (1, 1) they still would: the kite's symmetric pairs leave two equations for two
    // unknowns).
    for (double ax : {2.0, 1.0})
        trial([&] {
            SCOPED_TRACE(ax);
            obri_test::lop_body b = obri_test::make_polyhedron_body(
                {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {ax, 2, 2}},
                {{0, 3, 2, 1}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}});
            VERTEX *apex = b.vertices[4];
            with_offset(b.faces, 0.25, [&](OFFSET &op, int ok) {
                ASSERT_EQ(ok, 1);
                scan(op, b.faces, true);
                ATTRIB_LOP_VERTEX *a = find_lop_attrib(apex);
                if (ax == 2.0) {
                    ASSERT_NE(a, nullptr);
                    // Along the axis by d / cos of the faces' half angle: sqrt(1 + 1) for slope 1.
                    EXPECT_NEAR((a->apoint()->coords() - position(2, 2, 2 + 0.25 * sqrt(2.0))).len(), 0.0, 1e-9);
                } else {
                    EXPECT_EQ(a, nullptr);
                }
                // The base corners: three planes, one point each.
                EXPECT_NE(find_lop_attrib(b.vertices[0]), nullptr);
            });
        });
}

// Edges and vertices of a blend face of the operation are skipped, not even marked visited.
TEST_F(OffsetTangent, BlendFacesAreSkipped) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_fillet_block_body(4, 3, 2, 1);
        FACE *fillet = b.faces.back();
        new ATTRIB_BLEND_FACE(fillet, 1.0, 1);
        new ATTRIB_BLEND_SUPPORT(b.faces[5], fillet);
        new ATTRIB_BLEND_SUPPORT(b.faces[2], fillet);
        EDGE *spring = edge_between(b.faces[5], fillet);
        with_offset(b.faces, 0.5, [&](OFFSET &op, int ok) {
            ASSERT_EQ(ok, 1);
            ASSERT_EQ(op.check(), 1);
            edge_list *edges = nullptr;
            tang_edge_data data(&op, edges);
            EXPECT_EQ(scan_face_array_coedge(op.n_faces(), b.faces.data(), offset_tangent_edges, &data), 1);
            ASSERT_NE(edges, nullptr);
            EXPECT_EQ(edges->check_in_list(spring), 0);
            EXPECT_EQ(edges->check_in_list(edge_between(b.faces[1], b.faces[5])), 1);
            edges->remove_list();
            vertex_list *verts = nullptr;
            offs_vert_data vdata(&op, verts);
            EXPECT_EQ(scan_face_array_coedge(op.n_faces(), b.faces.data(), offset_vertices, &vdata), 1);
            ASSERT_NE(verts, nullptr);
            EXPECT_EQ(verts->check_in_list(spring->start()), 0);
            EXPECT_EQ(verts->check_in_list(b.vertices[2]), 1);
            verts->remove_list();
        });
    });
}

// The prism over the horn between y = 0 and the circle of radius 1 about (0, 1) that touches it
// at the origin: the edge there is a knife (the faces folded back on each other), never taken
// for tangent.
TEST_F(OffsetTangent, AKnifeEdgeIsNotTangent) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_prism_body({{0, 0}, {1, 0}, {1, 1, true, 0, 1, false}}, 1);
        EDGE *knife = edge_between(b.faces[2], b.faces[4]);
        ASSERT_NE(knife, nullptr);
        for (double d : {1e-3, 0.1}) {
            SCOPED_TRACE(d);
            EXPECT_TRUE(lop_knife_convexity(lop_calc_convexity(knife, resabs / d)));
            with_offset(b.faces, d, [&](OFFSET &op, int ok) {
                ASSERT_EQ(ok, 1);
                scan(op, b.faces, false);
                EXPECT_EQ(find_lop_attrib(knife), nullptr);
            });
        }
    });
}

}  // namespace
