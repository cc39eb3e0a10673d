// The blend base: its saved form and restore (shared zero curves, damaged records, radius
// functions through a test double), the legal range, the ranges and closures, the outward
// direction at a collapsed section, the parameter lines, splits and the shared support.

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/blend_spl_sur.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/heap/enum_table.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/var_cross_section.h"
#include "kernel/zk_husk/vrbln/var_radius.h"
#include "kernel/zk_husk/vrbln/vrbln_errmod.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/splsur/blend_test_support.h"

namespace {

using namespace blend_test;

// A radius function of the tests' own: a constant, saved under "testradius".
int radii_alive = 0;
class test_radius : public var_radius {
public:
    double r;
    explicit test_radius(double x) : r(x) { ++radii_alive; }
    test_radius(test_radius const &o) : var_radius(o), r(o.r) { ++radii_alive; }
    ~test_radius() override { --radii_alive; }
    var_radius *copy() const override { return new test_radius(*this); }
    void save() const override {
        write_id("testradius");
        write_real(r);
    }
    void debug(char const *, FILE *) const override {}
    void operator*=(transf const &t) override { r *= t.scaling(); }
    double start_radius() const override { return r; }
    double end_radius() const override { return r; }
    int form() const override;
    char const *type_name() const override { return "testradius"; }
    int is_constant(double *v) const override { return *v = r, 1; }
    static var_radius *restore() { return new test_radius(read_real()); }
};
int test_radius_form = -1;
var_radius_restore_def const test_radius_def("testradius", test_radius::restore, test_radius_form);
int test_radius::form() const { return test_radius_form; }

// A blend kind of the tests' own that holds radius functions (the rolling ball has none).
class var_test_blend : public rb_blend_spl_sur {
public:
    var_test_blend(var_radius *l, var_radius *r, var_cross_section const *xs = nullptr) {
        left_support = new blend_support_plane_x;
        right_support = new blend_support_point(position(2, 0, 0));
        std::unique_ptr<curve> def(limited_line(position(2, 2, 0), z_axis, -5, 15));
        init_blend(*def, interval(1, 9), 2.0, 2.0, l, r, xs, CLOSURE_OPEN, CLOSURE_OPEN);
    }
    struct blend_support_plane_x : blend_support_surface {
        blend_support_plane_x() : blend_support_surface(plane(position(0, 0, 0), x_axis), nullptr) {}
    };
};

class BlendBaseTest : public SplsurTest {
protected:
    void TearDown() override {
        EXPECT_EQ(radii_alive, 0) << "radius function left";
        SplsurTest::TearDown();
    }
};

enum_entry const radius_words[] = {{-1, "no_radius"}, {0, "single_radius"}, {1, "two_radii"}, {-2, nullptr}};
enum_table const radius_word_table(radius_words);

// The record of a support of the kind named, with no curves: its surface (none for null) and point.
void support_record(char const *name, surface const *s, position const &p) {
    write_string(name);
    save_surface(s);
    save_curve(nullptr);
    bs2_curve_save(nullptr);
    write_position(p);
    write_newline(0);
}

// The record of a surface support without curves at the origin.
void surface_support_record(surface const &s) { support_record("blendsupsur", &s, position(0, 0, 0)); }

// How the blend records here end: ranges [0, 1], [0, 1] and [0, 10], both closures 0, and from
// 201 on the fields that version added, at the values these blends hold.
void record_end(bool from_201) {
    write_newline(0);
    write_interval(interval(0, 1));
    write_interval(interval(0, 1));
    write_interval(interval(0, 10));
    write_int(0);
    write_int(0);
    write_newline(0);
    if (from_201) {
        write_interval(unbounded_interval());
        write_newline(0);
        write_int(0);
        write_real(-1.0);
        write_real(0.0);
        write_newline(0);
        write_int(0);
        write_newline(0);
    }
}

TEST_F(BlendBaseTest, SavedFormOfABlendWithoutRadiusFunctions) {
    for (int version : {300, 200}) {
        SCOPED_TRACE(version);
        spline hold(new two_plane_ball(true));
        rb_blend_spl_sur const *b = static_cast<rb_blend_spl_sur const *>(hold.get_spl_sur());
        std::string const got = saved_text(version, [&] { b->save_data(); });
        std::unique_ptr<curve> def(limited_line(position(2, 2, 0), z_axis, -5, 15));
        std::string const want = saved_text(version, [&] {
            surface_support_record(plane(position(0, 0, 0), x_axis));
            surface_support_record(plane(position(0, 0, 0), y_axis));
            save_curve(def.get());
            write_real(2.0);
            write_real(2.0);
            write_newline(0);
            write_enum(-1, radius_word_table);
            record_end(version >= 201);
        });
        EXPECT_EQ(got, want);
        EXPECT_NE(got.find("blendsupsur"), std::string::npos);
        // Read back through the saved id.
        spline back = saved_and_restored(version, b);
        ASSERT_NE(back.get_spl_sur(), nullptr);
        ASSERT_STREQ(back.get_spl_sur()->type_name(), "rbblnsur");
        rb_blend_spl_sur const *r = static_cast<rb_blend_spl_sur const *>(back.get_spl_sur());
        // Below 201 the read-back blend rebuilds an approximation the saved one lacks.
        EXPECT_EQ(*r == *b, version == 300);
        ASSERT_NE(r->cross_sec(), nullptr);
        EXPECT_EQ(r->cross_sec()->form(), CIRCULAR);
        EXPECT_TRUE(r->legal_range_of().infinite());
        // Saved without an approximation at 300; below 201 the flag is not saved and one is made.
        EXPECT_EQ(r->sur() != nullptr, version == 200);
        for (double u : {0.0, 0.4, 1.0})
            expect_near(r->eval_position(par_pos(u, 3.0)), b->eval_position(par_pos(u, 3.0)), 1e-12, "same surface");
    }
    // At 102 a file holds the approximation alone: the blend, which has none, is fitted for the
    // file and left as it was; it reads back as an exact spline on the blend, and what follows it
    // reads intact.
    spline hold(new two_plane_ball(true));
    rb_blend_spl_sur const *b = static_cast<rb_blend_spl_sur const *>(hold.get_spl_sur());
    ASSERT_EQ(b->sur(), nullptr);
    std::unique_ptr<surface> back;
    read_back_at_102(hold, back);
    ASSERT_FALSE(HasFatalFailure());
    spl_sur const *e = static_cast<spline const *>(back.get())->get_spl_sur();
    ASSERT_NE(e->sur(), nullptr);
    EXPECT_EQ(b->sur(), nullptr);
    // On the ball's quarter tube about the spine, radius 2, within the approximation's fit.
    for (double u : {0.0, 0.4, 1.0})
        for (double v : {1.0, 3.0, 7.5}) {
            position const P = bs3_surface_position(par_pos(u, v), e->sur());
            EXPECT_NEAR(hypot(P.x() - 2.0, P.y() - 2.0), 2.0, 0.02) << u << " " << v;
            EXPECT_NEAR(P.z(), v, 0.02) << u << " " << v;
        }
}

TEST_F(BlendBaseTest, AZeroCurveSharedByBothSidesIsOneSupportAfterEverything) {
    std::unique_ptr<curve> spine(limited_line(position(0, 0, 0), z_axis, -5, 15));
    std::unique_ptr<curve> zero(limited_line(position(3, 0, 0), z_axis, -5, 15));
    spline hold(new rb_blend_spl_sur(*zero, *spine, interval(0, 10), 1.5, CLOSURE_OPEN));
    rb_blend_spl_sur const *b = static_cast<rb_blend_spl_sur const *>(hold.get_spl_sur());
    // Copied once.
    std::unique_ptr<rb_blend_spl_sur> c(static_cast<rb_blend_spl_sur *>(b->copy()));
    EXPECT_EQ(c->left_sup(), c->right_sup());
    EXPECT_NE(c->left_sup(), b->left_sup());
    // Transformed once: the contact moves by the translation, not twice it.
    // (A second turn of the shared support would put the zero curve at (-3, 0).)
    *c *= rotate_transf(HALF_PI, vector(0, 0, 1));
    expect_near(c->eval_position(par_pos(0.0, 3.0)), position(0, 1.5, 3.0), 1e-9, "moved once");
    // Saved twice, restored shared.
    std::string const text = saved_text(300, [&] { b->save_data(); });
    size_t const first = text.find("blendsupzro");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(text.find("blendsupzro", first + 1), std::string::npos);
    spline back = saved_and_restored(300, b);
    rb_blend_spl_sur const *r = static_cast<rb_blend_spl_sur const *>(back.get_spl_sur());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->left_sup(), r->right_sup());
    EXPECT_TRUE(*r == *b);
}

