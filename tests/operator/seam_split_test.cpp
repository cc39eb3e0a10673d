/*
 * Runs the seam split on planar, cylindrical and doughnut faces and checks the results by their
 * links, their areas and the state of the body they came from. The steps below it are also driven
 * alone: finding the seams of a surface, merging poles and apexes into a seam's crossings, sorting
 * a face into regions and deleting pieces. Crossings are written as record_spec rows, turned into
 * an ff_header list and read back as rows to compare. The deletion tests build their models in
 * operation first and then open a bulletin board themselves, so that the board holds the deletion
 * alone.
 */
#include "operator/seam_split.h"

#include <gtest/gtest.h>
#include <math.h>

#include <set>
#include <string>
#include <vector>

#include "intersct/kerndata/makeint/ff_int.h"
#include "intersct/zk_husk/utils/delete_ff_header.h"
#include "intersct/zk_husk/utils/trim_curves.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/operator/opkit_test_support.h"
#include "tests/outside/boolkit/boolkit_test_support.h"
#include "tests/outside/boolkit/imprint_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/round_bodies.h"

namespace opkit_test {
namespace {

constexpr double pi = 3.14159265358979323846;

using boolkit_test::body_volume;
using boolkit_test::closed_faults;
using boolkit_test::face_area;
using boolkit_test::loop_count;
using boolkit_test::loop_ring;
using obri_test::trial;

// Adds nothing to OpkitTest; the intersector, boolean and covering libraries are started and
// stopped round each test by the base.
class SeamSplit : public OpkitTest {};

// The face must have geometry, as the pointer is followed without a test. The result refers to the
// face's own surface and is not a copy.
surface const &surface_of(FACE *f) { return f->geometry()->equation(); }

// The list must hold faces alone: entries are cast without a look at their type.
std::vector<FACE *> faces_in(ENTITY_LIST const &list) {
    std::vector<FACE *> v;
    // count() takes in the slots of entries removed from the list, so null and the deletion marker
    // are skipped here. The tests that expect a single face ask iteration_count() instead.
    for (int i = 0; i < list.count(); ++i)
        if (list[i] != nullptr && list[i] != LIST_ENTRY_DELETED)
            v.push_back(static_cast<FACE *>(list[i]));
    return v;
}

// Every loop of the face a ring that joins up at its vertices, each coedge the loop's own.
std::string loop_faults(FACE *f) {
    // The first fault ends the search and its text is returned. A face without loops has nothing
    // to fault and gives the empty string, as a sound one does.
    for (LOOP *l = f->loop(); l; l = l->next()) {
        if (l->face() != f)
            return "loop of another face";
        for (COEDGE *c : loop_ring(l)) {
            if (c->loop() != l)
                return "coedge of another loop";
            // Also proves that next() is not null before the join below follows it.
            if (c->next() == nullptr || c->next()->previous() != c)
                return "ring links disagree";
            // Vertices are compared by pointer: two coedges that meet at the same point on
            // separate vertices count as not joined.
            if (c->end() != c->next()->start())
                return "ring does not join up";
        }
    }
    return {};
}

// Whether one of the face's edges runs along the line x = -r, y = 0 (the seam of a cylinder
// about z whose angle runs from -π to π).
bool has_seam_edge(FACE *f, double r) {
    // Edges of all loops are looked at, since the seam may lie on any of them; the first that fits
    // settles it.
    for (LOOP *l = f->loop(); l; l = l->next())
        for (COEDGE *c : loop_ring(l)) {
            EDGE *e = c->edge();
            // An edge without a curve has no points to sample, so it cannot be the seam.
            if (e == nullptr || e->geometry() == nullptr)
                continue;
            interval const range = e->param_range();
            bool on = true;
            // Five samples, at 0, 1/4, 1/2, 3/4 and 1 of the range, must all lie on the line. A
            // rim circle of the same radius also meets the line, but a sample a quarter turn on is
            // off it, so one hit is not enough.
            for (int i = 0; i <= 4 && on; ++i) {
                position const p = e->geometry()->equation().eval_position(range.interpolate(i / 4.0));
                // z is left free: the line is vertical and the edge may cover any part of it.
                on = fabs(p.x() + r) < 1e-6 && fabs(p.y()) < 1e-6;
            }
            if (on)
                return true;
        }
    return false;
}

// A half cylinder of radius r and height h over the angles -π/2 to π/2, away from the seam:
// one face, open, anticlockwise seen from outside.
FACE *half_cylinder(double r, double h) {
    // A corner at angle t and height z. With r = 2 and h = 3 the four are a (0, -2, 0), b (0, 2,
    // 0), c (0, 2, 3) and d (0, -2, 3).
    auto at = [&](double t, double z) { return new VERTEX(new APOINT(position(r * cos(t), r * sin(t), z))); };
    VERTEX *a = at(-pi / 2, 0), *b = at(pi / 2, 0), *c = at(pi / 2, h), *d = at(-pi / 2, h);
    // The major axis points along x, so the angle on the circle is the angle on the surface. The
    // arc goes anticlockwise about z from the first vertex to the second, which is why both arcs
    // are built from the -π/2 side to the π/2 side.
    auto arc = [&](VERTEX *from, VERTEX *to, double z) {
        return new EDGE(from, to, new ELLIPSE(position(0, 0, z), z_axis, vector(r, 0, 0), 1.0), 0);
    };
    // Both lines point up z, so the first vertex must be the lower one.
    auto rule = [&](VERTEX *from, VERTEX *to, double t) {
        return new EDGE(from, to, new STRAIGHT(position(r * cos(t), r * sin(t), 0), z_axis), 0);
    };
    // The round is a to b, b to c, c to d, d to a. The top arc was built from d to c and the last
    // line from a to d, so those two coedges take their edges reversed (sense 1); otherwise the
    // ring would not join up.
    COEDGE *ring[4] = {new COEDGE(arc(a, b, 0), 0, nullptr, nullptr), new COEDGE(rule(b, c, pi / 2), 0, nullptr, nullptr),
                       new COEDGE(arc(d, c, h), 1, nullptr, nullptr), new COEDGE(rule(a, d, -pi / 2), 1, nullptr, nullptr)};
    for (int i = 0; i < 4; ++i) {
        // For i = 0 the next is 1 and the previous is (0 + 3) % 4 = 3; adding 3 steps back by one
        // without a negative index.
        ring[i]->set_next(ring[(i + 1) % 4]);
        ring[i]->set_previous(ring[(i + 3) % 4]);
    }
    // Sine 0 and cosine 1 of the half angle make the cone a cylinder. Its reference direction is
    // x, which puts the seam at angle π, opposite the middle of this face.
    FACE *f = new FACE(new LOOP(ring[0], nullptr), nullptr,
                       new CONE(position(0, 0, 0), z_axis, vector(r, 0, 0), 1.0, 0.0, 1.0), 0);
    // Gives the face a shell, lump and body as owners. The caller gets the face alone.
    new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr));
    return f;
}

