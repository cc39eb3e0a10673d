// The husk's plain functions over coedges, faces and entity lists: working-coordinate curves
// and surfaces, coedge curves, fit tolerances, walks round vertices, seeding and copying.

#include <gtest/gtest.h>
#include <ctype.h>
#include <math.h>

#include <set>
#include <string>
#include <vector>

#include "kernel/geomhusk/attrib_zk.h"
#include "kernel/geomhusk/zk_curve_helpers.h"
#include "kernel/geomhusk/zk_entity_lists.h"
#include "kernel/geomhusk/zk_face_geometry.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "outside/nurbkit/bs3_curve.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/topology_compare.h"

namespace {

using namespace entity_test;
using obri_test::block_body;
using obri_test::make_block_body;

class HuskFunctions : public ModellerTest {};

// The bound is absolute and strict, so it suits the coordinates of order one used here. Fitted
// splines are checked against wider bounds of their own.
bool near(position const &a, position const &b) { return (a - b).len() < 1e-12; }
// The same bound for directions and normals. It compares length as well as direction, so a
// direction that is parallel but scaled does not pass.
bool near(vector const &a, vector const &b) { return (a - b).len() < 1e-12; }

// Addresses printed with %p ("0x..." or "(nil)") masked.
std::string masked(std::string const &s) {
    // Builds a copy in which addresses no longer matter, since they change from run to run. For
    // example "coedge=0x5a10, Btrans=(nil)" becomes "coedge=<p>, Btrans=<p>".
    std::string out;
    for (size_t i = 0; i < s.size();) {
        // Near the end of the text compare looks at the characters that are left, so a shorter
        // remainder is merely unequal and nothing is read past the end.
        if (s.compare(i, 5, "(nil)") == 0) {
            out += "<p>";
            i += 5;
        } else if (s.compare(i, 2, "0x") == 0) {
            out += "<p>";
            i += 2;
            // The address ends at the first character that is not a hex digit. A letter from a to
            // f printed straight after an address would be swallowed with it.
            while (i < s.size() && isxdigit((unsigned char)s[i]))
                ++i;
        } else {
            out += s[i++];
        }
    }
    return out;
}

// An edge from (0, 0, 0) to (1, 0, 0) on the x axis (parameters [0, 1]), forward or along the
// reversed line from (1, 0, 0) back; with both its coedges.
struct unit_edge {
    VERTEX *v[2] = {};
    EDGE *edge = nullptr;
    COEDGE *c[2] = {};  // forward, reversed
    // Creates entities, so the tests call it inside operation.
    explicit unit_edge(int reversed) {
        v[0] = new VERTEX(new APOINT(0, 0, 0));
        v[1] = new VERTEX(new APOINT(1, 0, 0));
        auto *line = new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0));
        // The line points along +x in both cases. The reversed edge swaps its vertices and sets
        // its sense to 1, so it starts at x = 1 and runs against its own geometry.
        edge = reversed ? new EDGE(v[1], v[0], line, 1) : new EDGE(v[0], v[1], line, 0);
        c[0] = new COEDGE(edge, 0, nullptr, nullptr);
        c[1] = new COEDGE(edge, 1, nullptr, nullptr);
    }
    // Users go before what they use: coedges, then the edge, then the vertices. The struct itself
    // is an ordinary object, which the tests delete separately.
    void lose() {
        c[1]->lose();
        c[0]->lose();
        edge->lose();
        v[0]->lose();
        v[1]->lose();
    }
};

position at(VERTEX *v) { return v->geometry()->coords(); }

