/*
 * Builds closed wires from points or a circle, has cover_wire turn them into faces, and checks the
 * topology, plane, orientation and area that result. One table holds wires that bound a planar
 * region, another holds wires that must be refused with the body unchanged. Unchanged means that
 * the body saves to the same bytes before and after. Further tests cover a discarded board, a wire
 * inside a shell, a plane given by the caller, and covering before the covering library has been
 * started.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include "intersct/kernbody/faceprop/area_props.h"
#include "intersct/kernbody/faceprop/facearea_calculator.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/kind_predicates.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/surface/plane.h"
#include "outside/patchkit/patchkit.h"
#include "tests/outside/buildkit/buildkit_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/save_files.h"

namespace {

using namespace buildkit_test;

// Starts covering for each test and expects the matching stop to succeed, so the use count is back
// where it was for the test that relies on zero.
class CoverWire : public BuildkitTest {
protected:
    void SetUp() override {
        BuildkitTest::SetUp();
        ASSERT_TRUE(initialize_covering());
    }
    void TearDown() override {
        EXPECT_TRUE(terminate_covering());
        BuildkitTest::TearDown();
    }
};

VERTEX *vertex_at(position const &p) { return new VERTEX(new APOINT(p)); }

// A closed wire of straight edges through the points in order (the last back to the first),
// its coedges running forward, as the wire of a new body.
BODY *polygon_wire(std::vector<position> const &pts) {
    std::vector<VERTEX *> vs;
    for (position const &p : pts)
        vs.push_back(vertex_at(p));
    // Each new coedge is linked behind the previous one as it is made. The link from last to first
    // cannot exist until the loop is over.
    COEDGE *first = nullptr, *prev = nullptr;
    size_t const n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        position const &a = pts[i], &b = pts[(i + 1) % n];
        EDGE *e = new EDGE(vs[i], vs[(i + 1) % n], new STRAIGHT(a, normalise(b - a)), 0);
        // The line's direction has unit length, so its parameter is distance from a: the edge from
        // (2, 0, 0) to (2, 3, 0) runs over [0, 3].
        e->set_param_range(interval(0.0, (b - a).len()));
        prev = new COEDGE(e, 0, prev, nullptr);
        if (first == nullptr)
            first = prev;
    }
    // Closes the ring. The walk below ends only on coming back to first, so this has to be done
    // before it.
    prev->set_next(first);
    first->set_previous(prev);
    WIRE *w = new WIRE(first, nullptr);
    for (COEDGE *c = first;;) {
        c->set_wire(w);
        c = c->next();
        if (c == first)
            break;
    }
    return new BODY(w);
}

// A circle about z of the radius given: one closed edge on one vertex, its coedge running
// clockwise seen from +z when reversed; an edge running against its curve has the curve's
// parameters negated.
BODY *circle_wire(double r, int sense = 0, int edge_sense = 0) {
    // The vertex sits where the ellipse's major axis ends, which is both the start and the end of
    // the full turn.
    VERTEX *v = vertex_at(position(r, 0, 0));
    EDGE *e =
        new EDGE(v, v, new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(r, 0, 0), 1.0), edge_sense);
    // For the edge against its curve the range [0, 2 pi] becomes [-2 pi, 0]: negated and with its
    // ends swapped, so that it still increases.
    EXPECT_TRUE(e->set_param_range(edge_sense ? interval(-2 * pi, 0.0) : interval(0.0, 2 * pi)));
    COEDGE *c = new COEDGE(e, sense, nullptr, nullptr);
    // A ring of one: the coedge is its own next and previous.
    c->set_next(c);
    c->set_previous(c);
    WIRE *w = new WIRE(c, nullptr);
    c->set_wire(w);
    return new BODY(w);
}

std::vector<position> rectangle(bool anticlockwise) {
    std::vector<position> p = {position(0, 0, 0), position(2, 0, 0), position(2, 3, 0), position(0, 3, 0)};
    // Keeps the first corner and takes the others backwards, so both directions start from the
    // same vertex.
    if (!anticlockwise)
        p = {p[0], p[3], p[2], p[1]};
    return p;
}

std::vector<position> tilted(std::vector<position> p, double angle) {
    // Turns the points about the x axis. The new position is built in full from the old q before
    // it is assigned, so y is not overwritten before z has used it.
    for (position &q : p)
        q = position(q.x(), q.y() * cos(angle) - q.z() * sin(angle), q.y() * sin(angle) + q.z() * cos(angle));
    return p;
}

// The area the loop bounds about the unit normal n by the shoelace formula of points along
// its coedges.
double shoelace_area(LOOP *l, unit_vector const &n) {
    std::vector<position> pts;
    for (COEDGE *c : ring(l)) {
        interval const r = coedge_range(c);
        // A straight coedge needs only its start point. A curved one is cut into 4096 chords,
        // which for a full circle loses about 4e-7 of the area, well inside the 1e-5 allowed by
        // the callers.
        int const steps = is_straight(&c->edge()->geometry()->equation()) ? 1 : 4096;
        // The end point is left out because the next coedge supplies it as its start.
        for (int i = 0; i < steps; ++i)
            pts.push_back(coedge_point(c, r.interpolate((double)i / steps)));
    }
    vector sum(0, 0, 0);
    for (size_t i = 0; i < pts.size(); ++i) {
        position const &a = pts[i], &b = pts[(i + 1) % pts.size()];
        // Here * is the cross product and % below the dot product. The sum is positive when the
        // loop runs anticlockwise about n, so a loop running the wrong way fails the area check by
        // its sign.
        sum += vector(a.x(), a.y(), a.z()) * vector(b.x(), b.y(), b.z());
    }
    return 0.5 * (sum % n);
}

struct cover_case {
    char const *name;
    std::function<BODY *()> make;
    unit_vector normal;  // of the face's outward side
    double area;
    position inside;     // a point of the region near enough to every edge
};

double const tilt = 30.0 * pi / 180.0;

std::vector<cover_case> planar_cases() {
    // A 2 by 1 rectangle with a unit square on top of its left half, hence the area of 3.
    std::vector<position> const hexagon = {position(0, 0, 0), position(2, 0, 0), position(2, 1, 0),
                                           position(1, 1, 0), position(1, 2, 0), position(0, 2, 0)};
    // The hexagon is captured by value because the functions run after this one has returned. The
    // four circles pair the coedge's sense with the edge's: either one alone turns the normal to
    // -z, and both together cancel back to +z. The 100-gon has area 200 sin(2 pi / 100), about
    // 12.558, against 12.566 for the circle, so the exact polygon is what counts.
    return {
        {"rectangle anticlockwise", [] { return polygon_wire(rectangle(true)); }, unit_vector(0, 0, 1), 6.0,
         position(1, 1.5, 0)},
        {"rectangle clockwise", [] { return polygon_wire(rectangle(false)); }, unit_vector(0, 0, -1), 6.0,
         position(1, 1.5, 0)},
        {"L-shaped hexagon", [=] { return polygon_wire(hexagon); }, unit_vector(0, 0, 1), 3.0, position(0.5, 0.5, 0)},
        {"circle of radius 2", [] { return circle_wire(2.0); }, unit_vector(0, 0, 1), 4 * pi, position(0, 0, 0)},
        // The coedge that closes a wire may own nothing yet.
        {"rectangle whose closing coedge owns nothing",
         [] {
             BODY *b = polygon_wire(rectangle(true));
             b->wire()->coedge()->previous()->set_wire(nullptr);
             return b;
         },
         unit_vector(0, 0, 1), 6.0, position(1, 1.5, 0)},
        {"circle of radius 2 run clockwise", [] { return circle_wire(2.0, 1); }, unit_vector(0, 0, -1), 4 * pi,
         position(0, 0, 0)},
        {"circle of radius 2 on an edge against its curve", [] { return circle_wire(2.0, 0, 1); },
         unit_vector(0, 0, -1), 4 * pi, position(0, 0, 0)},
        {"circle of radius 2 run back along an edge against its curve", [] { return circle_wire(2.0, 1, 1); },
         unit_vector(0, 0, 1), 4 * pi, position(0, 0, 0)},
        // Many short edges: n/2 r^2 sin(2 pi / n).
        {"regular 100-gon of radius 2",
         [] {
             std::vector<position> p;
             for (int i = 0; i < 100; ++i)
                 p.push_back(position(2 * cos(2 * pi * i / 100), 2 * sin(2 * pi * i / 100), 0));
             return polygon_wire(p);
         },
         unit_vector(0, 0, 1), 50 * 4 * sin(2 * pi / 100), position(0, 0, 0)},
        {"rectangle tilted by 30 degrees", [] { return polygon_wire(tilted(rectangle(true), tilt)); },
         unit_vector(0, -sin(tilt), cos(tilt)), 6.0, position(1, 1.5 * cos(tilt), 1.5 * sin(tilt))},
    };
}

TEST_F(CoverWire, PlanarWiresBecomeTheLoopOfAFaceOnTheirPlane) {
    for (cover_case const &k : planar_cases()) {
        SCOPED_TRACE(k.name);
        // A failing ASSERT returns only from the lambda it stands in, so the remaining cases still
        // run.
        trial([&] {
            BODY *body = k.make();
            WIRE *wire = body->wire();
            // The ring is recorded first, because the wire is no longer on the body once it has
            // been covered.
            std::vector<COEDGE *> const before = [&] {
                std::vector<COEDGE *> out;
                for (COEDGE *c = wire->coedge();;) {
                    out.push_back(c);
                    c = c->next();
                    if (c == wire->coedge())
                        return out;
                }
            }();
            FACE *face = reinterpret_cast<FACE *>(1);
            cover_wire(wire, NULL_REF, face);
            ASSERT_NE(face, nullptr);
            // The body: no wire left, one lump, one shell, one face.
            EXPECT_EQ(body->wire(), nullptr);
            ASSERT_NE(body->lump(), nullptr);
            EXPECT_EQ(body->lump()->next(), nullptr);
            EXPECT_EQ(body->lump()->body(), body);
            SHELL *shell = body->lump()->shell();
            ASSERT_NE(shell, nullptr);
            EXPECT_EQ(shell->next(), nullptr);
            EXPECT_EQ(shell->wire(), nullptr);
            EXPECT_EQ(shell->face(), face);
            EXPECT_EQ(face->next(), nullptr);
            EXPECT_EQ(face->shell(), shell);
            // No plane was given, so the plane is expected to be chosen with its normal already
            // facing the wire's way and the face needs no reversal.
            EXPECT_EQ(face->sense(), 0);
            EXPECT_EQ(face->sides(), 0);
            // The loop is the wire's own ring, in order, without parameter curves.
            ASSERT_NE(face->loop(), nullptr);
            EXPECT_EQ(face->loop()->next(), nullptr);
            // Compares pointers in order, so copied coedges or a loop that starts at another
            // coedge would fail.
            EXPECT_EQ(ring(face->loop()), before);
            for (COEDGE *c : before) {
                EXPECT_EQ(c->loop(), face->loop());
                EXPECT_EQ(c->geometry(), nullptr);
            }
            // On the wire's plane, its normal the one about which the wire runs anticlockwise.
            surface const &s = face->geometry()->equation();
            ASSERT_TRUE(is_plane(&s));
            plane const &pl = static_cast<plane const &>(s);
            // An opposite normal would give a length of 2, so this checks the side as well as the
            // plane.
            EXPECT_LT((pl.normal - k.normal).len(), 1e-12);
            for (COEDGE *c : before) {
                EXPECT_TRUE(s.test_point_tol(vertex_pos(c->start()), resabs));
                // The region must lie to the left of each coedge, which ties the loop's direction
                // to the face's outward side.
                EXPECT_TRUE(face_left_of(c, k.inside));
            }
            EXPECT_NEAR(shoelace_area(face->loop(), pl.normal), k.area, 1e-5 * k.area);
            ASSERT_NE(find_facearea_function(s), nullptr);
            double achieved = 0.0;
            // The library's own area is held to 1e-9, much tighter than the chord sum above,
            // because the expected values are closed forms.
            EXPECT_NEAR(face_area_prop(face, 0.0, achieved).area(), k.area, 1e-9);
        });
    }
}

// Turns a body into its saved bytes with the date taken out, so that two saves made at different
// moments can be compared. The temporary file goes away when it is closed.
std::string saved(BODY *body) {
    FILE *fp = tmpfile();
    ENTITY_LIST list;
    list.add(body);
    EXPECT_TRUE(api_save_entity_list(fp, 1, list).ok());
    std::string const bytes = obri_test::without_date(obri_test::file_bytes(fp));
    fclose(fp);
    return bytes;
}

TEST_F(CoverWire, WiresThatBoundNoPlanarRegionGiveNoFaceAndChangeNothing) {
    struct refused {
        char const *name;
        std::function<BODY *()> make;
    };
    // Each entry breaks a different condition: flatness, closure, no crossing or touching,
    // consistent senses, or an area at all. For the figure of eight the cross products add up to
    // -9 + 3 = -6, a signed area of -3, so a test for zero area alone would let it through.
    std::vector<refused> const cases = {
        {"square with one corner lifted",
         [] { return polygon_wire({position(0, 0, 0), position(2, 0, 0), position(2, 2, 1), position(0, 2, 0)}); }},
        {"open wire",
         [] {
             // Three points joined without a closing edge. This goes through api_make_wire because
             // polygon_wire closes whatever it is given.
             position const pts[] = {position(0, 0, 0), position(2, 0, 0), position(2, 3, 0)};
             BODY *b = nullptr;
             EXPECT_TRUE(api_make_wire(nullptr, 3, pts, b).ok());
             return b;
         }},
        // Two lobes of unequal area (so the signed area is not 0): the first and the third
        // edges cross at (0.75, 0.75), where the wire has no vertex.
        {"figure of eight",
         [] { return polygon_wire({position(0, 0, 0), position(3, 3, 0), position(3, 0, 0), position(0, 1, 0)}); }},
        // The wire runs along y = 2 to x = 1 and straight back over itself to x = 3.
        {"wire folding back on itself",
         [] {
             return polygon_wire(
                 {position(0, 0, 0), position(4, 0, 0), position(4, 2, 0), position(1, 2, 0), position(3, 2, 0)});
         }},
        // A wire whose end comes back to touch its own edge at (2, 0).
        {"wire touching itself",
         [] {
             return polygon_wire({position(0, 0, 0), position(4, 0, 0), position(4, 2, 0), position(2, 0, 0),
                                  position(0, 2, 0)});
         }},
        // One coedge turned round without relinking: it no longer starts where the one before
        // it ends.
        {"ring whose coedges disagree in sense",
         [] {
             BODY *b = polygon_wire(rectangle(true));
             b->wire()->coedge()->next()->set_sense(1);
             return b;
         }},
        {"degenerate: all on one line",
         [] { return polygon_wire({position(0, 0, 0), position(1, 0, 0), position(2, 0, 0)}); }},
    };
    for (refused const &k : cases) {
        SCOPED_TRACE(k.name);
        trial([&] {
            BODY *body = k.make();
            ASSERT_NE(body, nullptr);
            std::string const before = saved(body);
            // A marker that is not null and is never followed: a refusal has to write null over
            // it, not merely leave the argument alone.
            FACE *face = reinterpret_cast<FACE *>(1);
            cover_wire(body->wire(), NULL_REF, face);
            EXPECT_EQ(face, nullptr);
            // Comparing the saved bytes catches a change anywhere in what is saved, which checks
            // on single pointers would not.
            EXPECT_EQ(saved(body), before);
        });
    }
    FACE *face = reinterpret_cast<FACE *>(1);
    // No wire at all is refused in the same way, with the face set to null.
    cover_wire(nullptr, NULL_REF, face);
    EXPECT_EQ(face, nullptr);
}

TEST_F(CoverWire, ADiscardedBoardGivesTheWireBackExactly) {
    trial([] {
        BODY *body = polygon_wire(rectangle(true));
        std::string const before = saved(body);
        api_bb_begin(0);
        outcome result(0);
        FACE *face = nullptr;
        cover_wire(body->wire(), NULL_REF, face);
        // EXPECT and not ASSERT while the board is open: a failing ASSERT would return at once and
        // skip api_bb_end. After the board is closed ASSERT can be used again.
        EXPECT_NE(face, nullptr);
        EXPECT_EQ(body->wire(), nullptr);
        api_bb_end(result, 0);
        // The wire is back on the body and the lump made for the face is gone.
        ASSERT_NE(body->wire(), nullptr);
        EXPECT_EQ(body->lump(), nullptr);
        EXPECT_EQ(saved(body), before);
    });
}

TEST_F(CoverWire, AWireInAShellBecomesAFaceOfThatShell) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        BODY *loose = polygon_wire(tilted(rectangle(true), tilt));
        WIRE *wire = loose->wire();
        // Both links between the loose body and the wire are cut before the wire is hung in the
        // shell, so that it has one owner at a time.
        loose->set_wire(nullptr);
        wire->set_body(nullptr);
        SHELL *shell = b.body->lump()->shell();
        wire->set_shell(shell);
        shell->set_wire(wire);
        FACE *face = nullptr;
        cover_wire(wire, NULL_REF, face);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->shell(), shell);
        EXPECT_EQ(shell->wire(), nullptr);
        EXPECT_EQ(b.body->lump()->next(), nullptr);
        int faces = 0;
        for (FACE *f = shell->face(); f; f = f->next())
            ++faces;
        // The block's six faces and the new one. The face joins the existing shell, and no second
        // lump is made.
        EXPECT_EQ(faces, 7);
    });
}

TEST_F(CoverWire, AGivenPlaneIsCoveredWithTheFaceFacingTheWiresWay) {
    trial([] {
        // The plane z = 0 with its normal down: the anticlockwise rectangle's face is reversed.
        plane const down(position(5, 5, 0), unit_vector(0, 0, -1));
        BODY *body = polygon_wire(rectangle(true));
        FACE *face = nullptr;
        cover_wire(body->wire(), down, face);
        ASSERT_NE(face, nullptr);
        // The given plane keeps its normal of -z while the wire runs anticlockwise about +z. The
        // difference goes into the face's sense, and the region still lies left of the loop.
        EXPECT_EQ(face->sense(), 1);
        EXPECT_TRUE(face_left_of(face->loop()->start(), position(1, 1.5, 0)));
        // A plane the wire does not lie on.
        plane const off(position(0, 0, 1), unit_vector(0, 0, 1));
        BODY *other = polygon_wire(rectangle(true));
        face = reinterpret_cast<FACE *>(1);
        cover_wire(other->wire(), off, face);
        EXPECT_EQ(face, nullptr);
        // The refused wire stays on its body.
        EXPECT_NE(other->wire(), nullptr);
    });
}

}  // namespace

namespace {

using namespace buildkit_test;

// Nothing is registered by the start: covering works without it.
class CoverWireUnstarted : public BuildkitTest {};

TEST_F(CoverWireUnstarted, CoversBeforeAnyStart) {
    // Holds only if the tests run earlier in this process have paired their starts with stops.
    ASSERT_EQ(covering_use_count(), 0);
    trial([] {
        BODY *body = circle_wire(1.0);
        FACE *face = nullptr;
        cover_wire(body->wire(), NULL_REF, face);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(body->wire(), nullptr);
        // With a radius of 1 the chords fall short of pi by about 1.2e-6, which the absolute bound
        // of 1e-5 allows.
        EXPECT_NEAR(shoelace_area(face->loop(), unit_vector(0, 0, 1)), pi, 1e-5);
    });
}

}  // namespace
