// Zeros of laws of two inputs: root sets, the quadtree search over a rectangle and the seeded
// search, against the known zeros of the laws.

#include <math.h>

#include <vector>

#include "kernel/kernutil/law/nmin.h"
#include "kernel/kernutil/law/nroot_2d.h"
#include "kernel/kernutil/law/root_tolerance.h"
#include "tests/kernel/kernutil/law/law_test_support.h"
#include "tests/kernel/kernutil/law/solver_test_laws.h"

using law_test::counting_law;
using law_test::expect_default_tolerances;
using law_test::parse;
using law_test::raising_law;
using law_test::trapped;

namespace {

// The unit circle meets the line u = v at ±(1/√2, 1/√2).
char const *const circle_and_line = "((X^2+Y^2-1)^2+(X-Y)^2)/100";
// A sum of squares is zero only where each square is. On X = Y the circle leaves 2X^2 = 1, so the
// zeros are at h, about 0.7071, and at -h in both coordinates. They are also the law's minima,
// with value 0.
double const h = 1.0 / sqrt(2.0);

// The roots as a vector, the array given back.
std::vector<complex_number> taken(complex_number *roots, int count) {
    // Takes over the array and frees it once copied, so callers must not touch the pointer
    // afterwards. An empty result must still be a non-null array.
    EXPECT_NE(roots, nullptr);
    std::vector<complex_number> v(roots, roots + count);
    delete[] roots;
    return v;
}

// How many of the roots lie within tol of (u, v).
int near(std::vector<complex_number> const &roots, double u, double v, double tol) {
    // Compares each coordinate on its own, so the region is a square of half-width tol. A zero
    // reported twice counts as 2, which lets callers detect duplicates.
    int n = 0;
    for (complex_number const &z : roots)
        n += fabs(z.re - u) <= tol && fabs(z.im - v) <= tol;
    return n;
}

}  // namespace

TEST_F(LawTest, RectangleEnquiries) {
    // The arguments are the low and high first coordinate, then the low and high second one. This
    // rectangle is 4 wide and 3 high, hence the diagonal of 5.
    Rectangle const r(-1.0, 3.0, 2.0, 5.0);
    EXPECT_EQ(r.center().re, 1.0);
    EXPECT_EQ(r.center().im, 3.5);
    EXPECT_EQ(r.down_right().re, 3.0);
    EXPECT_EQ(r.down_right().im, 2.0);
    EXPECT_EQ(r.up_left().re, -1.0);
    EXPECT_EQ(r.up_left().im, 5.0);
    EXPECT_EQ(r.diagonal(), 5.0);
    // The border belongs to the rectangle, and there is no tolerance: 3.0 is inside and 3.0000001
    // is not.
    EXPECT_TRUE(r.inside(complex_number(-1.0, 5.0)));
    EXPECT_TRUE(r.inside(complex_number(3.0, 2.0)));
    EXPECT_FALSE(r.inside(complex_number(3.0000001, 2.0)));
    EXPECT_FALSE(r.inside(complex_number(0.0, 1.9999999)));
}

TEST_F(LawTest, RootSetAddAbsorbsNearPointsAndHeadsNewOnes) {
    struct offer {
        char const *what;
        char const *f;
        double record_value;        // of the one record at (0, 0) with step 0.1
        complex_number p;
        double value, step;
        int answer;                 // what add returns
        int size;                   // records afterwards
        complex_number kept;        // the point of the record that answered, or of the new one
        double kept_value, kept_step;
        int evaluations;            // of f
    } const offers[] = {
        {"within both steps, larger step", "X^2+Y^2", 5.0, {0.05, -0.05}, 1e-10, 0.2, 0, 1, {0.0, 0.0}, 5.0, 0.1, 0},
        {"within both steps, smaller step", "X^2+Y^2", 5.0, {0.05, -0.05}, 1e-10, 0.05, 0, 1, {0.05, -0.05}, 1e-10, 0.05, 0},
        {"1000 times the steps away", "X^2+Y^2", 5.0, {0.0, 200.0}, 1e-10, 0.1, 1, 2, {0.0, 200.0}, 1e-10, 0.1, 0},
        {"zero at the midpoint", "(X-1)^2+Y^2", 5.0, {2.0, 0.0}, 1.0, 0.1, 0, 1, {1.0, 0.0}, 0.0, 0.1, 1},
        {"small midpoint, new value smallest", "Y^2+0.00000001", 5.0, {2.0, 0.0}, 1e-9, 0.1, 0, 1, {2.0, 0.0}, 1e-9, 0.1, 1},
        {"small midpoint, record's value smallest", "Y^2+0.00000001", 1e-9, {2.0, 0.0}, 1.0, 0.1, 0, 1, {0.0, 0.0}, 1e-9, 0.1, 1},
        {"large midpoint", "X^2+Y^2", 5.0, {0.0, 2.0}, 1e-10, 0.1, 1, 2, {0.0, 2.0}, 1e-10, 0.1, 1},
    };
    for (offer const &o : offers) {
        SCOPED_TRACE(o.what);
        std::vector<complex_number> seen;
        law_use inner(parse(o.f));
        law_use f(new counting_law(inner.get(), &seen));
        Root_2D_set set;
        // Placing the record by hand fixes its value and step without evaluating f, so seen counts
        // only what add does.
        set.head = new Root_2D(complex_number(0.0, 0.0), o.record_value, 0.1, nullptr);
        EXPECT_EQ(set.add(f.get(), o.p, o.value, o.step), o.answer);
        EXPECT_EQ(set.size(), o.size);
        // The record that answered is the only one, or the new head.
        Root_2D const *r = set.head;
        EXPECT_EQ(r->point.re, o.kept.re);
        EXPECT_EQ(r->point.im, o.kept.im);
        EXPECT_EQ(r->value, o.kept_value);
        EXPECT_EQ(r->step, o.kept_step);
        // The midpoint costs one evaluation. Points within the steps, or 200 away with steps of
        // 0.1, are settled without one.
        EXPECT_EQ(static_cast<int>(seen.size()), o.evaluations);
    }
}

