// The saved form of a variable-radius blend: the records by save version against their
// layout, round trips in text and binary, the versions that cannot hold a blend, damaged
// records, and the debug print.

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/var_blend_save.h"
#include "kernel/zk_husk/vrbln/var_cross_section.h"
#include "kernel/zk_husk/vrbln/vrbln_errmod.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/kernel/zk_husk/vrbln/blend_kind_test_support.h"
#include "tests/kernel/zk_husk/vrbln/saved_blend_test_kind.h"
#include "tests/kernel/zk_husk/vrbln/var_blend_test_kind.h"

namespace {

using namespace splsur_test;
using entity_test::operation;

// Error numbers are looked up by module and identifier, so the tests compare against the
// registered number and not a literal.
int vrbln_error(char const *ident) { return error_number("kernel/zk_husk/vrbln", ident); }

// Fixture for the save tests. The two faces are made inside an operation, and blends made by
// blend() stay alive through the splines in held until TearDown, so a test may use the raw
// pointers it gets back without freeing them.
class VarBlendSaveTest : public SplsurTest {
protected:
    std::unique_ptr<fixture_faces> faces;
    void SetUp() override {
        SplsurTest::SetUp();
        operation([&] { faces.reset(new fixture_faces); });
    }
    // The blends are released before the base fixture is torn down, since their release still
    // needs the modeller that the base set up.
    void TearDown() override {
        held.clear();
        // Some tests switch this option on. Resetting it here, even after a failed assertion ended
        // the test early, keeps the setting out of the next test.
        option_header *o = find_option("save_unknown_subtype_as_approx");
        if (o != nullptr)
            o->reset();
        SplsurTest::TearDown();
    }
    // Saved definitions are held by use count, as a spline holds them.
    std::vector<spline> held;
    // The two-plane blend, radius 1 + v/8 over [0, 8] (right radius rr when given), held by
    // the fixture.
    plane_pair_blend *blend(int convex = 0, curve *slicing = nullptr, var_radius *rr = nullptr) {
        // The defining line is freed when this function returns, though the blend lives on. The
        // radius functions and the slicing curve are passed as raw pointers and are not freed
        // here.
        std::unique_ptr<curve> def(y_axis_line());
        plane_pair_blend *b = new plane_pair_blend(faces->left, faces->right, def.get(), interval(0, 8),
                                                   new var_rad_two_ends(1.0, 2.0), rr, nullptr, slicing, convex);
        // The spline takes a use of the blend. The vector may grow and move its splines, but the
        // blend itself stays where it is, so pointers returned earlier remain valid.
        held.emplace_back(b);
        // The radius function is fitted to the range before the approximation is made from it: 1
        // at v = 0, 1.5 at v = 4 and 2 at v = 8.
        b->calibrate_radius(0, 8);
        b->old_make_approximating_surface(resfit);
        return b;
    }
};

// The text that f writes at a version, inside one save (a subtype table).
template <class F>
std::string text_of(int version, F f) {
    // Each call is a save of its own with an empty subtype table. Expected text may therefore be
    // joined from several calls only while no piece refers back to a definition written in
    // another.
    return saved_text(version, f);
}

// A text stream reading the given bytes, active while it lives.
class scratch_text {
    // Declared ahead of file_, which is constructed from it; members are initialized in
    // declaration order.
    FILE *fp_;
    QtxFile file_;

public:
    explicit scratch_text(std::string const &bytes) : fp_(tmpfile()), file_(fp_) {
        fwrite(bytes.data(), 1, bytes.size(), fp_);
        // Reading must start at the first byte, and C requires a repositioning call between
        // writing and reading the same stream.
        rewind(fp_);
        set_savres_file(&file_);
    }
    // The active stream is cleared first, so the save and restore code is not left pointing at a
    // closed file.
    ~scratch_text() {
        set_savres_file(nullptr);
        fclose(fp_);
    }
    // A copy would close the same FILE twice, and the active stream pointer refers to the file_
    // inside this very object.
    scratch_text(scratch_text const &) = delete;
    scratch_text &operator=(scratch_text const &) = delete;
};

// ---- records by version

TEST_F(VarBlendSaveTest, TheCurrentRecordIsTheBasesThenTheSlicingCurveAndTheConvexity) {
    struct rcase {
        int version;
        int convex;
        bool slicing;
        char const *convexity;  // as the record writes it
    };
    // The rows straddle the version where the convexity changes its spelling: a convex blend ends
    // in "1" at 199 and in "convex" at 200.
    rcase const cases[] = {
        {300, 0, false, "concave"}, {300, 1, false, "convex"}, {200, 1, true, "convex"},
        {108, 0, false, "0"},       {108, 1, true, "1"},       {199, 1, false, "1"},
    };
    for (rcase const &c : cases) {
        SCOPED_TRACE(c.version);
        SCOPED_TRACE(c.convex);
        curve *slicing = c.slicing ? y_axis_line() : nullptr;
        plane_pair_blend *b = blend(c.convex, slicing);
        std::string const got = text_of(c.version, [&] { b->save(); });
        // The qualified call bypasses the override, giving just the base class's part of the
        // record.
        std::string const base = text_of(c.version, [&] { b->blend_spl_sur::save_data(); });
        // An absent slicing curve still takes up its place in the record, as the word null_curve.
        std::string curve_text = "null_curve ";
        if (c.slicing)
            curve_text = text_of(c.version, [&] { b->slicing()->save(); });
        // The current record opens with the kind's own name, unlike the version 107 record, which
        // uses varblndsur.
        std::string const head = text_of(c.version, [&] {
            write_subtype_start();
            write_id("testplanepairblend");
        });
        std::string const tail = text_of(c.version, [&] { write_subtype_end(); });
        EXPECT_EQ(got, head + base + curve_text + "\n" + c.convexity + " \n" + tail);
    }
}

// Builds the version 107 layout piece by piece: surface data, both support surfaces, defining
// curve, radius functions, cross section, parameter ranges and closures. The convexity and slicing
// curve of the current record have no place in it.
TEST_F(VarBlendSaveTest, TheOlderRecordAtVersion107) {
    struct ocase {
        char const *what;
        bool two_radii;
    };
    ocase const cases[] = {{"one radius function", false}, {"two radius functions", true}};
    for (ocase const &c : cases) {
        SCOPED_TRACE(c.what);
        plane_pair_blend *b = nullptr;
        if (c.two_radii) {
            // The right radius runs from 1.5 down to 0.5, so it cannot be mistaken for the left
            // one, which grows from 1 to 2.
            b = blend(0, nullptr, new var_rad_two_ends(1.5, 0.5));
        } else {
            b = blend();
        }
        ASSERT_NE(b->sur(), nullptr);
        std::string const got = text_of(107, [&] { b->save(); });
        std::string const expected = text_of(107, [&] {
            write_subtype_start();
            write_id("varblndsur");
            b->spl_sur::save_data();
            save_surface(b->left_sup()->support_surf());
            write_newline(0);
            save_surface(b->right_sup()->support_surf());
            write_newline(0);
        });
        std::string const rest = text_of(107, [&] {
            save_curve(b->defining_curve());
            write_newline(0);
            b->left_rad()->save();
            write_newline(0);
        });
        // The flag after the left radius says whether the right side shares it: 1 ends the radius
        // part, while 0 is followed by a second function.
        std::string second = "1 ";
        if (c.two_radii)
            second = "0 " + text_of(107, [&] { b->right_rad()->save(); }) + "\n";
        // The record's cross section must match a freshly made circular one.
        std::string const xs = text_of(107, [&] { var_cross_section(CIRCULAR).save(); });
        std::string const tail = text_of(107, [&] { write_subtype_end(); });
        // No parameter curves on plane supports; ranges [0, 1] and [0, 8]; open closures.
        EXPECT_EQ(got, expected + "0 \n0 \n0 \n" + rest + second + xs + "\n0 1 0 8 \n0 0 " + tail);
    }
}

// Complements the plane supports of the previous test, where the places for parameter curves hold
// zeros.
TEST_F(VarBlendSaveTest, TheOlderRecordWritesEachSupportsParameterCurveAsAPcurve) {
    // A spline left support: the approximation gives it a parameter curve.
    spline_floor_blend f;
    spline const &floor_sf = f.floor_sf;
    plane const &wall = f.wall;
    plane_pair_blend &b = f.b;
    // The approximation has to come first, because it is what gives the spline support the
    // parameter curve checked next.
    ASSERT_EQ(b.old_make_approximating_surface(resfit), 1);
    ASSERT_NE(b.left_sup()->bs2_cur(), nullptr);
    EXPECT_EQ(b.right_sup()->bs2_cur(), nullptr);
    std::string const got = text_of(107, [&] { b.save_data(); });
    // Through the pcurves, in one save: the support's surface written before is referred to.
    std::string const lead = text_of(107, [&] {
        b.spl_sur::save_data();
        save_surface(&floor_sf);
        write_newline(0);
        save_surface(&wall);
        write_newline(0);
        write_int(0);
        write_newline(0);
        // A 1 announces the pcurve that follows for the left support. The right support, a plane
        // with no curve, gets a bare 0 below.
        write_int(1);
        // The pcurve is built on a copy of the parameter curve, so the blend keeps its own when p
        // is destroyed.
        pcurve const p(bs2_curve_copy(b.left_sup()->bs2_cur()), b.initial_fitol_of(), floor_sf);
        p.save_data();
        write_newline(0);
        write_int(0);
        write_newline(0);
    });
    // Only the start of the record is compared, as the rest has the layout checked in the previous
    // test. A record shorter than lead fails as well.
    EXPECT_EQ(got.substr(0, lead.size()), lead);
    // Makes sure a pcurve was really written, since the comparison above would also hold if both
    // texts lacked one.
    EXPECT_NE(lead.find("exppc"), std::string::npos);
}

TEST_F(VarBlendSaveTest, VersionsThatCannotHoldTheBlendRefuseBeforeWritingAnything) {
    plane_pair_blend *b = blend();
    std::unique_ptr<curve> def(y_axis_line());
    FACE *cyl = nullptr;
    operation([&] { cyl = new FACE(nullptr, nullptr, new CONE(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1, 0, 1), 0); });
    std::unique_ptr<curve> circle(new ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0));
    plane_cylinder_blend other(faces->left, cyl, circle.get(), interval(0, M_PI), 1.0);
    struct vcase {
        char const *what;
        var_blend_spl_sur const *blend;
        int version;
        bool approx_option;
    };
    // Version 106 is refused even with the option on, because the option applies only below 106;
    // 105 is refused only while it is off. At 107 the outcome depends on the kind: the plane pair
    // has the older name and the plane and cylinder kind does not.
    vcase const cases[] = {
        {"106", b, 106, false},
        {"106 with the option (only below 106)", b, 106, true},
        {"105 without the option", b, 105, false},
        {"103", b, 103, false},
        {"107 of a kind without the older name", &other, 107, false},
    };
    int const bad = vrbln_error("BAD_SAVE_FORMAT");
    // If the identifier were unknown and gave 0, the comparisons below could pass without any
    // error having been raised.
    ASSERT_NE(bad, 0);
    EXPECT_STREQ(find_err_mess(bad), "Unable to save variable radius blends in the requested file format");
    for (vcase const &c : cases) {
        SCOPED_TRACE(c.what);
        // Set either way for each case, so that a row never runs with the previous row's setting.
        find_option("save_unknown_subtype_as_approx")->set(c.approx_option ? 1 : 0);
        int err = 0;
        // The error is trapped inside the save, so text_of still returns whatever was written
        // before it. An empty string shows that the refusal comes ahead of even the opening
        // marker.
        std::string const got = text_of(c.version, [&] { err = trapped([&] { c.blend->save(); }); });
        EXPECT_EQ(err, bad);
        EXPECT_EQ(got, "");
        // Cleared so that the number left by save() cannot pass for an error from save_data(),
        // which must refuse by itself.
        err = 0;
        std::string const data = text_of(c.version, [&] { err = trapped([&] { c.blend->save_data(); }); });
        EXPECT_EQ(err, bad);
        EXPECT_EQ(data, "");
    }
}