// A record that the blend reads, with the given left support name and radius form word.
void damaged_record(char const *left_name, int radius_form, char const *radius_name) {
    support_record(left_name, nullptr, position(1, 2, 3));
    support_record("blendsuppnt", nullptr, position(4, 5, 6));
    std::unique_ptr<curve> def(limited_line(position(2, 2, 0), z_axis, -5, 15));
    save_curve(def.get());
    write_real(1.0);
    write_real(1.0);
    write_newline(0);
    write_enum(radius_form, radius_word_table);
    if (radius_form >= 0) {
        write_id(radius_name);
        write_real(1.0);
        var_cross_section(CIRCULAR).save();
    }
    record_end(true);
}

TEST_F(BlendBaseTest, RecordsThisProgramCannotMakeRaiseAndLeakNothing) {
    int const unimplemented = surface_error("UNIMPLEMENTED_SURFACE");
    int const unrecognized = UNRECOGNIZED_RADIUS_FORM;
    struct rec_case {
        char const *what, *left;
        int form;
        char const *radius;
        int error;
    };
    rec_case const cases[] = {
        {"unknown support", "blendsupxyz", -1, "", unimplemented},
        {"unregistered radius form", "blendsuppnt", 0, "Two_Ends", unrecognized},
        {"a registered radius form", "blendsuppnt", 0, "testradius", 0},
        {"support name longer than its kind", "blendsuppnt_and_more", -1, "", 0},
    };
    for (rec_case const &k : cases) {
        SCOPED_TRACE(k.what);
        set_versions(300);
        text_file f;
        damaged_record(k.left, k.form, k.radius);
        f.bytes();
        subtype_object *got = nullptr;
        EXPECT_EQ(trapped([&] { got = restore_rb_blend_spl_sur(); }), k.error);
        if (k.error == 0) {
            ASSERT_NE(got, nullptr);
            blend_spl_sur const *b = static_cast<blend_spl_sur const *>(got);
            EXPECT_EQ(b->is_var_rad_type(), k.form >= 0);
            expect_near(b->left_sup()->point(), position(1, 2, 3), 0.0, "left read");
            delete got;
        }
    }
}

