// Law items of curves, wires and surfaces: texts while listed, the evaluation cache, wires
// built from topology and from arrays, and surface grids.

#include <math.h>

#include <string>
#include <vector>

#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerngeom/curve/degenerate_curve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/geometric_laws.h"
#include "kernel/kernutil/law/law_domain.h"
#include "kernel/kernutil/law/path_law_data.h"
#include "kernel/kernutil/law/surface_law_data.h"
#include "kernel/kernutil/law/wire_law_data.h"
#include "kernel/kernutil/vector/constants.h"
#include "tests/kernel/kernutil/law/geometry_items.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

using law_geometry::chain;
using law_geometry::counting_line;
using law_test::parse;
using law_test::text_of;
using law_test::trapped;
using law_test::item_use;

namespace {

// The text arrives in an array made with new[], so it is copied out and the array freed here.
std::string item_text(law_data *d) {
    char *t = d->string(1);
    std::string s = t;
    delete[] t;
    return s;
}

// A data law of several items, standing in for the laws that list them.
class items_law : public multiple_data_law {
protected:
    // Protected, so that the law can end only through its use count.
    ~items_law() override {}

public:
    items_law(law_data **items, int n) : multiple_data_law(items, n) {}
    char const *symbol(int) override { return "ITEMS"; }
    char *string(int form) override { return mdstring("ITEMS", form); }
};

// Half of pi: the length of a quarter of a circle of radius 1, which is the arc used in the wires
// below.
double const quarter = 1.5707963267948966;

}  // namespace

TEST_F(LawTest, ItemSymbolsOutsideAndInsideAListing) {
    straight const line(position(0, 0, 0), unit_vector(1, 0, 0));
    plane const flat(position(0, 0, 0), unit_vector(0, 0, 1));
    item_use e1(new curve_law_data(&line, 0, 1));
    item_use e2(new curve_law_data(&line, 0, 2));
    item_use s3(new surface_law_data(&flat, nullptr, nullptr));
    // The cast picks the constructor for a WIRE; a bare nullptr would not say which of the pointer
    // constructors is meant.
    item_use w(new wire_law_data(static_cast<WIRE *>(nullptr)));
    item_use p(new path_law_data(0, 1));
    struct {
        law_data *item;
        char const *alone;
    } const symbols[] = {{e1.d, "EDGE"}, {s3.d, "SURF"}, {w.d, "WIRE"}, {p.d, "PATH"}};
    for (auto const &c : symbols)
        EXPECT_EQ(item_text(c.item), c.alone);
    law_data *items[3] = {e1.d, e2.d, s3.d};
    law_use l(new items_law(items, 3));
    law_data **listed = nullptr;
    int count = 0;
    char *text = l->string_and_data(&listed, &count, 1);
    // The numbers run through the whole listing and not per kind, so the surface in third place is
    // SURF3 and not SURF1.
    EXPECT_STREQ(text, "ITEMS(EDGE1,EDGE2,SURF3)");
    delete[] text;
    ASSERT_EQ(count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(listed[i], items[i]);
        // The listing gave the caller a use of each entry, and it goes back here.
        listed[i]->remove();
    }
    delete[] listed;
}

// counting_line counts its evaluations, which shows whether the item asked the curve or answered
// from its cache.
TEST_F(LawTest, CurveItemCacheKeepsFourEvaluationsOldestReplacedFirst) {
    // Starts at (1,0,0) and runs along y, so at t the y value is t, the first derivative is 1 and
    // the second is 0.
    counting_line const line(position(1, 0, 0), unit_vector(0, 1, 0));
    auto *c = new curve_law_data(&line, 0, 10);
    item_use hold(c);
    // Set to zero after the item is built, so that only the calls below are counted.
    counting_line::evaluations = 0;
    EXPECT_EQ(c->eval(0.5, 0).y(), 0.5);
    EXPECT_EQ(c->eval(0.5, 1).y(), 1.0);
    EXPECT_EQ(c->eval(0.5, 2).len(), 0.0);
    EXPECT_EQ(counting_line::evaluations, 1) << "position, then derivatives, from one evaluation";
    // Together with 0.5 these fill the four entries, one evaluation each.
    for (double t : {1.0, 2.0, 3.0})
        c->eval(t, 0);
    EXPECT_EQ(counting_line::evaluations, 4);
    c->eval(4.0, 0);  // the fifth parameter takes entry 0
    EXPECT_EQ(counting_line::evaluations, 5);
    c->eval(1.0, 1);  // still kept
    EXPECT_EQ(counting_line::evaluations, 5);
    c->eval(0.5, 0);  // gone with entry 0
    EXPECT_EQ(counting_line::evaluations, 6);
    // Turns the cache off: three calls at the same parameter now cost three evaluations, from 6 to
    // 9.
    c->set_levels(0, 0);
    for (int i = 0; i < 3; ++i)
        c->eval(0.5, 0);
    EXPECT_EQ(counting_line::evaluations, 9) << "no cache: every call evaluates";
}

