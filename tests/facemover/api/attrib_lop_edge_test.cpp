#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <memory>
#include <vector>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_edge_cvty.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/tweak.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/topology_compare.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using obri_test::trial;

using LopEdgeAttrib = FacemoverTest;

// Every side is 5 long, from -1 to 4, and the box encloses the 2-block with room to spare.
// Unbounded intersection curves are cut to it, which is where the length of 5 checked below comes
// from.
box const big_box(position(-1, -1, -1), position(4, 4, 4));

// The edge of the 2-block along x at y = 2, z = 2: between the top face and the face y = 2.
EDGE *top_back_edge(obri_test::block_body const &b) { return obri_test::block_detail::edge_between(b, 6, 7); }

TEST_F(LopEdgeAttrib, WithoutAttributeOrFixedTheOwnCurve) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        EDGE *e = top_back_edge(b);
        curve const *own = &e->geometry()->equation();
        // The first pass runs with no attribute on the edge and the second with a fixed one; the
        // checks after the `if` must hold for both.
        for (int fixed = 0; fixed < 2; ++fixed) {
            if (fixed) {
                // Read before the attribute exists, so the check below measures just the use it
                // adds.
                int const uses = e->geometry()->use_count();
                ATTRIB_LOP_EDGE *a = new ATTRIB_LOP_EDGE(e);
                EXPECT_EQ(a->fixed(), 1);
                EXPECT_EQ(a->resolved(), 1);
                EXPECT_EQ(a->cu(), e->geometry());
                EXPECT_EQ(e->geometry()->use_count(), uses + 1) << "one use of the own curve";
                EXPECT_EQ(a->coed(0), e->coedge());
                EXPECT_EQ(a->coed(1), e->coedge()->partner());
                EXPECT_EQ(a->convexity(), cvty_convex);
                EXPECT_EQ(find_lop_attrib(e), a);
            }
            EXPECT_EQ(n_curves(e), 1);
            // Index 5 lies far past the single curve and still yields it, so with no choice to
            // make the index is ignored. Addresses are compared, which rules out a copy.
            for (int i : {0, 1, 5})
                EXPECT_EQ(&get_curve(e, i), own) << "fixed " << fixed << " index " << i;
        }
        EXPECT_EQ(get_convexity(e), cvty_convex);
    });
}

// The plane z = 3 against the edge's other plane y = 2: the line y = 2, z = 3, stored at once
// and cut to the box (its natural range is unbounded).
TEST_F(LopEdgeAttrib, TwoPlanesGiveOneStraightStoredAtOnce) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        EDGE *e = top_back_edge(b);
        SURFACE *top = make_surface(plane(position(0, 0, 3), unit_vector(0, 0, 1)));
        SURFACE *back = make_surface(plane(position(0, 2, 0), unit_vector(0, 1, 0)));
        int ok = 0;
        // Each surface is paired with the coedge before it: `top` replaces the surface on the side
        // of the edge's first coedge, `back` the one on its partner's side. `ok` reports through a
        // reference.
        ATTRIB_LOP_EDGE *a =
            new ATTRIB_LOP_EDGE(e, e->coedge(), top, e->coedge()->partner(), back, big_box, ok);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(top->use_count(), 1);
        EXPECT_EQ(back->use_count(), 1);
        EXPECT_EQ(a->dir(), lop_edge_dir_unknown);
        EXPECT_EQ(a->resolved(), 1);
        // The stored curve counts as one although the candidate list is empty, so a null
        // `sf_sf_int()` does not by itself mean that no curve was found.
        EXPECT_EQ(a->no_of_geom_curves(), 1);
        EXPECT_EQ(a->sf_sf_int(), nullptr);
        ASSERT_NE(a->cu(), nullptr);
        EXPECT_EQ(n_curves(e), 1);
        curve const &c = get_curve(e, 0);
        EXPECT_EQ(&c, &a->cu()->equation());
        EXPECT_EQ(a->geom_curve(1), nullptr);
        interval const r = c.param_range();
        ASSERT_TRUE(r.finite()) << "limited to the box";
        // Three points settle it for a straight line: if both ends and the middle have y = 2 and z
        // = 3, so has the rest.
        for (double t : {r.start_pt(), r.mid_pt(), r.end_pt()}) {
            position const p = c.eval_position(t);
            EXPECT_NEAR(p.y(), 2.0, resabs);
            EXPECT_NEAR(p.z(), 3.0, resabs);
            EXPECT_GE(p.x(), -1.0 - resabs);
            EXPECT_LE(p.x(), 4.0 + resabs);
        }
        // The absolute value accepts either sense, as the line may run towards +x or -x.
        EXPECT_NEAR(fabs(c.eval_direction(r.mid_pt()).x()), 1.0, resnor);
        position const ends[2] = {c.eval_position(r.start_pt()), c.eval_position(r.end_pt())};
        EXPECT_NEAR(fabs(ends[1].x() - ends[0].x()), 5.0, 1e-6) << "across the whole box";
        // Losing the attribute gives back the uses it held.
        top->add();
        // The extra use taken just above brings `top` to 2, so losing the attribute leaves 1 and
        // the entity can still be read. The `remove(1)` that follows gives up this last use.
        a->lose();
        EXPECT_EQ(top->use_count(), 1);
        top->remove(1);
    });
}

