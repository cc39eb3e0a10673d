#include <math.h>

#include <vector>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/curve_function.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "tests/kernel/bounded/bounded_test_support.h"

using namespace bounded_test;

namespace {

// One coordinate of the curve point; its zeros on a circle are known.
class coord_function : public CURVE_FUNCTION {
public:
    int axis;
    int fail_next = 0;               // this many evaluations yield nothing
    std::vector<double> piece_ends;  // the pieces handed on, as parameter pairs
    coord_function(BOUNDED_CURVE *bc, int ax) : CURVE_FUNCTION(bc, resabs), axis(ax) {}
    CURVE_FVAL *curve_fval(CVEC &P) override {
        if (fail_next > 0) {
            --fail_next;
            return nullptr;
        }
        P.prepare_data(2);
        cval_.overwrite_cvec(P, P.P().coordinate(axis), P.Pt().component(axis), P.Ptt().component(axis),
                             FVAL_OTHER);
        return &cval_;
    }
    void prepare_interval(FVAL &a, FVAL &b, int open) override {
        if (open == 1 && !is_null_ref(b)) {
            piece_ends.push_back(a.t());
            piece_ends.push_back(b.t());
        }
        CURVE_FUNCTION::prepare_interval(a, b, open);
    }
    CURVE_FVAL *value_at(double t, int side) {
        CVEC p(bcu(), t, side);
        return static_cast<CURVE_FVAL *>(curve_fval(p)->copy());
    }
    std::vector<double> roots() const {
        std::vector<double> r;
        for (ROOT *x = first_root(); x; x = x->next())
            r.push_back(x->t());
        return r;
    }
};

ellipse unit_circle() { return ellipse(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0); }

}  // namespace

TEST_F(BoundedTest, SeekFindsCircleCoordinateZeros) {
    ellipse circle = unit_circle();
    BOUNDED_CURVE bc(&circle, interval(-3.0, 3.0));
    coord_function f(&bc, 0);  // x = cos t
    CURVE_FVAL *a = f.value_at(-3.0, 1), *b = f.value_at(3.0, -1);
    f.seek(*a, *b, 0);
    std::vector<double> r = f.roots();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r[0], -HALF_PI_FULL, 1e-6);
    EXPECT_NEAR(r[1], HALF_PI_FULL, 1e-6);
    EXPECT_EQ(f.first_root()->entry_type(), ROOT_NOT_POSITIVE);
    EXPECT_EQ(f.first_root()->leave_type(), ROOT_POSITIVE);
    // Every piece turns the tangent by at most about 0.4.
    for (size_t i = 0; i + 1 < f.piece_ends.size(); i += 2)
        EXPECT_LE(f.piece_ends[i + 1] - f.piece_ends[i], 0.4 / 0.92 + 1e-9);
    delete a;
    delete b;
}

