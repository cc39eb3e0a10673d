#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <memory>
#include <vector>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_loop.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_shadow.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/tweak.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/raising_poll.h"
#include "tests/support/test_helpers.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using facemover_test::one_face_op;
using obri_test::trial;

using LopLoopSearch = FacemoverTest;

double dist(position const &a, position const &b) { return (a - b).len(); }
position pos_of(VERTEX *v) { return v->geometry()->coords(); }

// Shadow entities alive now, by their free lists.
int live_shadows() {
    int n = 0;
    for (free_list_desc *d : {&LOP_COEDGE::free_list(), &LOP_EDGE::free_list(), &LOP_VERTEX::free_list()})
        n += d->data->in_use;
    return n;
}

// Lost entities go at once while this lives (no board keeps them), so that counts show leaks.
struct no_logging {
    int saved = logging_opt_on();
    no_logging() { set_logging(0); }
    ~no_logging() { set_logging(saved); }
};


// The loop attribute of l for the operation.
ATTRIB_LOP_LOOP *loop_attrib(one_face_op &op, LOOP *l) {
    int ok = 0;
    ATTRIB_LOP_LOOP *a = new ATTRIB_LOP_LOOP(l, &op.t, op.tool, ok);
    EXPECT_EQ(ok, 1);
    return a;
}

// The candidates of a chosen solution, first to last.
std::vector<LOP_COEDGE *> solution_of(ATTRIB_LOP_LOOP *a) {
    std::vector<LOP_COEDGE *> out;
    LOP_COEDGE *c = a->tail_coedge();
    COEDGE *first = a->body_loop()->start();
    while (c) {
        out.insert(out.begin(), c);
        if (c->body_coedge() == first)
            break;
        c = c->lop_previous();
    }
    return out;
}

int count_nodes(solution_node *n) {
    int k = n ? 1 : 0;
    for (int i = 0; n && i < n->progeny_count(); ++i)
        k += count_nodes(n->progeny(i));
    return k;
}

plane tilted_top() { return plane(position(0, 0, 2), normalise(vector(-0.1, 0, 1))); }

// The block's top raised or tilted: every vertex and edge has one candidate, so the loop is
// settled without a search; a search run anyway finds that one loop, each corner where the
// lateral edge meets the new plane.
TEST_F(LopLoopSearch, ABlockTopIsSettledAndTheSearchAgrees) {
    struct row {
        char const *what;
        plane tool;
        double z_at_x0, z_at_x4;
    } const rows[] = {{"raised", plane(position(0, 0, 3), unit_vector(0, 0, 1)), 3, 3},
                      {"tilted", tilted_top(), 2, 2.4}};
    for (row const &r : rows)
        for (int convexity = 0; convexity < 2; ++convexity)
            trial([&] {
                SCOPED_TRACE(r.what);
                obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
                one_face_op op(b.faces[5], r.tool);
                ASSERT_EQ(op.ok, 1);
                op.t.set_score_by_convexity(convexity);
                ASSERT_EQ(op.prepare(), 1);
                LOOP *l = b.faces[5]->loop();
                ATTRIB_LOP_LOOP *a = loop_attrib(op, l);
                EXPECT_EQ(find_lop_attrib(l), a);
                EXPECT_EQ(a->multiple(), 0);
                EXPECT_EQ(a->solved(), 1);
                EXPECT_EQ(a->root(), nullptr) << "never searched";
                ASSERT_EQ(a->build_solutions(), 1);
                ASSERT_NE(a->root(), nullptr);
                EXPECT_EQ(count_nodes(a->root()), 5) << "one candidate per coedge under the root";
                int count = 0;
                ASSERT_EQ(a->select_solution(count, 0), 1);
                EXPECT_EQ(count, 1);
                std::vector<LOP_COEDGE *> sol = solution_of(a);
                ASSERT_EQ(sol.size(), 4u);
                COEDGE *x = l->start();
                for (LOP_COEDGE *c : sol) {
                    EXPECT_EQ(c->body_coedge(), x);
                    for (VERTEX *bv : {x->start(), x->end()}) {
                        position const p = pos_of(bv);
                        position const want(p.x(), p.y(), p.x() < 1 ? r.z_at_x0 : r.z_at_x4);
                        VERTEX *cv = bv == x->start() ? c->start() : c->end();
                        EXPECT_LT(dist(pos_of(cv), want), resabs);
                    }
                    EXPECT_EQ(c->lop_partner()->body_coedge(), x->partner());
                    EXPECT_EQ(c->sf(), op.tool);
                    x = x->next();
                }
                EXPECT_EQ(sol.back()->lop_next(), sol.front()) << "the candidate loop closes";
                EXPECT_EQ(op.t.score_by_convexity(), convexity);
            });
}

