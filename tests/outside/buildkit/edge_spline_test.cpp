/*
 * Converts edges to exact spline curves in place and checks that shape, parameter range and coedge
 * curves survive. The cases cover a straight edge, an arc whose coedges carry parameter curves,
 * and an edge that runs against its curve, where the signs of the parameters are easiest to get
 * wrong. The remaining tests pin down what happens to a null edge, an edge without a curve and an
 * entity that is no edge.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "tests/outside/buildkit/buildkit_test_support.h"
#include "tests/support/block_body.h"

namespace {

using namespace buildkit_test;

class EdgeToSpline : public BuildkitTest {};

struct edge_case {
    char const *name;
    // The edge to convert, with a face it bounds (for the pcurve check) or null.
    std::function<EDGE *()> make;
};

// A quarter circle edge of a cylinder face, its coedges given pcurves.
EDGE *quarter_circle() {
    // The parameter curves are put on before the conversion, so that the test can see whether they
    // still follow the edge after it.
    FACE *f = make_cnface(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0, 0.0, pi / 2, 1.0);
    for (COEDGE *c : ring(f->loop()))
        zk_add_pcurve_to_coedge(c, 0, 0);
    // Takes the first edge lying on an ellipse, which skips the straight sides of the face.
    for (COEDGE *c : ring(f->loop()))
        if (dynamic_cast<ellipse const *>(&c->edge()->geometry()->equation()) != nullptr)
            return c->edge();
    return nullptr;
}

TEST_F(EdgeToSpline, TheCurveBecomesAnExactSplineWithTheSameParameters) {
    std::vector<edge_case> const cases = {
        {"block edge", [] { return obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3)).edges[5]; }},
        {"quarter circle", quarter_circle},
        {"edge against its curve",
         [] {
             // The arc runs from (0, 3, 0) to (3, 0, 0), its circle the other way: edge
             // parameters are the circle's negated.
             VERTEX *a = new VERTEX(new APOINT(position(0, 3, 0))), *b = new VERTEX(new APOINT(position(3, 0, 0)));
             EDGE *arc = new EDGE(a, b, new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0), 1);
             // The circle passes (3, 0, 0) at 0 and (0, 3, 0) at pi/2. With sense 1 the edge
             // negates this, so its start at -pi/2 is the circle's pi/2, the point (0, 3, 0).
             arc->set_param_range(interval(-pi / 2, 0.0));
             return arc;
         }},
    };
    for (edge_case const &k : cases) {
        SCOPED_TRACE(k.name);
        trial([&] {
            EDGE *e = k.make();
            ASSERT_NE(e, nullptr);
            // A copy is needed because the conversion replaces the edge's geometry, and a
            // reference to the old equation would not outlast it.
            std::unique_ptr<curve> old(e->geometry()->equation().make_copy());
            interval const r = e->param_range();
            EDGE *got = nullptr;
            outcome const res = edge_to_spline(e, got);
            ASSERT_TRUE(res.ok()) << res.error_number();
            EXPECT_EQ(got, e);
            curve const &now = e->geometry()->equation();
            intcurve const *ic = dynamic_cast<intcurve const *>(&now);
            ASSERT_NE(ic, nullptr);
            EXPECT_NE(dynamic_cast<exact_int_cur const *>(&ic->get_int_cur()), nullptr);
            interval const r2 = e->param_range();
            EXPECT_NEAR(r2.start_pt(), r.start_pt(), 1e-12);
            EXPECT_NEAR(r2.end_pt(), r.end_pt(), 1e-12);
            for (int q = 0; q <= 8; ++q) {
                // Turns an edge parameter into one of the underlying curve: for the reversed arc,
                // -pi/2 becomes pi/2. Old and new curve are compared at the same parameter, so a
                // change of speed along the curve fails as well as a change of shape.
                double const t = (e->sense() ? -1.0 : 1.0) * r.interpolate(q / 8.0);
                EXPECT_LT((now.eval_position(t) - old->eval_position(t)).len(), 1e-10) << q;
            }
            // Goes round the partners and stops at a null partner, as on the border of an open
            // face, or on coming back to the first. The free arc has no coedge and skips the loop;
            // coedges without a parameter curve are passed over.
            for (COEDGE *c = e->coedge(); c;) {
                if (c->geometry()) {
                    EXPECT_LT(pcurve_error(c), resfit);
                }
                c = c->partner();
                if (c == e->coedge())
                    break;
            }
        });
    }
}

TEST_F(EdgeToSpline, ANullEdgeFails) {
    EDGE *got = nullptr;
    EXPECT_EQ(edge_to_spline(nullptr, got).error_number(), api_error("NULL_EDGE"));
    EXPECT_EQ(got, nullptr);
}

}  // namespace

namespace {

using namespace buildkit_test;

class EdgeToSplineArguments : public BuildkitTest {};

TEST_F(EdgeToSplineArguments, AnEdgeWithoutCurveStaysAndANonEdgeFails) {
    trial([] {
        VERTEX *v = new VERTEX(new APOINT(position(1, 1, 1)));
        // Both ends share one vertex and there is no curve, so there is nothing to convert: the
        // call succeeds and hands the edge back unchanged.
        EDGE *bare = new EDGE(v, v, nullptr, 0);
        EDGE *got = nullptr;
        EXPECT_TRUE(edge_to_spline(bare, got).ok());
        EXPECT_EQ(got, bare);
        EXPECT_EQ(bare->geometry(), nullptr);
        EDGE *none = nullptr;
        // The cast passes a real entity of the wrong kind, so the refusal has to come from looking
        // at the entity itself, not from the pointer's type.
        EXPECT_EQ(edge_to_spline(reinterpret_cast<EDGE *>(v), none).error_number(), api_error("NOT_EDGE"));
        EXPECT_EQ(none, nullptr);
    });
}

}  // namespace
