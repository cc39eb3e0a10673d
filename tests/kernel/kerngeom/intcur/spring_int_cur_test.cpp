// Spring curves of variable-radius blends, against a test blend whose slices are closed forms:
// evaluation of either edge, the failures that give -1, the parameter of a point, copies and
// splits, the saved forms of both ids with their restores, and the fitter.
#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/cvec.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/spring_int_cur.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerngeom/splsur/blend_test_support.h"

namespace {

using namespace blend_test;

// The springs in closed form: left L(t) = (t, 1 + 0.1 t^2, 0.5 sin t), right
// R(t) = (t, -1 - 0.2 t, cos t).
position left_spring(double t) { return position(t, 1 + 0.1 * t * t, 0.5 * sin(t)); }
// The k-th derivative of left_spring. The default branch is the third derivative and is right for
// k = 3 alone, so callers keep k within 1 to 3.
vector left_d(double t, int k) {
    switch (k) {
    case 1: return vector(1, 0.2 * t, 0.5 * cos(t));
    case 2: return vector(0, 0.2, -0.5 * sin(t));
    default: return vector(0, 0, -0.5 * cos(t));
    }
}
position right_spring(double t) { return position(t, -1 - 0.2 * t, cos(t)); }
// The k-th derivative of right_spring, with the same rule that k stays within 1 to 3. The y term
// is linear, so it drops out from the second derivative on.
vector right_d(double t, int k) {
    switch (k) {
    case 1: return vector(1, -0.2, -sin(t));
    case 2: return vector(0, 0, -cos(t));
    default: return vector(0, 0, sin(t));
    }
}

// Declared ahead because the constructor of spring_shape_cur calls it, while its body stands
// further down.
bs3_curve spring_fit(bool left);

// A spring as a curve evaluated in closed form, on which the slices' curve contacts sit.
class spring_shape_cur : public int_cur {
public:
    bool left;
    explicit spring_shape_cur(bool l) : left(l) {
        // The base class gets the B-spline as its approximation, but evaluate below never reads
        // it, so the error of the fit does not reach the contacts.
        cur_data = spring_fit(l);
        fitol_data = 1e-6;
    }
    // The flag must be copied along with the base, since evaluate chooses its formulas by it.
    spring_shape_cur(spring_shape_cur const &o) : int_cur(o), left(o.left) {}
    int type() const override { return 9105; }
    char const *type_name() const override { return "testspringshape"; }
    subtrans_object *copy() const override { return new spring_shape_cur(*this); }
    void debug(char const *, int, FILE *) const override {}
    void split(double, position const &, int_cur **const) override {}
    void save_data() const override { int_cur::save_data(); }
    // Writes the point and the derivatives that have a slot, and returns how many orders it
    // covered, held within 0 to 3: nd = 4 gives 3 and leaves the fourth slot alone. The side is
    // ignored because the formulas are smooth.
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side = evaluate_curve_unknown) const override {
        // Callers may pass NULL_REF for the point when they want derivatives only.
        if (!is_null_ref(P))
            P = left ? left_spring(t) : right_spring(t);
        int const n = nd < 0 ? 0 : nd > 3 ? 3 : nd;
        for (int k = 1; k <= n; ++k)
            if (derivs && derivs[k - 1])
                *derivs[k - 1] = left ? left_d(t, k) : right_d(t, k);
        return n;
    }
    int accurate_derivs(interval const & = NULL_REF) const override { return 3; }
};

// Both springs with the bounded curves that the slices' contacts run on.
struct spring_contacts {
    // The curves are declared before the bounded curves, because members are built in declaration
    // order and the bounded curves are given the addresses of these two.
    intcurve left_cu, right_cu;
    BOUNDED_CURVE left_bc, right_bc;
    spring_contacts()
        : left_cu(new spring_shape_cur(true)), right_cu(new spring_shape_cur(false)),
          left_bc(&left_cu, interval(0, 8)), right_bc(&right_cu, interval(0, 8)) {}
};