// Collects the curves in list order. The pointers are borrowed from the attribute and must not be
// used once `resolve` or `lose` has disposed of the list.
std::vector<curve const *> candidates(ATTRIB_LOP_EDGE const *a) {
    std::vector<curve const *> v;
    for (surf_surf_int *r = a->sf_sf_int(); r; r = r->next)
        v.push_back(r->int_curve);
    return v;
}

// The plane x = 0.5 cuts the unit cylinder about z along y = ±sqrt(0.75): two candidates, in
// the reverse of the intersector's order; resolving with the second keeps just that one.
TEST_F(LopEdgeAttrib, PlaneCuttingACylinderTwice) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        EDGE *e = top_back_edge(b);
        // On the unit circle x = 0.5 gives y * y = 1 - 0.25 = 0.75, so the lines lie at y of about
        // 0.866 and -0.866.
        plane const pl(position(0.5, 0, 0), unit_vector(1, 0, 0));
        cone const cyl(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, 1.0);
        SURFACE *s0 = make_surface(pl);
        SURFACE *s1 = make_surface(cyl);
        // The same surfaces and box are intersected directly first, to learn the intersector's own
        // order for comparison with the attribute's.
        surf_surf_list_owner direct{int_surf_surf(pl, nullptr, NULL_REF, cyl, nullptr, NULL_REF, big_box)};
        std::vector<position> order;
        for (surf_surf_int *r = direct.list; r; r = r->next) {
            ASSERT_NE(r->int_curve, nullptr);
            // These curves come straight from the intersector, so the box is passed to get a
            // finite range with a usable middle. The attribute's candidates further down are
            // already cut and need no box.
            interval const rr = r->int_curve->param_range(big_box);
            order.push_back(r->int_curve->eval_position(rr.mid_pt()));
        }
        ASSERT_EQ(order.size(), 2u);
        int ok = 0;
        ATTRIB_LOP_EDGE *a = new ATTRIB_LOP_EDGE(e, e->coedge(), s0, e->coedge()->partner(), s1, big_box, ok);
        EXPECT_EQ(ok, 1);
        // Two candidates leave the attribute unresolved, and `cu()` stays null until one is
        // chosen.
        EXPECT_EQ(a->resolved(), 0);
        ASSERT_EQ(a->no_of_geom_curves(), 2);
        EXPECT_EQ(n_curves(e), 2);
        std::vector<curve const *> got = candidates(a);
        ASSERT_EQ(got.size(), 2u);
        double const s = sqrt(0.75);
        for (int i = 0; i < 2; ++i) {
            curve const *c = a->geom_curve(i);
            // Index i must be the i-th node of the list, the very same object, so callers may use
            // either way in.
            ASSERT_EQ(c, got[i]);
            interval const r = c->param_range();
            ASSERT_TRUE(r.finite());
            position const p = c->eval_position(r.mid_pt());
            EXPECT_NEAR(p.x(), 0.5, resabs);
            EXPECT_NEAR(fabs(p.y()), s, resabs);
            // With two entries 1 - i swaps them: candidate 0 is matched with `order[1]` and
            // candidate 1 with `order[0]`.
            EXPECT_NEAR(p.y(), order[1 - i].y(), resabs) << "reverse of the intersector's order";
        }
        EXPECT_EQ(a->geom_curve(2), nullptr);
        EXPECT_EQ(a->cu(), nullptr);
        // The follower on the next edge round: the same candidates, curves only, in order.
        {
            EDGE *next_edge = e->coedge()->next()->edge();
            int fok = 0;
            ATTRIB_LOP_EDGE *f = new ATTRIB_LOP_EDGE(next_edge, *a, fok);
            EXPECT_EQ(fok, 1);
            EXPECT_EQ(f->coed(0), e->coedge()->next());
            // Partner coedges run in opposite senses, so stepping forward round one face
            // corresponds to stepping back round the other.
            EXPECT_EQ(f->coed(1), e->coedge()->partner()->previous());
            EXPECT_EQ(f->sf(0), s0);
            EXPECT_EQ(s0->use_count(), 2) << "one use each";
            EXPECT_EQ(f->resolved(), 0);
            EXPECT_EQ(f->kill_me(), 0);
            EXPECT_EQ(f->convexity(), a->convexity());
            ASSERT_EQ(f->no_of_geom_curves(), 2);
            for (int i = 0; i < 2; ++i) {
                // Different addresses but equal curves: the follower owns its candidates, so
                // losing it cannot take away those of the attribute it was built from.
                EXPECT_NE(f->geom_curve(i), a->geom_curve(i)) << "a copy";
                EXPECT_TRUE(*f->geom_curve(i) == *a->geom_curve(i));
            }
            // Only the curves are carried over; parameter curves and the start terminator are left
            // null in every node.
            for (surf_surf_int *r = f->sf_sf_int(); r; r = r->next) {
                EXPECT_EQ(r->pcurve1, nullptr);
                EXPECT_EQ(r->pcurve2, nullptr);
                EXPECT_EQ(r->start_term, nullptr);
            }
            // Lost before the first attribute is resolved, which brings the surface back to the
            // single use that attribute holds.
            f->lose();
            EXPECT_EQ(s0->use_count(), 1);
        }
        // Taken as a plain number now, because resolving empties the candidate list and
        // `geom_curve(1)` will no longer reach this curve.
        double const chosen_y = a->geom_curve(1)->eval_position(a->geom_curve(1)->param_range().mid_pt()).y();
        // A separate entity with the candidate's equation. The choice is therefore recognised by
        // comparing geometry, not by the address of a list node.
        CURVE *chosen = make_curve(*a->geom_curve(1));
        EXPECT_EQ(a->resolve(chosen, 0), 1);
        EXPECT_EQ(a->resolved(), 1);
        EXPECT_EQ(a->sf_sf_int(), nullptr) << "the other deleted";
        ASSERT_NE(a->cu(), nullptr);
        curve const &kept = a->cu()->equation();
        EXPECT_TRUE(kept == chosen->equation());
        EXPECT_NEAR(kept.eval_position(kept.param_range().mid_pt()).y(), chosen_y, resabs);
        chosen->lose();
    });
}