// The answer has two meanings: a new record gives the size of the set before it was added, an
// absorbed point gives the place of its record counted from the head. The first record is thus
// answered by 0 when added, but by 2 once two newer ones stand before it.
TEST_F(LawTest, RootSetIndexFollowsListOrder) {
    law_use f(parse("X^2+Y^2"));
    Root_2D_set set;
    EXPECT_EQ(set.add(f.get(), complex_number(0.0, 0.0), 0.0, 0.01), 0);
    EXPECT_EQ(set.add(f.get(), complex_number(100.0, 0.0), 0.0, 0.01), 1);
    EXPECT_EQ(set.add(f.get(), complex_number(0.0, 100.0), 0.0, 0.01), 2);
    // Newest first: (0, 100), (100, 0), (0, 0).
    EXPECT_EQ(set.add(f.get(), complex_number(0.001, 0.0), 0.0, 0.01), 2);
    EXPECT_EQ(set.add(f.get(), complex_number(100.0, 0.001), 0.0, 0.01), 1);
    int n = 0;
    // The caller owns the array, which runs in list order. The last point still has re 0 because
    // (0.001, 0), offered with an equal step, did not move its record.
    complex_number *points = set.points(&n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(points[0].im, 100.0);
    EXPECT_EQ(points[1].re, 100.0);
    EXPECT_EQ(points[2].re, 0.0);
    delete[] points;
}

TEST_F(LawTest, Nroot2DFindsEachZeroOfTheRectangleOnce) {
    struct search {
        char const *domain;
        Rectangle rect;
        int plus, minus;  // expected roots at (h, h) and (-h, -h)
    } const searches[] = {
        {"1", Rectangle(-2.0, 2.0, -2.0, 2.0), 1, 1},
        {"X>0", Rectangle(-2.0, 2.0, -2.0, 2.0), 1, 0},
        {"1", Rectangle(0.0, 2.0, 0.0, 2.0), 1, 0},
        {"1", Rectangle(-1.5, 0.5, -3.0, 0.0), 0, 1},
    };
    for (search const &s : searches) {
        SCOPED_TRACE(s.domain);
        law_use f(parse(circle_and_line));
        law_use inside(parse(s.domain));
        law_use divide(parse("0.5"));
        // A value an application stored does not survive the search.
        ROOT_TOL_REACH = 0.3;
        // Starting from -1 shows that the search itself writes the count, also when it is zero.
        int count = -1;
        complex_number *found = Nroot2D(f.get(), inside.get(), divide.get(), s.rect, &count, nullptr, 0);
        std::vector<complex_number> const roots = taken(found, count);
        expect_default_tolerances();
        // Together the total and the two near counts rule out missing zeros, duplicates and stray
        // points.
        EXPECT_EQ(count, s.plus + s.minus);
        EXPECT_EQ(near(roots, h, h, 1e-6), s.plus);
        EXPECT_EQ(near(roots, -h, -h, 1e-6), s.minus);
        for (complex_number const &z : roots) {
            // A root has to pass two tests: lie in the rectangle and have a positive domain law.
            // With X>0 the zero at (-h, -h) is in the rectangle but must not be reported.
            EXPECT_TRUE(s.rect.inside(z));
            EXPECT_GT(inside->evaluateC(z), 0.0);
        }
    }
}

TEST_F(LawTest, Nroot2DWithNothingAcceptedReturnsAnEmptyArray) {
    // This law has its minimum 1 at (0, 0) and no zero, so the search has a minimum to reach but
    // no root to accept.
    law_use f(parse("X^2+Y^2+1"));
    law_use inside(parse("1"));
    law_use divide(parse("0.5"));
    int count = -1;
    complex_number *found = Nroot2D(f.get(), inside.get(), divide.get(), Rectangle(-1.0, 1.0, -1.0, 1.0), &count, nullptr, 0);
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(count, 0);
    delete[] found;
    expect_default_tolerances();
}

TEST_F(LawTest, Nroot2DQuadtreeDepthIsBounded) {
    // A divide law that always asks to divide: the tree stops at its depth bound.
    law_use f(parse(circle_and_line));
    law_use inside(parse("1"));
    law_use divide(parse("-1"));
    int count = -1;
    complex_number *found = Nroot2D(f.get(), inside.get(), divide.get(), Rectangle(-2.0, 2.0, -2.0, 2.0), &count, nullptr, 0);
    std::vector<complex_number> const roots = taken(found, count);
    // Dividing to the bound searches the same two zeros from many cells, so a count of 2 also
    // shows that repeated finds are merged.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(near(roots, h, h, 1e-6), 1);
    EXPECT_EQ(near(roots, -h, -h, 1e-6), 1);
    expect_default_tolerances();
}

TEST_F(LawTest, QuadtreeStopsDividingAtItsDepthBound) {
    law_use f(parse("X^2+Y^2"));
    law_use inside(parse("1"));
    law_use divide(parse("-1"));
    Root_2D_set set;
    Quad_tree tree(Rectangle(-1.0, 1.0, -1.0, 1.0));
    // A cell is filled and searched before it is divided; divide then takes the children through
    // their own searches into the same set.
    tree.fill(f.get(), inside.get());
    tree.mins(f.get(), &set);
    tree.divide(f.get(), inside.get(), divide.get(), &set);
    int depth = 0;
    // Walks down the first child of each cell; a null first child marks a leaf. The root itself is
    // not counted, so depth is the number of divisions along this branch.
    for (Quad_tree const *c = &tree; c->children[0]; c = c->children[0])
        ++depth;
    EXPECT_EQ(depth, quad_tree_max_depth);
    // Every cell found the one minimum (0, 0) or a point outside itself.
    EXPECT_EQ(set.size(), 1);
}

TEST_F(LawTest, QuadtreeDividesDepthFirstInItsOrder) {
    // A divide law asking for one level below the root: the four children, no grandchildren.
    law_use f(parse("(X-0.5)^2+(Y-0.5)^2"));
    law_use inside(parse("X<1.5"));
    law_use divide(parse("3"));
    Root_2D_set set;
    Quad_tree tree(Rectangle(-2.0, 2.0, -2.0, 2.0));
    // A new cell has status -3 until it is filled.
    EXPECT_EQ(tree.status, -3);
    tree.fill(f.get(), inside.get());
    tree.mins(f.get(), &set);
    ASSERT_TRUE(tree.should_divide(f.get(), inside.get(), divide.get()));
    tree.divide(f.get(), inside.get(), divide.get(), &set);
    // The children go round clockwise from the lower left: lower left, upper left, upper right,
    // lower right. Each is 2 by 2, a quarter of the root cell. Code that uses a child's index
    // relies on this order.
    double const lows[4][2] = {{-2.0, -2.0}, {-2.0, 0.0}, {0.0, 0.0}, {0.0, -2.0}};
    for (int i = 0; i < 4; ++i) {
        Quad_tree const *c = tree.children[i];
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->rect.low.re, lows[i][0]);
        EXPECT_EQ(c->rect.low.im, lows[i][1]);
        EXPECT_EQ(c->rect.high.re, lows[i][0] + 2.0);
        EXPECT_EQ(c->rect.high.im, lows[i][1] + 2.0);
        for (Quad_tree *g : c->children)
            EXPECT_EQ(g, nullptr);
    }
    // Only the upper-right child holds the minimum (0.5, 0.5); the root cell found it too.
    EXPECT_EQ(tree.status, 0);
    EXPECT_EQ(tree.children[2]->status, 0);
    EXPECT_EQ(tree.children[0]->status, -4);
    EXPECT_EQ(tree.children[0]->index, -4);
    EXPECT_EQ(tree.children[2]->index, 0);
    EXPECT_EQ(set.size(), 1);
    EXPECT_NEAR(set.head->point.re, 0.5, 1e-9);
    EXPECT_NEAR(set.head->point.im, 0.5, 1e-9);
}