// A variable-radius blend of the tests' own: its slices come from the springs above, with at
// most `levels` derivative levels, and none above v = 8.
class test_var_blend : public var_blend_spl_sur {
    // The copy constructor below does not name this member, so a copy runs this initializer again
    // and gets contacts of its own instead of sharing the source's.
    std::shared_ptr<spring_contacts> contacts_ = std::make_shared<spring_contacts>();

public:
    // The cap that set_save_slice puts on num_derivs. A test lowers it to make a slice too shallow
    // for the derivatives asked.
    int levels = 3;
    // The two surfaces become the supports, left first, and v runs over [0, 8], the range of the
    // contact curves. The temporary line given as the third argument is freed once the base
    // constructor has returned.
    test_var_blend(surface const &left, surface const &right)
        : var_blend_spl_sur(new blend_support_surface(left, nullptr), new blend_support_surface(right, nullptr),
                            *std::unique_ptr<straight>(limited_line(position(0, 0, 0), x_axis, -10, 10)),
                            interval(0, 8), 1.0, 1.0, nullptr, nullptr, nullptr, CLOSURE_OPEN, CLOSURE_OPEN) {}
    test_var_blend(test_var_blend const &o) : var_blend_spl_sur(o), levels(o.levels) {}

    // Fills the slice that save_slice points to, for the plane at v, and returns 1, or returns 0
    // if there is none. The slice is cleared before v is tested, so a failure leaves it empty and
    // not holding the values of an earlier v.
    int set_save_slice(double v, int n, v_bl_contacts *, int, int) const override {
        v_bl_contacts &slice_ = *save_slice;
        slice_ = v_bl_contacts();
        // Only the upper end is tested. The tests use 9.0 and 9.5 to ask for a slice that does not
        // exist.
        if (v > 8.0)
            return 0;
        slice_.v = v;
        // The smaller of what is asked and what is allowed: with levels = 1 and n = 2 this gives
        // 1. The derivative fields below are filled to the third order regardless, so this count
        // alone tells a reader how far to rely on them.
        slice_.num_derivs = n < levels ? n : levels;
        // Each contact is placed at parameter v of its spring, so the spring's parameter and the
        // blend's v are the same number. The tests rely on this when they compare at equal t.
        slice_.left_cvec = new CVEC(&contacts_->left_bc, v);
        slice_.right_cvec = new CVEC(&contacts_->right_bc, v);
        slice_.left_set = slice_.right_set = 1;
        slice_.left_dv = left_d(v, 1);
        slice_.left_dvv = left_d(v, 2);
        slice_.left_dvvv = left_d(v, 3);
        slice_.right_dv = right_d(v, 1);
        slice_.right_dvv = right_d(v, 2);
        slice_.right_dvvv = right_d(v, 3);
        slice_.left_rad = slice_.right_rad = 1.0;
        return 1;
    }
    // Nothing is left to do here, because set_save_slice already stores all three orders.
    void slice_derivs(int, v_bl_contacts *) const override {}
    v_bl_contacts *eval_springs(curve const &, int, int, v_bl_contacts *, int, int) const override { return nullptr; }
    int type() const override { return 9103; }
    char const *type_name() const override { return "testvarblend"; }
    subtrans_object *copy() const override { return new test_var_blend(*this); }
    void debug(char const *, int, FILE *) const override {}
    // A ruled surface between the springs, with u = 0 on the left one and u = 1 on the right. At u
    // = 0.5, v = 0 the ends are (0, 1, 0) and (0, -1, 1), which gives (0, 0, 0.5).
    int evaluate(par_pos const &uv, position &P, vector **d = nullptr, int nd = 0,
                 evaluate_surface_quadrant = evaluate_surface_unknown) const override {
        double const u = uv.u, v = uv.v;
        if (!is_null_ref(P))
            P = left_spring(v) + u * (right_spring(v) - left_spring(v));
        // The first-order slot holds two vectors, the u derivative and then the v derivative. The
        // u derivative is the chord between the springs, as the surface is linear in u.
        if (nd >= 1 && d && d[0]) {
            d[0][0] = right_spring(v) - left_spring(v);
            d[0][1] = left_d(v, 1) + u * (right_d(v, 1) - left_d(v, 1));
        }
        // Orders above the first are not written, so a request for 2 or more reports 1.
        return nd > 1 ? 1 : nd;
    }
    int accurate_derivs(par_box const & = NULL_REF) const override { return 1; }
    double blend_total_angle(position const &, unit_vector const &, vector const &, vector const &, double &,
                             double &) const override {
        return 0.0;
    }
    double blend_angle(unit_vector const &, vector const &, vector const &, double &, double &) const override {
        return 0.0;
    }
    // Records v and marks the three counts with -1; no section geometry is produced.
    void compute_section(double v, int, int, int, blend_section &rec, int) const override {
        rec.v = v;
        rec.spine_count = rec.spine_count2 = rec.support_count = -1;
    }
};