// An intersector answering one line twice, once each way round: one candidate.
surf_surf_int *twice_each_way(surface const &, surface const &, box const &) {
    // Both curves are the line y = 2, z = 3, the first running towards +x and its negated copy
    // towards -x. They are returned as a list of two heap copies, as the caller takes over the
    // result.
    straight const l(position(0, 2, 3), unit_vector(1, 0, 0));
    straight back(l);
    back.negate();
    surf_surf_int *second = new surf_surf_int(back.make_copy(), nullptr, nullptr, nullptr);
    return new surf_surf_int(l.make_copy(), second, nullptr, nullptr);
}

// Plane against sphere has its own intersector; a test one registered later is found first.
TEST_F(LopEdgeAttrib, OneLineBothWaysIsOneCandidate) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        EDGE *e = top_back_edge(b);
        plane const p0(position(0, 0, 3), unit_vector(0, 0, 1));
        plane const p1(position(0, 2, 0), unit_vector(0, 1, 0));
        // Registered for the type pair of `p0` and `p1`, plane against plane, and before the
        // attribute is built, since the constructor is what calls the intersector.
        surf_surf_intersector reg(p0.type(), p1.type(), twice_each_way);
        SURFACE *s0 = make_surface(p0);
        SURFACE *s1 = make_surface(p1);
        int ok = 0;
        ATTRIB_LOP_EDGE *a = new ATTRIB_LOP_EDGE(e, e->coedge(), s0, e->coedge()->partner(), s1, big_box, ok);
        EXPECT_EQ(ok, 1);
        // The list of two shrinks to one when the reversed duplicate is dropped. That is the
        // single-curve case, so nothing waits for `resolve`.
        EXPECT_EQ(a->resolved(), 1) << "one left, stored at once";
        EXPECT_EQ(a->no_of_geom_curves(), 1);
        a->lose();
    });
}

