#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include "kernel/numeric/two_param/func_2v.h"
#include "two_param_test_support.h"

namespace {

using Recording = TwoParam;

int count(HELP_POINT const *h) {
    int n = 0;
    for (; h != nullptr; h = h->next())
        ++n;
    return n;
}

// A value whose mergeable always answers 0: two such points are partners, never the same.
class partner_value : public FVAL_2V {
public:
    using FVAL_2V::FVAL_2V;
    FVAL_2V *copy() const override { return new partner_value(*this); }
    int mergeable(FVAL_2V &, double) override { return 0; }
};

std::unique_ptr<FVAL_2V> zero_of_line(FUNC_2V *fn, par_pos p) {
    std::unique_ptr<FVAL_2V> v(value_at(fn, line(p.v), p));
    return v;
}

TEST_F(Recording, SameHelpPointTwiceIsRefused) {
    test_fn fn(line(0.5));
    std::unique_ptr<FVAL_2V> v(value_at(&fn, line(0.5), par_pos(0.3, 0.5)));
    EXPECT_NE(fn.add_help_point(*v, null), nullptr);
    EXPECT_EQ(fn.add_help_point(*v, null), nullptr);
    EXPECT_EQ(count(fn.help_points()), 1);
    // The caller keeps its own value.
    EXPECT_NE(fn.help_points()->fval(), v.get());
}

TEST_F(Recording, TurningPointsAreRecordedOnce) {
    test_fn fn(circle(0.3));
    std::unique_ptr<FVAL_2V> v(value_at(&fn, circle(0.3), par_pos(0.5, 0.8)));
    HELP_POINT *h = fn.add_turning_point(*v);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->fuzzy(), null);
    EXPECT_EQ(fn.add_turning_point(*v), nullptr);
}

// The merge radius of a tolerance a and a fuzzy radius b: resnor plus the larger positive one,
// else 1001 resnor. A second point at distance d is the same point when d < radius.
TEST_F(Recording, MergeRadiusDecidesSamePointOrNew) {
    struct {
        double tol, fuzzy, distance;
        bool same;
    } const cases[] = {
        {null, null, 1000e-10, true},   // radius 1001 resnor
        {null, null, 1002e-10, false},
        {0.0, 0.0, 1000e-10, true},     // zero radii count as unset
        {1e-3, null, 0.9e-3, true},     // the new point's tolerance
        {1e-3, null, 1.1e-3, false},
        {null, 1e-3, 0.9e-3, true},     // the listed point's fuzzy radius
        {1e-4, 1e-3, 0.9e-3, true},     // the larger of the two
        {1e-3, 1e-4, 1.1e-3, false},
        {-1.0, 1e-4, 0.9e-4, true},     // a negative tolerance is ignored
    };
    for (auto const &c : cases) {
        for (int exits = 0; exits < 2; ++exits) {
            test_fn fn(line(0.5));
            auto a = zero_of_line(&fn, par_pos(0.3, 0.0));
            auto b = zero_of_line(&fn, par_pos(0.3 + c.distance, 0.0));
            HELP_POINT *first = exits ? fn.add_exit_point(*a, c.fuzzy) : fn.add_entry_point(*a, c.fuzzy);
            HELP_POINT *second = exits ? fn.add_exit_point(*b, c.tol) : fn.add_entry_point(*b, c.tol);
            EXPECT_EQ(second == first, c.same) << c.tol << " " << c.fuzzy << " " << c.distance << " exits " << exits;
            EXPECT_EQ(count(exits ? fn.exit_points() : fn.entry_points()), c.same ? 1 : 2);
            EXPECT_EQ(HPT_partners(first, second), 0);
        }
        test_fn fn(line(0.5));
        auto a = zero_of_line(&fn, par_pos(0.3, 0.0));
        auto b = zero_of_line(&fn, par_pos(0.3 + c.distance, 0.0));
        HELP_POINT *first = fn.add_isolated_point(*a, c.fuzzy);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(fn.add_isolated_point(*b, c.tol) == nullptr, c.same) << c.distance;
    }
}