TEST_F(HuskFunctions, WcsCurveFollowsTheCoedge) {
    // The curve is turned round when exactly one of the two senses is reversed. Turning a line
    // negates its parameter: on the turned line, -1 is the point x = 1 and 0 is the origin, so a
    // reversed coedge on a forward edge runs over [-1, 0].
    struct {
        int edge_reversed, coedge;
        double start, end;
        bool reversed;
    } const cases[] = {
        {0, 0, 0.0, 1.0, false},
        {0, 1, -1.0, 0.0, true},  // reversed coedge on a forward edge over [0, 1]
        {1, 0, -1.0, 0.0, true},
        {1, 1, 0.0, 1.0, false},  // reversed on reversed: the curve's own direction
    };
    transf const lift = translate_transf(vector(0, 0, 5));
    for (auto const &c : cases) {
        unit_edge *u = nullptr;
        operation([&] { u = new unit_edge(c.edge_reversed); });
        COEDGE *coedge = u->c[c.coedge];
        // Each combination of senses is run with a translation and with NULL_REF, which stands for
        // no transform.
        for (transf const *t : {&lift, static_cast<transf const *>(nullptr)}) {
            // 99 is no expected end value, so a call that leaves either output unset fails the
            // comparisons below.
            parameter start = 99.0, end = 99.0;
            curve *made = zk_wcs_curve(coedge, t ? *t : NULL_REF, start, end);
            ASSERT_NE(made, nullptr);
            EXPECT_DOUBLE_EQ(start, c.start);
            EXPECT_DOUBLE_EQ(end, c.end);
            vector const shift = t ? vector(0, 0, 5) : vector(0, 0, 0);
            // The curve runs from the coedge's start to its end over the parameters given.
            EXPECT_TRUE(near(made->eval_position(start), at(coedge->start()) + shift)) << c.edge_reversed << c.coedge;
            EXPECT_TRUE(near(made->eval_position(end), at(coedge->end()) + shift)) << c.edge_reversed << c.coedge;
            // A translation moves points but not directions, so no shift is added here as it is
            // for the two end positions.
            vector const along = made->eval_direction(start);
            EXPECT_TRUE(near(along, vector(c.reversed ? -1 : 1, 0, 0))) << c.edge_reversed << c.coedge;
            // The curve returned belongs to the caller, so it is deleted on every pass.
            delete made;
        }
        operation([&] {
            u->lose();
            delete u;
        });
    }
}

TEST_F(HuskFunctions, WcsCurveAndCoedgeCurveWithoutGeometry) {
    VERTEX *v = nullptr;
    EDGE *bare = nullptr;
    COEDGE *on_bare = nullptr, *no_edge = nullptr;
    operation([&] {
        v = new VERTEX(new APOINT(0, 0, 0));
        // Both ends use the same vertex and there is no curve. The coedge on this edge therefore
        // gets as far as an edge but finds no geometry there.
        bare = new EDGE(v, v, nullptr, 0);
        on_bare = new COEDGE(bare, 0, nullptr, nullptr);
        no_edge = new COEDGE(nullptr, 0, nullptr, nullptr);
    });
    // The three ways to have no curve, from the outside in: no coedge, a coedge without an edge,
    // and an edge without geometry. Each must give null.
    for (COEDGE *c : {static_cast<COEDGE *>(nullptr), no_edge, on_bare}) {
        parameter s = 7.0, e = 8.0;
        EXPECT_EQ(zk_wcs_curve(c, NULL_REF, s, e), nullptr);
        EXPECT_EQ(zk_coedge_curve(c), nullptr);
    }
    operation([&] {
        no_edge->lose();
        on_bare->lose();
        bare->lose();
        v->lose();
    });
}

TEST_F(HuskFunctions, WcsCurveTraces) {
    unit_edge *u = nullptr;
    operation([&] { u = new unit_edge(0); });
    captured_file out;
    {
        // Both scopes end with this block, so the trace goes to the captured file only for the one
        // call, and the text is read after they are gone.
        debug_file_scope to(out.fp());
        debug_level_scope level("zk_curdef", DEBUG_DETAILS);
        parameter s = 0.0, e = 0.0;
        // Only the trace matters here, so the curve is deleted at once. The reversed coedge on the
        // forward edge is what gives "coedge=R edge=F" in the text below.
        delete zk_wcs_curve(u->c[1], translate_transf(vector(1, 0, 0)), s, e);
    }
    EXPECT_EQ(masked(out.text()), "zk_wcs_curve(coedge=<p>, Btrans=<p>)\ncoedge=R edge=F curve=F\n");
    operation([&] {
        u->lose();
        delete u;
    });
}