// The filleted block's top raised: the arc's candidate is the arc one unit up.
TEST_F(LopLoopSearch, AFilletedBlockTopFollowsTheArc) {
    trial([] {
        obri_test::lop_body b = obri_test::make_fillet_block_body(4, 3, 2, 1);
        FACE *top = b.faces[1];
        one_face_op op(top, plane(position(0, 0, 3), unit_vector(0, 0, 1)));
        ASSERT_EQ(op.ok, 1);
        ASSERT_EQ(op.prepare(), 1);
        ATTRIB_LOP_LOOP *a = loop_attrib(op, top->loop());
        ASSERT_EQ(a->build_solutions(), 1);
        int count = 0;
        ASSERT_EQ(a->select_solution(count, 0), 1);
        ASSERT_EQ(count, 1);
        std::vector<LOP_COEDGE *> sol = solution_of(a);
        int n = 0;
        for (COEDGE *x = top->loop()->start(); n == 0 || x != top->loop()->start(); x = x->next())
            ++n;
        ASSERT_EQ((int)sol.size(), n);
        for (LOP_COEDGE *c : sol) {
            position const bs = pos_of(c->body_coedge()->start());
            EXPECT_LT(dist(pos_of(c->start()), position(bs.x(), bs.y(), 3)), resabs);
            position const m = coedge_mid_pos(c), bm = coedge_mid_pos(c->body_coedge());
            EXPECT_LT(dist(m, position(bm.x(), bm.y(), 3)), 1e-6) << "the same plan, one up";
        }
    });
}

// The hole's cylinder onto a coaxial one of radius 0.7: each circle loop gets the new circle.
TEST_F(LopLoopSearch, AHoleCircleTakesTheNewRadius) {
    trial([] {
        obri_test::lop_body b = obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5);
        FACE *wall = b.faces.back();
        one_face_op op(wall, cone(position(2, 1.5, 0), unit_vector(0, 0, 1), vector(0.7, 0, 0), 1.0, 0.0, 1.0));
        ASSERT_EQ(op.ok, 1);
        ASSERT_EQ(op.prepare(), 1);
        int loops = 0;
        for (LOOP *l = wall->loop(); l; l = l->next(), ++loops) {
            ATTRIB_LOP_LOOP *a = loop_attrib(op, l);
            EXPECT_EQ(a->multiple(), 1) << "a closed curve is searched";
            ASSERT_EQ(a->build_solutions(), 1);
            int count = 0;
            ASSERT_EQ(a->select_solution(count, 0), 1);
            ASSERT_EQ(count, 1);
            std::vector<LOP_COEDGE *> sol = solution_of(a);
            ASSERT_EQ(sol.size(), 1u);
            LOP_COEDGE *c = sol[0];
            EXPECT_EQ(c->start(), c->end()) << "a closed edge on one vertex";
            double const z = pos_of(l->start()->start()).z();
            for (double t : {0.0, 1.0, 2.0, 3.0}) {
                position const p = c->lop_edge()->cu().eval_position(t);
                EXPECT_NEAR(dist(p, position(2, 1.5, z)), 0.7, 1e-9);
                EXPECT_NEAR(p.z(), z, 1e-9);
            }
            EXPECT_EQ(c->lop_partner()->lop_next(), c->lop_partner()) << "the partner is its own ring";
        }
        EXPECT_EQ(loops, 2);
    });
}

// The top onto a vertical plane: the vertical edges never meet it, so no corner has a position.
TEST_F(LopLoopSearch, AVertexWithoutCandidatesLeavesNoLoop) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        one_face_op op(b.faces[5], plane(position(10, 0, 0), unit_vector(1, 0, 0)));
        ASSERT_EQ(op.ok, 1);
        ASSERT_EQ(op.prepare(), 1);
        lop_init();
        ATTRIB_LOP_LOOP *a = loop_attrib(op, b.faces[5]->loop());
        EXPECT_EQ(n_points(b.faces[5]->loop()->start()->start()), 0);
        ASSERT_EQ(a->build_solutions(), 1);
        EXPECT_EQ(a->root(), nullptr);
        int count = 0;
        EXPECT_EQ(a->select_solution(count, 0), 0);
        EXPECT_EQ(lop_pending_error(), lop_code("LOP_TWK_NO_LOOP"));
        lop_init();
    });
}