TEST_F(Recording, UnmergeableBoundaryPointsBecomePartners) {
    test_fn fn(line(0.5));
    partner_value a(&fn, FVAL_2V_GENERAL), b(&fn, FVAL_2V_GENERAL), far(&fn, FVAL_2V_GENERAL);
    a.set_values(0, 0, 1, 0, 0, 0, par_pos(0.0, 0.5));
    b.set_values(0, 0, 1, 0, 0, 0, par_pos(0.0, 0.5 + 1e-12));
    far.set_values(0, 0, 1, 0, 0, 0, par_pos(0.0, 0.9));
    HELP_POINT *ea = fn.add_entry_point(a, 0.0);
    HELP_POINT *eb = fn.add_entry_point(b, 0.0);
    EXPECT_NE(ea, eb);
    EXPECT_EQ(ea->unique_partner(), eb);
    // Entry points ask mergeable directly, whatever the distance.
    HELP_POINT *ef = fn.add_entry_point(far, 0.0);
    EXPECT_TRUE(HPT_partners(ef, ea));
    // Exit points first test the distance: the far one stays alone.
    HELP_POINT *xa = fn.add_exit_point(a, 0.0);
    HELP_POINT *xb = fn.add_exit_point(b, 0.0);
    HELP_POINT *xf = fn.add_exit_point(far, 0.0);
    EXPECT_EQ(xa->unique_partner(), xb);
    EXPECT_EQ(xf->partner(), nullptr);
    EXPECT_EQ(count(fn.exit_points()), 3);
}

TEST_F(Recording, EntryPointWhereTheValueSaysSameIsTheListedOne) {
    test_fn fn(line(0.5));
    auto a = zero_of_line(&fn, par_pos(0.0, 0.5));
    HELP_POINT *e = fn.add_entry_point(*a, 1e-3);
    auto b = zero_of_line(&fn, par_pos(0.0, 0.5005));
    EXPECT_EQ(fn.add_entry_point(*b, null), e);
    EXPECT_EQ(count(fn.entry_points()), 1);
    EXPECT_EQ(e->fval()->uv().v, 0.5);
}