TEST_F(LawTest, QuadtreeCellOutsideTheDomain) {
    law_use f(parse("X^2+Y^2"));
    // The domain starts beyond X = 5 and the cell ends at X = 1, so no point of the cell is
    // inside. It gets status -2, and mins passes that on as the index and adds no root, although f
    // has its zero at the cell's centre.
    law_use inside(parse("X>5"));
    Root_2D_set set;
    Quad_tree cell(Rectangle(-1.0, 1.0, -1.0, 1.0));
    cell.fill(f.get(), inside.get());
    EXPECT_EQ(cell.status, -2);
    cell.mins(f.get(), &set);
    EXPECT_EQ(cell.index, -2);
    EXPECT_EQ(set.size(), 0);
}

TEST_F(LawTest, Nroot2DThatRaisesResetsTheTolerances) {
    law_use f(parse(circle_and_line));
    law_use inside(parse("1"));
    law_use divide(parse("0.5"));
    Rectangle const rect(-2.0, 2.0, -2.0, 2.0);
    // The evaluations of the first search, from the corner, before the quadtree phase.
    std::vector<complex_number> seen;
    {
        law_use counted(new counting_law(f.get(), &seen));
        double value = 0.0, step = 0.0;
        int status = 0;
        // Repeats the first search to learn how many evaluations it takes. Start, step and
        // distance limit must match those Nroot2D uses, or the count no longer tells where that
        // search ends.
        Nmin2D(counted.get(), inside.get(), rect.down_right(), rect.diagonal() / 10.0, rect.diagonal(), &value, &step,
               &status, nullptr);
    }
    ASSERT_GT(seen.size(), 0u);
    // The 20 further evaluations put the error after the first search, in the quadtree phase, when
    // the tolerances have been changed and must be put back.
    law_use raising(new raising_law(f.get(), static_cast<int>(seen.size()) + 20));
    int count = -1;
    EXPECT_EQ(trapped([&] { Nroot2D(raising.get(), inside.get(), divide.get(), rect, &count, nullptr, 0); }), LAW_EVAL);
    expect_default_tolerances();
}