TEST_F(BlendBaseTest, RadiusFunctionsAreHeldCopiedSavedAndComparedByPresence) {
    for (int two : {0, 1}) {
        SCOPED_TRACE(two);
        test_radius *l = new test_radius(2.0);
        test_radius *r = two ? new test_radius(3.0) : nullptr;
        spline hold(new var_test_blend(l, r));
        blend_spl_sur const *b = static_cast<blend_spl_sur const *>(hold.get_spl_sur());
        EXPECT_TRUE(b->is_var_rad_type());
        EXPECT_EQ(b->left_rad(), l);
        EXPECT_EQ(b->right_rad() == l, !two);
        EXPECT_DOUBLE_EQ(l->start_param(), 1.0);
        EXPECT_DOUBLE_EQ(l->end_param(), 9.0);
        ASSERT_NE(b->cross_sec(), nullptr);
        EXPECT_EQ(b->cross_sec()->form(), CIRCULAR);
        std::string const text = saved_text(300, [&] { b->save_data(); });
        EXPECT_NE(text.find(two ? "two_radii" : "single_radius"), std::string::npos);
        EXPECT_NE(text.find("circular"), std::string::npos);
        // Restored with the test form registered: the same blend, radii by presence.
        set_versions(300);
        text_file f;
        b->save_data();
        f.bytes();
        subtype_object *got = nullptr;
        ASSERT_EQ(trapped([&] { got = restore_rb_blend_spl_sur(); }), 0);
        std::unique_ptr<subtype_object> own(got);
        blend_spl_sur const *back = static_cast<blend_spl_sur const *>(got);
        EXPECT_EQ(back->right_rad() == back->left_rad(), !two);
        EXPECT_DOUBLE_EQ(static_cast<test_radius const *>(back->right_rad())->r, two ? 3.0 : 2.0);
        EXPECT_TRUE(*back == *b);
        // Different radius values, equal geometry: equal.
        test_radius *l2 = new test_radius(7.0);
        test_radius *r2 = two ? new test_radius(8.0) : nullptr;
        spline other(new var_test_blend(l2, r2));
        EXPECT_TRUE(*other.get_spl_sur() == *static_cast<subtype_object const *>(b));
        // A copy holds its own radius functions, a shared one once.
        std::unique_ptr<blend_spl_sur> c(static_cast<blend_spl_sur *>(b->copy()));
        EXPECT_NE(c->left_rad(), b->left_rad());
        EXPECT_EQ(c->right_rad() == c->left_rad(), !two);
    }
}