TEST_F(BoundedTest, SeekWithPieceCountLimitsPieces) {
    helix_curve line(1.0, 1000.0, interval(0.0, 10.0));  // nearly straight: turning never limits
    BOUNDED_CURVE bc(&line, interval(0.0, 10.0));
    coord_function f(&bc, 0);
    CURVE_FVAL *a = f.value_at(0.0, 1), *b = f.value_at(10.0, -1);
    f.seek(*a, *b, 5);
    ASSERT_GE(f.piece_ends.size(), 10u);
    for (size_t i = 0; i + 1 < f.piece_ends.size(); i += 2)
        EXPECT_LE(f.piece_ends[i + 1] - f.piece_ends[i], 2.0 + 1e-12);
    std::vector<double> r = f.roots();  // cos t on [0, 10]: π/2, 3π/2, 5π/2
    ASSERT_EQ(r.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(r[i], (2 * i + 1) * HALF_PI_FULL, 1e-6);
    delete a;
    delete b;
}

TEST_F(BoundedTest, SeekMaximumOfCoordinate) {
    ellipse circle = unit_circle();
    BOUNDED_CURVE bc(&circle, interval(-3.0, 3.0));
    coord_function f(&bc, 1);  // y = sin t, largest 1 at π/2
    CURVE_FVAL *a = f.value_at(-3.0, 1), *b = f.value_at(3.0, -1);
    FVAL *m = f.seek_maximum(*a, *b, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->t(), HALF_PI_FULL, 1e-5);
    EXPECT_NEAR(m->value(), 1.0, 1e-9);
    delete m;
    delete a;
    delete b;
}

TEST_F(BoundedTest, SeekTowardsParameter) {
    ellipse circle = unit_circle();
    BOUNDED_CURVE bc(&circle, interval(-3.0, 3.0));
    struct Case {
        double from, to;
        int skip;
        double root;
        bool kinds;  // a root at the start has no side before it
    } const cases[] = {
        {-3.0, 3.0, 0, -HALF_PI_FULL, true},
        {3.0, -3.0, 0, HALF_PI_FULL, true},             // backwards: the root nearest the start
        {0.5, -3.0, 0, -HALF_PI_FULL, true},
        {-HALF_PI_FULL, 3.0, 0, -HALF_PI_FULL, false},  // a root at the start counts...
        {-HALF_PI_FULL, 3.0, 1, HALF_PI_FULL, true},    // ...unless skipped
    };
    for (Case const &k : cases) {
        coord_function f(&bc, 0);
        CURVE_FVAL *a = f.value_at(k.from, 0);
        f.seek(*a, k.to, k.skip);
        struct del {
            CURVE_FVAL *p;
            ~del() { delete p; }
        } gone{a};
        ASSERT_NE(f.first_root(), nullptr) << k.from << " " << k.skip;
        ROOT *r = f.first_root();
        // The root's point is the true curve point whatever the direction.
        EXPECT_NEAR((double)static_cast<CURVE_FVAL *>(r->fval())->cvec().t(), k.root, 1e-6);
        // Kinds as seen with increasing parameter: cos rises through -π/2, falls through π/2.
        bool const rising = k.root < 0;
        if (!k.kinds)
            continue;
        EXPECT_EQ(r->entry_type(), rising ? ROOT_NOT_POSITIVE : ROOT_POSITIVE);
        EXPECT_EQ(r->leave_type(), rising ? ROOT_POSITIVE : ROOT_NOT_POSITIVE);
        EXPECT_EQ(f.backwards(), 0);
    }
}

TEST_F(BoundedTest, SeekStepsOverCollapsedStep) {
    ellipse circle = unit_circle();
    BOUNDED_CURVE bc(&circle, interval(-3.0, 3.0));
    coord_function f(&bc, 0);
    CURVE_FVAL *a = f.value_at(-2.0, 0);
    // Every evaluation of the first step yields nothing, so the step collapses just before
    // the root at -π/2; the root must still be found.
    f.fail_next = 100;
    f.seek(*a, 3.0, 0);
    ASSERT_NE(f.first_root(), nullptr);
    EXPECT_NEAR(f.first_root()->t(), -HALF_PI_FULL, 1e-6);
    delete a;
}

TEST_F(BoundedTest, FvalsEqualInModelSpace) {
    helix_curve h(1.0, 0.0, interval(0.0, 10.0));
    BOUNDED_CURVE bc(&h, interval(0.0, 10.0));
    coord_function f(&bc, 0);
    CURVE_FVAL *a = f.value_at(1.0, 0), *far = f.value_at(2.5, 0), *near = f.value_at(1.0 + 1e-8, 0);
    EXPECT_FALSE(f.fvals_equal(*a, *far));
    EXPECT_TRUE(f.fvals_equal(*a, *near));
    EXPECT_FALSE(f.fvals_equal(*a, 1.0 + 1e-4));
    EXPECT_TRUE(f.fvals_equal(*a, 1.0 + 1e-7));
    EXPECT_TRUE(f.fvals_equal(1.0 - 1e-7, *a));
    EXPECT_EQ(f.period(), null);
    delete a;
    delete far;
    delete near;
    ellipse circle = unit_circle();
    BOUNDED_CURVE whole(&circle, interval(-PI, PI));
    coord_function g(&whole, 0);
    EXPECT_EQ(g.period(), circle.param_period());
}