// Two solutions within resabs: by convexity both stay, by distance the first is taken.
TEST_F(LopLoopSearch, ChoosingAmongEqualSolutions) {
    trial([] {
        LOP_COEDGE *c1 = new LOP_COEDGE, *c2 = new LOP_COEDGE, *c3 = new LOP_COEDGE;
        ATTRIB_LOP_LOOP *a = new ATTRIB_LOP_LOOP;
        for (int convexity = 0; convexity < 2; ++convexity) {
            for (LOP_COEDGE *c : {c1, c2, c3})
                c->set_score_by_convexity(convexity);
            a->add_solution_index(2.0, c3);
            a->add_solution_index(1.0, c1);
            a->add_solution_index(1.0 + 0.5 * resabs, c2);
            EXPECT_EQ(a->solution_count(), 3);
            int count = 0;
            ASSERT_EQ(a->chose_solution(count), 1);
            EXPECT_EQ(a->sol_index(), nullptr) << "the index goes either way";
            if (convexity) {
                EXPECT_EQ(count, 2);
                EXPECT_EQ(a->tail_coedge(), nullptr);
            } else {
                EXPECT_EQ(count, 1);
                EXPECT_EQ(a->tail_coedge(), c1) << "the first within resabs of the best";
            }
            a->solution_count() = 0;
        }
        a->lose();
        for (LOP_COEDGE *c : {c1, c2, c3})
            c->lose();
    });
}

// Plain nodes: the order of a chain, removal, tidying and a walk stopped by a 0.
TEST_F(LopLoopSearch, TheTreeOfNodes) {
    std::vector<coedge_solution *> made;
    coedge_solution *chain = nullptr;
    for (int i = 0; i < 4; ++i) {
        coedge_solution *n = new coedge_solution;
        made.push_back(n);
        // In front: the head is the last made.
        n->set_previous(chain);
        if (chain)
            chain->set_next(n);
        chain = n;
    }
    coedge_solution root(nullptr, nullptr, chain);
    ASSERT_EQ(root.progeny_count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(root.progeny(i), made[3 - i]) << "from the head over previous";
        EXPECT_EQ(root.progeny(i)->parent(), &root);
        EXPECT_EQ(root.progeny(i)->next(), nullptr);
        EXPECT_EQ(root.progeny(i)->previous(), nullptr);
    }
    root.remove_progeny(made[2]);
    EXPECT_EQ(root.progeny(1), nullptr);
    root.tidy_progeny();
    ASSERT_EQ(root.progeny_count(), 3);
    solution_node *const want[] = {made[3], made[1], made[0]};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(root.progeny(i), want[i]);
        EXPECT_EQ(root.progeny(i)->previous(), i + 1 < 3 ? want[i + 1] : nullptr);
        EXPECT_EQ(root.progeny(i)->next(), i > 0 ? want[i - 1] : nullptr);
    }
    struct walk {
        std::vector<solution_node *> pre, post;
        solution_node *stop;
    } w{{}, {}, want[1]};
    int const r = root.scan_solutions(
        [](solution_node *n, void *d) {
            walk *w = static_cast<walk *>(d);
            w->pre.push_back(n);
            return n == w->stop ? 0 : 1;
        },
        [](solution_node *n, void *d) {
            static_cast<walk *>(d)->post.push_back(n);
            return 1;
        },
        &w);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(w.pre.size(), 3u) << "root, first child, the stopping child";
    EXPECT_EQ(w.pre[2], want[1]);
    ASSERT_EQ(w.post.size(), 1u) << "only the first child finished";
    EXPECT_EQ(w.post[0], want[0]);
    // Scores of nodes without candidates: the root's forward score is only a comparison value.
    EXPECT_EQ(root.score(), 0.0);
    EXPECT_EQ(root.backward_score(), 0.0);
    EXPECT_TRUE(root.forward_score() < 0.0 && std::isinf(root.forward_score()));
    root.tidy_progeny();
    coedge_solution empty;
    empty.tidy_progeny();
    EXPECT_EQ(empty.progeny_count(), 0);
}