TEST_F(BlendBaseTest, TheRecordCarriesTwoEndsRadiiAndAThumbweightsSection) {
    for (int two : {0, 1}) {
        SCOPED_TRACE(two);
        var_cross_section const xs(THUMBWEIGHTS, 0.5, 0.25);
        var_radius *l = new var_rad_two_ends(1.0, 2.0);
        var_radius *r = two ? new var_rad_two_ends(3.0, 4.0) : nullptr;
        // The blend takes its cross-section.
        spline hold(new var_test_blend(l, r, new var_cross_section(xs)));
        blend_spl_sur const *b = static_cast<blend_spl_sur const *>(hold.get_spl_sur());
        std::string const text = saved_text(300, [&] { b->save_data(); });
        std::string const lrec = saved_text(300, [&] { b->left_rad()->save(); });
        std::string const rrec = saved_text(300, [&] { b->right_rad()->save(); });
        std::string const xrec = saved_text(300, [&] { xs.save(); });
        size_t const word = text.find(two ? "two_radii" : "single_radius");
        ASSERT_NE(word, std::string::npos);
        size_t const at_l = text.find(lrec, word);
        ASSERT_NE(at_l, std::string::npos) << text;
        size_t at_x = at_l + lrec.size();
        if (two) {
            EXPECT_EQ(text.find(rrec, at_x), at_x) << text;
            at_x = text.find(rrec, at_x) + rrec.size();
        }
        EXPECT_NE(text.find(xrec, at_x), std::string::npos) << text;
        set_versions(300);
        text_file f;
        b->save_data();
        f.bytes();
        subtype_object *got = nullptr;
        ASSERT_EQ(trapped([&] { got = restore_rb_blend_spl_sur(); }), 0);
        std::unique_ptr<subtype_object> own(got);
        blend_spl_sur const *back = static_cast<blend_spl_sur const *>(got);
        EXPECT_TRUE(*back == *b);
        EXPECT_TRUE(*back->left_rad() == *b->left_rad());
        EXPECT_TRUE(*back->right_rad() == *b->right_rad());
        EXPECT_EQ(back->right_rad() == back->left_rad(), !two);
        ASSERT_NE(back->cross_sec(), nullptr);
        EXPECT_TRUE(*back->cross_sec() == xs);
    }
}