// A plane has no seam, so the very face passed in is expected back, compared by pointer.
TEST_F(SeamSplit, PlanarFaceComesBackAlone) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        ENTITY_LIST faces;
        zk_split_face_along_seam(b.faces[0], NULL_REF, surface_of(b.faces[0]), faces);
        ASSERT_EQ(faces.iteration_count(), 1);
        EXPECT_EQ(faces[0], b.faces[0]);
    });
}

// Away from the seam the face is not cut, but what comes back is the copy that was to be cut,
// with the face's loops.
TEST_F(SeamSplit, HalfCylinderAwayFromTheSeamComesBackAsACopy) {
    trial([&] {
        FACE *f = half_cylinder(2.0, 3.0);
        ENTITY_LIST faces;
        zk_split_face_along_seam(f, NULL_REF, surface_of(f), faces);
        ASSERT_EQ(faces.iteration_count(), 1);
        FACE *piece = static_cast<FACE *>(faces[0]);
        EXPECT_NE(piece, f);
        // The copy has loops of its own but shares the surface entity with the face it came from.
        EXPECT_EQ(piece->geometry(), f->geometry());
        EXPECT_EQ(loop_count(piece), 1);
        EXPECT_EQ(loop_ring(piece->loop()).size(), 4u);
        EXPECT_EQ(loop_faults(piece), "");
        // Half a turn of radius 2 times height 3: π * 2 * 3 = 6π. The original is measured as
        // well, which shows that its loops were not moved to the copy.
        EXPECT_NEAR(face_area(piece), 6.0 * pi, 6.0 * pi * 1e-6);
        EXPECT_NEAR(face_area(f), 6.0 * pi, 6.0 * pi * 1e-6);
    });
}