// The pending nodes' sort, worked by hand: from ten entries on a gap-4 pass runs first, and
// equal keys change their order; under nine the pass of gap 1 alone keeps them.
TEST_F(LopLoopSearch, TheShellSortOfPendingNodes) {
    struct row {
        std::vector<double> keys;
        std::vector<int> want;
    } const rows[] = {
        {{1, 1, 0, 1, 0, 2, 1, 0, 1, 0}, {4, 9, 2, 7, 0, 1, 6, 3, 8, 5}},
        {{2, 1, 1, 0}, {3, 1, 2, 0}},
        {{0, 0, 0}, {0, 1, 2}},
        {{}, {}},
    };
    for (row const &r : rows) {
        int const n = (int)r.keys.size();
        std::vector<int> order(n);
        for (int i = 0; i < n; ++i)
            order[i] = i;
        lop_shell_sort(n, r.keys.data(), order.data());
        EXPECT_EQ(order, r.want);
    }
}

// With the floating-point traps armed: a root over a candidate not yet scored. The root's
// forward score is minus infinity only to compare; its backward score computes the child's and
// never adds an infinity.
TEST_F(LopLoopSearch, ScoresOfARootAndAnUnscoredCandidate) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        one_face_op op(b.faces[5], plane(position(0, 0, 3), unit_vector(0, 0, 1)));
        op.t.set_score_by_convexity(0);
        ASSERT_EQ(op.prepare(), 1);
        ATTRIB_LOP_LOOP *a = loop_attrib(op, b.faces[5]->loop());
        COEDGE *x = b.faces[5]->loop()->start();
        position const s = pos_of(x->start()) + vector(0, 0, 1), e = pos_of(x->end()) + vector(0, 0, 1);
        a->set_start_pos(s);
        curve const &k = get_curve(x->edge(), 0);
        coedge_solution *node = new coedge_solution(x, nullptr, new LOP_VERTEX(s), k, e, 0, a);
        EXPECT_EQ(node->lop_coedge()->score_computed(), 0);
        coedge_solution root(nullptr, nullptr, node);
        EXPECT_TRUE(std::isinf(root.forward_score()) && root.forward_score() < 0);
        EXPECT_EQ(root.score(), 0.0);
        double const back = root.backward_score();
        EXPECT_NEAR(back, 1.0, 1e-9) << "the child's distance, computed now";
        EXPECT_EQ(node->lop_coedge()->score_computed(), 1);
        EXPECT_NEAR(node->forward_score(), 1.0, 1e-9);
        EXPECT_LT(node->forward_score(), a->best_score()) << "compared with the +infinity start";
    });
}

// Deleting the tree, or losing the attribute, leaves no shadow entity; scores under the traps.
TEST_F(LopLoopSearch, DeletingReleasesEveryCandidate) {
    trial([] {
        obri_test::lop_body b = obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5);
        one_face_op op(b.faces[1], plane(position(0, 0, 2.5), unit_vector(0, 0, 1)));
        ASSERT_EQ(op.ok, 1);
        op.t.set_score_by_convexity(0);
        ASSERT_EQ(op.prepare(), 1);
        int const before = live_shadows();
        for (int lose = 0; lose < 2; ++lose)
            for (LOOP *l = b.faces[1]->loop(); l; l = l->next()) {
                // Made and lost outside the board's records, so that losing frees at once.
                no_logging off;
                ATTRIB_LOP_LOOP *a = loop_attrib(op, l);
                ASSERT_EQ(a->build_solutions(), 1);
                ASSERT_NE(a->root(), nullptr);
                EXPECT_GT(live_shadows(), before);
                // The root's scores: no candidate, no arithmetic on infinities.
                double const back = a->root()->backward_score();
                EXPECT_TRUE(std::isfinite(back));
                EXPECT_GE(back, 0.0);
                EXPECT_TRUE(std::isinf(a->root()->forward_score()));
                if (lose) {
                    a->lose();
                } else {
                    a->delete_solutions();
                    EXPECT_EQ(a->root(), nullptr);
                    a->lose();
                }
                EXPECT_EQ(live_shadows(), before);
            }
    });
}

// A node for a prop edge (its partner in the same loop: here made so by giving the side's coedge
// the top's loop for a moment) still takes its partner candidate with it.
TEST_F(LopLoopSearch, APropEdgesNodeLeavesNoPartnerBehind) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        one_face_op op(b.faces[5], plane(position(0, 0, 3), unit_vector(0, 0, 1)));
        ASSERT_EQ(op.prepare(), 1);
        LOOP *top = b.faces[5]->loop();
        COEDGE *x = top->start();
        ATTRIB_LOP_LOOP *a = loop_attrib(op, top);
        COEDGE *xp = x->partner();
        LOOP *side = xp->loop();
        xp->set_loop(top);
        ASSERT_TRUE(prop_edge(x));
        position const s = pos_of(x->start()) + vector(0, 0, 1), e = pos_of(x->end()) + vector(0, 0, 1);
        a->set_start_pos(s);
        int const before = live_shadows();
        {
            no_logging off;
            coedge_solution *node = new coedge_solution(x, nullptr, new LOP_VERTEX(s), get_curve(x->edge(), 0), e, 0, a);
            EXPECT_EQ(live_shadows(), before + 5) << "two vertices, an edge, two coedges";
            delete node;
        }
        EXPECT_EQ(live_shadows(), before);
        xp->set_loop(side);
    });
}