TEST_F(BlendBaseTest, LegalRangeNarrowsAndIsTested) {
    spline hold(new two_plane_ball(true));
    blend_spl_sur *b = const_cast<blend_spl_sur *>(static_cast<blend_spl_sur const *>(hold.get_spl_sur()));
    EXPECT_TRUE(b->legal_v_param(-1e9));
    b->update_legal_range(2.0, 0);
    EXPECT_FALSE(b->legal_v_param(2.0 - 1e-9));
    EXPECT_TRUE(b->legal_v_param(2.0 - 1e-12));
    EXPECT_TRUE(b->legal_v_param(1e9));
    b->update_legal_range(7.0, 1);
    EXPECT_EQ(b->legal_range_of(), interval(2.0, 7.0));
    EXPECT_FALSE(b->legal_v_param(7.0 + 1e-9));
    // Never widens.
    b->update_legal_range(1.0, 0);
    EXPECT_EQ(b->legal_range_of(), interval(2.0, 7.0));
    // Not an intcurve spine: the safe range changes nothing.
    b->check_safe_range(0);
    EXPECT_EQ(b->legal_range_of(), interval(2.0, 7.0));
    // A periodic spine: at most one period from the failing point.
    ellipse const circle(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0);
    spline round(new rb_blend_spl_sur(plane(position(0, 0, -1), z_axis), plane(position(0, 0, 1), -z_axis), nullptr,
                                      nullptr, circle, interval(0, TWO_PI), 1.0, 1.0, CLOSURE_OPEN, CLOSURE_PERIODIC));
    blend_spl_sur *p = const_cast<blend_spl_sur *>(static_cast<blend_spl_sur const *>(round.get_spl_sur()));
    p->update_legal_range(1.0, 1);
    ASSERT_TRUE(p->legal_range_of().finite());
    EXPECT_NEAR(p->legal_range_of().start_pt(), 1.0 - TWO_PI, 1e-12);
    EXPECT_DOUBLE_EQ(p->legal_range_of().end_pt(), 1.0);
}

TEST_F(BlendBaseTest, SafeRangeOfAnIntcurveSpineRejectsAnInsideOutEnd) {
    // A spine that runs beyond the corner: past z = 10 the centre crosses the planes.
    struct spine_case {
        position from, to;
        bool start_illegal, end_illegal;
    };
    // Between x = 0 and the plane y = x, the contact vectors of a centre above both planes make
    // an obtuse angle (the section turned inside out); past x = 0 they do not.
    for (spine_case const k : {spine_case{position(-1, 3, 0), position(-1, 3, 10), false, false},
                               spine_case{position(1, 3, 0), position(-1, 3, 10), true, false},
                               spine_case{position(-1, 3, 0), position(1, 3, 10), false, true}}) {
        bs3_curve line = bs3_curve_make_line(k.from, k.to, 0, 10);
        // A curve on the plane y = 3, which keeps the safe range it is given.
        plane const holder(position(0, 3, 0), y_axis);
        std::unique_ptr<intcurve> spine(new intcurve(line, 1e-9, holder, NULL_REF, nullptr, nullptr, interval(0, 10)));
        ASSERT_TRUE(spine->safe_range().finite());
        spline hold(new rb_blend_spl_sur(plane(position(0, 0, 0), x_axis), plane(position(0, 0, 0), normalise(vector(-1, 1, 0))), nullptr,
                                         nullptr, *spine, interval(0, 10), 2.0, 2.0, CLOSURE_OPEN, CLOSURE_OPEN));
        blend_spl_sur *b = const_cast<blend_spl_sur *>(static_cast<blend_spl_sur const *>(hold.get_spl_sur()));
        b->check_safe_range(0);
        EXPECT_EQ(b->legal_range_of().bounded_below(), k.start_illegal);
        b->check_safe_range(1);
        EXPECT_EQ(b->legal_range_of().bounded_above(), k.end_illegal);
    }
}