TEST_F(VarBlendSaveTest, BelowVersion106TheOptionWritesTheApproximationAsAnExactSpline) {
    plane_pair_blend *b = blend();
    ASSERT_NE(b->sur(), nullptr);
    find_option("save_unknown_subtype_as_approx")->set(1);
    for (int version : {105, 104, 103}) {
        SCOPED_TRACE(version);
        std::string const got = text_of(version, [&] { b->save(); });
        // A local subclass makes set_fitol callable from the test.
        struct with_fitol : exact_spl_sur {
            explicit with_fitol(bs3_surface s) : exact_spl_sur(s) {}
            using spl_sur::set_fitol;
        };
        // The expected spline wraps a copy of the approximation, so it and the blend each free
        // their own surface.
        with_fitol *exact = new with_fitol(bs3_surface_copy(b->sur()));
        // Holds the use that frees exact at the end of each pass.
        spline const holder(exact);
        // The tolerance has to be carried over, or the expected record would differ from the
        // blend's in that value.
        exact->set_fitol(b->fitol());
        std::string const want = text_of(version, [&] { exact->save(); });
        EXPECT_EQ(got, want);
        // Versions 104 and 105 use the name exactsur, 103 the name exact. The trailing blank in
        // the search keeps exactsur from matching as exact.
        EXPECT_NE(got.find(version >= 104 ? "exactsur" : "exact "), std::string::npos);
    }
}