// The planes tell the two supports apart by position and normal. The springs do not stay on them:
// the left one has y = 1 at t = 0 but y = 1.4 at t = 2.
plane const left_plane(position(0, 1, 0), unit_vector(0, 1, 0));
plane const right_plane(position(0, -1, 0), unit_vector(0, -1, 0));

// A B-spline through the spring over [0, 8].
bs3_curve spring_fit(bool left) {
    // 33 points over [0, 8] are 0.25 apart. The knot array has n + 4 = 37 entries: the parameters
    // fill places 2 to 34, and the two extra places at each end repeat the end value, making 0 and
    // 8 threefold.
    int const n = 33;
    std::vector<position> pts(n);
    std::vector<double> knots(n + 4);
    for (int i = 0; i < n; ++i) {
        double const t = 8.0 * i / (n - 1);
        pts[i] = left ? left_spring(t) : right_spring(t);
        knots[i + 2] = t;
    }
    knots[0] = knots[1] = 0.0;
    knots[n + 2] = knots[n + 3] = 8.0;
    // The exact tangents at 0 and 8 fix the two end conditions that the points leave open.
    return bs3_curve_interp_knots(n, pts.data(), knots.data(), left ? left_d(0, 1) : right_d(0, 1),
                                  left ? left_d(8, 1) : right_d(8, 1));
}

class SpringIntCurTest : public SplsurTest {};

// A spring curve whose safe range a test can narrow, and whose approximation it can read.
struct open_spring : spring_int_cur {
    using spring_int_cur::spring_int_cur;
    // Sets the range directly, so a test can tell which ways of copying carry it over.
    void narrow(interval const &r) { safe_range = r; }
    static bs3_curve approximation(int_cur const &c) { return static_cast<open_spring const &>(c).cur_data; }
};

TEST_F(SpringIntCurTest, EvaluatesTheContactOfEitherEdge) {
    spline const blend(new test_var_blend(left_plane, right_plane));
    for (int left : {1, 0}) {
        SCOPED_TRACE(left);
        // The blend goes in as surface 1, because evaluation takes its slices from there; the
        // support plane is surface 2. The last argument is the edge flag, 1 for left and 0 for
        // right.
        spring_int_cur c(spring_fit(left), 1e-6, blend, left ? left_plane : right_plane, nullptr, nullptr, left);
        EXPECT_EQ(c.is_left(), left);
        EXPECT_EQ(c.accurate_derivs(), 3);
        // These parameters are points that spring_fit interpolates, so the position alone could
        // also come from the fit. The higher derivatives, held to 1e-14, can be met only from the
        // slice.
        for (double t : {0.0, 1.5, 6.0})
            for (evaluate_curve_side side : {evaluate_curve_unknown, evaluate_curve_above, evaluate_curve_below})
                for (int nd : {0, 1, 3, 4}) {
                    position P;
                    vector d[4];
                    vector *slots[4] = {&d[0], &d[1], &d[2], &d[3]};
                    int const got = c.evaluate(t, P, slots, nd, side);
                    // Asking for four is not a failure: the request is cut to the three that the
                    // curve offers. Compare the thin blend below, where the slice itself falls
                    // short and the answer is -1.
                    EXPECT_EQ(got, nd > 3 ? 3 : nd);
                    expect_near(P, left ? left_spring(t) : right_spring(t), 1e-14, "point");
                    for (int k = 1; k <= got; ++k)
                        expect_near(d[k - 1], left ? left_d(t, k) : right_d(t, k), 1e-14, "derivative");
                }
        // No slice: -1 and nothing written.
        position P(7, 7, 7);
        vector d1(9, 9, 9);
        vector *slots[1] = {&d1};
        EXPECT_EQ(c.evaluate(9.0, P, slots, 1), -1);
        expect_near(P, position(7, 7, 7), 0.0, "untouched");
        expect_near(d1, vector(9, 9, 9), 0.0, "untouched");
    }
    // Too few levels in the slice.
    test_var_blend *few = new test_var_blend(left_plane, right_plane);
    few->levels = 1;
    spline const thin(few);
    spring_int_cur c(spring_fit(true), 1e-6, thin, left_plane, nullptr, nullptr, 1);
    position P(7, 7, 7);
    vector d[2] = {vector(9, 9, 9), vector(9, 9, 9)};
    vector *slots[2] = {&d[0], &d[1]};
    // The slice offers min(2, 1) = 1 level while two are wanted, so the whole call fails and even
    // the point stays unwritten. One derivative from the same blend succeeds two lines on.
    EXPECT_EQ(c.evaluate(2.0, P, slots, 2), -1);
    expect_near(P, position(7, 7, 7), 0.0, "untouched");
    EXPECT_EQ(c.evaluate(2.0, P, slots, 1), 1);
    // Surface 1 not a variable-radius blend (a damaged or foreign record).
    spring_int_cur foreign(spring_fit(true), 1e-6, left_plane, right_plane, nullptr, nullptr, 1);
    EXPECT_EQ(foreign.evaluate(2.0, P, slots, 1), -1);
}