// The body the face came from is untouched: closed, with its area and volume; the pieces lie on
// one side of the seam (the seam is an edge of each), and together cover the face.
TEST_F(SeamSplit, FullCylinderIsCutAlongItsSeam) {
    trial([&] {
        auto cyl = obri_test::make_cylinder_body(2.0, 4.0);
        double const area = boolkit_test::body_area(cyl.body);
        ENTITY_LIST faces;
        zk_split_face_along_seam(cyl.side, NULL_REF, surface_of(cyl.side), faces);
        std::vector<FACE *> const pieces = faces_in(faces);
        // The number of pieces is left open: one line cut from rim to rim need not divide the
        // face, which may remain one piece with the seam on both its sides.
        ASSERT_GE(pieces.size(), 1u);
        double total = 0.0;
        for (FACE *p : pieces) {
            EXPECT_NE(p, cyl.side);
            EXPECT_EQ(loop_faults(p), "");
            EXPECT_TRUE(has_seam_edge(p, 2.0));
            total += face_area(p);
        }
        // The side measures 2π * 2 * 4 = 16π. The volume below, π * 2² * 4, happens to be the same
        // number.
        EXPECT_NEAR(total, 16.0 * pi, 16.0 * pi * 1e-6);
        EXPECT_EQ(closed_faults(cyl.body), "");
        // The side still has one loop for each rim, so no seam edge has joined them in the
        // original.
        EXPECT_EQ(loop_count(cyl.side), 2);
        EXPECT_NEAR(boolkit_test::body_area(cyl.body), area, area * 1e-9);
        EXPECT_NEAR(body_volume(cyl.body), 16.0 * pi, 16.0 * pi * 1e-6);
    });
}

// Both seams of a doughnut: every piece of the first cut is offered to the second.
TEST_F(SeamSplit, DoughnutIsCutAlongBothSeams) {
    // Taken before the trial so that the debug file can be put back once the trace is no longer
    // wanted.
    FILE *const kept = get_debug_file_ptr();
    trial([&] {
        auto tor = obri_test::make_torus_body(5.0, 1.0);
        captured_file trace;
        set_debug_file_ptr(trace.fp());
        tess1_kwx_module_header.level = 30;
        ENTITY_LIST faces;
        zk_split_face_along_seam(tor.side, NULL_REF, surface_of(tor.side), faces);
        // Level and file are put back before the first assertion: ASSERT_GE leaves the lambda when
        // it fails, and trace does not outlive the lambda, so the debug output must not still
        // point at it.
        tess1_kwx_module_header.level = 0;
        set_debug_file_ptr(kept);
        std::string const text = trace.text();
        std::vector<FACE *> const pieces = faces_in(faces);
        ASSERT_GE(pieces.size(), 1u);
        double total = 0.0;
        for (FACE *p : pieces) {
            EXPECT_EQ(loop_faults(p), "");
            total += face_area(p);
        }
        // The area of a torus is 4π² times major times minor radius, here 4π² * 5 * 1 = 20π².
        double const whole = 4 * pi * pi * 5.0 * 1.0;
        EXPECT_NEAR(total, whole, whole * 1e-6);
        // One face for the first seam, then each piece it gave for the second.
        int offered = 0;
        // The search resumes one character past each hit, so every printed line is counted once.
        for (size_t at = text.find("face to split;\n"); at != std::string::npos;
             at = text.find("face to split;\n", at + 1))
            ++offered;
        EXPECT_GE(offered, 2) << text.substr(0, 2000);
        EXPECT_NE(text.find("zk_split_face_along_seam(face="), std::string::npos);
        // The doughnut's side is a whole surface without loops, and it stays so: the cuts were
        // made in copies.
        EXPECT_EQ(loop_count(tor.side), 0);
    });
}