// ---- restore

using restored = restored_blend<>;

TEST_F(VarBlendSaveTest, RoundTripsInTextAndBinary) {
    struct tcase {
        int version;
        bool binary;
        int convex;
        bool slicing;
        bool two_radii;
    };
    // Each version is run once in text and once in binary, with convexity, slicing curve and
    // second radius varied among the rows.
    tcase const cases[] = {
        {300, false, 0, false, false}, {300, true, 1, true, false}, {200, false, 1, false, true},
        {200, true, 0, true, true},    {108, false, 1, true, false}, {108, true, 0, false, true},
    };
    for (tcase const &c : cases) {
        SCOPED_TRACE(c.version);
        SCOPED_TRACE(c.binary ? "binary" : "text");
        plane_pair_blend *b =
            blend(c.convex, c.slicing ? y_axis_line() : nullptr, c.two_radii ? new var_rad_two_ends(1.5, 0.5) : nullptr);
        restored r = blend_round_trip(*b, c.version, c.binary);
        ASSERT_EQ(r.err, 0);
        var_blend_spl_sur const *got = r.blend();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->type(), plane_pair_blend::id());
        EXPECT_EQ(got->convex(), c.convex);
        EXPECT_EQ(got->slicing() != nullptr, c.slicing);
        // Compares pointers: a blend saved with one radius function must come back with both sides
        // sharing one object, not holding two equal ones.
        EXPECT_EQ(got->left_rad() == got->right_rad(), !c.two_radii);
        // A fresh save slice and an approximation of its own, with its fit tolerance.
        ASSERT_NE(got->saved_slice(), nullptr);
        // The restored blend must own its slice and surface; sharing them with the original would
        // hide a record that was never really read.
        EXPECT_NE(got->saved_slice(), b->saved_slice());
        ASSERT_NE(got->sur(), nullptr);
        EXPECT_NE(got->sur(), b->sur());
        EXPECT_EQ(got->fitol(), b->fitol());
        EXPECT_TRUE(bs3_surface_same(got->sur(), b->sur(), 0.0));
        // The restored blend evaluates on the ball's closed form.
        for (double v : {0.5, 4.0, 7.25}) {
            // At v = 4 the left radius is 1.5, and the right one is 1.0 when there are two
            // functions.
            double const rl = 1 + v / 8, rr = c.two_radii ? 1.5 - v / 8 : rl;
            for (double u : {0.0, 0.3, 1.0}) {
                position P;
                got->evaluate(par_pos(u, v), P);
                // On the ellipse of the section round the centre (rr, v, rl).
                double const x = (P.x() - rr) / rr, z = (P.z() - rl) / rl;
                // With two radii at v = 4 the centre is (1, 4, 1.5). The point (0, 4, 1.5) gives x
                // = -1 and z = 0, so the sum is 1. With equal radii the ellipse is a circle.
                EXPECT_NEAR(x * x + z * z, 1.0, 1e-9) << u << " " << v;
                EXPECT_NEAR(P.y(), v, 1e-9);
            }
        }
    }
}

