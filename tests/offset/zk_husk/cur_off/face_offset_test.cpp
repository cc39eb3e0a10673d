/*
 * Exercises offsetting a face by a signed distance, from the api call down to the routines that
 * offset one surface or move one point. A test builds a small shape with known geometry, offsets
 * it, and compares the result with values worked out by hand. Several tests take a face_state
 * snapshot of the input first, so that a call which alters its input is caught by value. Faces are
 * searched through reached_of, which keeps the order of zk_seed_list, and the snapshots depend on
 * that order. The final test raises errors in the middle of the call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kernel/derived/off_spl_sur.h"
#include "kernel/geomhusk/zk_entity_lists.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/stripc.h"
#include "kernel/kernutil/list/entity_list.h"
#include "outside/buildkit/analytic_faces.h"
#include "outside/buildkit/face_spline.h"
#include "tests/offset/spacer_test_support.h"
#include "tests/support/raising_poll.h"
#include "tests/support/round_bodies.h"

using namespace spacer_test;

namespace {

constexpr int ellipse_kind = 2;

class FaceOffset : public SpacerTest {};

// Seeds a list from the face and keeps the entries whose first-level identity is the wanted type,
// in list order. Null and deleted entries are passed over before identity is called, since the
// deleted marker is not an entity that can be dereferenced.
std::vector<ENTITY *> reached_of(FACE *f, int type) {
    ENTITY_LIST list;
    zk_seed_list(f, list);
    std::vector<ENTITY *> out;
    for (int i = 0; i < list.count(); ++i)
        if (list[i] && list[i] != LIST_ENTRY_DELETED && list[i]->identity(1) == type)
            out.push_back(list[i]);
    return out;
}

// What a face is made of, to tell that it has not changed: the surface, each vertex's position
// and each edge's curve, by value.
struct face_state {
    std::unique_ptr<surface> sf;
    std::vector<position> points;
    std::vector<std::unique_ptr<curve>> curves;
    explicit face_state(FACE *f) : sf(f->geometry()->equation().make_copy()) {
        for (ENTITY *v : reached_of(f, VERTEX_TYPE))
            points.push_back(static_cast<VERTEX *>(v)->geometry()->coords());
        for (ENTITY *e : reached_of(f, EDGE_TYPE)) {
            CURVE *c = static_cast<EDGE *>(e)->geometry();
            // An edge without a curve, such as the point edge at a cone's apex, is stored as null
            // instead of being left out. That keeps curves[i] in step with the i-th edge, so
            // same_as can tell a lost or gained curve from a changed one.
            curves.emplace_back(c ? c->equation().make_copy() : nullptr);
        }
    }
    // Takes a second snapshot and compares item by item, so it answers correctly for another face,
    // such as a copy, provided zk_seed_list reaches both in the same order. Positions must match
    // exactly, with no tolerance, because an untouched or copied point has no reason to differ in
    // its last bit.
    bool same_as(FACE *f) const {
        face_state now(f);
        // The sizes are compared here because the loops below index both snapshots with the same i
        // and would run past the shorter one.
        if (!(*now.sf == *sf) || now.points.size() != points.size() || now.curves.size() != curves.size())
            return false;
        for (size_t i = 0; i < points.size(); ++i)
            if (dist(points[i], now.points[i]) != 0.0)
                return false;
        // The first test settles the case where one curve is null and the other is not. After it,
        // a non-null curves[i] means that now.curves[i] can be dereferenced too, and two nulls
        // count as equal.
        for (size_t i = 0; i < curves.size(); ++i)
            if ((curves[i] == nullptr) != (now.curves[i] == nullptr) || (curves[i] && !(*curves[i] == *now.curves[i])))
                return false;
        return true;
    }
};

// Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. A
// failed call is therefore reported with its error name and the test goes on, so callers check the
// returned face for null before using it.
FACE *offset(FACE *f, double d) {
    FACE *out = nullptr;
    outcome o = api_offset_face(f, d, out);
    EXPECT_TRUE(o.ok()) << find_err_ident(o.error_number());
    return out;
}

// The cap of the sphere of radius 5 about the origin above z = 3: one loop of one circle edge.
FACE *sphere_cap() {
    // The vertex lies on the sphere, as 4*4 + 3*3 = 25, and at the end of the circle's major axis
    // (4, 0, 0) measured from its centre (0, 0, 3). The edge can thus start and end at this one
    // vertex.
    VERTEX *v = new VERTEX(new APOINT(position(4, 0, 3)));
    EDGE *e = new EDGE(v, v, new ELLIPSE(position(0, 0, 3), unit_vector(0, 0, 1), vector(4, 0, 0), 1.0), 0);
    COEDGE *c = new COEDGE(e, 0, nullptr, nullptr);
    // With a single coedge the loop closes on itself, so next and previous both have to point back
    // to c.
    c->set_next(c);
    c->set_previous(c);
    return new FACE(new LOOP(c, nullptr), nullptr, new SPHERE(position(0, 0, 0), 5.0), 0);
}

// A cylinder of radius 3 about z from 0 to 4, its loop closed by one seam edge at x = 3 run
// both ways.
FACE *seamed_cylinder(EDGE *&seam) {
    VERTEX *v0 = new VERTEX(new APOINT(position(3, 0, 0)));
    VERTEX *v1 = new VERTEX(new APOINT(position(3, 0, 4)));
    EDGE *bottom = new EDGE(v0, v0, new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0), 0);
    EDGE *top = new EDGE(v1, v1, new ELLIPSE(position(0, 0, 4), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0), 0);
    seam = new EDGE(v0, v1, new STRAIGHT(position(3, 0, 0), unit_vector(0, 0, 1)), 0);
    // The loop runs bottom forward, up the seam, top reversed, and down the seam again. Each
    // coedge names its predecessor, and c4 also names c1 as its successor, which closes the ring.
    // c4 is reached through these links and is not needed by name afterwards.
    COEDGE *c1 = new COEDGE(bottom, 0, nullptr, nullptr);
    COEDGE *c2 = new COEDGE(seam, 0, c1, nullptr);
    COEDGE *c3 = new COEDGE(top, 1, c2, nullptr);
    COEDGE *c4 = new COEDGE(seam, 1, c3, c1);
    (void)c4;
    // The cylinder is a cone with sine 0 and cosine 1. Its major axis (3, 0, 0) puts the radius at
    // 3 and points at the seam, where both vertices lie.
    return new FACE(new LOOP(c1, nullptr), nullptr,
                    new CONE(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0, 0.0, 1.0), 0);
}

}  // namespace

TEST_F(FaceOffset, ZeroDistanceCopiesTheFace) {
    trial([&] {
        FACE *cap = sphere_cap();
        face_state const before(cap);
        FACE *copy = offset(cap, 0.0);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, cap);
        // The pointers must differ while the values agree. A result that shared the SURFACE with
        // its input would pass the comparison by value below, so it has to be ruled out here.
        EXPECT_NE(copy->geometry(), cap->geometry()) << "a copy of the surface";
        EXPECT_TRUE(before.same_as(copy)) << "the same surface and edges";
        EXPECT_TRUE(before.same_as(cap));
        EXPECT_EQ(copy->shell(), nullptr);
    });
}

TEST_F(FaceOffset, ASphereGrowsAboutItsCentre) {
    trial([&] {
        FACE *cap = sphere_cap();
        face_state const before(cap);
        double const d = 1.5;
        FACE *moved = offset(cap, d);
        ASSERT_NE(moved, nullptr);
        EXPECT_TRUE(before.same_as(cap)) << "the input is left as it was";
        // The cast relies on the offset of a sphere still being a sphere, held as such and not as
        // an approximation.
        sphere const &s = static_cast<sphere const &>(moved->geometry()->equation());
        EXPECT_NEAR(s.radius, 5.0 + d, resabs);
        EXPECT_LT(dist(s.centre, position(0, 0, 0)), resabs);
        // With the centre at the origin the offset is a scaling by (5 + 1.5) / 5 = 1.3. The
        // circle's centre goes to z = 3.9, its radius to 5.2 and the vertex to (5.2, 0, 3.9),
        // which is again on the sphere, as 5.2 squared plus 3.9 squared is 6.5 squared.
        double const x = (5.0 + d) / 5.0;
        EDGE *e = moved->loop()->start()->edge();
        ASSERT_NE(e->geometry(), nullptr);
        ellipse const &c = static_cast<ellipse const &>(e->geometry()->equation());
        EXPECT_LT(dist(c.centre, position(0, 0, 3 * x)), resabs);
        EXPECT_NEAR(c.major_axis.len(), 4 * x, resabs);
        EXPECT_LT(dist(e->start()->geometry()->coords(), position(4 * x, 0, 3 * x)), resabs);
    });
}

// A reversed face's outward side is against the surface normal: the distance is negated.
TEST_F(FaceOffset, AReversedFaceGoesToItsOutwardSide) {
    trial([&] {
        FACE *cap = sphere_cap();
        cap->set_sense(1);
        FACE *moved = offset(cap, 1.0);
        ASSERT_NE(moved, nullptr);
        // The face asks for +1 on its own outward side, which is -1 along the sphere's normal, so
        // the radius goes from 5 to 4 and not to 6.
        EXPECT_NEAR(static_cast<sphere const &>(moved->geometry()->equation()).radius, 4.0, resabs);
        // The sense has to be carried over to the new face. If it were dropped, the result would
        // face the other way and a second offset would go to the wrong side.
        EXPECT_EQ(moved->sense(), 1);
    });
}

// The cone to (0, 0, 4) from radius 3: outward by d its apex vertex goes along the normal at the
// base, (0.8, 0, 0.6) d, and the point edge there becomes the circle the offset apex sweeps.
TEST_F(FaceOffset, TheApexOpensIntoACircle) {
    trial([&] {
        obri_test::round_body b = obri_test::make_cone_body(3.0, 0.0, 4.0);
        FACE *side = b.side;
        face_state const before(side);
        double const d = 0.5;
        FACE *moved = offset(side, d);
        ASSERT_NE(moved, nullptr);
        EXPECT_TRUE(before.same_as(side));
        bool apex_found = false;
        for (ENTITY *e : reached_of(moved, EDGE_TYPE)) {
            EDGE *edge = static_cast<EDGE *>(e);
            position const at = edge->start()->geometry()->coords();
            // Picks out the apex by height. With d = 0.5 it should be at z = 4.3, while the base
            // vertex, moved along the same normal, is near z = 0.3 and is skipped.
            if (fabs(at.z() - (4 + 0.6 * d)) > 1e-6)
                continue;
            // The checks in this loop run only for an edge that passes the height filter. Without
            // this flag a missing or misplaced apex would skip them and the test would pass.
            apex_found = true;
            EXPECT_LT(dist(at, position(0.8 * d, 0, 4 + 0.6 * d)), resabs);
            ASSERT_NE(edge->geometry(), nullptr) << "the apex edge has a curve now";
            ellipse const &c = static_cast<ellipse const &>(edge->geometry()->equation());
            EXPECT_LT(dist(c.centre, position(0, 0, 4 + 0.6 * d)), resabs);
            EXPECT_NEAR(c.major_axis.len(), 0.8 * d, resabs);
            // The circle lies on the offset cone.
            surface const &off = moved->geometry()->equation();
            // Three parameters around the circle are dropped onto the offset surface. A foot that
            // coincides with the point shows that the circle is on the cone, which its centre and
            // radius alone do not say.
            for (double t : {0.0, 1.0, 2.5}) {
                position const p = c.eval_position(t);
                position foot;
                off.point_perp(p, foot);
                EXPECT_LT(dist(p, foot), resabs) << t;
            }
        }
        EXPECT_TRUE(apex_found);
        // Inward the apex moves down the axis by d / sin, and its edge keeps no curve.
        FACE *inward = offset(side, -d);
        ASSERT_NE(inward, nullptr);
        bool down = false;
        for (ENTITY *e : reached_of(inward, VERTEX_TYPE)) {
            position const at = static_cast<VERTEX *>(e)->geometry()->coords();
            // The radius of the inward cone is 3 - 0.75 z - d / 0.8, which reaches zero at z = 4 -
            // d / 0.6. For d = 0.5 that is about 3.167 on the axis, a true apex, unlike the
            // outward case where the vertex leaves the axis.
            if (dist(at, position(0, 0, 4 - d / 0.6)) < resabs)
                down = true;
        }
        EXPECT_TRUE(down);
    });
}

TEST_F(FaceOffset, OffsettingBackGivesTheOriginalSurface) {
    trial([&] {
        spline const bump(bump_bs3());
        FACE *face = make_face_spline(bump);
        ASSERT_NE(face, nullptr);
        FACE *out = offset(face, 0.3);
        ASSERT_NE(out, nullptr);
        // The first offset of a spline is kept as an offset of its base surface, which is what
        // lets the second call combine the distances instead of wrapping once more.
        EXPECT_STREQ(out->geometry()->equation().type_name(), "offsur-spline");
        FACE *back = offset(out, -0.3);
        ASSERT_NE(back, nullptr);
        surface const &sf = back->geometry()->equation();
        EXPECT_STRNE(sf.type_name(), "offsur-spline") << "not an offset of an offset";
        // 0.3 and -0.3 cancel exactly, so the result is compared with the starting spline by plain
        // equality and not within a tolerance.
        EXPECT_TRUE(sf == bump);
    });
}

TEST_F(FaceOffset, ASeamIsOffsetOnce) {
    trial([&] {
        EDGE *seam = nullptr;
        FACE *cyl = seamed_cylinder(seam);
        FACE *moved = offset(cyl, 0.5);
        ASSERT_NE(moved, nullptr);
        // Four coedges over three edges are expected, because the seam's two coedges must still
        // share one edge after the offset. An edge copied once per coedge would give four edges
        // and an open seam.
        std::vector<ENTITY *> coedges = reached_of(moved, COEDGE_TYPE);
        ASSERT_EQ(coedges.size(), 4u);
        int straight_coedges = 0;
        for (ENTITY *e : coedges) {
            COEDGE *c = static_cast<COEDGE *>(e);
            // Leaves out the two circles, so that what follows looks at the seam's coedges.
            if (c->edge()->geometry()->equation().type() != 1)
                continue;
            ++straight_coedges;
            ASSERT_NE(c->partner(), nullptr);
            EXPECT_EQ(c->partner()->edge(), c->edge());
            // The partner link has to lead back to the same coedge. With two coedges on the seam
            // this makes a closed pair inside the new face, and no link back into the old one.
            EXPECT_EQ(c->partner()->partner(), c);
            position const p = c->edge()->geometry()->equation().eval_position(1.0);
            // The seam starts at x = 3. Moved once it is at 3.5, but if it were moved again when
            // its second coedge is met it would end up at 4.
            EXPECT_LT(dist(p, position(3.5, 0, 1)), resabs) << "moved by d, not 2d";
        }
        EXPECT_EQ(straight_coedges, 2);
        EXPECT_EQ(reached_of(moved, EDGE_TYPE).size(), 3u);
    });
}

// The copy stands free: partners in other faces stay behind and the edges point at the copies.
TEST_F(FaceOffset, TheCopyStandsFree) {
    trial([&] {
        obri_test::round_body b = obri_test::make_cylinder_body(2.0, 3.0);
        FACE *copy = zk_extract_face(b.side);
        ASSERT_NE(copy, nullptr);
        for (ENTITY *e : reached_of(copy, COEDGE_TYPE)) {
            COEDGE *c = static_cast<COEDGE *>(e);
            EXPECT_EQ(c->partner(), nullptr);
            // The edge's pointer to its coedge, and below it the vertex's pointer to its edge,
            // must lead into the copy. A pointer left as it was in the source would take a walk
            // from the copy into the body.
            EXPECT_EQ(c->edge()->coedge(), c);
            EXPECT_NE(c->edge(), b.edges[0]);
            EXPECT_NE(c->edge(), b.edges[1]);
            EXPECT_EQ(c->start()->edge(), c->edge());
        }
        EXPECT_NE(b.side->loop()->start()->partner(), nullptr) << "the original keeps its partners";
    });
}

TEST_F(FaceOffset, ASplineFaceGetsNewParameterCurves) {
    trial([&] {
        spline const bump(bump_bs3());
        FACE *face = make_face_spline(bump);
        ASSERT_NE(face, nullptr);
        double const d = 0.25;
        FACE *moved = offset(face, d);
        ASSERT_NE(moved, nullptr);
        surface const &off = moved->geometry()->equation();
        std::vector<ENTITY *> coedges = reached_of(moved, COEDGE_TYPE);
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(coedges.empty());
        for (ENTITY *e : coedges) {
            COEDGE *c = static_cast<COEDGE *>(e);
            ASSERT_NE(c->geometry(), nullptr) << "a parameter curve on the offset surface";
            pcurve const pc = c->geometry()->equation();
            curve const &ec = c->edge()->geometry()->equation();
            interval const r = c->edge()->param_range();
            for (int i = 0; i <= 10; ++i) {
                double const t = r.start_pt() + r.length() * i / 10.0;
                // A parameter curve runs with its coedge while t is taken from the edge's range.
                // For a reversed coedge the matching parameter is therefore -t, so the edge
                // parameter 0.3 is found at -0.3.
                double const ct = c->sense() ? -t : t;
                position const on_edge = ec.eval_position(t);
                position const on_pc = off.eval_position(pc.eval_position(ct));
                // The edge curve and the parameter curve are separate descriptions of the same
                // line and agree to a fitting tolerance, so this is looser than the resabs used
                // for analytic shapes.
                EXPECT_LT(dist(on_edge, on_pc), 10 * resfit) << i;
                // And the edge lies at d from the original surface.
                position foot;
                bump.point_perp(on_edge, foot);
                EXPECT_NEAR(dist(on_edge, foot), d, resfit) << i;
            }
        }
    });
}

TEST_F(FaceOffset, TheFrameTracesAndRefusesBadInput) {
    trial([&] {
        FACE *cap = sphere_cap();
        FACE *out = nullptr;
        // Captures what is written while the lambda runs. The level is set by a local object
        // inside it, and the text is compared as a whole, so any further trace line at this level
        // would fail the test.
        std::string const text = debug_text([&] {
            debug_level api("api", 20);
            EXPECT_TRUE(api_offset_face(cap, 1.0, out).ok());
        });
        EXPECT_EQ(text, "calling api_offset_face\nleaving api_offset_face: SUCCESS\n");
        // Set to a real face beforehand, so that the null found after the failed call must have
        // been written by the call.
        out = cap;
        outcome const o = api_offset_face(nullptr, 1.0, out);
        // One side is made a std::string so that the names are compared by content and not by
        // address.
        EXPECT_EQ(find_err_ident(o.error_number()), std::string("NULL_FACE"));
        EXPECT_EQ(out, nullptr) << "the out-argument is written first";
    });
}

// A surface with no offset rule fails the operation and makes nothing.
TEST_F(FaceOffset, ASurfaceWithoutAnOffsetFails) {
    trial([&] {
        straight const line(position(0, 0, 0), unit_vector(1, 0, 0), 1.0);
        plane const pl(position(0, 0, 0), unit_vector(0, 0, 1));
        SURFACE *strip = make_surface(stripc(line, pl));
        ASSERT_NE(strip, nullptr);
        FACE *face = new FACE(nullptr, nullptr, strip, 0);
        // The inner routine signals a surface it cannot offset by returning null. The api call
        // beneath turns that null into an API_FAILED outcome, and both levels are checked on the
        // same face.
        EXPECT_EQ(zk_offset_face(face, 1.0), nullptr);
        FACE *out = face;
        EXPECT_EQ(api_offset_face(face, 1.0, out).error_number(), API_FAILED);
        EXPECT_EQ(out, nullptr);
    });
}

TEST_F(FaceOffset, SurfacesOffsetByKind) {
    box const none;
    plane const pl(position(1, 2, 3), unit_vector(0, 0, 1));
    // zk_offset_surface hands back a new surface that the caller owns, so each result that is not
    // null goes into a unique_ptr. The empty box suffices for the plane, the torus and the
    // circular cone, whose offsets are exact.
    std::unique_ptr<surface> p(zk_offset_surface(&pl, none, 2.0));
    EXPECT_LT(dist(static_cast<plane const &>(*p).root_point, position(1, 2, 5)), resabs);
    torus const tr(position(0, 0, 0), unit_vector(0, 0, 1), 10.0, 2.0);
    std::unique_ptr<surface> t(zk_offset_surface(&tr, none, -0.5));
    // A torus changes its tube radius, 2 - 0.5 = 1.5, and keeps its major radius of 10.
    EXPECT_NEAR(static_cast<torus const &>(*t).minor_radius, 1.5, resabs);
    EXPECT_NEAR(static_cast<torus const &>(*t).major_radius, 10.0, resabs);
    // With sine -0.6 and cosine 0.8 the radius falls by 0.75 for a unit of height, so it starts at
    // 3 and reaches zero at z = 4.
    cone const kone(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0, -0.6, 0.8);
    std::unique_ptr<surface> k(zk_offset_surface(&kone, none, 1.0));
    // Every point of the offset cone lies at 1 from the cone.
    for (double v : {0.0, 1.0, 2.0}) {
        position const q = k->eval_position(par_pos(-0.5, v));
        position foot;
        kone.point_perp(q, foot);
        EXPECT_NEAR(dist(q, foot), 1.0, resabs) << v;
    }
    EXPECT_EQ(zk_offset_surface(nullptr, none, 1.0), nullptr);
    std::string const text = debug_text([&] {
        debug_level z("zk_offset", 20);
        std::unique_ptr<surface> s(zk_offset_surface(&tr, none, 0.25));
    });
    EXPECT_EQ(text, "Offset distance: 0.250000\nTorus Offset\n");
    // An elliptical cone is approximated over the box.
    cone const oval(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 0.5, 0.0, 1.0);
    // The box has to hold the part of the surface that matters, since the approximation covers
    // that region. At ratio 0.5 the section has half axes 3 and 1.5, which fits inside the box
    // with room for the offset of 0.5.
    std::unique_ptr<surface> e(zk_offset_surface(&oval, box(position(-4, -4, 0), position(4, 4, 2)), 0.5));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type(), 10);
}

TEST_F(FaceOffset, PointsMoveAlongTheNormal) {
    sphere const s(position(0, 0, 0), 2.0);
    EXPECT_LT(dist(zk_offset_pos(position(0, 2, 0), &s, 1.0), position(0, 3, 0)), resabs);
    // A distance as small as 1e-8 counts as no move: the point must come back within 1e-12 of
    // where it was, a hundredth of a percent of the distance asked for.
    EXPECT_LT(dist(zk_offset_pos(position(0, 2, 0), &s, 1e-8), position(0, 2, 0)), 0.0 + 1e-12);
    cone const kone(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0, -0.6, 0.8);
    EXPECT_EQ(zk_at_apex(position(0, 0, 4), &kone), 1);
    EXPECT_EQ(zk_at_apex(position(0.1, 0, 4), &kone), 0);
    cone const cyl(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0, 0.0, 1.0);
    // A cylinder has no apex, so a point on its axis is an ordinary off-surface point and must
    // give 0, without dividing by the zero sine.
    EXPECT_EQ(zk_at_apex(position(0, 0, 4), &cyl), 0);
    EXPECT_LT(dist(zk_offset_pos(position(0, 0, 4), &kone, 1.0), position(0.8, 0, 4.6)), resabs);
    // The apex has no single normal, so the two directions differ. Outward by 1 it follows the
    // normal at the major axis, to (0.8, 0, 4.6). Inward by 0.6 it slides down the axis by 0.6 /
    // 0.6 = 1, to z = 3.
    EXPECT_LT(dist(zk_offset_pos(position(0, 0, 4), &kone, -0.6), position(0, 0, 3)), resabs);
}

// An interrupt anywhere in the offset of a spline face ends the call with its error, the input
// unchanged and nothing left behind.
TEST_F(FaceOffset, AnInterruptLeavesNothingBehind) {
    trial([&] {
        spline const bump(bump_bs3());
        FACE *face = make_face_spline(bump);
        ASSERT_NE(face, nullptr);
        face_state const before(face);
        int raised = 0;
        // The phase value goes from 1001 down to 2 in steps of 37, once for curves and once for
        // surfaces, so that the raise falls at different places in the work.
        for (int k = 0; k < 1000; k += 37) {
            for (int which = 0; which < 2; ++which) {
                // A new phase for each call means that one of its two members is set and the other
                // keeps its default. The injection built from it ends with the loop body, while
                // checks_left is shared state and has to be set again.
                obri_test::poll_phase phase;
                (which == 0 ? phase.curve : phase.surface) = 1001 - k;
                obri_test::poll_injection inject(phase);
                obri_test::checks_left = 1;
                FACE *out = nullptr;
                outcome const o = api_offset_face(face, 0.25, out);
                // A call may finish before the raise is due, and that is accepted here. The count
                // at the end makes sure that at least one call was in fact interrupted.
                if (!o.ok()) {
                    ++raised;
                    EXPECT_EQ(out, nullptr);
                }
            }
        }
        EXPECT_GT(raised, 0);
        EXPECT_TRUE(before.same_as(face));
    });
}
