#include "kernel/numeric/two_param/help_point.h"

#include <gtest/gtest.h>
#include <math.h>

#include "kernel/numeric/two_param/fn2_curve.h"
#include "kernel/numeric/two_param/fval_2v.h"
#include "kernel/numeric/two_param/terminator.h"
#include "two_param_test_support.h"

namespace {

using HelpPoint = TwoParam;

FVAL_2V *value(double u, double v) {
    FVAL_2V *f = new FVAL_2V;
    f->set_values(0, 1, 0, 0, 0, 0, par_pos(u, v));
    return f;
}

TEST_F(HelpPoint, LonePointIsItsOwnRing) {
    HELP_POINT a(value(0.1, 0.1), null), b(value(0.2, 0.2), null);
    EXPECT_EQ(a.partner(), nullptr);
    EXPECT_EQ(a.unique_partner(), nullptr);
    EXPECT_FALSE(HPT_partners(&a, &b));
    EXPECT_FALSE(HPT_partners(&a, &a));
    EXPECT_EQ(a.uv().u, 0.1);
}

TEST_F(HelpPoint, RingsJoinAndShrink) {
    HELP_POINT *a = new HELP_POINT(value(0, 0), null);
    HELP_POINT *b = new HELP_POINT(value(1, 0), null);
    HELP_POINT *c = new HELP_POINT(value(0, 1), null);
    HPT_make_partners(a, b);
    EXPECT_EQ(a->unique_partner(), b);
    EXPECT_EQ(b->unique_partner(), a);
    EXPECT_TRUE(HPT_partners(a, b));
    HPT_make_partners(a, b);  // already one ring: unchanged
    EXPECT_EQ(a->unique_partner(), b);
    HPT_make_partners(a, c);
    for (HELP_POINT *p : {a, b, c})
        EXPECT_EQ(p->unique_partner(), nullptr);
    EXPECT_TRUE(HPT_partners(b, c));
    EXPECT_TRUE(HPT_partners(c, a));
    HPT_make_partners(b, c);  // same ring again: unchanged
    EXPECT_TRUE(HPT_partners(a, b) && HPT_partners(a, c));
    delete b;
    EXPECT_EQ(a->unique_partner(), c);
    EXPECT_EQ(c->unique_partner(), a);
    delete a;
    EXPECT_EQ(c->partner(), nullptr);
    delete c;
}

TEST_F(HelpPoint, CurveAndBoundary) {
    HELP_POINT h(value(0, 0), null);
    EXPECT_EQ(h.curve(), nullptr);
    h.set_curve(nullptr);
    EXPECT_EQ(h.curve(), HELP_POINT::_pruned);
    FN2_CURVE c;
    h.set_curve(&c);
    EXPECT_EQ(h.curve(), &c);
    EXPECT_FALSE(h.boundary());
    HELP_POINT z(value(0, 0), 0.0);
    EXPECT_TRUE(z.boundary());
    // The three markers are distinct, empty curves.
    EXPECT_NE(HELP_POINT::_dummy, HELP_POINT::_pruned);
    EXPECT_NE(HELP_POINT::_pruned, HELP_POINT::_semi_pruned);
    EXPECT_EQ(HELP_POINT::_dummy->start(), nullptr);
    EXPECT_EQ(h.obri_term(), nullptr);
}

// A terminator with the given tangents (unit or zero) and no values needed.
TERMINATOR *make_terminator(std::vector<par_dir> t) {
    return new TERMINATOR(value(0.5, 0.5), null, (int)t.size(), t.data());
}

TEST_F(HelpPoint, EndsOfATwoBranchTerminator) {
    TERMINATOR *t = make_terminator({par_dir(1, 0), par_dir(0, 1)});
    EXPECT_EQ(t->n_branch(), 4);
    EXPECT_EQ(t->tangent(2).u, -1.0);
    EXPECT_EQ(t->tangent(3).v, -1.0);
    EXPECT_EQ(t->opposite_branch(3), 1);
    EXPECT_EQ(t->opposite_branch(0), 2);
    EXPECT_EQ(t->state(), 0);
    delete t;
}

TEST_F(HelpPoint, TerminatorsMadeFromValues) {
    // Saddle crossing: the two crossing lines.
    FVAL_2V *s = new FVAL_2V;
    s->set_values(0, 0, 0, 2, 0, -2, par_pos(0.5, 0.5));
    TERMINATOR cross(s, null, 0, nullptr);
    EXPECT_EQ(cross.state(), 0);
    double h = sqrt(0.5);
    EXPECT_NEAR(cross.tangent(0).u, h, 1e-15);
    EXPECT_NEAR(cross.tangent(1).u, -h, 1e-15);
    // No second derivatives: singular; no curvature: black hole.
    FVAL_2V *n = new FVAL_2V;
    n->set_values(0, 0, 0, null, null, null, par_pos(0.5, 0.5));
    EXPECT_TRUE(TERMINATOR(n, null, 0, nullptr).singular());
    FVAL_2V *d = new FVAL_2V;
    d->set_values(0, 0, 0, 0, 0, 0, par_pos(0.5, 0.5));
    EXPECT_TRUE(TERMINATOR(d, null, 0, nullptr).black_hole());
    // A negative count: two branches with zero tangents, plain.
    FVAL_2V *g = new FVAL_2V;
    g->set_values(0, 0, 0, 0, 0, 0, par_pos(0.5, 0.5));
    TERMINATOR neg(g, null, -3, nullptr);
    EXPECT_EQ(neg.n_branch(), 4);
    EXPECT_EQ(neg.state(), 0);
    EXPECT_EQ(neg.tangent(0).u, 0.0);
    EXPECT_EQ(neg.tangent(1).v, 0.0);
}

TEST_F(HelpPoint, TickingASemiPrunedEnd) {
    FN2_CURVE c;
    struct {
        FN2_CURVE *with;
        bool opposite_pruned;
    } const cases[] = {{&c, true}, {HELP_POINT::_pruned, false}, {HELP_POINT::_semi_pruned, false}};
    for (auto const &k : cases) {
        TERMINATOR *t = make_terminator({par_dir(1, 0), par_dir(0, 1)});
        t->semi_prune_branch(1);
        EXPECT_FALSE(t->visited(1));
        t->tick_branch(1, k.with);
        EXPECT_EQ(t->branch(1), k.with);
        EXPECT_EQ(t->pruned_branch(3), k.opposite_pruned);
        delete t;
    }
}

TEST_F(HelpPoint, VisitedBoundaryPrunedIsolated) {
    TERMINATOR *t = make_terminator({par_dir(1, 0), par_dir(0, 1)});
    for (int i = 0; i < 4; ++i)
        t->prune_branch(i);
    EXPECT_TRUE(t->isolated());
    FN2_CURVE *markers[] = {HELP_POINT::_dummy, HELP_POINT::_semi_pruned};
    for (FN2_CURVE *m : markers) {
        t->tick_branch(2, m);
        EXPECT_FALSE(t->isolated());
        t->prune_branch(2);
        EXPECT_TRUE(t->isolated());
    }
    FN2_CURVE c;
    t->tick_branch(0, &c);
    EXPECT_TRUE(t->visited(0));
    EXPECT_FALSE(t->isolated());
    t->tick_branch(1, HELP_POINT::_dummy);
    EXPECT_TRUE(t->boundary_branch(1));
    EXPECT_TRUE(t->visited(1));
    delete t;
}

struct growth_case {
    char const *name;
    int branches;  // of the black hole, every end holding a curve
    int parity;
    int grown;               // branch count after the tick
    int recorded;            // the end the new curve lands on
    std::vector<int> moved;  // where the old ends 0, 1, ... went
};

TEST_F(HelpPoint, BlackHoleGrowsKeepingParity) {
    growth_case const cases[] = {
        {"two branches, even", 2, 0, 3, 2, {0, 1, 4, 5}},
        {"two branches, odd", 2, 1, 3, 3, {0, 1, 4, 5}},
        {"one branch, even", 1, 0, 3, 2, {0, 3}},
        {"one branch, odd", 1, 1, 2, 1, {0, 3}},
        {"three branches, odd", 3, 1, 4, 3, {0, 1, 2, 5, 6, 7}},
    };
    for (growth_case const &g : cases) {
        std::vector<par_dir> tangents(g.branches, par_dir(1, 0));
        TERMINATOR *t = make_terminator(tangents);
        t->set_black_hole();
        int ends = 2 * g.branches;
        std::vector<FN2_CURVE> curves(ends + 1);
        for (int i = 0; i < ends; ++i) {
            t->tick_branch(i, &curves[i]);
            t->set_safe_point(i, value(0.1 * i, 0));
        }
        t->tick_black_hole_branch(g.parity, &curves[ends]);
        EXPECT_EQ(t->n_branch(), 2 * g.grown) << g.name;
        EXPECT_EQ(t->branch(g.recorded), &curves[ends]) << g.name;
        for (int i = 0; i < ends; ++i) {
            int j = g.moved[i];
            EXPECT_EQ(j % 2, i % 2) << g.name;
            EXPECT_EQ(t->branch(j), &curves[i]) << g.name << " end " << i;
            ASSERT_NE(t->safe_point(j), nullptr) << g.name << " end " << i;
            EXPECT_EQ(t->safe_point(j)->uv().u, 0.1 * i) << g.name << " safe point " << i;
        }
        delete t;
    }
}

TEST_F(HelpPoint, MatchTangent) {
    TERMINATOR *t = make_terminator({par_dir(1, 0), par_dir(0, 1)});
    EXPECT_EQ(t->match_tangent(par_vec(0, -1), 1), 3);  // against branch 1
    EXPECT_EQ(t->match_tangent(par_vec(0.2, 1), 1), 1);
    EXPECT_EQ(t->match_tangent(par_vec(-1, 0.1), 0), 2);
    delete t;
    // Three branches (odd): the best end of the parity among all six.
    TERMINATOR *r = make_terminator({par_dir(1, 0), par_dir(0, 1), par_dir(-1, -1)});
    EXPECT_EQ(r->match_tangent(par_vec(-1, 0), 1), 3);  // end 3 is -t0
    EXPECT_EQ(r->match_tangent(par_vec(1, 1), 0), 0);   // ends 0, 2, 4 score 1, -1.41, -1
    EXPECT_EQ(r->match_tangent(par_vec(1, 1), 1), 5);   // ends 1, 3, 5 score 1, -1, 1.41
    EXPECT_EQ(r->match_tangent(par_vec(0, -1), 1), 1);  // no positive score: the parity's first end
    delete r;
    // One branch: only the parity counts.
    TERMINATOR *o = make_terminator({par_dir(1, 0)});
    EXPECT_EQ(o->match_tangent(par_vec(-1, 0), 0), 0);
    EXPECT_EQ(o->match_tangent(par_vec(1, 0), 1), 1);
    delete o;
}

TEST_F(HelpPoint, AntiparallelBranch) {
    TERMINATOR *t = make_terminator({par_dir(1, 0), par_dir(1, 1)});
    // Ends: 0 (1,0), 1 (.7,.7), 2 (-1,0), 3 (-.7,-.7).
    EXPECT_EQ(t->antiparallel_branch(0), 1);
    EXPECT_EQ(t->antiparallel_branch(2), 3);
    EXPECT_EQ(t->antiparallel_branch(1), 0);
    delete t;
}

TEST_F(HelpPoint, MergedTerminatorPassesRecordsOn) {
    TERMINATOR *a = make_terminator({par_dir(1, 0), par_dir(0, 1)});
    TERMINATOR *b = new TERMINATOR(value(0.5, 0.5), 0.01, 2, nullptr);
    b->branches()[0].set_tangent(par_dir(0, 1));
    b->branches()[1].set_tangent(par_dir(-1, 0));
    a->set_replacement(b);
    EXPECT_EQ(a->fuzzy(), 0.01);
    EXPECT_EQ(a->replacement(), b);
    EXPECT_EQ(b->replacement(), b);
    FN2_CURVE c;
    a->tick_branch(0, &c);  // lands on b's even end that matches (1, 0)
    EXPECT_EQ(a->branch(0), &c);
    int got = b->match_tangent(par_vec(1, 0), 0);
    EXPECT_EQ(b->branch(got), &c);
    a->set_safe_point(1, value(0.7, 0.7));
    EXPECT_EQ(a->safe_point(1), nullptr);
    EXPECT_NE(b->safe_point(b->match_tangent(par_vec(0, 1), 1)), nullptr);
    delete a;
    delete b;
}

TEST_F(HelpPoint, MergedIntoABlackHoleGrowsIt) {
    TERMINATOR *a = make_terminator({par_dir(1, 0), par_dir(0, 1)});
    TERMINATOR *hole = make_terminator({par_dir(1, 0)});
    hole->set_black_hole();
    a->set_replacement(hole);
    FN2_CURVE c[3];
    a->tick_branch(0, &c[0]);  // even: the hole's free end 0
    a->tick_branch(2, &c[1]);  // even again: the hole grows to three branches, end 2
    a->tick_branch(3, &c[2]);  // odd: end 1
    EXPECT_EQ(hole->n_branch(), 6);
    EXPECT_EQ(hole->branch(0), &c[0]);
    EXPECT_EQ(hole->branch(2), &c[1]);
    EXPECT_EQ(hole->branch(1), &c[2]);
    delete a;
    delete hole;
}

TEST_F(HelpPoint, OverwriteKeepsTangentSenses) {
    FVAL_2V *s = new FVAL_2V;
    s->set_values(0, 0, 0, 2, 0, -2, par_pos(0.5, 0.5));
    TERMINATOR t(s, null, 0, nullptr);
    par_dir f0 = t.tangent(0), f1 = t.tangent(1);
    FVAL_2V moved;
    moved.set_values(0, 0, 0, 2.2, 0, -1.8, par_pos(0.51, 0.5));
    t.overwrite(moved, 0.02);
    EXPECT_EQ(t.uv().u, 0.51);
    EXPECT_EQ(t.fuzzy(), 0.02);
    EXPECT_GT(par_vec(t.tangent(0)) % par_vec(f0), 0.0);
    EXPECT_GT(par_vec(t.tangent(1)) % par_vec(f1), 0.0);
    FVAL_2V flat;
    flat.set_values(0, 0, 0, 0, 0, 0, par_pos(0.5, 0.5));
    t.overwrite(flat, 0.02);
    EXPECT_TRUE(t.black_hole());
}

}  // namespace

namespace {

// A value whose conic cannot be asked for: making a terminator from it raises.
class raising_value : public FVAL_2V {
public:
    bool degenerate() override {
        sys_error(MATH_ERROR);
        return false;
    }
};

TEST_F(HelpPoint, TerminatorMadeFromARaisingValueFreesEverything) {
    raising_value *v = new raising_value;
    v->set_values(0, 0, 0, 1, 0, 1, par_pos(0.5, 0.5));
    volatile int got = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        TERMINATOR *t = new TERMINATOR(v, null, 0, nullptr);
        delete t;
    EXCEPTION_CATCH(false)
        got = error_no;
    EXCEPTION_END_NO_RESIGNAL
    }
    // The value went with the half-made terminator (the sanitizer build checks for leaks).
    EXPECT_EQ(got, MATH_ERROR);
}

}  // namespace