TEST_F(HuskFunctions, CoedgeCurveIsNegatedWhenTheSensesDiffer) {
    struct {
        int edge_reversed, coedge;
        // The x component of the copy's direction: 1 when coedge and edge have equal senses, -1
        // when they differ.
        double direction;
    } const cases[] = {{0, 0, 1}, {0, 1, -1}, {1, 0, -1}, {1, 1, 1}};
    for (auto const &c : cases) {
        unit_edge *u = nullptr;
        operation([&] { u = new unit_edge(c.edge_reversed); });
        curve *copy = zk_coedge_curve(u->c[c.coedge]);
        ASSERT_NE(copy, nullptr);
        // The result must be a separate object, because it may be negated and is deleted below
        // while the edge still uses its own curve.
        EXPECT_NE(copy, &u->edge->geometry()->equation());
        EXPECT_TRUE(near(copy->eval_direction(0.0), vector(c.direction, 0, 0))) << c.edge_reversed << c.coedge;
        // The edge's own curve is untouched.
        EXPECT_TRUE(near(u->edge->geometry()->equation().eval_direction(0.0), vector(1, 0, 0)));
        delete copy;
        double t0 = 0, t1 = 0;
        // These are parameters on the line as stored, taken at the edge's start and end. The
        // reversed edge starts at x = 1, so they come out decreasing, 1 then 0, and not as the
        // range [-1, 0].
        zk_get_params(u->edge, t0, t1);
        EXPECT_DOUBLE_EQ(t0, c.edge_reversed ? 1.0 : 0.0);
        EXPECT_DOUBLE_EQ(t1, c.edge_reversed ? 0.0 : 1.0);
        operation([&] {
            u->lose();
            delete u;
        });
    }
}

TEST_F(HuskFunctions, WcsSurfaceAndFaceNormalFollowTheFace) {
    FACE *faces[2] = {};
    FACE *bare = nullptr;
    operation([&] {
        // Both faces have the same plane z = 1 with its normal along +z, so any difference between
        // their results comes from the face sense alone.
        for (int sense : {0, 1})
            faces[sense] = new FACE(nullptr, nullptr, new PLANE(position(0, 0, 1), unit_vector(0, 0, 1)), sense);
        bare = new FACE(nullptr, nullptr, nullptr, 0);
    });
    transf const lift = translate_transf(vector(0, 0, 2));
    for (int sense : {0, 1}) {
        // A reversed face turns the normal to -z.
        double const sign = sense ? -1.0 : 1.0;
        surface *s = zk_wcs_surface(faces[sense], lift);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(near(s->point_normal(position(3, 4, 3)), vector(0, 0, sign))) << sense;
        // The lift takes the plane from z = 1 to z = 3. The point (3, 4, 0) lies off it, so param
        // finds the foot of the perpendicular, and evaluating there gives (3, 4, 3).
        EXPECT_TRUE(near(s->eval_position(s->param(position(3, 4, 0))), position(3, 4, 3))) << sense;
        delete s;
        EXPECT_TRUE(near(zk_get_face_normal(faces[sense], position(1, 1, 1)), vector(0, 0, sign))) << sense;
        // The face's own surface is untouched.
        EXPECT_TRUE(near(faces[sense]->geometry()->equation().point_normal(position(0, 0, 1)), vector(0, 0, 1)));
    }
    EXPECT_EQ(zk_wcs_surface(nullptr, lift), nullptr);
    EXPECT_EQ(zk_wcs_surface(bare, lift), nullptr);
    // With no surface to ask, the normal is the zero vector, so a caller can't rely on unit length
    // for a face without geometry.
    EXPECT_TRUE(near(zk_get_face_normal(bare, position(0, 0, 0)), vector(0, 0, 0)));
    captured_file out;
    {
        debug_file_scope to(out.fp());
        debug_level_scope level("render_kwx", DEBUG_DETAILS);
        // The reversed face comes first and prints face=T, the forward one face=F. The lines for
        // NULL_REF and for a real transform look alike once their addresses are masked.
        delete zk_wcs_surface(faces[1], NULL_REF);
        delete zk_wcs_surface(faces[0], lift);
    }
    EXPECT_EQ(masked(out.text()),
              "zk_wcs_surface(face=<p>, Btrans=<p>)\nface=T\nzk_wcs_surface(face=<p>, Btrans=<p>)\nface=F\n");
    operation([&] {
        for (FACE *f : faces)
            f->lose();
        bare->lose();
    });
}