// In the doughnut row the minor radius 1 is less than the major 5, which leaves a hole, and a seam
// runs each way round. In the last two rows the minor radius is in size at least the major, 5 to 1
// and 2 to 2, so the tube reaches the axis and one seam is expected.
TEST_F(SeamSplit, SeamsBySurfaceKind) {
    struct {
        char const *name;
        surface *surf;
        int seams;
    } const cases[] = {
        {"plane", new plane(position(0, 0, 0), z_axis), 0},
        {"cylinder", new cone(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0, 0.0, 1.0), 1},
        {"cone", new cone(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0, -0.6, 0.8), 1},
        {"sphere", new sphere(position(0, 0, 0), 2.0), 1},
        {"doughnut", new torus(position(0, 0, 0), z_axis, 5.0, 1.0), 2},
        {"lemon", new torus(position(0, 0, 0), z_axis, 1.0, 5.0), 1},
        {"apple", new torus(position(0, 0, 0), z_axis, 2.0, -2.0), 1},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        surf_surf_int *seams = nullptr;
        // Both start null because they are deleted below whatever the surface kind, and deleting
        // null does nothing.
        surface *aux[2] = {nullptr, nullptr};
        // Plane, cylinder and cone run on without end, so the search needs a bounded region. The
        // largest torus reaches 1 + 5 = 6 from the axis and fits inside.
        box const region(interval(-10, 10), interval(-10, 10), interval(-10, 10));
        zk_seam_on_surface(*c.surf, region, seams, aux);
        int n = 0;
        for (surf_surf_int *s = seams; s; s = s->next)
            ++n;
        // EXPECT and not ASSERT, so that a wrong count still reaches the deletions of seams and
        // surfaces below.
        EXPECT_EQ(n, c.seams);
        zk_delete_ss_list(seams);
        delete aux[0];
        delete aux[1];
        delete c.surf;
    }
}

// The crossing records of one seam: parameter, containment before and after.
struct record_spec {
    double t;
    // On a whole sphere, where the seam between the poles is all on the face, the value there is
    // 0, and 2 beyond each pole. Records that follow each other agree when the after of one is the
    // before of the next.
    int before, after;
};

// Keeps the rows in the order given, without sorting. The caller owns the header and frees it with
// zk_delete_ff_header.
ff_header *crossings_of(curve const &seam, std::vector<record_spec> const &records) {
    ff_header *h = new ff_header;
    // Holds the address of the link to fill next, at first the header's own, so the first record
    // needs no special case.
    face_face_int **tail = &h->ff_list;
    for (record_spec const &r : records) {
        face_face_int *ff = new face_face_int;
        ff->param = r.t;
        // Taken from the curve at the same parameter, so that point and parameter agree.
        ff->int_point = seam.eval_position(r.t);
        ff->before_cont = r.before;
        ff->after_cont = r.after;
        *tail = ff;
        tail = &ff->next;
    }
    return h;
}

// Rows come out in list order, which need not be the order of the parameters: an apex put in front
// carries the larger one.
std::vector<record_spec> records_of(ff_header const *h) {
    std::vector<record_spec> v;
    for (face_face_int const *ff = h->ff_list; ff; ff = ff->next)
        v.push_back({ff->param, ff->before_cont, ff->after_cont});
    return v;
}