TEST_F(BlendBaseTest, RangesClosuresAndUMapping) {
    spline hold(new two_plane_ball(true));
    blend_spl_sur *b = const_cast<blend_spl_sur *>(static_cast<blend_spl_sur const *>(hold.get_spl_sur()));
    par_box const pr = b->param_range(box(position(100, 100, 100)));
    EXPECT_EQ(pr.u_range(), interval(0, 1));
    EXPECT_EQ(pr.v_range(), interval(0, 10));
    EXPECT_EQ(b->param_range_u(), interval(0, 1));
    EXPECT_FALSE(b->periodic_u());
    EXPECT_EQ(b->param_period_u(), 0.0);
    b->set_u_range(2.0, 4.0);
    EXPECT_EQ(b->u_range_of(), interval(2.0, 4.0));
    EXPECT_EQ(b->section_range_of(), interval(2.0, 4.0));
    b->set_u_range(5.0, 1.0);
    EXPECT_TRUE(b->u_range_of().empty());
    EXPECT_TRUE(b->section_range_of().empty());
    // From an empty (zero-length) range the section spans the new one.
    b->set_u_range(0.0, 3.0);
    EXPECT_EQ(b->section_range_of(), interval(0.0, 3.0));
    b->set_v_range(4.0, 2.0);
    EXPECT_TRUE(b->v_range_of().empty());
    // One zero curve: periodic in u with the length of the u range.
    std::unique_ptr<curve> spine(limited_line(position(0, 0, 0), z_axis, -5, 15));
    std::unique_ptr<curve> zero(limited_line(position(3, 0, 0), z_axis, -5, 15));
    spline round(new rb_blend_spl_sur(*zero, *spine, interval(0, 10), 1.5, CLOSURE_OPEN));
    blend_spl_sur const *z = static_cast<blend_spl_sur const *>(round.get_spl_sur());
    EXPECT_TRUE(z->periodic_u());
    EXPECT_TRUE(z->closed_u());
    EXPECT_EQ(z->param_period_u(), 1.0);
}

TEST_F(BlendBaseTest, OutwardDirectionOfACollapsedBlendIsZero) {
    // A zero radius round a zero curve: every section is one point, no normal anywhere.
    std::unique_ptr<curve> spine(limited_line(position(0, 0, 0), z_axis, -5, 15));
    std::unique_ptr<curve> zero(limited_line(position(3, 0, 0), z_axis, -5, 15));
    spline round(new rb_blend_spl_sur(*zero, *spine, interval(0, 10), 0.0, CLOSURE_OPEN));
    blend_spl_sur const *z = static_cast<blend_spl_sur const *>(round.get_spl_sur());
    unit_vector const d = z->eval_outdir(par_pos(0.3, 4.0));
    EXPECT_EQ(d.len(), 0.0);
    // A regular blend: the spline-surface direction.
    spline hold(new two_plane_ball(true));
    blend_spl_sur const *b = static_cast<blend_spl_sur const *>(hold.get_spl_sur());
    unit_vector const n = b->eval_outdir(par_pos(0.5, 3.0));
    EXPECT_NEAR(n.len(), 1.0, 1e-12);
    EXPECT_NEAR(n % z_axis, 0.0, 1e-12);
}

TEST_F(BlendBaseTest, ParameterLinesWithAndWithoutAnApproximation) {
    spline hold(new two_plane_ball(false));
    blend_spl_sur *b = const_cast<blend_spl_sur *>(static_cast<blend_spl_sur const *>(hold.get_spl_sur()));
    // Without an approximation: the Hermite u line, and no v line.
    std::unique_ptr<curve> u_line(b->u_param_line(3.0, hold));
    ASSERT_NE(u_line, nullptr);
    EXPECT_STREQ(u_line->type_name(), "parcur-intcurve");
    expect_near(u_line->eval_position(0.0), b->eval_position(par_pos(0.0, 3.0)), 1e-12, "start");
    expect_near(u_line->eval_position(1.0), b->eval_position(par_pos(1.0, 3.0)), 1e-12, "end");
    intcurve const *ic = static_cast<intcurve const *>(u_line.get());
    double const gap = (b->eval_position(par_pos(0.5, 3.0)) - bs3_curve_position(0.5, ic->cur())).len();
    EXPECT_NEAR(ic->fitol(), 2.0 * gap, 1e-12);
    EXPECT_EQ(b->v_param_line(0.0, hold), nullptr);
    // With one: the v line is a blend parameter-space curve.
    b->set_sur(sampled_approximation(*b, 9, 11));
    b->set_fitol(1e-3);
    // The ranges of u and v now come from the approximation, the box from it too.
    b->set_u_range(0.0, 2.0);
    EXPECT_EQ(b->param_range_u(), interval(0, 1));
    EXPECT_EQ(b->param_range(NULL_REF).u_range(), interval(0, 2));
    b->set_u_range(0.0, 1.0);
    box const bb = b->bound();
    EXPECT_LT(bb.high().x(), 4.0 + 1e-2);
    EXPECT_GT(bb.high().x(), 2.0);
    std::unique_ptr<curve> v_line(b->v_param_line(0.0, hold));
    ASSERT_NE(v_line, nullptr);
    EXPECT_STREQ(v_line->type_name(), "bldcur-intcurve");
    expect_near(v_line->eval_position(4.0), b->eval_position(par_pos(0.0, 4.0)), 1e-9, "left contact");
}

