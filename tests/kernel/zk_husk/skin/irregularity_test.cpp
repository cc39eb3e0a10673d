// Irregularities of a defining curve become discontinuities of the surface.

#include "kernel/kerngeom/intcur/discontinuity_info.h"
#include "kernel/kerngeom/intcur/int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/zk_husk/skin/grid_approx.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_curve_check.h"
#include "tests/kernel/zk_husk/skin/skin_test_support.h"

using namespace skin_test;

namespace {

// Copies the list of one order, so it can be compared whole. An order without entries leaves the
// count 0 and gives an empty vector.
std::vector<double> discs(discontinuity_info const &d, int order) {
    int n = 0;
    double const *v = d.discontinuities(n, order);
    return std::vector<double>(v, v + n);
}

// A polyline over [0, 2] turning at 1: the tangent turns there.
bs3_curve kinked() {
    // Degree 1 with 3 points needs 5 knots. The first leg runs along x and the second along y, so
    // the direction jumps at the single inner knot.
    position P[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    double k[5] = {0, 0, 1, 2, 2};
    return bs3_curve_from_ctrlpts(1, 0, 0, 0, 3, P, nullptr, 1e-6, 5, k, 1e-10);
}

// A cubic over [0, 2] with a double knot at 1.5: C1 there, its curvature jumping.
bs3_curve curvature_jump() {
    // A double knot in a cubic leaves 3 − 2 = 1 continuous derivative, so the tangent is kept at
    // 1.5 and the second derivative is free to jump. The 10 knots are 6 points + 3 + 1.
    position P[6] = {{0, 0, 0}, {0.5, 0, 0}, {1, 0.2, 0}, {1.5, 0.2, 0}, {1.8, 0.2, 0}, {2, 1, 0}};
    double k[10] = {0, 0, 0, 0, 1.5, 1.5, 2, 2, 2, 2};
    return bs3_curve_from_ctrlpts(3, 0, 0, 0, 6, P, nullptr, 1e-6, 10, k, 1e-10);
}

// A definition over a B-spline whose range enquiry raises when asked to.
class raising_cur : public int_cur {
public:
    // Off at first, so a curve can be built on the definition normally; the test switches it on
    // just for the call it examines.
    mutable int raise = 0;
    raising_cur() {}
    explicit raising_cur(bs3_curve c) : int_cur(c, 0.0, NULL_REF, NULL_REF, nullptr, nullptr) {}
    // The number is assigned at the first call and kept, so all objects of the class report the
    // same type.
    static int id() {
        static int const number = assign_subtype_number();
        return number;
    }
    int type() const override { return id(); }
    char const *type_name() const override { return "testraisingcur"; }
    subtrans_object *copy() const override { return new raising_cur(*this); }
    void debug(char const *leader, int brief, FILE *fp) const override { debug_data(leader, brief, fp); }
    // The new definition is made empty for split_int_cur to fill. If that reports no split,
    // nothing uses it and it is freed here.
    void split(double t, position const &pos, int_cur **const pieces) override {
        raising_cur *made = new raising_cur;
        if (!split_int_cur(t, pos, made, pieces))
            delete made;
    }
    interval param_range(box const &region = NULL_REF) const override {
        if (raise)
            sys_error(errorsys_error("MATH_DOMAIN"));
        return int_cur::param_range(region);
    }
};

}  // namespace

TEST_F(SkinTest, IrregularitiesOfACurveBecomeDiscontinuities) {
    // The expected values are fractions of the curve's range [0, 2]: the kink at 1 gives 0.5 and
    // the jump at 1.5 gives 0.75. A kink is entered under order 1 only, a curvature jump under
    // order 2 only.
    struct case_ {
        char const *what;
        bs3_curve (*make)();
        std::vector<double> first, second;
    } const cases[] = {
        {"a tangent kink at 1", kinked, {0.5}, {}},
        {"a curvature jump at 1.5", curvature_jump, {}, {0.75}},
    };
    for (case_ const &c : cases) {
        SCOPED_TRACE(c.what);
        intcurve ic(c.make(), 0.0);
        discontinuity_info d;
        add_curve_irregularities(ic, d);
        EXPECT_EQ(discs(d, 1), c.first);
        EXPECT_EQ(discs(d, 2), c.second);
        EXPECT_EQ(discs(d, 3), std::vector<double>{});
    }
}

TEST_F(SkinTest, IrregularityKindsGoInUnderTheirOrders) {
    // The curve's own range [0, 2]; the record at 0.5 becomes 0.25.
    intcurve ic(kinked(), 0.0);
    // Kinds 0 and 1 go in under order 1, kinds 2 and 3 under order 2. Any other value, a negative
    // one included, is passed over without an error.
    struct case_ {
        int kind;
        int order;  // 0: not added
    } const cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 0}, {5, 0}, {-1, 0}};
    for (case_ const &c : cases) {
        SCOPED_TRACE(c.kind);
        // A chain of one record on the stack. Applying must not free it; freeing belongs to
        // add_curve_irregularities, which makes its own chain.
        bs3_curve_irregularity r{0.5, c.kind, nullptr};
        discontinuity_info d;
        apply_curve_irregularities(ic, &r, d);
        for (int order = 1; order <= 3; ++order)
            EXPECT_EQ(discs(d, order), order == c.order ? std::vector<double>{0.25} : std::vector<double>{});
    }
}

TEST_F(SkinTest, IrregularitiesAreNormalisedByTheCurvesOwnRange) {
    // The B-spline keeps [0, 2]; the curve's range is moved to [4, 8] (a record at B-spline
    // parameter 6 of that range sits at fraction 0.5).
    intcurve ic(kinked(), 0.0);
    ic.reparam(4, 8);
    ASSERT_EQ(ic.param_range().start_pt(), 4.0);
    // The fraction is (6 − 4) / (8 − 4) = 0.5. Dividing by the B-spline's own range [0, 2] would
    // give 3, which is no fraction of the curve.
    bs3_curve_irregularity r{6, 0, nullptr};
    discontinuity_info d;
    apply_curve_irregularities(ic, &r, d);
    EXPECT_EQ(discs(d, 1), std::vector<double>{0.5});
}

TEST_F(SkinTest, AnErrorWhileApplyingFreesTheChainAndArrivesUnchanged) {
    // The pointer is kept beside the curve that uses the definition, so that raising can be
    // switched on and off from here.
    raising_cur *def = new raising_cur(kinked());
    intcurve ic(def);
    // Finding the irregularities does not fail; turning them into fractions asks for the curve's
    // range, and that raises while the chain exists.
    def->raise = 1;
    discontinuity_info d;
    EXPECT_EQ(trapped([&] { add_curve_irregularities(ic, d); }), errorsys_error("MATH_DOMAIN"));
    def->raise = 0;
    // The kink was found but never recorded: the error came before anything was added to d.
    EXPECT_EQ(discs(d, 1), std::vector<double>{});
}