TEST_F(VarBlendSaveTest, TheRestoredApproximationIsRebuiltNotRead) {
    // A blend whose approximation was spoiled before the save reads back with the one made
    // from its slices.
    plane_pair_blend *b = blend();
    // Same arguments as b, so b's untouched approximation is the expected result once this one has
    // been spoiled.
    plane_pair_blend *spoiled = blend();
    bs3_surface_delete(spoiled->sur_data);
    // Nulled so that neither the save nor the blend's destruction touches the deleted surface.
    spoiled->sur_data = nullptr;
    // A made-up tolerance, which would show in the last check if the restored blend took it over.
    spoiled->set_fitol(0.25);
    restored r = blend_round_trip(*spoiled, 300, false);
    ASSERT_EQ(r.err, 0);
    ASSERT_NE(r.blend(), nullptr);
    ASSERT_NE(r.blend()->sur(), nullptr);
    EXPECT_TRUE(bs3_surface_same(r.blend()->sur(), b->sur(), 0.0));
    EXPECT_EQ(r.blend()->fitol(), b->fitol());
}

TEST_F(VarBlendSaveTest, DamagedRecordsAreRefusedLeavingNothing) {
    plane_pair_blend *b = blend(1, y_axis_line());
    std::string const text = text_of(300, [&] { b->save(); });
    // Cut after every token: every cut is refused.
    int cuts = 0;
    // Searching from the end finds the convexity, the last item. Every cut falls before it, so
    // even the longest one lacks a required value.
    size_t const last = text.rfind("convex");
    ASSERT_NE(last, std::string::npos);
    for (size_t at = 0; at < last; ++at) {
        if (text[at] != ' ' && text[at] != '\n')
            continue;
        ++cuts;
        // The text holds only the definition, with no file header, so the version to read by is
        // set by hand.
        set_versions(300);
        scratch_text file(text.substr(0, at));
        restored r;
        // When the restore fails the assignment never happens, so r.s keeps its empty state and
        // the null check below holds.
        r.err = trapped([&] { r.s = restored_definition(); });
        EXPECT_NE(r.err, 0) << "cut at " << at;
        EXPECT_EQ(r.s.get_spl_sur(), nullptr) << "cut at " << at;
    }
    // Guards against a loop that passes because it found almost nothing to cut.
    EXPECT_GT(cuts, 40);
    struct dcase {
        char const *what;
        char const *from;
        char const *to;
        char const *module;
        char const *ident;
    };
    dcase const cases[] = {
        {"an unknown radius form", "two_ends", "no_such_form", "kernel/zk_husk/vrbln", "UNRECOGNIZED_RADIUS_FORM"},
        {"a convexity that is no logical", "convex", "sideways", "kernel/kernutil/fileio", "RESTORE_NO_LOGICAL"},
    };
    for (dcase const &c : cases) {
        SCOPED_TRACE(c.what);
        std::string t = text;
        // The last occurrence is taken, so for the convexity it is the closing word of the record
        // that is replaced.
        size_t const at = t.rfind(c.from);
        ASSERT_NE(at, std::string::npos);
        t.replace(at, strlen(c.from), c.to);
        set_versions(300);
        scratch_text file(t);
        restored r;
        r.err = trapped([&] { r.s = restored_definition(); });
        EXPECT_EQ(r.err, error_number(c.module, c.ident));
        // Needed beside the comparison above: an unknown identifier giving 0 would otherwise equal
        // a restore that succeeded.
        EXPECT_NE(r.err, 0);
        EXPECT_EQ(r.s.get_spl_sur(), nullptr);
    }
}