TEST_F(BlendBaseTest, SplittingWithoutAnApproximationGivesTheBlendItself) {
    spline hold(new two_plane_ball(true));
    blend_spl_sur *b = const_cast<blend_spl_sur *>(static_cast<blend_spl_sur const *>(hold.get_spl_sur()));
    spl_sur *pieces[2] = {nullptr, nullptr};
    b->split_v(4.0, pieces);
    EXPECT_EQ(pieces[0], b);
    EXPECT_EQ(pieces[1], nullptr);
    b->split_u(0.5, pieces);
    EXPECT_EQ(pieces[0], b);
    EXPECT_EQ(pieces[1], nullptr);
    EXPECT_EQ(b->v_range_of(), interval(0, 10));
    // A null join does nothing.
    b->append_v(NULL_REF);
    EXPECT_EQ(b->v_range_of(), interval(0, 10));
}

TEST_F(BlendBaseTest, ShiftsMoveTheRangesAndEmptyTheCache) {
    spline hold(new two_plane_ball(true));
    two_plane_ball *b = const_cast<two_plane_ball *>(static_cast<two_plane_ball const *>(hold.get_spl_sur()));
    b->eval_position(par_pos(0.5, 3.0));
    EXPECT_EQ(b->section_data().v, 3.0);
    b->shift_v(1.0);
    EXPECT_EQ(b->v_range_of(), interval(1, 11));
    EXPECT_EQ(b->section_data().spine_count, -1);
    b->shift_u(2.0);
    EXPECT_EQ(b->u_range_of(), interval(2, 3));
    EXPECT_EQ(b->section_range_of(), interval(2, 3));
}

TEST_F(BlendBaseTest, ATransformMovesTheSupportsAndSpineAndScalesTheOffsets) {
    spline hold(new two_plane_ball(true));
    two_plane_ball *b = const_cast<two_plane_ball *>(static_cast<two_plane_ball const *>(hold.get_spl_sur()));
    b->eval_position(par_pos(0.5, 3.0));
    transf const t = scale_transf(2.0) * translate_transf(vector(0, 0, 1));
    *b *= t;
    EXPECT_DOUBLE_EQ(b->left_off(), 4.0);
    EXPECT_DOUBLE_EQ(b->right_off(), 4.0);
    EXPECT_EQ(b->section_data().spine_count, -1);
    // The ball of radius 4 between the same planes, its centre on x = y = 4.
    for (double u : {0.0, 0.5, 1.0}) {
        position const was = two_plane_ball(true).eval_position(par_pos(u, 3.0));
        expect_near(b->eval_position(par_pos(u, 3.0)), was * t, 1e-9, "moved");
    }
}

TEST_F(BlendBaseTest, DebugNamesTheBlendAndItsParts) {
    spline hold(new two_plane_ball(true));
    blend_spl_sur const *b = static_cast<blend_spl_sur const *>(hold.get_spl_sur());
    std::string const text = written([&](FILE *fp) { b->debug("", 0, fp); });
    EXPECT_EQ(text.rfind("blend spline surf\n", 0), 0u);
    for (char const *part : {"Left support entity: ", "Right support entity: ", "Defining Curve:", "Constant Radius:",
                             "Left offset", "Right offset", "Blend Cross Sec", "u-param range", "v-param range"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_EQ(written([&](FILE *) { b->debug("", 0, nullptr); }), "");
}

}  // namespace