// Only the best score found so far is kept: a bound below every loop cuts all but the first
// coedge's candidates (counted through the node hook).
TEST_F(LopLoopSearch, TheBestScoreCutsLaterBranches) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        one_face_op op(b.faces[5], tilted_top());
        op.t.set_score_by_convexity(0);
        ASSERT_EQ(op.prepare(), 1);
        ATTRIB_LOP_LOOP *a = loop_attrib(op, b.faces[5]->loop());
        EXPECT_EQ(a->best_score(), HUGE_VAL);
        long const n0 = lop_solution_nodes_made;
        ASSERT_EQ(a->build_solutions(), 1);
        EXPECT_EQ(lop_solution_nodes_made - n0, 4);
        double const best = a->best_score();
        EXPECT_LT(best, HUGE_VAL);
        a->delete_solutions();
        a->best_score() = -1.0;
        long const n1 = lop_solution_nodes_made;
        ASSERT_EQ(a->build_solutions(), 1);
        EXPECT_EQ(lop_solution_nodes_made - n1, 1) << "the first candidate, cut at once";
        EXPECT_EQ(a->root(), nullptr);
        EXPECT_EQ(a->best_score(), -1.0) << "never raised";
        a->lose();
    });
}

// A raise part-way through the search loses every shadow entity made so far.
TEST_F(LopLoopSearch, ARaisePartWayLeavesNothing) {
    int raised = 0, finished = 0;
    for (int k = 1; k < 400 && finished == 0; ++k)
        trial([&] {
            obri_test::lop_body b = obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5);
            one_face_op op(b.faces[1], tilted_top());
            ASSERT_EQ(op.prepare(), 1);
            LOOP *l = b.faces[1]->loop();
            ATTRIB_LOP_LOOP *a = loop_attrib(op, l);
            int const before = live_shadows();
            int err = 0;
            {
                no_logging off;
                obri_test::poll_injection poll;
                obri_test::checks_left = k;
                err = obri_test::trapped([&] { a->build_solutions(); });
            }
            if (err) {
                ++raised;
                EXPECT_EQ(a->root(), nullptr);
                EXPECT_EQ(live_shadows(), before) << "check " << k;
            } else {
                ++finished;
                no_logging off;
                a->delete_solutions();
                EXPECT_EQ(live_shadows(), before);
            }
            a->lose();
        });
    EXPECT_GT(raised, 3);
    EXPECT_EQ(finished, 1);
}

// The filleted block's right face (x = 4) onto x = 3.5: the plane meets the fillet's circle
// (centre (3, 2), radius 1) at y = 2 ± √3/2, and the spring edge and its two vertices have both
// candidates. Only the upper one lies on the fillet's quarter; the search keeps just that loop
// in either scoring mode.
TEST_F(LopLoopSearch, TheFilletsCircleOffersTwoAndTheSearchKeepsOne) {
    double const y = 2 + sqrt(3.0) / 2;
    for (int convexity = 0; convexity < 2; ++convexity)
        trial([&] {
            obri_test::lop_body b = obri_test::make_fillet_block_body(4, 3, 2, 1);
            FACE *right = b.faces[5];
            one_face_op op(right, plane(position(3.5, 0, 0), unit_vector(1, 0, 0)));
            ASSERT_EQ(op.ok, 1);
            op.t.set_score_by_convexity(convexity);
            ASSERT_EQ(op.prepare(), 1);
            LOOP *l = right->loop();
            EXPECT_EQ(n_points(l->start()->next()->start()), 2);
            EXPECT_EQ(n_curves(l->start()->next()->edge()), 2);
            ATTRIB_LOP_LOOP *a = loop_attrib(op, l);
            EXPECT_EQ(a->multiple(), 1);
            ASSERT_EQ(a->build_solutions(), 1);
            EXPECT_EQ(count_nodes(a->root()), 5) << "the lower candidates are all refused";
            int count = 0;
            ASSERT_EQ(a->select_solution(count, 0), 1);
            ASSERT_EQ(count, 1);
            std::vector<LOP_COEDGE *> sol = solution_of(a);
            ASSERT_EQ(sol.size(), 4u);
            position const want[] = {position(3.5, 0, 0), position(3.5, y, 0), position(3.5, y, 2),
                                     position(3.5, 0, 2)};
            for (int i = 0; i < 4; ++i) {
                EXPECT_LT(dist(pos_of(sol[i]->start()), want[i]), 1e-9) << i;
                EXPECT_LT(dist(pos_of(sol[i]->end()), want[(i + 1) % 4]), 1e-9) << i;
            }
        });
}