// A cone about z through the circle of radius 1 at z = 0 narrowing to its apex at (0, 0, 1),
// and its seam: the generator from (-1, 0, 0) through the apex, the apex at √2.
TEST_F(SeamSplit, ConeApexJoinsTheCrossings) {
    double const s2 = sqrt(2.0);
    // At a half angle of 45 degrees the radius falls by 1 for each unit of z, from 1 at z = 0 to 0
    // at the apex.
    cone const con(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, -1.0 / s2, 1.0 / s2);
    // In the first row the last record leaves 0 behind it, so the seam is still on the face and
    // the apex closes it with 0, 2. In the second the first record has 0 before it, so the apex
    // opens it with 2, 0 and stands first, although √2 is greater than 0.2. Where a record already
    // lies at the apex, no second one is added and its 0 becomes 2.
    struct {
        char const *name;
        std::vector<record_spec> in;
        std::vector<record_spec> out;
    } const cases[] = {
        {"open at the end: apex appended", {{0.2, 2, 0}, {0.5, 0, 2}, {0.7, 2, 0}},
         {{0.2, 2, 0}, {0.5, 0, 2}, {0.7, 2, 0}, {s2, 0, 2}}},
        {"open at the start: apex in front", {{0.2, 0, 2}, {0.7, 2, 0}},
         {{s2, 2, 0}, {0.2, 0, 2}, {0.7, 2, 0}}},
        {"closed at both ends: nothing", {{0.2, 2, 0}, {0.7, 0, 2}}, {{0.2, 2, 0}, {0.7, 0, 2}}},
        {"last at the apex: its relation only", {{0.2, 2, 0}, {s2, 2, 0}}, {{0.2, 2, 0}, {s2, 2, 2}}},
        {"first at the apex: its relation only", {{s2, 0, 2}, {0.7, 2, 0}}, {{s2, 2, 2}, {0.7, 2, 0}}},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        surf_surf_int seam(new straight(position(-1, 0, 0), normalise(vector(1, 0, 1))), nullptr, nullptr, nullptr);
        ff_header *h = crossings_of(*seam.int_curve, c.in);
        // No face is passed: the apex comes from the cone and the seam, and the relations from the
        // records already listed.
        zk_add_poles_to_ff_list(con, nullptr, NULL_REF, &seam, h);
        std::vector<record_spec> const got = records_of(h);
        // Must end the test on a mismatch, since the loop below indexes both vectors by the same
        // i.
        ASSERT_EQ(got.size(), c.out.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(got[i].t, c.out[i].t, 1e-9);
            EXPECT_EQ(got[i].before, c.out[i].before);
            EXPECT_EQ(got[i].after, c.out[i].after);
        }
        // Holds for the first row alone: its result ends at √2 while its input did not, so the
        // last record is a new one and its point can be checked against the apex.
        if (h->ff_list && fabs(got.back().t - s2) < 1e-9 && c.in.back().t != s2) {
            face_face_int const *last = h->ff_list;
            while (last->next)
                last = last->next;
            EXPECT_LT((last->int_point - position(0, 0, 1)).len(), 1e-9);
        }
        zk_delete_ff_header(h);
    }
}