TEST_F(LawTest, Nroot2DFromSeedsAlone) {
    struct seeded {
        char const *what;
        char const *test;  // null for none
        double tol;
        int plus, minus;
    } const cases[] = {
        {"no test law", nullptr, 1e-6, 1, 1},
        {"test law", "(X^2+Y^2-1)^2+(X-Y)^2", 1e-3, 1, 1},
    };
    // The first and third seeds lie near (h, h) and the second near (-h, -h), so three searches
    // must end in two roots.
    complex_number seeds[3] = {complex_number(0.8, 0.6), complex_number(-0.6, -0.8), complex_number(0.75, 0.65)};
    for (seeded const &c : cases) {
        SCOPED_TRACE(c.what);
        law_use f(parse(circle_and_line));
        law_use inside(parse("1"));
        law_use test(c.test ? parse(c.test) : nullptr);
        // The seeded form leaves the tolerances as they are.
        ROOT_TOL_REACH = 0.3;
        int count = -1;
        complex_number *found = Nroot2D(f.get(), inside.get(), Rectangle(-2.0, 2.0, -2.0, 2.0), &count, seeds, 3, test.get());
        std::vector<complex_number> const roots = taken(found, count);
        EXPECT_EQ(ROOT_TOL_REACH, 0.3);
        // The tolerance is shared by the whole program; without this the stored 0.3 would carry
        // over into the next case and later tests.
        set_root_tol_default();
        EXPECT_EQ(count, c.plus + c.minus);
        EXPECT_EQ(near(roots, h, h, c.tol), c.plus);
        EXPECT_EQ(near(roots, -h, -h, c.tol), c.minus);
    }
}

TEST_F(LawTest, Nroot2DSeedsOutsideTheRectangleAreDropped) {
    law_use f(parse(circle_and_line));
    law_use inside(parse("1"));
    // The second seed has negative coordinates and lies outside the rectangle from 0 to 2, as does
    // the zero it would lead to, so only (h, h) is left.
    complex_number seeds[2] = {complex_number(0.8, 0.6), complex_number(-0.6, -0.8)};
    int count = -1;
    complex_number *found = Nroot2D(f.get(), inside.get(), Rectangle(0.0, 2.0, 0.0, 2.0), &count, seeds, 2, nullptr);
    std::vector<complex_number> const roots = taken(found, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(near(roots, h, h, 1e-6), 1);
}