// The holed block's top moved to z: the hole's circle loop on it is a simple closed edge on a
// face of two loops. A new circle at z running round the hole as the old one did passes the
// point-in-loop test and scores its distance |z - 2|; run the other way, or put below the
// bottom circle (the wall would turn inside out), it fails and scores resabs / resnor.
TEST_F(LopLoopSearch, AClosedCandidateMustKeepTheWallBetweenItsCircles) {
    struct row {
        double z;
        int sense;
        int passes;
    } const rows[] = {{2.5, 1, 1}, {2.0, 1, 1}, {1.0, 1, 1}, {2.5, 0, 0}, {1.0, 0, 0}, {-1.0, 1, 0}, {-1.0, 0, 0}};
    for (row const &r : rows)
        trial([&] {
            obri_test::lop_body b = obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5);
            FACE *top = b.faces[1];
            one_face_op op(top, plane(position(0, 0, r.z), unit_vector(0, 0, 1)));
            op.t.set_score_by_convexity(0);
            ASSERT_EQ(op.prepare(), 1);
            LOOP *hole = top->loop()->next();
            ATTRIB_LOP_LOOP *a = loop_attrib(op, hole);
            COEDGE *x = hole->start();
            ASSERT_EQ(x->sense(), 1) << "reversed on the top";
            std::unique_ptr<curve> k(x->edge()->geometry()->equation().make_copy());
            *k *= translate_transf(vector(0, 0, r.z - 2));
            position const e = k->eval_position(0.3);
            a->set_start_pos(e);
            coedge_solution *s = new coedge_solution(x, nullptr, new LOP_VERTEX(e), *k, e, r.sense, a);
            LOP_COEDGE *c = s->lop_coedge();
            EXPECT_EQ(c->start(), c->end());
            EXPECT_EQ(c->check_closed_ptinloop(0), r.passes) << r.z << " " << r.sense;
            EXPECT_EQ(c->check_closed_ptinloop(1), r.passes);
            EXPECT_EQ(c->check_closed_duplication(), 1) << "no kept circle on the top";
            EXPECT_EQ(c->check_against_partner(), 1) << "the wall's loops are not searched";
            EXPECT_NEAR(c->score(), r.passes ? fabs(r.z - 2) : resabs / resnor, 1e-9);
            EXPECT_EQ(c->check(), r.passes);
            delete s;
        });
}

// Transient: saving or copying the attribute is refused, and the operation takes it away.
TEST_F(LopLoopSearch, TheLoopAttributeIsTransient) {
    int const refused = lop_code("LOP_TWK_BAD_OP_ON_ATT");
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        {
            one_face_op op(b.faces[5], tilted_top());
            ASSERT_EQ(op.prepare(), 1);
            ATTRIB_LOP_LOOP *a = loop_attrib(op, b.faces[5]->loop());
            EXPECT_STREQ(a->type_name(), "lop_loop_attr");
            EXPECT_TRUE(is_ATTRIB_LOP_LOOP(a));
            EXPECT_EQ(a->identity(3), ATTRIB_LOP_LOOP_TYPE);
            EXPECT_EQ(a->identity(2), ATTRIB_SYS_TYPE);
            EXPECT_EQ(a->identity(4), -1);
            FILE *fp = tmpfile();
            ENTITY_LIST list;
            list.add(b.body);
            EXPECT_EQ(api_save_entity_list(fp, 1, list).error_number(), refused);
            fclose(fp);
            ENTITY_LIST scratch;
            EXPECT_EQ(obri_test::trapped([&] { a->copy_data(scratch); }), refused);
            ASSERT_EQ(a->build_solutions(), 1);
        }
        EXPECT_EQ(find_lop_attrib(b.faces[5]->loop()), nullptr) << "the operation's end loses it";
    });
}

}  // namespace