TEST_F(Recording, TerminatorOfSmallerGradientSurvives) {
    // The saddle's crossing, and a point beside it within the flat extent.
    test_fn fn(saddle());
    std::unique_ptr<FVAL_2V> c(value_at(&fn, saddle(), par_pos(0.5, 0.5)));
    std::unique_ptr<FVAL_2V> n(value_at(&fn, saddle(), par_pos(0.5 + 1e-5, 0.5 + 1e-5)));
    int made = -1;
    TERMINATOR *t = fn.add_terminator(*c, null, made, 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(made, 1);
    TERMINATOR *t2 = fn.add_terminator(*n, null, made, 0, nullptr);
    EXPECT_EQ(t2, t);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(fn.terminators()->next(), nullptr);
    EXPECT_EQ(t->uv().u, 0.5);
    // The other way round the listed one takes the better value.
    test_fn g(saddle());
    TERMINATOR *u = g.add_terminator(*n, null, made, 0, nullptr);
    EXPECT_EQ(g.add_terminator(*c, null, made, 0, nullptr), u);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(u->uv().u, 0.5);
    EXPECT_EQ(u->uv().v, 0.5);
}

TEST_F(Recording, TerminatorsAreOrderedByTheirKey) {
    // Crossings of differing angle: key -|t0 · t1|; a weak one -1 - s; an incomplete one last.
    test_fn fn(saddle());
    auto crossing = [&](par_pos p, double fuu, double fvv, double fuv) {
        std::unique_ptr<FVAL_2V> v(new FVAL_2V(&fn, FVAL_2V_GENERAL));
        v->set_values(0, 0, 0, fuu, fuv, fvv, p);
        return v;
    };
    auto perpendicular = crossing(par_pos(0.2, 0.2), 0, 0, 1);   // key 0
    auto oblique = crossing(par_pos(0.4, 0.4), 2, -0.5, 0);      // key -0.6
    auto weak = crossing(par_pos(0.6, 0.6), 0, 0, 0.1);          // key -1.01
    std::unique_ptr<FVAL_2V> missing(new FVAL_2V(&fn, FVAL_2V_GENERAL));
    missing->set_values(0, 0, 0, null, null, null, par_pos(0.8, 0.8));
    FVAL_2V *order[] = {missing.get(), weak.get(), oblique.get(), perpendicular.get()};
    for (FVAL_2V *v : order)
        ASSERT_NE(fn.add_terminator(*v, null, NULL_REF, 0, nullptr), nullptr);
    double expect_u[] = {0.2, 0.4, 0.6, 0.8};
    int i = 0;
    for (TERMINATOR *t = fn.terminators(); t != nullptr; t = t->next(), ++i)
        EXPECT_EQ(t->uv().u, expect_u[i]) << i;
    EXPECT_EQ(i, 4);
}

TEST_F(Recording, TerminatorTakesOverABoundaryIsolatedPoint) {
    test_fn fn(saddle());
    std::unique_ptr<FVAL_2V> c(value_at(&fn, saddle(), par_pos(0.5, 0.5)));
    std::unique_ptr<FVAL_2V> i(value_at(&fn, saddle(), par_pos(0.5, 0.5 + 1e-5)));
    ASSERT_NE(fn.add_isolated_point(*i, 1e-3), nullptr);
    TERMINATOR *t = fn.add_terminator(*c, null, NULL_REF, 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(fn.isolated_points(), nullptr);
    EXPECT_EQ(t->uv().v, 0.5 + 1e-5);
    EXPECT_EQ(t->fuzzy(), 1e-3);
    // An isolated point at a listed terminator is refused.
    EXPECT_EQ(fn.add_isolated_point(*c, null), nullptr);
}

TEST_F(Recording, HelpPointAtATerminatorIsCovered) {
    test_fn fn(saddle());
    std::unique_ptr<FVAL_2V> c(value_at(&fn, saddle(), par_pos(0.5, 0.5)));
    fn.add_terminator(*c, null, NULL_REF, 0, nullptr);
    EXPECT_EQ(fn.add_help_point(*c, null), nullptr);
}

TEST_F(Recording, EqualityTests) {
    test_fn fn(saddle());
    std::unique_ptr<FVAL_2V> a(value_at(&fn, saddle(), par_pos(0.5, 0.5)));
    std::unique_ptr<FVAL_2V> b(value_at(&fn, saddle(), par_pos(0.5 + 0.5e-10, 0.5)));
    std::unique_ptr<FVAL_2V> far(value_at(&fn, saddle(), par_pos(0.52, 0.5)));
    EXPECT_TRUE(fn.help_points_equal(*a, *b));
    EXPECT_FALSE(fn.help_points_equal(*a, *far));
    EXPECT_TRUE(fn.terminators_equal(*a, *b, 1));
    EXPECT_FALSE(fn.terminators_equal(*a, *far, 0));  // outside the box of half-width 0.01
    // Periodic: a terminator across the seam is the same.
    test_fn p(line(0.5));
    p.set_periodicity(1);
    std::unique_ptr<FVAL_2V> s0(value_at(&p, line(0.5), par_pos(0.0, 0.5)));
    std::unique_ptr<FVAL_2V> s1(value_at(&p, line(0.5), par_pos(1.0 - 1e-11, 0.5)));
    EXPECT_TRUE(p.terminators_equal(*s0, *s1, 1));
}

TEST_F(Recording, ReplaceTerminatorPassesCurvesOn) {
    test_fn fn(saddle());
    std::unique_ptr<FVAL_2V> a(value_at(&fn, saddle(), par_pos(0.5, 0.5)));
    std::unique_ptr<FVAL_2V> b(value_at(&fn, saddle(), par_pos(0.3, 0.5)));
    TERMINATOR *t1 = fn.add_terminator(*a, null, NULL_REF, 0, nullptr);
    TERMINATOR *t2 = fn.add_terminator(*b, null, NULL_REF, 0, nullptr);
    ASSERT_NE(t1, t2);
    FN2_CURVE c;
    t1->tick_branch(0, &c);
    t1->set_fuzzy(0.25);
    fn.replace_terminator(t1, t2);
    EXPECT_EQ(t1->replacement(), t2);
    EXPECT_EQ(t1->fuzzy(), 0.25);  // keeps its own radius
    int found = 0;
    for (int i = 0; i < t2->n_branch(); ++i)
        found += t2->branch(i) == &c;
    EXPECT_EQ(found, 1);
    // Replacing again, or by itself, changes nothing.
    fn.replace_terminator(t1, t1);
    EXPECT_EQ(t1->replacement(), t2);
}

TEST_F(Recording, FlushRemovesPointsOnATracedPiece) {
    test_fn fn(line(0.5));
    fn.start_new_curve();
    std::unique_ptr<FVAL_2V> p(value_at(&fn, line(0.5), par_pos(0.1, 0.5)));
    std::unique_ptr<FVAL_2V> q(value_at(&fn, line(0.5), par_pos(0.3, 0.5)));
    fn.add_curve_point(fn.make_curve_point(*p, par_dir(1, 0)), 1);
    fn.add_curve_point(fn.make_curve_point(*q, par_dir(1, 0)), 1);
    struct {
        par_pos at;
        bool flushed;
    } const cases[] = {{{0.2, 0.5}, true},  {{0.2, 0.52}, true},  {{0.2, 0.6}, false},
                       {{0.35, 0.5}, false}, {{0.05, 0.5}, false}, {{0.3, 0.5}, true}};
    for (auto const &c : cases) {
        std::unique_ptr<FVAL_2V> h(value_at(&fn, line(0.5), c.at));
        HELP_POINT *list = new HELP_POINT(h.release(), null);
        fn.flush_help_points(*fn.curves(), list);
        EXPECT_EQ(list == nullptr, c.flushed) << c.at.u << " " << c.at.v;
        delete list;
    }
}

}  // namespace

namespace {

// A new boundary terminator T first takes over an interior one E1 (E1 merged into T), then
// gives way to a boundary one E2: T is deleted, and E1 must follow it to E2 rather than keep
// pointing at the deleted T.
TEST_F(Recording, TerminatorsMergedIntoADeletedNewOneFollowItsSurvivor) {
    test_fn fn(saddle());
    auto listed = [&](par_pos p, double fuzzy) {
        std::unique_ptr<FVAL_2V> v(value_at(&fn, saddle(), p));
        return new TERMINATOR(v.release(), fuzzy, 0, nullptr);
    };
    TERMINATOR *e1 = listed(par_pos(0.5, 0.5), null);
    TERMINATOR *e2 = listed(par_pos(0.5 + 2e-5, 0.5), 1e-3);
    // Listed as they are, unmerged, e1 first.
    e1->set_next(e2);
    fn.terminator_list() = e1;
    std::unique_ptr<FVAL_2V> t(value_at(&fn, saddle(), par_pos(0.5, 0.5 + 1e-5)));
    int made = -1;
    TERMINATOR *w = fn.add_terminator(*t, 1e-3, made, 0, nullptr);
    EXPECT_EQ(w, e2);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(e1->merged(), e2);
    EXPECT_EQ(e1->replacement(), e2);
    EXPECT_EQ(e2->merged(), nullptr);
    EXPECT_EQ(fn.terminators(), e1);
    EXPECT_EQ(e1->next(), e2);
    EXPECT_EQ(e2->next(), nullptr);
}

}  // namespace