// Curve and wire items share the limit of two derivatives, but each raises its own error number.
TEST_F(LawTest, DerivativesBeyondTheSecondRaiseTheItemsError) {
    straight const line(position(0, 0, 0), unit_vector(1, 0, 0));
    // The typed pointer is kept beside the holder because set_levels is called on the item's own
    // class.
    auto *c = new curve_law_data(&line, 0, 1);
    item_use hc(c);
    chain ch;
    law_geometry::make_line_arc(ch);
    auto *w = new wire_law_data(ch.wire);
    item_use hw(w);
    // Order 3 fails with or without a cache, and so does a negative order. A cache set to keep
    // three derivatives fails even when only the value is asked for. The last row shows that
    // asking for order 2 works when the cache keeps just one.
    struct {
        path_law_data *item;
        int levels, derivs, which;
        int err;
    } const cases[] = {
        {c, 4, 2, 3, LAW_DATA_CURVE},  {c, 0, 0, 3, LAW_DATA_CURVE}, {c, 4, 3, 3, LAW_DATA_CURVE},
        {c, 4, 3, 0, LAW_DATA_CURVE},  {c, 4, 2, -1, LAW_DATA_CURVE}, {w, 4, 2, 3, LAW_DATA_WIRE},
        {w, 4, 3, 3, LAW_DATA_WIRE},   {w, 0, 0, 3, LAW_DATA_WIRE},  {c, 4, 2, 2, 0},
        {w, 4, 1, 2, 0},
    };
    for (auto const &k : cases) {
        if (k.item == c)
            c->set_levels(k.levels, k.derivs);
        else
            w->set_levels(k.levels, k.derivs);
        EXPECT_EQ(trapped([&] { k.item->eval(0.25, k.which); }), k.err)
            << k.levels << " " << k.derivs << " " << k.which;
    }
}