TEST_F(HuskFunctions, FitToleranceByTheOption) {
    // The floor for the tolerance. It applies to a positive option and to the scaled value used
    // when the option is 0.
    double const least = 10.0 * resabs;
    STRAIGHT *line = nullptr;
    operation([&] { line = new STRAIGHT(position(0, 0, 0), unit_vector(0, 1, 0)); });
    curve const &c = line->equation();
    // Without the option, the branch of the value 0.
    ASSERT_EQ(find_option("fitol_curve_interp"), nullptr);
    EXPECT_DOUBLE_EQ(curve_set_fitol(c, 0.0, 100.0), 100.0 * resfit);
    {
        option_header fitol("fitol_curve_interp", 0.0);
        // A negative option gives resfit whatever the range. A positive one is used as it stands
        // unless it is below the floor. Zero multiplies resfit by the curve's extent: this line
        // has unit speed, so t from 0 to 100 gives 100 * resfit.
        struct {
            double option, t1, expected;
        } const cases[] = {
            {-1.0, 100.0, resfit},
            {1e-9, 100.0, least},
            {0.5, 100.0, 0.5},
            {0.0, 100.0, 100.0 * resfit},
            {0.0, 1e-3, least},  // 1e-6 of a short curve is raised
        };
        for (auto const &k : cases) {
            fitol.set(k.option);
            EXPECT_DOUBLE_EQ(curve_set_fitol(c, 0.0, k.t1), k.expected) << k.option << " " << k.t1;
        }
        fitol.set(0.0);
    }
    operation([&] { line->lose(); });
}

// The coedges of the block that start or end at vertex v.
std::vector<COEDGE *> coedges_at(block_body const &b, VERTEX *v, bool touching) {
    // With touching false it gathers the others instead, so the two calls for one vertex split the
    // coedges between them.
    std::vector<COEDGE *> found;
    for (FACE *f : b.faces) {
        // Follows next from the loop's first coedge until it comes round again. The test stands at
        // the end because the walk starts on the coedge that stops it; a null next also ends it.
        COEDGE *first = f->loop()->start(), *c = first;
        do {
            if ((c->start() == v || c->end() == v) == touching)
                found.push_back(c);
            c = c->next();
        } while (c && c != first);
    }
    return found;
}

