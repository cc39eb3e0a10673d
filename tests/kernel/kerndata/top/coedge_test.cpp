/*
 * Checks how coedges link themselves to their edge, their neighbours and their partners, and what
 * saving, transforms and rolling back do to those links. Coedges on one edge form a ring through
 * partner(), which starts at the coedge the edge names; ring() reads it so that tests can compare
 * its order. Most tests put coedges on the edge from line_edge() and finish with lose_all(). Sense
 * runs through many of them: it decides which end of the edge a coedge starts from and how it is
 * written to a file.
 */
#include "kernel/kerndata/top/coedge.h"

#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/spline_ent.h"
#include "outside/nurbkit/bs3_surface.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"
#include "tests/kernel/kerndata/top/saved_record.h"

namespace {

using namespace entity_test;
using namespace geometry_test;
using savres_test::restored;
using savres_test::saved;

class Coedge : public savres_test::SaveRestore {};

// The partner ring read from the edge's coedge, once round.
std::vector<COEDGE *> ring(EDGE const *e) {
    std::vector<COEDGE *> r;
    COEDGE *c = e->coedge();
    // Ends in one of three ways: at a null partner, as for a lone coedge, on coming back to the
    // edge's coedge, or after 16 entries, so that a ring that never closes can't hang the test.
    while (c && r.size() < 16) {
        r.push_back(c);
        c = c->partner();
        if (c == e->coedge())
            break;
    }
    return r;
}

// An edge of length 1 along x from the origin, with vertices and a curve of its own.
EDGE *line_edge() {
    return new EDGE(new VERTEX(new APOINT(0, 0, 0)), new VERTEX(new APOINT(1, 0, 0)),
                    new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 0);
}

// Opens an operation of its own, so it is called outside one. The edge and its vertices are lost
// along with the coedges given.
void lose_all(EDGE *e, std::vector<COEDGE *> const &coedges) {
    operation([&] {
        for (COEDGE *c : coedges)
            c->lose();
        // The vertices are read before the edge is lost. A closed edge has the same vertex at both
        // ends, and the test against s keeps it from being lost twice.
        VERTEX *s = e->start(), *t = e->end();
        e->lose();
        if (s)
            s->lose();
        if (t && t != s)
            t->lose();
    });
}

// The first coedge becomes the edge's own and has no partner. The second closes a ring of two. The
// third goes in directly after the first, so the order is c0, c2, c1 and not the order of making.
TEST_F(Coedge, EachNewCoedgeEntersTheRingRightAfterTheEdgesCoedge) {
    EDGE *e = nullptr;
    COEDGE *c[3] = {};
    operation([&] {
        e = line_edge();
        c[0] = new COEDGE(e, 0, nullptr, nullptr);
    });
    EXPECT_EQ(e->coedge(), c[0]);
    EXPECT_EQ(c[0]->partner(), nullptr);
    operation([&] { c[1] = new COEDGE(e, 1, nullptr, nullptr); });
    EXPECT_EQ(c[0]->partner(), c[1]);
    EXPECT_EQ(c[1]->partner(), c[0]);
    operation([&] { c[2] = new COEDGE(e, 0, nullptr, nullptr); });
    EXPECT_EQ(e->coedge(), c[0]);
    EXPECT_EQ(ring(e), (std::vector<COEDGE *>{c[0], c[2], c[1]}));
    EXPECT_EQ(c[1]->partner(), c[0]);
    for (COEDGE *k : c)
        EXPECT_EQ(k->edge(), e);
    lose_all(e, {c[0], c[1], c[2]});
}

// Coedges a and b have no edge, so they take no part in a ring. Building m between them must also
// change both of them: a's next and b's previous.
TEST_F(Coedge, TheConstructorLinksItselfBetweenTheGivenNeighbours) {
    COEDGE *a = nullptr, *b = nullptr, *m = nullptr;
    EDGE *e = nullptr;
    operation([&] {
        e = line_edge();
        a = new COEDGE(nullptr, 0, nullptr, nullptr);
        b = new COEDGE(nullptr, 0, nullptr, nullptr);
        m = new COEDGE(e, 1, a, b);
    });
    EXPECT_EQ(a->next(), m);
    EXPECT_EQ(b->previous(), m);
    EXPECT_EQ(m->previous(), a);
    EXPECT_EQ(m->next(), b);
    EXPECT_EQ(m->owner(), nullptr);
    EXPECT_EQ(m->geometry(), nullptr);
    // The argument 1 reads the chain in reverse, so next(1) is the previous coedge. Nothing was
    // put before a, hence null.
    EXPECT_EQ(a->next(1), nullptr);
    EXPECT_EQ(m->next(1), a);
    EXPECT_EQ(m->previous(1), b);
    lose_all(e, {a, b, m});
}

TEST_F(Coedge, EndsFollowTheSenseAlongTheEdge) {
    EDGE *e = nullptr;
    COEDGE *fwd = nullptr, *rev = nullptr, *bare = nullptr;
    operation([&] {
        e = line_edge();
        fwd = new COEDGE(e, 0, nullptr, nullptr);
        rev = new COEDGE(e, 1, nullptr, nullptr);
        bare = new COEDGE;
    });
    EXPECT_EQ(fwd->start(), e->start());
    EXPECT_EQ(fwd->end(), e->end());
    EXPECT_EQ(rev->start(), e->end());
    EXPECT_EQ(rev->end(), e->start());
    // Reading a reversed coedge in reverse gives the edge's own direction again: its start is the
    // edge's start and its sense is 0.
    EXPECT_EQ(rev->start(1), e->start());
    EXPECT_EQ(fwd->end(1), e->start());
    EXPECT_EQ(rev->sense(1), 0);
    EXPECT_EQ(fwd->sense(1), 1);
    EXPECT_EQ(fwd->sense(0), 0);
    // Without an edge there are no ends to give, and the answer is null.
    EXPECT_EQ(bare->start(), nullptr);
    EXPECT_EQ(bare->end(), nullptr);
    lose_all(e, {fwd, rev, bare});
}

TEST_F(Coedge, SettersRecordNothingForAnUnchangedValue) {
    EDGE *e = nullptr;
    COEDGE *c = nullptr, *n = nullptr;
    WIRE *w = nullptr;
    operation([&] {
        e = line_edge();
        n = new COEDGE;
        w = new WIRE;
        // The same coedge n is used as next, previous and partner, so each setter has a known
        // value to repeat.
        c = new COEDGE(e, 1, n, n);
        c->set_partner(n);
        c->set_wire(w);
    });
    struct setter_case {
        char const *name;
        std::function<void()> same;
        std::function<void()> changed;
    };
    setter_case const cases[] = {
        {"next", [&] { c->set_next(n); }, [&] { c->set_next(nullptr); }},
        {"previous", [&] { c->set_previous(n); }, [&] { c->set_previous(nullptr); }},
        {"next rev", [&] { c->set_next(n, 1); }, [&] { c->set_next(nullptr, 1); }},
        {"partner", [&] { c->set_partner(n); }, [&] { c->set_partner(nullptr); }},
        {"edge", [&] { c->set_edge(e); }, [&] { c->set_edge(nullptr); }},
        {"sense", [&] { c->set_sense(1); }, [&] { c->set_sense(0); }},
        {"owner", [&] { c->set_owner(w); }, [&] { c->set_owner(nullptr); }},
        {"wire", [&] { c->set_wire(w); }, [&] { c->set_wire(nullptr); }},
        {"geometry", [&] { c->set_geometry(nullptr); }, nullptr},
    };
    for (setter_case const &s : cases) {
        // Each setter is first given the value it already holds, which must leave the bulletin
        // board empty.
        EXPECT_EQ(bulletin_count(operation(s.same)), 0) << s.name;
        // The curve is null and the test has no other to give, so only the unchanged case runs.
        if (!s.changed)
            continue;
        BULLETIN_BOARD *bb = operation(s.changed);
        EXPECT_EQ(bulletin_count(bb), 1) << s.name;
        // Undoes the change so that the next case finds its starting values. The case "next rev"
        // sets the previous coedge, for example, and needs n there again after the case "previous"
        // has cleared it.
        bb->roll();
    }
    EXPECT_EQ(c->next(), n);
    EXPECT_EQ(c->edge(), e);
    EXPECT_EQ(c->sense(), 1);
    EXPECT_EQ(c->wire(), w);
    // The owner is a wire, so the questions for a loop or a shell must give null.
    EXPECT_EQ(c->loop(), nullptr);
    EXPECT_EQ(c->shell(), nullptr);
    operation([&] { w->lose(); });
    lose_all(e, {c, n});
}

struct sense_case {
    int major, minor;
    char const *word;
};

TEST_F(Coedge, SenseIsSavedAsAnIntegerUpTo201AndAsAWordFrom202) {
    sense_case const cases[] = {{2, 1, "1"}, {2, 2, "reversed"}, {3, 0, "reversed"}, {1, 6, "1"}};
    for (sense_case const &c : cases) {
        ENTITY_LIST list;
        EDGE *e = nullptr;
        COEDGE *k = nullptr, *j = nullptr;
        operation([&] {
            e = line_edge();
            // Made before k, so it is j that the edge names as its coedge; the restored edge is
            // checked for the same.
            j = new COEDGE(e, 0, nullptr, nullptr);
            k = new COEDGE(e, 1, j, j);
            list.add(k);
        });
        set_save_file_version(c.major, c.minor);
        std::string const file = saved(list);
        set_save_file_version(0, -1);
        // attrib, next, previous, partner, edge, sense, owner, parameter-space curve
        std::vector<std::string> const f = top_test::record_fields(file, "coedge");
        // The eight fields listed above are f[1] to f[8], which puts the sense at f[6].
        ASSERT_EQ(f.size(), 9u) << file;
        EXPECT_EQ(f[6], c.word) << c.major << c.minor;
        EXPECT_EQ(f[7], "$-1");
        EXPECT_EQ(f[8], "$-1");
        ENTITY_LIST back;
        operation([&] { ASSERT_EQ(restored(file, 1, back), 0); });
        COEDGE *got = static_cast<COEDGE *>(back[0]);
        ASSERT_TRUE(is_COEDGE(got));
        EXPECT_EQ(got->sense(), 1);
        ASSERT_NE(got->next(), nullptr);
        // Coedge k was given j on both sides, and as the only other coedge on the edge j is its
        // partner too, so all three links must lead to one restored coedge.
        EXPECT_EQ(got->next(), got->previous());
        EXPECT_EQ(got->partner(), got->next());
        EXPECT_EQ(got->next()->partner(), got);
        EXPECT_EQ(got->edge()->coedge(), got->next());
        // The sense came back as 1, so the coedge starts at the end of its edge whichever form it
        // was written in.
        EXPECT_EQ(got->start(), got->edge()->end());
        lose_all(got->edge(), {got, got->next()});
        lose_all(e, {j, k});
    }
}

TEST_F(Coedge, AReflectionReversesARingOfThreeAndLeavesARingOfTwo) {
    transf const mirror = reflect_transf(vector(0, 0, 1));
    for (int n : {2, 3, 4}) {
        EDGE *e = nullptr;
        std::vector<COEDGE *> c;
        operation([&] {
            e = line_edge();
            for (int i = 0; i < n; ++i)
                c.push_back(new COEDGE(e, i % 2, nullptr, nullptr));
        });
        std::vector<COEDGE *> const before = ring(e);
        operation([&] {
            ENTITY_LIST done;
            e->apply_transform(mirror, done, 0);
        });
        std::vector<COEDGE *> expected = before;
        // The edge's coedge keeps its place and the rest turn round: c0, c2, c1 becomes c0, c1,
        // c2. With two coedges only one follows the first, so there is nothing to reverse.
        if (n >= 3)
            std::reverse(expected.begin() + 1, expected.end());
        EXPECT_EQ(ring(e), expected) << n;
        EXPECT_EQ(e->coedge(), before[0]);
        lose_all(e, c);
    }
}

TEST_F(Coedge, ARotationKeepsTheRingAndMovesTheEnds) {
    EDGE *e = nullptr;
    std::vector<COEDGE *> c;
    operation([&] {
        e = line_edge();
        for (int i = 0; i < 3; ++i)
            c.push_back(new COEDGE(e, 0, nullptr, nullptr));
    });
    std::vector<COEDGE *> const before = ring(e);
    operation([&] {
        ENTITY_LIST done;
        // The move is applied to one coedge that isn't the edge's first, yet it must reach the
        // edge: its end goes from (1, 0, 0) to (1, 0, 2).
        c[1]->apply_transform(translate_transf(vector(0, 0, 2)), done, 0);
    });
    EXPECT_EQ(ring(e), before);
    EXPECT_TRUE(same(e->end_pos(), position(1, 0, 2)));
    lose_all(e, c);
}

TEST_F(Coedge, ParameterCurveUseFollowsTheCoedge) {
    PCURVE *p = nullptr, *q = nullptr;
    COEDGE *a = nullptr, *b = nullptr;
    operation([&] {
        p = new PCURVE;
        q = new PCURVE;
        a = new COEDGE;
        b = new COEDGE;
        a->set_geometry(p);
        b->set_geometry(p);
    });
    EXPECT_EQ(p->use_count(), 2);
    EXPECT_EQ(bulletin_count(operation([&] { a->set_geometry(p); })), 0);
    // Moving a from p to q takes one use from p and adds one to q. The roll gives back 2 and 0,
    // and the second roll repeats the change.
    BULLETIN_BOARD *bb = operation([&] { a->set_geometry(q); });
    EXPECT_EQ(p->use_count(), 1);
    EXPECT_EQ(q->use_count(), 1);
    bb->roll();
    EXPECT_EQ(a->geometry(), p);
    EXPECT_EQ(p->use_count(), 2);
    EXPECT_EQ(q->use_count(), 0);
    bb->roll();
    // By now b is the only user of p, so losing b loses the curve as well. Rolling back restores
    // both, with a count of 1.
    BULLETIN_BOARD *gone = operation([&] { b->lose(); });
    EXPECT_TRUE(lost(p));
    gone->roll();
    EXPECT_EQ(p->use_count(), 1);
    gone->roll();
    operation([&] { a->lose(); });
    EXPECT_TRUE(lost(q));
}

enum class singular_surface { cone, plane, spline };

// A bilinear patch over [0, 1]² whose u = 0 side has collapsed into the origin: a triangle.
SURFACE *collapsed_patch() {
    // The first two points form the side u = 0 and coincide at the origin; the other two are the
    // ends of the side u = 1.
    position P[4] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    double k[4] = {0, 0, 1, 1};
    return new SPLINE(spline(bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 1e-6, 4, k, 4, k,
                                                      1e-10)));
}