// Leaves through the error raised by `sys_error`; the return statement is there for the signature.
surf_surf_int *raising(surface const &, surface const &, box const &) {
    sys_error(lop_code("LOP_TWK_NO_EDGE"));
    return nullptr;
}

// An intersector that raises: ok cleared, no candidates, the error pending.
TEST_F(LopEdgeAttrib, RaisingIntersectorClearsOk) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        EDGE *e = top_back_edge(b);
        plane const p0(position(0, 0, 3), unit_vector(0, 0, 1));
        plane const p1(position(0, 2, 0), unit_vector(0, 1, 0));
        surf_surf_intersector reg(p0.type(), p1.type(), raising);
        SURFACE *s0 = make_surface(p0);
        SURFACE *s1 = make_surface(p1);
        // Starts at neither 0 nor 1, so the check for 0 passes only if the constructor really
        // writes to it.
        int ok = 7;
        ATTRIB_LOP_EDGE *a = new ATTRIB_LOP_EDGE(e, e->coedge(), s0, e->coedge()->partner(), s1, big_box, ok);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(a->sf_sf_int(), nullptr);
        EXPECT_EQ(a->no_of_geom_curves(), 0);
        // The constructor does not let the error out. It returns an attribute without candidates,
        // and the caller learns the reason from the pending error.
        EXPECT_EQ(lop_pending_error(), lop_code("LOP_TWK_NO_EDGE"));
        // An attribute whose intersection failed can still be lost in the normal way.
        a->lose();
    });
}

// One surface on both sides of an edge that is not a seam: no candidate, no solution.
TEST_F(LopEdgeAttrib, OneSurfaceBothSidesWithoutSeam) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        EDGE *e = top_back_edge(b);
        plane const top(position(0, 0, 3), unit_vector(0, 0, 1));
        for (int entity = 0; entity < 2; ++entity) {
            // The one entity twice, or two entities of equal equations.
            SURFACE *s = make_surface(top);
            // Pass 0 makes a second entity with an equal equation and pass 1 reuses the first, so
            // coincidence has to be recognised by geometry as well as by address.
            SURFACE *other = entity ? s : make_surface(top);
            int ok = 0;
            ATTRIB_LOP_EDGE *a = new ATTRIB_LOP_EDGE(e, e->coedge(), s, e->coedge()->partner(), other, big_box, ok);
            // Finding no curve is not a failure: `ok` stays 1 and the count of 0 tells the caller.
            // Compare the raising intersector, where `ok` is cleared.
            EXPECT_EQ(ok, 1) << lop_pending_error();
            EXPECT_EQ(a->resolved(), 0);
            EXPECT_EQ(a->no_of_geom_curves(), 0);
            EXPECT_EQ(a->geom_curve(0), nullptr);
            a->lose();
        }
    });
}