TEST_F(SpringIntCurTest, ParamStartsFromTheInversionOfTheApproximation) {
    spline const blend(new test_var_blend(left_plane, right_plane));
    spring_int_cur c(spring_fit(true), 1e-6, blend, left_plane, nullptr, nullptr, 1);
    for (double t : {0.5, 3.0, 7.25}) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(c.param(left_spring(t)), t, 1e-8);
        // A guess that is off by 0.05 must lead to the same parameter as no guess at all.
        EXPECT_NEAR(c.param(left_spring(t), parameter(t + 0.05)), t, 1e-8);
        // The curvature at the point is the exact one's.
        vector const d1 = left_d(t, 1), d2 = left_d(t, 2);
        // Here * between vectors is the cross product. The formula gives the part of d2 across d1,
        // over the squared speed: at t = 0, d1 = (1, 0, 0.5) and d2 = (0, 0.2, 0) give 0.2 / 1.25,
        // that is (0, 0.16, 0).
        vector const k = (d1 * d2) * d1 / pow(d1.len(), 4);
        expect_near(c.point_curvature(left_spring(t)), k, 1e-6, "curvature");
    }
}

TEST_F(SpringIntCurTest, CopyDropsTheSafeRangeWhereTheCopyConstructorKeepsIt) {
    spline const blend(new test_var_blend(left_plane, right_plane));
    open_spring c(spring_fit(false), 1e-6, blend, right_plane, nullptr, nullptr, 0);
    c.narrow(interval(1, 5));
    ASSERT_EQ(c.safe_range_of(), interval(1, 5));
    spring_int_cur kept(static_cast<spring_int_cur const &>(c));
    EXPECT_EQ(kept.safe_range_of(), interval(1, 5));
    EXPECT_EQ(kept.is_left(), 0);
    // copy() returns the base type, hence the cast. No use has been counted on the new object, so
    // the unique_ptr may delete it directly.
    std::unique_ptr<spring_int_cur> made(static_cast<spring_int_cur *>(c.copy()));
    EXPECT_TRUE(made->safe_range_of().infinite());
    EXPECT_EQ(made->is_left(), 0);
    // One has an infinite safe range and the other [1, 5], so equality takes no account of that
    // range.
    EXPECT_TRUE(*made == c);
    // A split keeps the side on both pieces.
    spring_int_cur whole(spring_fit(false), 1e-6, blend, right_plane, nullptr, nullptr, 0);
    int_cur *pieces[2] = {nullptr, nullptr};
    whole.split(4.0, right_spring(4.0), pieces);
    for (int_cur *p : pieces) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(static_cast<spring_int_cur *>(p)->is_left(), 0);
    }
    // The split may hand back the curve itself as one of the pieces. That one lives on the stack
    // and must not be deleted.
    for (int_cur *p : pieces)
        if (p != &whole)
            delete p;
}