// ---- debug

TEST_F(VarBlendSaveTest, TheDebugPrint) {
    struct gcase {
        int convex;
        bool slicing;
    };
    gcase const cases[] = {{0, false}, {1, true}};
    for (gcase const &c : cases) {
        SCOPED_TRACE(c.convex);
        plane_pair_blend *b = blend(c.convex, c.slicing ? y_axis_line() : nullptr);
        // The qualified call runs this class's own debug whatever the test kind overrides, and the
        // base part is printed separately below to build the expected text.
        std::string const got = written([&](FILE *fp) { b->var_blend_spl_sur::debug("> ", 0, fp); });
        std::string const base = written([&](FILE *fp) { b->blend_spl_sur::debug_data("> ", 0, fp); });
        std::string curve_text = "\tNULL";
        if (c.slicing)
            curve_text = written([&](FILE *fp) { b->slicing()->debug("> \t", fp); });
        EXPECT_EQ(got, std::string("variable radius blend\n> ") + base + "\n> Slicing Plane Definition Curve:\t" +
                           curve_text + (c.convex ? "> Convex." : "> Concave.") + "\n");
    }
    // Without a file nothing is printed and nothing fails.
    plane_pair_blend *b = blend();
    b->var_blend_spl_sur::debug("", 0, nullptr);
}

TEST_F(VarBlendSaveTest, TheClosureNamesAndTheMessages) {
    EXPECT_EQ(closed_forms_table.value("open"), 0);
    EXPECT_EQ(closed_forms_table.value("closed"), 1);
    EXPECT_EQ(closed_forms_table.value("periodic"), 2);
    EXPECT_EQ(closed_forms_table.value("unset"), 3);
    // A name outside the table gives -9999, which is distinct from all four closure values.
    EXPECT_EQ(closed_forms_table.value("ajar"), -9999);
    EXPECT_STREQ(closed_forms_table.string(2), "periodic");
    var_blend_spl_sur_anchor();
    EXPECT_STREQ(find_err_mess(vrbln_error("UNRECOGNIZED_RADIUS_FORM")), "Unrecognized radius form read");
}

}  // namespace