TEST_F(LopEdgeAttrib, IndicesAndSetPcurve) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        EDGE *e = top_back_edge(b);
        CURVE *line = make_curve(straight(position(0, 2, 3), unit_vector(1, 0, 0)));
        // Here the curve is given in advance, so there are no surfaces to intersect and the
        // attribute is resolved from the start.
        ATTRIB_LOP_EDGE *a = new ATTRIB_LOP_EDGE(e, line, lop_edge_dir_forward, big_box);
        EXPECT_EQ(a->prespecified(), 1);
        EXPECT_EQ(a->resolved(), 1);
        EXPECT_EQ(line->use_count(), 1);
        // Read through `line` itself: the constructor cuts the caller's curve in place and does
        // not work on a copy.
        EXPECT_TRUE(line->equation().param_range().finite()) << "limited to the box";
        // The valid sides are 0 and 1, so these are the nearest indices outside at either end;
        // both answer null.
        for (int i : {-1, 2}) {
            EXPECT_EQ(a->sf(i), nullptr);
            EXPECT_EQ(a->coed(i), nullptr);
            EXPECT_EQ(a->pcu(i), nullptr);
        }
        plane const top(position(0, 0, 3), unit_vector(0, 0, 1));
        // Built after the attribute because it is derived from the line, which by now has the
        // finite range.
        PCURVE *p = new PCURVE(pcurve(line->equation(), top, resfit));
        // The side is found from the coedge: the partner is side 1, so the parameter curve lands
        // in `pcu(1)` and side 0 stays empty. The attribute takes one use of it.
        EXPECT_EQ(a->set_pcurve(e->coedge()->partner(), p), 1);
        EXPECT_EQ(a->coed(1), e->coedge()->partner());
        EXPECT_EQ(a->pcu(1), p);
        EXPECT_EQ(a->pcu(0), nullptr);
        EXPECT_EQ(p->use_count(), 1);
        // Any edge except `e` will do; the second is taken when the first happens to be `e`.
        EDGE *other = b.edges[0] == e ? b.edges[1] : b.edges[0];
        // A coedge of another edge matches neither side. The call answers 0 and takes no use, so
        // the count stays at 1.
        EXPECT_EQ(a->set_pcurve(other->coedge(), p), 0);
        EXPECT_EQ(p->use_count(), 1);
        // Reversing a prespecified attribute negates its curve and its pcurves.
        interval const r = line->equation().param_range();
        // The end positions are copied out first, since the reversal changes `line` and `p`
        // themselves and the old values could not be read afterwards.
        position const start = line->equation().eval_position(r.start_pt());
        par_pos const pstart = p->equation().eval_position(p->equation().param_range().start_pt());
        par_pos const pend = p->equation().eval_position(p->equation().param_range().end_pt());
        // The second argument asks for reversal. The curve passed is the attribute's own, so
        // `line` shows the result directly.
        EXPECT_EQ(a->resolve(line, 1), 1);
        interval const nr = line->equation().param_range();
        position const nend = line->equation().eval_position(nr.end_pt());
        EXPECT_LT((nend - start).len(), resabs) << "the old start is the new end";
        // The line was built towards +x, so its direction is now -1 along x.
        EXPECT_NEAR(line->equation().eval_direction(nr.mid_pt()).x(), -1.0, resnor);
        par_pos const qstart = p->equation().eval_position(p->equation().param_range().start_pt());
        par_pos const qend = p->equation().eval_position(p->equation().param_range().end_pt());
        // The parameter curve must turn round together with the edge curve, or the two would run
        // in opposite senses. Hence the new start is compared with the old end, and the new end
        // with the old start.
        EXPECT_NEAR(qstart.u, pend.u, resabs);
        EXPECT_NEAR(qstart.v, pend.v, resabs);
        EXPECT_NEAR(qend.u, pstart.u, resabs);
        EXPECT_NEAR(qend.v, pstart.v, resabs);
        // A second use keeps the curve alive after the attribute gives up its own, so that the
        // count can still be read.
        line->add();
        a->lose();
        EXPECT_EQ(line->use_count(), 1);
        line->remove(1);
    });
}

// Convexity comes from a convexity attribute, which is lost, when the edge has one.
TEST_F(LopEdgeAttrib, TakesAndLosesTheConvexityAttribute) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        EDGE *e = top_back_edge(b);
        new ATTRIB_LOP_EDGE_CVTY(e);
        // Makes sure the convexity attribute is there beforehand; otherwise finding none at the
        // end would prove nothing.
        ASSERT_NE(find_lop_cvty_attrib(e), nullptr);
        ATTRIB_LOP_EDGE *a = new ATTRIB_LOP_EDGE(e);
        EXPECT_EQ(a->convexity(), cvty_convex);
        EXPECT_EQ(find_lop_cvty_attrib(e), nullptr);
    });
}