TEST_F(HuskFunctions, EdgeGroupsRoundAVertex) {
    block_body b;
    operation([&] { b = make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    VERTEX *v = b.vertices[0];
    std::vector<COEDGE *> const round = coedges_at(b, v, true), away = coedges_at(b, v, false);
    // Three edges meet at a corner of a block and each carries two coedges, one for each face
    // beside it, which makes 6. The other 18 of the 24 are in away.
    ASSERT_EQ(round.size(), 6u);
    for (COEDGE *a : round) {
        EXPECT_EQ(same_edge_group(v, a, a), 1);
        // Every ordered pair is tried, so the answer may not depend on which coedge comes first or
        // on how far apart they lie round the vertex.
        for (COEDGE *c : round)
            EXPECT_EQ(same_edge_group(v, a, c), 1);
        for (COEDGE *c : away)
            EXPECT_EQ(same_edge_group(v, a, c), 0);
    }
    operation([&] { obri_test::lose_body_tree(b.body); });
}

TEST_F(HuskFunctions, SeedForDeleteKeepsTheTopology) {
    block_body b;
    ATTRIB_ZK *note = nullptr;
    operation([&] {
        b = make_block_body(position(0, 0, 0), position(1, 1, 1));
        // The transform and the attribute are there to tell the two seeding functions apart:
        // zk_seed_list must collect both, while zk_seed_for_delete must list topology only.
        b.body->set_transform(new TRANSFORM(translate_transf(vector(1, 0, 0))));
        note = new ATTRIB_ZK(b.faces[3]);
    });
    ENTITY_LIST seeded;
    zk_seed_list(b.body, seeded);
    // lookup gives an index from 0 up for a listed entity and -1 for one that is absent.
    EXPECT_GE(seeded.lookup(note), 0);
    EXPECT_GE(seeded.lookup(b.body->transform()), 0);
    ENTITY_LIST doomed;
    zk_seed_for_delete(b.body, doomed);
    // Body, lump, shell, 6 faces and loops, 24 coedges, 12 edges, 8 vertices.
    EXPECT_EQ(doomed.iteration_count(), 59);
    // The comma expression resets the list's own iterator before taking the first entry, as that
    // position is kept in the list.
    for (ENTITY *e = (doomed.init(), doomed.next()); e; e = doomed.next())
        EXPECT_TRUE(is_BODY(e) || is_LUMP(e) || is_SHELL(e) || is_FACE(e) || is_LOOP(e) || is_COEDGE(e) ||
                    is_EDGE(e) || is_VERTEX(e))
            << e->type_name();
    EXPECT_EQ(doomed.lookup(note), -1);
    operation([&] { obri_test::lose_body_tree(b.body); });
}

TEST_F(HuskFunctions, CopyEntitySharesNothing) {
    block_body b;
    operation([&] { b = make_block_body(position(0, 0, 0), position(1, 2, 3)); });
    ENTITY *copy = nullptr;
    operation([&] { copy = zk_copy_entity(b.body); });
    ASSERT_TRUE(is_BODY(copy));
    auto *body = static_cast<BODY *>(copy);
    EXPECT_EQ(obri_test::compare_bodies(b.body, body), "");
    // Both bodies are seeded by the same function, so equal counts together with no common entry
    // show that everything reached from the copy was itself copied.
    ENTITY_LIST source, copied;
    zk_seed_list(b.body, source);
    zk_seed_list(body, copied);
    EXPECT_EQ(copied.iteration_count(), source.iteration_count());
    for (ENTITY *e = (copied.init(), copied.next()); e; e = copied.next())
        EXPECT_EQ(source.lookup(e), -1) << e->type_name();
    EXPECT_EQ(zk_copy_entity(nullptr), nullptr);
    operation([&] {
        obri_test::lose_body_tree(body);
        obri_test::lose_body_tree(b.body);
    });
}

TEST_F(HuskFunctions, CopyListLeavesOutsideReferencesNull) {
    TEST_ENT *outside = nullptr, *inner = nullptr, *top = nullptr;
    operation([&] {
        outside = new TEST_ENT(1);
        inner = new TEST_ENT(2);
        // The first reference leads to an entity that is left off the list, the second to one that
        // is on it.
        top = new TEST_ENT(3, outside, inner);
    });
    ENTITY_LIST list;
    list.add(top);
    list.add(inner);
    // Copies are stored in list order, so index 0 is the copy of top and index 1 that of inner.
    // The array needs one slot for each listed entity.
    ENTITY *copies[2] = {};
    operation([&] {
        // Copying comes first and zk_fix_list then works on the finished copies. The references
        // are looked at only after both steps.
        zk_copy_list(list, copies);
        zk_fix_list(copies, 2);
    });
    auto *c = static_cast<TEST_ENT *>(copies[0]);
    EXPECT_EQ(c->value(), 3);
    // A copy must not point back at an original. The entity outside was not copied, so its
    // reference becomes null, while inner's is redirected to the new copy.
    EXPECT_EQ(c->first(), nullptr);
    EXPECT_EQ(c->second(), copies[1]);
    EXPECT_EQ(static_cast<TEST_ENT *>(copies[1])->value(), 2);
    operation([&] {
        for (ENTITY *e : {copies[0], copies[1], static_cast<ENTITY *>(outside), static_cast<ENTITY *>(inner),
                          static_cast<ENTITY *>(top)})
            e->lose();
    });
}

// An edge on a circle of radius 2 about z from angle 0.5 to 2.5, forward or reversed, with
// both coedges.
struct arc_edge {
    VERTEX *v[2] = {};
    EDGE *edge = nullptr;
    COEDGE *c[2] = {};
    explicit arc_edge(int reversed) {
        position const a(2 * cos(0.5), 2 * sin(0.5), 0), b(2 * cos(2.5), 2 * sin(2.5), 0);
        v[0] = new VERTEX(new APOINT(a));
        v[1] = new VERTEX(new APOINT(b));
        // A ratio of 1 makes the ellipse a circle, and the major axis (2, 0, 0) puts parameter 0
        // on the x axis, so the parameter is the angle. The arc runs from about (1.76, 0.96) to
        // (-1.60, 1.20).
        ellipse const circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
        auto *geometry = new ELLIPSE(circle);
        edge = reversed ? new EDGE(v[1], v[0], geometry, 1) : new EDGE(v[0], v[1], geometry, 0);
        c[0] = new COEDGE(edge, 0, nullptr, nullptr);
        c[1] = new COEDGE(edge, 1, nullptr, nullptr);
    }
    void lose() {
        c[1]->lose();
        c[0]->lose();
        edge->lose();
        v[0]->lose();
        v[1]->lose();
    }
};

TEST_F(HuskFunctions, CoedgeBsplineRunsWithTheCoedge) {
    for (int reversed : {0, 1}) {
        arc_edge *u = nullptr;
        operation([&] { u = new arc_edge(reversed); });
        curve const &exact = u->edge->geometry()->equation();
        for (COEDGE *coedge : u->c) {
            SCOPED_TRACE(std::to_string(reversed) + std::to_string(coedge->sense()));
            bs3_curve b = bs3c_from_coedge(coedge);
            ASSERT_NE(b, nullptr);
            // The spline's range must increase in the coedge's direction, so its low end is
            // compared with the coedge's start even where the circle runs the other way.
            interval const r = bs3_curve_range(b);
            EXPECT_LT((bs3_curve_position(r.start_pt(), b) - at(coedge->start())).len(), 1e-9);
            EXPECT_LT((bs3_curve_position(r.end_pt(), b) - at(coedge->end())).len(), 1e-9);
            // Takes 19 samples from fraction 0.065 to 0.965 of the range. The 0.3 keeps them off
            // evenly spaced places such as the middle, where a fit may happen to be exact.
            for (int i = 1; i < 20; ++i) {
                position const p = bs3_curve_position(r.interpolate((i + 0.3) / 20.0), b);
                // On the circle of the edge, within the fit tolerance.
                EXPECT_NEAR((p - position(0, 0, 0)).len(), 2.0, resabs);
                EXPECT_NEAR(p.z(), 0.0, resabs);
                EXPECT_LT((exact.eval_position(exact.param(p)) - p).len(), resabs);
            }
            bs3_curve_delete(b);
        }
        operation([&] {
            u->lose();
            delete u;
        });
    }
    EXPECT_EQ(bs3c_from_coedge(nullptr), nullptr);
}

// The typed fit over the exact curves the husk hands it: a circular arc and an intcurve on a
// helix, each within the tolerance asked, the achieved error reported and bounding the truth.
TEST_F(HuskFunctions, FitOfAnArcAndAHelix) {
    ellipse const arc(position(1, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0);
    position pts[9];
    vector ders[9];
    double params[9];
    // Nine points for s from 0 to 4, with the exact derivative at each: (-sin s, cos s, 0.25)
    // belongs to (cos s, sin s, s / 4).
    for (int i = 0; i < 9; ++i) {
        double const s = i * 0.5;
        pts[i] = position(cos(s), sin(s), 0.25 * s);
        ders[i] = vector(-sin(s), cos(s), 0.25);
        params[i] = s;
    }
    // The interpolated spline serves as the exact curve here, hence its tolerance of 0. The fit is
    // measured against this spline and not against the true helix.
    intcurve const helix(bs3_curve_hermite_interp(9, pts, ders, params), 0.0);
    struct {
        char const *name;
        curve const &c;
        double t0, t1, tol;
    } const cases[] = {
        {"arc", arc, 0.2, 2.0, 1e-6},
        {"helix", helix, 0.3, 3.7, 1e-5},
    };
    for (auto const &k : cases) {
        SCOPED_TRACE(k.name);
        // A negative start value shows whether the function has reported an error at all.
        double achieved = -1.0;
        bs3_curve fit = bs3_curve_make_cur(k.c, k.t0, k.t1, k.tol, achieved);
        ASSERT_NE(fit, nullptr);
        EXPECT_GE(achieved, 0.0);
        EXPECT_LE(achieved, k.tol);
        double worst = 0.0;
        for (int i = 0; i < 40; ++i) {
            double const t = k.t0 + (k.t1 - k.t0) * (i + 0.41) / 40.0;
            // Both curves are evaluated at the same t, so the fit must keep the parametrisation as
            // well as the shape.
            double const d = (bs3_curve_position(t, fit) - k.c.eval_position(t)).len();
            worst = d > worst ? d : worst;
        }
        EXPECT_LE(worst, k.tol);
        // The reported error must bound every sampled deviation. The 1e-12 leaves room for
        // rounding in the evaluations.
        EXPECT_LE(worst, achieved + 1e-12);
        bs3_curve_delete(fit);
    }
}

}  // namespace
