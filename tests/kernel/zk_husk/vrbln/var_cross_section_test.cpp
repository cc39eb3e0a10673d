// The cross-section form record: copies own their round height, a transform reaches it, the
// saved form reads back, and a circular form prints its form name.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/zk_husk/vrbln/var_cross_section.h"
#include "kernel/zk_husk/vrbln/var_radius.h"
#include "kernel/zk_husk/vrbln/vrbln_errmod.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"

namespace {

using namespace splsur_test;

// Counts the live test_height objects: both constructors add one and the destructor takes one off,
// so a height that is leaked or freed twice leaves the count away from zero when TearDown looks.
int heights_alive = 0;
class test_height : public var_radius {
public:
    double h;
    explicit test_height(double x) : h(x) { ++heights_alive; }
    test_height(test_height const &o) : var_radius(), h(o.h) { ++heights_alive; }
    ~test_height() override { --heights_alive; }
    var_radius *copy() const override { return new test_height(*this); }
    void save() const override {
        write_id("testheight");
        write_real(h);
    }
    void debug(char const *, FILE *fp) const override { fprintf(fp, "height %g", h); }
    // A transform acts on the height as a plain factor, so 2.0 under a scaling of 3.0 becomes 6.0
    // and a test can see whether the owning section passed the transform on.
    void operator*=(transf const &t) override { h *= t.scaling(); }
    double start_radius() const override { return h; }
    double end_radius() const override { return h; }
    int form() const override;
    char const *type_name() const override { return "testheight"; }
    // v must point to a double, since it is written on each call; the value returned is the 1
    // after the comma.
    int is_constant(double *v) const override { return *v = h, 1; }
    static var_radius *restore() { return new test_height(read_real()); }
};
int test_height_form = -1;
var_radius_restore_def const test_height_def("testheight", test_height::restore, test_height_form);
// Defined outside the class because test_height_form is declared only after it. The variable is
// read at each call, so the answer is whatever it holds then, not the initial -1.
int test_height::form() const { return test_height_form; }

// A rounded chamfer holding a height of the tests' own, made through the saved form.
var_cross_section *rounded(double h) {
    set_versions(300);
    text_file f;
    write_enum(ROUNDED_CHAMFER, cross_section_form_table);
    write_logical(1, "no_radius", "radius");
    // The temporary dies at the end of this statement, so it no longer counts when the restored
    // height is made.
    test_height(h).save();
    f.bytes();
    return restore_cross_section();
}

class VarCrossSectionTest : public SplsurTest {
protected:
    void TearDown() override {
        // The locals of the test body are destroyed before TearDown runs, so a height still
        // counted here was lost by a section.
        EXPECT_EQ(heights_alive, 0);
        SplsurTest::TearDown();
    }
};

TEST_F(VarCrossSectionTest, CopiesOwnTheirRoundHeightAndTransformsReachIt) {
    std::unique_ptr<var_cross_section> a(rounded(2.0));
    ASSERT_EQ(a->form(), ROUNDED_CHAMFER);
    ASSERT_NE(a->chamfer_round_height(), nullptr);
    var_cross_section b(*a);
    EXPECT_NE(b.chamfer_round_height(), a->chamfer_round_height());
    *a *= scale_transf(3.0);
    EXPECT_DOUBLE_EQ(static_cast<test_height const *>(a->chamfer_round_height())->h, 6.0);
    EXPECT_DOUBLE_EQ(static_cast<test_height const *>(b.chamfer_round_height())->h, 2.0);
    b = *a;
    EXPECT_DOUBLE_EQ(static_cast<test_height const *>(b.chamfer_round_height())->h, 6.0);
    // Assignment must free the 2.0 height that b held before it takes a copy of the 6.0 one;
    // otherwise three would be alive.
    EXPECT_EQ(heights_alive, 2);
}

TEST_F(VarCrossSectionTest, SavedFormsReadBack) {
    struct form_case {
        cross_section_forms form;
        char const *word;
    };
    for (form_case const k : {form_case{CIRCULAR, "circular"}, form_case{G2_CONTINUOUS, "G2_continuous"},
                              form_case{THUMBWEIGHTS, "thumbweights"}}) {
        var_cross_section const x(k.form);
        std::string const text = saved_text(300, [&] { x.save(); });
        EXPECT_EQ(text.find(k.word), 0u);
        // At version 105 the form's word must not appear anywhere in the record, while at 300 the
        // record begins with it.
        std::string const old = saved_text(105, [&] { x.save(); });
        EXPECT_EQ(old.find(k.word), std::string::npos);
        set_versions(300);
        text_file f;
        x.save();
        f.bytes();
        std::unique_ptr<var_cross_section> back(restore_cross_section());
        EXPECT_EQ(back->form(), k.form);
        // A form without weights of its own reads them as -1.
        EXPECT_DOUBLE_EQ(back->left_thumb(), k.form == G2_CONTINUOUS ? -1.0 : 1.0);
    }
    // A rounded chamfer whose height form nobody registered: an error, nothing left.
    set_versions(300);
    text_file f;
    write_enum(ROUNDED_CHAMFER, cross_section_form_table);
    write_logical(1, "no_radius", "radius");
    // The name differs from the saved name two_ends in its capitals only, which is enough for the
    // lookup to fail.
    write_id("Two_Ends");
    write_real(1.0);
    write_real(1.0);
    f.bytes();
    // The delete matters only if the restore returns normally; trapped gives back the code of the
    // error raised, or 0 for none.
    EXPECT_EQ(trapped([] { delete restore_cross_section(); }), UNRECOGNIZED_RADIUS_FORM);
}

TEST_F(VarCrossSectionTest, ACircularFormPrintsItsName) {
    var_cross_section const x(CIRCULAR);
    std::string const text = written([&](FILE *fp) { x.debug("", fp); });
    EXPECT_NE(text.find("Blend Cross Sec"), std::string::npos);
    EXPECT_NE(text.find("circular"), std::string::npos);
    EXPECT_EQ(written([&](FILE *fp) { x.debug("", nullptr); (void)fp; }), "");
}

}  // namespace