TEST_F(SpringIntCurTest, SavedFormsAndTheirRestores) {
    // Surfaces a restore can read: the curve between two planes.
    struct vcase {
        // The cases lie on both sides of the change at 108: from there on the id is blndsprngcur
        // and the edge is a word, below it the id is blndedgecur and the edge is an integer.
        int version;
        char const *id;
    };
    for (int left : {1, 0})
        for (vcase const vc : {vcase{300, "blndsprngcur"}, vcase{108, "blndsprngcur"}, vcase{107, "blndedgecur"},
                               vcase{106, "blndedgecur"}}) {
            SCOPED_TRACE(testing::Message() << "left " << left << " version " << vc.version);
            spring_int_cur c(spring_fit(left), 1e-6, left_plane, right_plane, nullptr, nullptr, left);
            // The type name depends on the save version, so the version has to be set before it is
            // asked.
            set_versions(vc.version);
            EXPECT_STREQ(c.type_name(), vc.id);
            std::string const text = saved_text(vc.version, [&] { c.save_data(); });
            std::string const want = saved_text(vc.version, [&] {
                // The qualified call writes the base part only, without virtual dispatch. What the
                // spring curve adds after it is just the edge and a line end.
                c.int_cur::save_data();
                if (vc.version >= 108)
                    write_logical(left, "right", "left");
                else
                    write_int(left);
                write_newline(1);
            });
            EXPECT_EQ(text, want);
            if (vc.version >= 108) {
                EXPECT_NE(text.find(left ? "left" : "right"), std::string::npos);
            }
            // Back through the restore of its own id.
            set_versions(vc.version);
            text_file f;
            c.save_data();
            f.bytes();
            // save_data writes no id, so the test has to pick the restore that fits the version.
            // The route by id is tried in the next loop.
            std::unique_ptr<subtype_object> back(vc.version >= 108 ? restore_spring_int_cur()
                                                                   : restore_old_bl_edge_int_cur());
            ASSERT_NE(back, nullptr);
            spring_int_cur const *r = static_cast<spring_int_cur const *>(back.get());
            EXPECT_EQ(r->is_left(), left);
            EXPECT_TRUE(*r == c);
        }
    // Through the subtype table by the id.
    for (int version : {300, 107}) {
        SCOPED_TRACE(version);
        // A left-hand fit is saved with flag 0 on purpose: the edge must come back from the record
        // and not be worked out from the shape.
        intcurve const ic(new spring_int_cur(spring_fit(true), 1e-6, left_plane, right_plane, nullptr, nullptr, 0));
        set_versions(version);
        text_file f;
        // The table is set up and emptied around the save, and again around the restore, so
        // nothing registered while writing can help the reading.
        init_subtype_io_table();
        ic.get_int_cur().save();
        empty_subtype_io_table();
        std::string const text = f.bytes();
        EXPECT_NE(text.find(version >= 108 ? "blndsprngcur" : "blndedgecur"), std::string::npos);
        init_subtype_io_table();
        subtype_object *back = dispatch_restore_subtype("cur", nullptr, 0);
        // The use is taken before the table lets its own go.
        if (back)
            back->add_ref();
        empty_subtype_io_table();
        ASSERT_NE(back, nullptr);
        // Both ids lead to the same class, whichever version wrote the record.
        EXPECT_EQ(back->type(), spring_int_cur::id());
        EXPECT_EQ(static_cast<spring_int_cur const *>(back)->is_left(), 0);
        // Gives back the use taken above, which was keeping the object alive after the table was
        // emptied.
        back->remove_ref();
    }
    // Below 106 with the option on: an exact curve.
    option_header *o = find_option("save_unknown_subtype_as_approx");
    ASSERT_NE(o, nullptr);
    // The option is global, so the pop after the save is needed to keep later tests from seeing
    // it. The null check comes before the push, and nothing in between can leave the test early.
    o->push(1);
    intcurve const ic(new spring_int_cur(spring_fit(true), 1e-6, left_plane, right_plane, nullptr, nullptr, 1));
    set_versions(105);
    std::string text;
    {
        text_file f;
        init_subtype_io_table();
        ic.get_int_cur().save();
        empty_subtype_io_table();
        text = f.bytes();
    }
    o->pop();
    // rfind with position 0 matches only at the very start, so this asks for a prefix.
    EXPECT_EQ(text.rfind("{ exactcur ", 0), 0u) << text;
}