TEST_F(SeamSplit, PolesAreInsertedAtTheirParameter) {
    // The direction has unit length, so parameter t is the point (t, 0, 0).
    straight const line(position(0, 0, 0), x_axis);
    // The new record takes its relations from its neighbours. At 0.5 between {0.2, 2, 0} and {0.8,
    // 0, 2} both sides are 0, so it reads 0, 0; with no record on a side, that side is 2. Within
    // 1e-8 of a record, on either side, nothing is added.
    struct {
        char const *name;
        std::vector<record_spec> in;
        double t;
        std::vector<record_spec> out;
    } const cases[] = {
        {"into nothing", {}, 1.0, {{1.0, 2, 0}}},
        {"after the only record", {{0.5, 2, 0}}, 1.0, {{0.5, 2, 0}, {1.0, 0, 2}}},
        {"before the first", {{0.5, 0, 2}}, 0.2, {{0.2, 2, 0}, {0.5, 0, 2}}},
        {"between two", {{0.2, 2, 0}, {0.8, 0, 2}}, 0.5, {{0.2, 2, 0}, {0.5, 0, 0}, {0.8, 0, 2}}},
        {"at a record", {{0.2, 2, 0}, {0.8, 0, 2}}, 0.8 - 1e-8, {{0.2, 2, 0}, {0.8, 0, 2}}},
        {"just past a record", {{0.2, 2, 0}, {0.8, 0, 2}}, 0.8 + 1e-8, {{0.2, 2, 0}, {0.8, 0, 2}}},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        ff_header *h = crossings_of(line, c.in);
        zk_insert_pole(line.eval_position(c.t), c.t, h);
        std::vector<record_spec> const got = records_of(h);
        ASSERT_EQ(got.size(), c.out.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            // Finer than the 1e-8 offset of the last two rows, so it also shows that the record
            // kept its 0.8 and did not take the pole's parameter.
            EXPECT_NEAR(got[i].t, c.out[i].t, 1e-12);
            EXPECT_EQ(got[i].before, c.out[i].before);
            EXPECT_EQ(got[i].after, c.out[i].after);
        }
        zk_delete_ff_header(h);
    }
}

// A whole sphere holds both poles of its seam: each goes into the crossings at its parameter.
TEST_F(SeamSplit, SpherePolesInsideTheFace) {
    trial([&] {
        auto sph = obri_test::make_sphere_body(2.0);
        surface const &s = surface_of(sph.side);
        surf_surf_int *seams = nullptr;
        surface *aux[2] = {nullptr, nullptr};
        zk_seam_on_surface(s, get_face_box(sph.side), seams, aux);
        ASSERT_NE(seams, nullptr);
        // Both ends of the seam must carry a term, since the sphere's seam stops at a pole at
        // either end.
        ASSERT_NE(seams->start_term, nullptr);
        ASSERT_NE(seams->end_term, nullptr);
        // Starts empty, so the two records found afterwards can have come from the poles alone.
        ff_header *h = new ff_header;
        zk_add_poles_to_ff_list(s, sph.side, NULL_REF, seams, h);
        std::vector<record_spec> const got = records_of(h);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_NEAR(got[0].t, seams->start_param, 1e-12);
        EXPECT_NEAR(got[1].t, seams->end_param, 1e-12);
        EXPECT_EQ(got[0].before, 2);
        EXPECT_EQ(got[0].after, 0);
        EXPECT_EQ(got[1].before, 0);
        EXPECT_EQ(got[1].after, 2);
        // Either pole may come first, so the sign of z is left open.
        EXPECT_NEAR(fabs(h->ff_list->int_point.z()), 2.0, 1e-9);
        zk_delete_ff_header(h);
        zk_delete_ss_list(seams);
        delete aux[0];
        delete aux[1];
    });
}

// A face of genus 0 goes through the region sort, a doughnut face through the genus fix: each
// comes back as the one region it is.
TEST_F(SeamSplit, DisjointFacesOfEachGenus) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        auto tor = obri_test::make_torus_body(5.0, 1.0);
        // The block's face is bounded by a loop, while the doughnut's side has none.
        for (FACE *f : {b.faces[0], tor.side}) {
            ENTITY_LIST faces;
            zk_make_disjoint_faces(f, faces);
            ASSERT_EQ(faces.iteration_count(), 1);
            // The face itself is expected, by pointer: with one region there is nothing to split
            // off.
            EXPECT_EQ(faces[0], f);
        }
        EXPECT_EQ(closed_faults(b.body), "");
    });
}