// A line of length 2 along x, followed by a quarter circle of radius 1 from (2,0,0) to (3,1,0), so
// the whole wire is 2 + quarter long.
TEST_F(LawTest, WireOfALineAndAQuarterCircle) {
    chain ch;
    law_geometry::make_line_arc(ch);
    item_use h(new wire_law_data(ch.wire));
    auto *w = static_cast<wire_law_data *>(h.d);
    ASSERT_EQ(w->count(), 2);
    EXPECT_EQ(w->piece_start(0), 0.0);
    EXPECT_NEAR(w->piece_start(1), 2.0, 1e-12);
    EXPECT_NEAR(w->data_end(), 2.0 + quarter, 1e-9);
    double *joints = nullptr;
    int *kinds = nullptr;
    // One joint, where the two pieces meet. The caller owns the array of joints, and kinds is set
    // to null.
    ASSERT_EQ(w->singularities(&joints, &kinds), 1);
    EXPECT_NEAR(joints[0], 2.0, 1e-12);
    EXPECT_EQ(kinds, nullptr);
    delete[] joints;
    EXPECT_TRUE(w->simple());
    EXPECT_NEAR(w->max_curvature(), 1.0, 1e-12);
    // Arc length: the wire has unit speed; the circle's second derivative is its curvature.
    struct {
        double t;
        position at;
    } const points[] = {
        {-1.0, position(-1, 0, 0)},  // before the start: the first piece
        {1.0, position(1, 0, 0)},
        {2.0, position(2, 0, 0)},
        {2.0 + quarter / 2, position(2 + sin(quarter / 2), 1 - cos(quarter / 2), 0)},
        {2.0 + quarter, position(3, 1, 0)},
    };
    for (auto const &p : points) {
        vector const v = w->eval(p.t, 0);
        EXPECT_NEAR((position(v.x(), v.y(), v.z()) - p.at).len(), 0.0, 1e-9) << p.t;
    }
    // 2.5 lies on the circle: its unit speed and radius 1 make both derivatives and the curvature
    // equal to 1. At 1.0, on the line, the curvature is 0.
    EXPECT_NEAR(w->eval(2.5, 1).len(), 1.0, 1e-9);
    EXPECT_NEAR(w->eval(2.5, 2).len(), 1.0, 1e-9);
    EXPECT_NEAR(w->curvature(2.5), 1.0, 1e-9);
    EXPECT_NEAR(w->curvature(1.0), 0.0, 1e-12);
    // Derivatives are the piece's times the scale and its square.
    double const s = w->piece_scale(1);
    vector d1, d2;
    position P;
    // Wire parameter 2.5 is 0.5 past the start of piece 1, so the curve is asked at the start of
    // its own range plus 0.5 times the scale.
    w->piece_curve(1)->eval(w->piece_range(1).start_pt() + 0.5 * s, P, d1, d2);
    EXPECT_NEAR((w->eval(2.5, 1) - d1 * s).len(), 0.0, 1e-12);
    EXPECT_NEAR((w->eval(2.5, 2) - d2 * (s * s)).len(), 0.0, 1e-12);
    // A grid of three per piece at the quarters of its stretch.
    int n = 0;
    double *g = w->grid(n);
    ASSERT_EQ(n, 6);
    // The first piece covers 0 to 2, giving 0.5, 1 and 1.5. The joints and the ends of the wire
    // are not among the points.
    double const want[6] = {0.5, 1.0, 1.5, 2 + quarter / 4, 2 + quarter / 2, 2 + 3 * quarter / 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(g[i], want[i], 1e-9) << i;
    delete[] g;
}

// The same chain is read from its wire, its body and its first or last coedge, and must give the
// same pieces each time.
TEST_F(LawTest, WireFromBodyAndFromEitherCoedgeMovedByATransform) {
    chain ch;
    law_geometry::make_line_arc(ch, true);
    // The body and the wire have to point at each other, and the links are set within one
    // operation on the model.
    entity_test::operation([&] {
        ch.body = new BODY(ch.wire);
        ch.wire->set_body(ch.body);
    });
    item_use fw(new wire_law_data(ch.wire));
    auto *from_wire = static_cast<wire_law_data *>(fw.d);
    ASSERT_EQ(from_wire->count(), 3);
    // The edge without geometry: a degenerate piece at its start vertex, of no length.
    EXPECT_EQ(from_wire->piece_curve(2)->type(), degenerate_curve().type());
    // With no length, the third piece starts where the wire ends.
    EXPECT_NEAR(from_wire->piece_start(2), 2 + quarter, 1e-9);
    EXPECT_NEAR(from_wire->data_end(), 2 + quarter, 1e-9);
    // 10 is far past the end of the wire, which is near 3.57, and the answer is the end point.
    vector const end = from_wire->eval(10.0, 0);
    EXPECT_NEAR((end - vector(3, 1, 0)).len(), 0.0, 1e-9);
    EXPECT_FALSE(from_wire->simple());
    item_use fb(new wire_law_data(ch.body));
    auto *from_body = static_cast<wire_law_data *>(fb.d);
    ASSERT_EQ(from_body->count(), 3);
    transf const move = translate_transf(vector(0, 0, 5));
    // Starting from the last coedge must still give the pieces from the beginning of the chain, so
    // the walk first has to go back to its start.
    for (COEDGE *k : {ch.coedges.front(), ch.coedges.back()}) {
        item_use fc(new wire_law_data(k, move));
        auto *moved = static_cast<wire_law_data *>(fc.d);
        ASSERT_EQ(moved->count(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(moved->piece_start(i), from_wire->piece_start(i));
            EXPECT_EQ(from_body->piece_start(i), from_wire->piece_start(i));
            EXPECT_EQ(moved->piece_scale(i), from_wire->piece_scale(i));
        }
        for (double t : {0.5, 2.7, 2 + quarter}) {
            vector const a = moved->eval(t, 0), b = from_wire->eval(t, 0);
            // The transform shows up only in the points, 5 higher in z; starts and scales were
            // compared above and did not change.
            EXPECT_NEAR((a - b - vector(0, 0, 5)).len(), 0.0, 1e-9) << t;
        }
    }
}

// The wire's direction is that of its coedges, so turning an edge round while its coedge runs it
// backwards must not change the path.
TEST_F(LawTest, ReversedCoedgeRunsItsEdgeBackwards) {
    chain forward, backward;
    law_geometry::make_line_arc(forward);
    law_geometry::make_line_arc(backward, false, true);
    item_use f(new wire_law_data(forward.wire));
    item_use b(new wire_law_data(backward.wire));
    auto *wf = static_cast<wire_law_data *>(f.d);
    auto *wb = static_cast<wire_law_data *>(b.d);
    // Running a curve backwards negates its parameter, so the line's range from 0 to 2 becomes -2
    // to 0 and still increases.
    EXPECT_EQ(wb->piece_range(0).start_pt(), -2.0);
    EXPECT_EQ(wb->piece_range(0).end_pt(), 0.0);
    EXPECT_NEAR(wb->data_end(), wf->data_end(), 1e-12);
    for (double t : {0.0, 0.5, 1.9, 2.5, 3.0}) {
        // The derivatives are compared too: a piece that was turned round in its points but not in
        // its direction would fail at order 1.
        for (int which = 0; which < 3; ++which)
            EXPECT_NEAR((wb->eval(t, which) - wf->eval(t, which)).len(), 0.0, 1e-9) << t << " " << which;
    }
}

TEST_F(LawTest, ClosedWireStartsAtItsOwnCoedgeAndCountsEachOnce) {
    chain ch;
    law_geometry::make_square(ch);
    item_use h(new wire_law_data(ch.wire));
    auto *w = static_cast<wire_law_data *>(h.d);
    // Four edges, four pieces: the walk round a closed chain ends when it is back at the coedge it
    // began with.
    ASSERT_EQ(w->count(), 4);
    EXPECT_NEAR(w->data_end(), 4.0, 1e-12);
    vector const start = w->eval(0.0, 0);  // the wire's coedge runs from (1,1,0)
    EXPECT_NEAR((start - vector(1, 1, 0)).len(), 0.0, 1e-12);
}

TEST_F(LawTest, DamagedChainEndsTheWalk) {
    chain ch;
    law_geometry::make_square(ch);
    // A loop that does not come back to where the walks begin: 0 -> 1 -> 2 -> 3 -> 1.
    entity_test::operation([&] {
        // Coedge 3 now leads to coedge 1, so a walk from coedge 0 that waited to meet it again
        // would never end.
        ch.coedges[3]->set_next(ch.coedges[1]);
        ch.coedges[1]->set_previous(ch.coedges[3]);
        // Coedge 0 becomes its own predecessor, which puts the same trap in the way of a walk
        // backwards.
        ch.coedges[0]->set_previous(ch.coedges[0]);
    });
    for (COEDGE *from : ch.coedges) {
        item_use h(new wire_law_data(from, NULL_REF));
        int const n = static_cast<wire_law_data *>(h.d)->count();
        EXPECT_GE(n, 1);
        // However the links run, no more pieces may come out than there are coedges.
        EXPECT_LE(n, 4);
    }
}

// A null wire and an empty set of arrays give the same item of no pieces, which answers with zeros
// and nulls and raises no error.
TEST_F(LawTest, WireWithoutCurves) {
    item_use none(new wire_law_data(static_cast<WIRE *>(nullptr)));
    item_use empty(new wire_law_data(nullptr, nullptr, nullptr, nullptr, 0));
    for (law_data *d : {none.d, empty.d}) {
        auto *w = static_cast<wire_law_data *>(d);
        EXPECT_EQ(w->data_end(), 0.0);
        EXPECT_EQ(w->eval(1.0, 0).len(), 0.0);
        EXPECT_EQ(w->curvature(1.0), 0.0);
        // Starts at -1, so that the 0 below must have been written by grid().
        int n = -1;
        EXPECT_EQ(w->grid(n), nullptr);
        EXPECT_EQ(n, 0);
        law_use c(law_constant(2.0));
        EXPECT_EQ(w->map_laws(c.get(), &n, 0), nullptr);
        EXPECT_EQ(n, 0);
        // With no joints to hand back, the output pointers may be null.
        EXPECT_EQ(w->singularities(nullptr, nullptr), 0);
    }
}

TEST_F(LawTest, WireFromArraysCopiesAndMapsLaws) {
    // Three straight pieces of speeds 1, 2 and 0.5 along x.
    straight const a(position(0, 0, 0), unit_vector(1, 0, 0));
    straight const b(position(1, 0, 0), unit_vector(1, 0, 0), 2.0);
    straight const c(position(2, 0, 0), unit_vector(1, 0, 0), 0.5);
    // The array type asks for non-const curves, though the originals are declared const.
    curve *curves[3] = {const_cast<straight *>(&a), const_cast<straight *>(&b), const_cast<straight *>(&c)};
    double starts[3] = {0.0, 1.0, 2.0};
    // A scale turns a step along the wire into a step along the curve, so each one undoes its
    // curve's speed. At 1.25, piece 1 is asked at 0.25 * 0.5 = 0.125, and x is 1 + 2 * 0.125 =
    // 1.25.
    double scales[3] = {1.0, 0.5, 2.0};
    interval ranges[3] = {interval(0, 1), interval(0, 0.5), interval(0, 2)};
    item_use h(new wire_law_data(curves, starts, scales, ranges, 3));
    auto *w = static_cast<wire_law_data *>(h.d);
    // Each range divided by its scale has length 1: 1/1, 0.5/0.5 and 2/2.
    EXPECT_NEAR(w->data_end(), 3.0, 1e-12);
    for (double t : {0.5, 1.25, 2.5})
        EXPECT_NEAR(w->eval(t, 0).x(), t, 1e-12) << t;
    // Mode 0: a constant is handed to every piece, one use each.
    law_use k(law_constant(7.0));
    int n = 0;
    law **m0 = w->map_laws(k.get(), &n, 0);
    ASSERT_EQ(n, 3);
    // The test's own use and one for each of the three pieces, which the loop gives back before
    // the array is freed.
    EXPECT_EQ(k->use_count(), 4);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(m0[i], k.get());
        m0[i]->remove();
    }
    delete[] m0;
    // Mode 1: each piece's law less its value at 0.
    law **m1 = w->map_laws(k.get(), &n, 1);
    ASSERT_EQ(n, 3);
    for (int i = 0; i < n; ++i) {
        // For the constant 7 this is 7 - 7 = 0 at every parameter.
        EXPECT_EQ(m1[i]->eval(0.3), 0.0);
        m1[i]->remove();
    }
    delete[] m1;
    // Mode 2: the law itself, whatever it is.
    law_use x(parse("X^2"));
    law **m2 = w->map_laws(x.get(), &n, 2);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(m2[i], x.get());
        m2[i]->remove();
    }
    delete[] m2;
    // Mode 0 of X: piece i maps its curve parameter onto the wire parameter.
    law_use id(parse("X"));
    law **mx = w->map_laws(id.get(), &n, 0);
    for (int i = 0; i < n; ++i) {
        // The middle of the piece's own range. For piece 1 this is 0.25, which maps to 1 + 0.25 /
        // 0.5 = 1.5.
        double const u = ranges[i].interpolate(0.5);
        EXPECT_NEAR(mx[i]->eval(u), starts[i] + (u - ranges[i].start_pt()) / scales[i], 1e-12) << i;
        mx[i]->remove();
    }
    delete[] mx;
}

