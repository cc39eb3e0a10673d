/*
 * Checks how curves drawn on faces divide them, how sphere poles become vertices on a boundary and
 * which genus a surface has. The imprint tests pass an intersection record and a planar tool body
 * to scribe. The seam tests go one level lower: they make the record, trim it to the face with
 * crossings_of, call zk_split_face, and then release the headers and the record. Results are
 * judged by topology counts, fault strings and areas compared with closed formulas.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <memory>

#include "intersct/kerndata/makeint/ff_int.h"
#include "intersct/kerndata/makeint/trim_line.h"
#include "intersct/zk_husk/utils/delete_ff_header.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/par_box.h"
#include "tests/outside/boolkit/imprint_support.h"
#include "outside/buildkit/analytic_faces.h"
#include "tests/support/round_bodies.h"

namespace {

using namespace boolkit_test;

constexpr double pi = 3.14159265358979323846;

// A generator of the cylinder (radius 2, height 4) through its circles' vertices, imprinted
// onto its side face joins the two circle loops into one: the ring cut open.
void expect_cylinder_cut_open(obri_test::round_body &cyl, double area) {
    // The plane y = 0 meets the cylinder at x = -2 as well, but the record holds the line at x = 2
    // alone, so one generator is imprinted.
    BODY *tool = tool_body(plane(position(0, 0, 0), y_axis));
    ASSERT_EQ(scribe(tool, cyl.body, cyl.side, record(new straight(position(2, 0, -1), z_axis))), 1);
    body_counts const got = count(cyl.body);
    EXPECT_EQ(got.faces, 3);
    EXPECT_EQ(loop_count(cyl.side), 1);
    // The single loop runs along one circle, up the generator, around the other circle and back
    // down the generator. That makes four coedges on three edges.
    EXPECT_EQ(loop_ring(cyl.side->loop()).size(), 4u);
    EXPECT_EQ(got.edges, 3);
    // Both ends of the generator land on the circles' existing vertices, so no vertex is added.
    // Euler's count holds: 2 - 3 + 3 = 2.
    EXPECT_EQ(got.vertices, 2);
    EXPECT_EQ(closed_faults(cyl.body), "");
    EXPECT_NEAR(face_area(cyl.side), area, area * 1e-6);
    // The volume is π · 2² · 4 = 16π. An imprint adds edges without moving any surface, so it must
    // not change.
    EXPECT_NEAR(body_volume(cyl.body), pi * 16.0, pi * 16.0 * 1e-6);
}

TEST_F(BoolkitTest, ImprintGeneratorOnCylinder) {
    trial([&] {
        auto cyl = obri_test::make_cylinder_body(2.0, 4.0);
        expect_cylinder_cut_open(cyl, 16.0 * pi);
    });
}

// The same cut on a spline: a half cylinder (radius 2, height 4, angles 0 to π) converted to a
// spline, cut along its middle generator into two quarters. (A whole cylinder converts alike
// but fitting parameter curves to its full circles is slow.)
TEST_F(BoolkitTest, ImprintGeneratorOnSplineHalfCylinder) {
    for (bool spline : {false, true}) {
        SCOPED_TRACE(spline ? "spline" : "cone");
        trial([&] {
            FACE *f = make_cnface(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0, 0.0, 1.0, 0.0, pi, 4.0);
            ASSERT_NE(f, nullptr);
            // The face comes without a shell, so it is wrapped in a shell, lump and body before
            // scribe and the body checks can use it.
            BODY *sheet = new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr));
            if (spline) {
                ENTITY *result = nullptr;
                // The conversion changes the geometry of f in place, so the same face pointer
                // serves both variants.
                ASSERT_EQ(convert_to_spline(f, result), 1);
                ASSERT_TRUE(f->geometry()->equation().parametric());
            }
            // Half the circumference times the height: π · 2 · 4 = 8π. Each quarter should then
            // have 4π.
            double const area = 8.0 * pi;
            EXPECT_NEAR(face_area(f), area, area * 1e-6);
            // Oriented as a local operation orients it: (face normal × tool normal) · direction > 0.
            BODY *tool = tool_body(plane(position(0, 0, 0), -x_axis));
            // The line stands at (0, 2), the angle π/2. There the face normal is +y, and +y × -x =
            // +z, which agrees with the line's direction.
            ASSERT_EQ(scribe(tool, sheet, f, record(new straight(position(0, 2, -1), z_axis))), 1);
            body_counts const got = count(sheet);
            EXPECT_EQ(got.faces, 2);
            // The half cylinder starts with two arcs and two straight sides. The cut splits both
            // arcs, adding two edges, and brings the generator itself: 4 + 2 + 1 = 7.
            EXPECT_EQ(got.edges, 7);
            EXPECT_EQ(body_faults(sheet), "");
            // The cut keeps f as one piece and links the other behind it in the shell's face list.
            FACE *other = f->next_in_list();
            ASSERT_NE(other, nullptr);
            EXPECT_NEAR(face_area(f), area / 2, area * 1e-6);
            EXPECT_NEAR(face_area(other), area / 2, area * 1e-6);
            // The new coedges on a spline carry parameter curves, the split edges keep theirs.
            if (spline) {
                for (FACE *g : {f, other})
                    for (COEDGE *c : loop_ring(g->loop()))
                        EXPECT_NE(c->geometry(), nullptr);
            }
        });
    }
}

// The record's crossings of the face, made as the trimming of a seam does.
ff_header *crossings_of(FACE *f, surf_surf_int *rec) {
    ff_header *headers = nullptr;
    surface const &s = f->geometry()->equation();
    trim_line_to_face(f, NULL_REF, s, rec, headers);
    return headers;
}

TEST_F(BoolkitTest, SplitCylinderAlongSeam) {
    trial([&] {
        auto cyl = obri_test::make_cylinder_body(2.0, 4.0);
        surface const &s = cyl.side->geometry()->equation();
        surf_surf_int *seam = record(new straight(position(2, 0, -1), z_axis));
        ff_header *h = crossings_of(cyl.side, seam);
        ENTITY_LIST pieces;
        zk_split_face(cyl.side, NULL_REF, s, nullptr, seam, h, pieces);
        zk_delete_ff_header(h);
        delete seam;
        // A single generator opens the ring without separating it, so the one piece reported is
        // the original face.
        EXPECT_EQ(pieces.iteration_count(), 1);
        EXPECT_EQ(pieces[0], cyl.side);
        EXPECT_EQ(loop_count(cyl.side), 1);
        EXPECT_EQ(closed_faults(cyl.body), "");
        EXPECT_NEAR(face_area(cyl.side), 16.0 * pi, 16.0 * pi * 1e-6);
    });
}

TEST_F(BoolkitTest, SplitTorusAlongBothSeams) {
    trial([&] {
        auto tor = obri_test::make_torus_body(5.0, 1.0);
        surface const &s = tor.side->geometry()->equation();
        par_box const range = s.param_range();
        surf_surf_int *seam1 = record(s.u_param_line(range.v_range().start_pt()));
        ff_header *h1 = crossings_of(tor.side, seam1);
        ENTITY_LIST first;
        zk_split_face(tor.side, NULL_REF, s, nullptr, seam1, h1, first);
        zk_delete_ff_header(h1);
        delete seam1;
        ASSERT_EQ(first.iteration_count(), 1);
        // Cutting a torus along one closed line leaves a tube, with the line bounding it at both
        // ends, hence two loops on one face.
        EXPECT_EQ(loop_count(tor.side), 2);
        EXPECT_EQ(closed_faults(tor.body), "");

        auto *piece = static_cast<FACE *>(first[0]);
        surf_surf_int *seam2 = record(s.v_param_line(range.u_range().start_pt()));
        // The second line is trimmed against the piece left by the first cut, so it has to be made
        // after that split.
        ff_header *h2 = crossings_of(piece, seam2);
        ENTITY_LIST second;
        zk_split_face(piece, NULL_REF, s, nullptr, seam2, h2, second);
        zk_delete_ff_header(h2);
        delete seam2;
        ASSERT_EQ(second.iteration_count(), 1);
        EXPECT_EQ(loop_count(piece), 1);
        // The second cut joins the tube's two ends, and the single loop passes along each seam
        // twice, once in each direction.
        EXPECT_EQ(loop_ring(piece->loop()).size(), 4u);
        EXPECT_EQ(count(tor.body).edges, 2);
        // The seams cross at one vertex. With two edges and one face, 1 - 2 + 1 = 0, the Euler
        // number of a torus.
        EXPECT_EQ(count(tor.body).vertices, 1);
        EXPECT_EQ(closed_faults(tor.body), "");
        // The torus area is 4π²Rr with R = 5 and r = 1.
        double const area = 4.0 * pi * pi * 5.0;
        EXPECT_NEAR(face_area(piece), area, area * 1e-6);
    });
}

// A hemisphere (x >= 0) of the unit sphere bounded by the great circle in x = 0, one closed
// edge with its vertex at the point given.
FACE *hemisphere(position const &vertex_at, double circle_z = 0.0, bool meridian = true) {
    auto *v = new VERTEX(new APOINT(vertex_at));
    ELLIPSE *circle = meridian ? new ELLIPSE(position(0, 0, 0), x_axis, vector(0, 1, 0), 1.0)
                               : new ELLIPSE(position(0, 0, circle_z), z_axis,
                                             vector(sqrt(1.0 - circle_z * circle_z), 0, 0), 1.0);
    auto *e = new EDGE(v, v, circle, 0);
    v->add_edge(e);
    auto *c = new COEDGE(e, 0, nullptr, nullptr);
    c->set_next(c);
    c->set_previous(c);
    return new FACE(new LOOP(c, nullptr), nullptr, new SPHERE(position(0, 0, 0), 1.0), 0);
}

// Counts the first loop alone, which suffices for the one-loop faces made here.
int edges_of(FACE *f) { return int(loop_ring(f->loop()).size()); }

TEST_F(BoolkitTest, PolesOnBoundary) {
    trial([&] {
        FACE *f = hemisphere(position(0, 1, 0));
        zk_add_poles_to_boundary(f->geometry()->equation(), f, NULL_REF);
        // The circle in x = 0 starts at (0, 1, 0) and passes both poles, (0, 0, 1) and (0, 0, -1),
        // so its one closed edge becomes three.
        EXPECT_EQ(edges_of(f), 3);
        bool north = false, south = false;
        for (COEDGE *c : loop_ring(f->loop())) {
            north = north || (vertex_pos(c->start()) - position(0, 0, 1)).len() < 1e-9;
            south = south || (vertex_pos(c->start()) - position(0, 0, -1)).len() < 1e-9;
            EXPECT_EQ(c->end(), c->next()->start());
        }
        EXPECT_TRUE(north);
        EXPECT_TRUE(south);
        // Again: the poles are vertices now.
        zk_add_poles_to_boundary(f->geometry()->equation(), f, NULL_REF);
        EXPECT_EQ(edges_of(f), 3);
    });
    trial([&] {
        FACE *f = hemisphere(position(sqrt(0.75), 0, 0.5), 0.5, false);
        // The circle at z = 0.5 passes through neither pole, so the edge stays whole.
        zk_add_poles_to_boundary(f->geometry()->equation(), f, NULL_REF);
        EXPECT_EQ(edges_of(f), 1);
        // A plane has no poles.
        FACE *g = hemisphere(position(0, 1, 0));
        // The surface argument decides where poles are sought. The face lies on the sphere and its
        // boundary passes both poles, yet with a plane passed in nothing is split.
        zk_add_poles_to_boundary(plane(position(0, 0, 0), x_axis), g, NULL_REF);
        EXPECT_EQ(edges_of(g), 1);
    });
}

TEST_F(BoolkitTest, SurfaceGenus) {
    struct genus_case {
        char const *what;
        std::unique_ptr<surface> surf;
        int genus;
    };
    // The two tori swap their radii. With 5 and 1 the tube leaves a hole, genus 1; with 1 and 5
    // the tube is wider than its distance from the axis, the hole closes and the genus is 0.
    genus_case cases[] = {
        {"ring torus", std::make_unique<torus>(position(0, 0, 0), z_axis, 5.0, 1.0), 1},
        {"lemon torus", std::make_unique<torus>(position(0, 0, 0), z_axis, 1.0, 5.0), 0},
        {"plane", std::make_unique<plane>(position(0, 0, 0), z_axis), 0},
        {"cone", std::make_unique<cone>(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.5, sqrt(0.75)), 0},
        {"sphere", std::make_unique<sphere>(position(0, 0, 0), 2.0), 0},
    };
    // The cases own their surfaces through unique_ptr and can't be copied, so the loop takes them
    // by reference.
    for (auto const &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(get_surface_genus(*k.surf), k.genus);
    }
}

}  // namespace