TEST_F(SpringIntCurTest, DebugNamesTheEdge) {
    spring_int_cur c(spring_fit(true), 1e-6, left_plane, right_plane, nullptr, nullptr, 1);
    spring_int_cur r(spring_fit(false), 1e-6, left_plane, right_plane, nullptr, nullptr, 0);
    std::string const lt = written([&](FILE *fp) { c.debug("> ", 0, fp); });
    std::string const rt = written([&](FILE *fp) { r.debug("> ", 0, fp); });
    // The first line carries no leader; the lines after it begin with the one passed in.
    EXPECT_EQ(lt.rfind("blend edge curve\n> ", 0), 0u) << lt;
    EXPECT_NE(lt.find("\n> left edge of blend"), std::string::npos) << lt;
    EXPECT_NE(rt.find("\n> right edge of blend"), std::string::npos) << rt;
}

TEST_F(SpringIntCurTest, TheFitterTakesTheSideOfItsSupport) {
    spline const blend(new test_var_blend(left_plane, right_plane));
    for (int left : {1, 0}) {
        SCOPED_TRACE(left);
        // Nine points at t = 0, 1, ... 8, whose parameter is also the v of the blend.
        int const n = 9;
        std::vector<position> pts(n);
        std::vector<vector> dirs(n);
        std::vector<par_pos> uv1(n), uv2(n);
        std::vector<double> params(n);
        for (int i = 0; i < n; ++i) {
            double const t = i;
            params[i] = t;
            pts[i] = left ? left_spring(t) : right_spring(t);
            dirs[i] = left ? left_d(t, 1) : right_d(t, 1);
            uv1[i] = par_pos(left ? 1.0 : 0.0, t);
            uv2[i] = par_pos(0.0, 1.0);
        }
        // No edge flag is passed. The fitter has to find the side from the support plane it is
        // given, and left_edge() below shows its choice.
        spring_int_interp fit(blend, left ? left_plane : right_plane, 7, n, pts.data(), dirs.data(), 1e-5,
                              uv1.data(), uv2.data());
        EXPECT_EQ(fit.kept(), 7);
        EXPECT_EQ(fit.left_edge(), left == 1);
        // A true point from the slice at the point's own parameter, whatever the tolerance.
        point_data pd(2);
        // Halfway between the data points at 2 and 3, so the expected point is none of those
        // handed in.
        pd.param = 2.5;
        fit.true_point(1e-3, pd);
        expect_near(pd.point, left ? left_spring(2.5) : right_spring(2.5), 1e-14, "point");
        vector const d = left ? left_d(2.5, 1) : right_d(2.5, 1);
        // The derivative comes back in two parts, its length here and its unit direction on the
        // next line.
        EXPECT_NEAR(pd.magnitude, d.len(), 1e-14);
        expect_near(vector(pd.direction), normalise(d), 1e-14, "direction");
        // The u of the first pair and the whole second pair equal the constants given in uv1 and
        // uv2; the first v is the point's own parameter.
        EXPECT_EQ(pd.uv[0].u, left ? 1.0 : 0.0);
        EXPECT_EQ(pd.uv[0].v, 2.5);
        EXPECT_EQ(pd.uv[1].u, 0.0);
        EXPECT_EQ(pd.uv[1].v, 1.0);
        // No slice: the point is left as it was.
        point_data none(2);
        // Above 8 the test blend has no slice.
        none.param = 9.5;
        none.point = position(3, 3, 3);
        fit.true_point(1e-3, none);
        expect_near(none.point, position(3, 3, 3), 0.0, "untouched");
        // The fitted curve follows the spring and carries the side.
        fit.set_params(params.data());
        std::unique_ptr<int_cur> made(fit.fit(NULL_REF));
        ASSERT_NE(made, nullptr);
        spring_int_cur const *sc = static_cast<spring_int_cur const *>(made.get());
        EXPECT_EQ(sc->is_left(), left);
        // 0.5 and 7.5 fall between data points and 4.0 falls on one, so the curve is checked both
        // where it was given points and where it was not.
        for (double t : {0.5, 4.0, 7.5})
            expect_near(bs3_curve_position(t, open_spring::approximation(*sc)), left ? left_spring(t) : right_spring(t), 1e-4, "fit");
    }
}

}  // namespace