TEST_F(LawTest, SurfaceItemGridDomainAndFeet) {
    plane const flat(position(0, 0, 1), unit_vector(0, 0, 1));
    // The two ranges differ, so that mixing up input 0, which is u, with input 1, which is v,
    // would show.
    interval const u(-5, 5), v(2, 3);
    item_use hp(new surface_law_data(&flat, &u, &v));
    auto *s = static_cast<surface_law_data *>(hp.d);
    law_domain *d = s->domain();
    EXPECT_EQ(d->dim(), 2);
    EXPECT_EQ(d->greatest_lower_bound(0), -5.0);
    EXPECT_EQ(d->least_upper_bound(1), 3.0);
    law_domain *again = s->domain();
    EXPECT_NE(d, again) << "a new domain for the caller each time";
    // Both domains belong to the caller, unlike the one a law keeps for itself.
    d->destroy();
    again->destroy();
    interval r;
    s->term_domain(1, r);
    EXPECT_EQ(r.start_pt(), 2.0);
    int n = 0;
    par_vec step(0, 0);
    par_pos *g = s->grid(n, step);
    // Three by three points at the quarters of each range, with v running fastest: g[1] differs
    // from g[0] in v.
    ASSERT_EQ(n, 9);
    EXPECT_EQ(g[0].u, 0.25);
    EXPECT_EQ(g[0].v, 0.25);
    EXPECT_EQ(g[8].u, 0.75);
    EXPECT_EQ(g[8].v, 0.75);
    EXPECT_EQ(g[1].v, 0.5);
    EXPECT_EQ(step.u, 0.25);
    EXPECT_EQ(step.v, 0.25);
    delete[] g;
    // After the grid, the plane's ranges read 0 to 1 and not the bounds handed in, which agrees
    // with a step of 0.25.
    EXPECT_EQ(s->u_range().start_pt(), 0.0);
    EXPECT_EQ(s->v_range().end_pt(), 1.0);
    // The foot of a perpendicular, with and without a guess, lies under the point.
    for (bool guessed : {false, true}) {
        position const p(0.3, -0.7, 4);
        par_pos const uv = guessed ? s->point_perp(p, par_pos(0, 0)) : s->point_perp(p);
        position q;
        // The answer is a pair of surface parameters, so it is evaluated back into a point before
        // comparing: straight below (0.3, -0.7, 4) on the plane z = 1.
        s->eval(uv, q);
        EXPECT_NEAR((q - position(0.3, -0.7, 1)).len(), 0.0, 1e-9);
    }
}