// What the board records as lost.
std::set<ENTITY *> lost_in(BULLETIN_BOARD const *bb) {
    // Stays empty for a null board. Entities are held by address, so count() gives 0 or 1 and
    // reads as yes or no.
    std::set<ENTITY *> lost;
    for (BULLETIN *b = bb ? bb->start_bulletin() : nullptr; b; b = b->next())
        if (b->type() == DELETE_BULLETIN)
            lost.insert(b->old_entity_ptr());
    return lost;
}

// The last face of a block: its loop and coedges go, its edges and vertices stay with the
// faces around it.
TEST_F(SeamSplit, DeleteSplitFaceKeepsWhatOthersUse) {
    obri_test::block_body b;
    // Built in an operation of its own, so that the board opened below does not hold the making of
    // the block.
    operation([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    FACE *last = b.faces[5];
    // The next test expects a call on a shell's first face to take the faces after it as well, so
    // this one needs a face with none after it.
    ASSERT_EQ(last->next_in_list(), nullptr);
    LOOP *loop = last->loop();
    // Collected beforehand, as the links cannot be relied on once the face is deleted.
    std::vector<COEDGE *> const ring = loop_ring(loop);
    open_bulletin_board(0);
    zk_delete_split_face(last);
    // The board is read while it is still open. Closing it with 0, 1 then takes the deletion back,
    // which is why the block is expected closed again below.
    std::set<ENTITY *> const lost = lost_in(current_bb());
    close_bulletin_board(0, 1);
    EXPECT_TRUE(lost.count(last));
    EXPECT_TRUE(lost.count(loop));
    for (COEDGE *c : ring)
        EXPECT_TRUE(lost.count(c));
    for (EDGE *e : b.edges)
        EXPECT_FALSE(lost.count(e));
    for (VERTEX *v : b.vertices)
        EXPECT_FALSE(lost.count(v));
    EXPECT_FALSE(lost.count(b.faces[4]));
    EXPECT_EQ(closed_faults(b.body), "");
    EXPECT_TRUE(api_del_entity(b.body).ok());
}

// The pieces of a seam split go whole: faces, loops, coedges, their own edges and vertices and
// the shell they were given.
TEST_F(SeamSplit, DeleteSplitFaceLosesThePieces) {
    // Declared out here, still empty, because it is filled inside the lambda and used after it.
    auto cyl = obri_test::round_body();
    operation([&] { cyl = obri_test::make_cylinder_body(2.0, 4.0); });
    ENTITY_LIST faces;
    operation([&] { zk_split_face_along_seam(cyl.side, NULL_REF, surface_of(cyl.side), faces); });
    std::vector<FACE *> const pieces = faces_in(faces);
    ASSERT_GE(pieces.size(), 1u);
    FACE *first = pieces[0];
    SHELL *shell = first->shell();
    ASSERT_NE(shell, nullptr);
    // Gathered from the shell before the deletion. An edge met from two coedges goes into the set
    // once, and the starts of a ring's coedges cover all its vertices.
    std::set<ENTITY *> expected = {shell};
    for (FACE *f = shell->face(); f; f = f->next_in_list()) {
        expected.insert(f);
        for (LOOP *l = f->loop(); l; l = l->next()) {
            expected.insert(l);
            for (COEDGE *c : loop_ring(l)) {
                expected.insert(c);
                expected.insert(c->edge());
                expected.insert(c->start());
            }
        }
    }
    open_bulletin_board(0);
    // Starts from the shell's first face, which need not be pieces[0], so that the whole chain
    // goes and the shell with it.
    zk_delete_split_face(shell->face());
    std::set<ENTITY *> const lost = lost_in(current_bb());
    close_bulletin_board(1, 0);
    for (ENTITY *e : expected)
        EXPECT_TRUE(lost.count(e)) << e->type_name();
    // The pieces were bounded by edges of their own, so losing them must leave the cylinder's
    // edges alone.
    for (EDGE *e : cyl.edges)
        EXPECT_FALSE(lost.count(e));
    EXPECT_EQ(closed_faults(cyl.body), "");
    EXPECT_TRUE(api_del_entity(cyl.body).ok());
}

}  // namespace
}  // namespace opkit_test