struct singular_case {
    char const *name;
    singular_surface kind;
    position start, end;
    // The answers expected from starts_at_singularity() and ends_at_singularity().
    int starts, ends;
};

TEST_F(Coedge, AnEndAtAConesApexOrAtACollapsedSplineSideIsSingular) {
    // Used for both the sine and the cosine, which are equal at 45 degrees. The cone then narrows
    // by 1 for each unit of height, so a radius of 1 reaches the apex one unit below the base.
    double const h = sqrt(0.5);
    // Base circle of radius 1 about the z axis at the origin, half-angle 45 degrees: the apex
    // lies at (0, 0, -1).
    singular_case const cases[] = {
        {"to the apex", singular_surface::cone, position(1, 0, 0), position(0, 0, -1), 0, 1},
        {"from the apex", singular_surface::cone, position(0, 0, -1), position(0, 1, 0), 1, 0},
        {"on the base", singular_surface::cone, position(1, 0, 0), position(0, 1, 0), 0, 0},
        {"on a plane", singular_surface::plane, position(0, 0, -1), position(1, 0, 0), 0, 0},
        {"to the collapsed side", singular_surface::spline, position(1, 1, 0), position(0, 0, 0), 0, 1},
        {"along the spline's regular side", singular_surface::spline, position(1, 0, 0), position(1, 1, 0), 0, 0},
    };
    for (singular_case const &c : cases) {
        EDGE *e = nullptr;
        COEDGE *k = nullptr;
        FACE *f = nullptr;
        operation([&] {
            e = new EDGE(new VERTEX(new APOINT(c.start)), new VERTEX(new APOINT(c.end)), nullptr, 0);
            k = new COEDGE(e, 0, nullptr, nullptr);
            // The coedge is its own neighbour on both sides, which makes a closed loop of one.
            k->set_next(k);
            k->set_previous(k);
            EXPECT_EQ(k->ends_at_singularity(), 0) << "no loop yet";
            SURFACE *s = nullptr;
            // The plane passes through the point that is the apex in the cone cases. The answer 0
            // there shows that the surface decides, not the position.
            if (c.kind == singular_surface::cone)
                s = new CONE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, h, h);
            else if (c.kind == singular_surface::plane)
                s = new PLANE(position(0, 0, 0), unit_vector(0, 1, 0));
            else
                s = collapsed_patch();
            // From here on the coedge can reach a surface, through its loop and the loop's face.
            f = new FACE(new LOOP(k, nullptr), nullptr, s, 0);
        });
        error_begin();
        EXPECT_EQ(k->starts_at_singularity(), c.starts) << c.name;
        EXPECT_EQ(k->ends_at_singularity(), c.ends) << c.name;
        error_end();
        operation([&] {
            // The loop is read from the face before the face is lost.
            LOOP *l = f->loop();
            f->lose();
            l->lose();
        });
        lose_all(e, {k});
    }
}

TEST_F(Coedge, DebugNamesEachField) {
    EDGE *e = nullptr;
    COEDGE *c = nullptr;
    operation([&] {
        e = line_edge();
        c = new COEDGE(e, 0, nullptr, nullptr);
    });
    // The word forward follows the title Sense because the coedge was made with sense 0.
    expect_titles_in_order(c, {"Owning entity", "Partner", "Previous coedge", "Next coedge", "Edge", "Sense",
                               "forward", "Parametric form"});
    lose_all(e, {c});
}

}  // namespace