TEST_F(LawTest, ConeGridTakesTheRangeFromItsApexSide) {
    struct {
        // The sign of the sine decides whether the cone narrows or widens along its axis, and so
        // on which side of the base the apex lies.
        double sine, cosine;
    } const cones[] = {{0.6, 0.8}, {-0.6, 0.8}};
    for (auto const &k : cones) {
        cone const c(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, k.sine, k.cosine);
        int flag = -1;
        double const apex = SUR_cone_apex(c, flag);
        interval const u(-1, 1), v(0, 1);
        item_use h(new surface_law_data(&c, &u, &v));
        auto *s = static_cast<surface_law_data *>(h.d);
        int n = 0;
        par_vec step(0, 0);
        // Called for its effect on the item's ranges; the array belongs to the caller and is freed
        // at once.
        delete[] s->grid(n, step);
        // The flag from SUR_cone_apex tells on which side the range lies: 100 upwards from the
        // apex, or 100 up to it. The bounds -1 to 1 handed in for u are replaced.
        interval const want = flag ? interval(apex, apex + 100) : interval(apex - 100, apex);
        EXPECT_EQ(s->u_range().start_pt(), want.start_pt()) << k.sine;
        EXPECT_EQ(s->u_range().end_pt(), want.end_pt()) << k.sine;
        // A quarter of the range of 100.
        EXPECT_EQ(step.u, 25.0);
        EXPECT_EQ(s->v_range().end_pt(), 1.0);
        delete[] s->grid(n, step);  // and stays
        EXPECT_EQ(s->u_range().start_pt(), want.start_pt());
    }
}