TEST_F(LopEdgeAttrib, SavingAndCopyAreRefused) {
    int const refused = lop_code("LOP_TWK_BAD_OP_ON_ATT");
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        ATTRIB_LOP_EDGE *a = new ATTRIB_LOP_EDGE(top_back_edge(b));
        EXPECT_STREQ(a->type_name(), "lop_edge_att");
        EXPECT_TRUE(is_ATTRIB_LOP_EDGE(a));
        EXPECT_EQ(a->identity(2), ATTRIB_SYS_TYPE);
        FILE *fp = tmpfile();
        ENTITY_LIST list;
        list.add(b.body);
        EXPECT_EQ(api_save_entity_list(fp, 1, list).error_number(), refused);
        fclose(fp);
        // Copying is refused with the same code as saving. `trapped` catches the raised error and
        // returns its number for the comparison.
        EXPECT_EQ(obri_test::trapped([&] { a->copy(); }), refused);
    });
}

}  // namespace

namespace {

// The operation's destructor loses the edge attributes round its faces, unless an error is
// pending (the driver then rolls the work back as it stands).
TEST_F(LopEdgeAttrib, TweakDestructorLosesThemUnlessAnErrorIsPending) {
    // Two runs, without and with a pending error, each on a fresh block in its own trial.
    for (int pending = 0; pending < 2; ++pending) {
        trial([&] {
            obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
            EDGE *e = top_back_edge(b);
            new ATTRIB_LOP_EDGE(e);
            {
                position low(0, 0, 0), high(0, 0, 0);
                int ok = 0;
                // Declared in an inner block so that its destructor has run by the time the edge
                // is examined. The face handed over is bounded by `e`, which is how the destructor
                // reaches the attribute.
                TWEAK t(1, &b.faces[5], low, high, ok);
                ASSERT_EQ(ok, 1);
                // Set while `t` still exists, because the destructor looks for the pending error
                // as the block closes.
                if (pending)
                    lop_error(lop_code("LOP_TWK_NO_EDGE"), 0);
            }
            // The attribute must be gone in run 0 and still present in run 1.
            EXPECT_EQ(find_lop_attrib(e) != nullptr, pending == 1) << "pending " << pending;
            lop_init();
        });
    }
}

}  // namespace

namespace {

// The copy history keeps: resolving two candidates is rolled back to the unresolved state,
// the candidates still the live attribute's own.
TEST_F(LopEdgeAttrib, TheHistoryCopyPutsTheStateBack) {
    obri_test::block_body b;
    ATTRIB_LOP_EDGE *a = nullptr;
    // Building in a board keeps the body and the attribute after the block, giving the later trial
    // a settled state to return to. `a` and `b` are declared outside for the same reason.
    obri_test::in_board([&] {
        b = obri_test::make_block_body(position(0, 0, 0), position(2, 2, 2));
        EDGE *e = top_back_edge(b);
        plane const pl(position(0.5, 0, 0), unit_vector(1, 0, 0));
        cone const cyl(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, 1.0);
        int ok = 0;
        // The same plane and cylinder as in the test of two cuts, so the attribute starts
        // unresolved with two candidates.
        a = new ATTRIB_LOP_EDGE(e, e->coedge(), make_surface(pl), e->coedge()->partner(), make_surface(cyl),
                                big_box, ok);
        ASSERT_EQ(ok, 1);
    });
    ASSERT_EQ(a->no_of_geom_curves(), 2);
    trial([&] {
        // One changed flag is enough to involve the history copy of the whole attribute, candidate
        // list included.
        a->set_kill_me();
        EXPECT_EQ(a->kill_me(), 1);
    });
    EXPECT_EQ(a->kill_me(), 0) << "rolled back";
    EXPECT_EQ(a->resolved(), 0);
    ASSERT_EQ(a->no_of_geom_curves(), 2) << "the candidates back";
    // The curves are evaluated as well as counted, so a list that was restored in number but no
    // longer held the right geometry would fail here. The absolute value covers both signs of y,
    // as order is not at issue.
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(fabs(a->geom_curve(i)->eval_position(a->geom_curve(i)->param_range().mid_pt()).y()), sqrt(0.75),
                    resabs);
    obri_test::in_board([&] {
        // The attribute is lost while the edge that owns it still exists; the body follows.
        a->lose();
        obri_test::lose_body_tree(b.body);
    });
}

}  // namespace
