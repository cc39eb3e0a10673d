// The skin surface's saved forms and their restore: the record word by word, the older
// versions (2.1 skins, the approximation alone), what restore drops, damaged records, the
// regeneration of the approximation, and the 2.1 evaluation of what older files hold.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/zk_husk/skin/grid_approx.h"
#include "tests/kernel/zk_husk/skin/skin_fixtures.h"

namespace {

using namespace skin_surface_test;

// Sets an option for the life of the object.
struct option_on {
    // Null when no option has this name; push and pop are then both skipped, so the test runs with
    // the option untouched.
    option_header *o;
    explicit option_on(char const *name, int v = 1) : o(find_option(name)) {
        if (o)
            o->push(v);
    }
    // Pops exactly the value pushed by the constructor, so objects of this kind may nest as long
    // as they end in reverse order. A copy would pop a second time.
    ~option_on() {
        if (o)
            o->pop();
    }
};

// Splits at white space, so comparisons built on it ignore line breaks and the spacing between
// fields.
std::vector<std::string> words(std::string const &text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// The words of text from the one equal to first on.
std::vector<std::string> words_from(std::string const &text, std::string const &first) {
    // The match is on a whole word, not on a substring. When first does not occur the result is
    // empty, which is why callers check the size before they index.
    std::vector<std::string> const all = words(text);
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == first)
            return std::vector<std::string>(all.begin() + i, all.end());
    return {};
}

class SkinPersistenceTest : public SplsurTest {
protected:
    // Saves the definition at version, then reads it back.
    spline round_trip(spl_sur const *s, int version) {
        // The version is set once, ahead of both halves, so the definition is read back under the
        // version it was written with.
        set_versions(version);
        text_file f;
        init_subtype_io_table();
        save_subtype(s);
        empty_subtype_io_table();
        f.bytes();
        return restored_definition();
    }
    // Gives the text of one save without reading it back, for tests that look at the words
    // themselves.
    std::string saved(spl_sur const *s, int version) {
        return saved_text(version, [&] { save_subtype(s); });
    }
};


// Null when the definition is of another kind, for example when only an approximation was saved.
// Tests use this to tell a restored skin from an exact surface.
skin_spl_sur const *as_skin(spline const &s) { return dynamic_cast<skin_spl_sur const *>(s.get_spl_sur()); }

TEST_F(SkinPersistenceTest, TheRecordWordByWordAndItsRestore) {
    // Two straight sections, through (0, 0, 0) and (0, 3, 1) as the expected record shows, at
    // knots 0 and 1.
    sections s = f2();
    double knots[2] = {0, 1};
    spline hold(new skin_spl_sur(0, 2, s.data(), knots));
    skin_spl_sur const *k = as_skin(hold);
    std::string const text = saved(k, 300);
    std::vector<std::string> const got = words_from(text, "skinsur");
    // After the four header words and the count 2, each section takes 21 words: four bounds of -1,
    // its knot, the curve, then a tangent, a surface and a factor. Tangents and surfaces this skin
    // lacks still hold their places, as 0 0 0 and null_surface.
    std::vector<std::string> const want = words(
        "skinsur FALSE ISO SKIN 2 -1 -1 -1 -1 0 straight 0 0 0 1 0 0 F 0 F 2 0 0 0 null_surface 0 "
        "-1 -1 -1 -1 1 straight 0 3 1 1 0 0 F 0 F 2 0 0 0 null_surface 0");
    // Without this check the range begin() + want.size() below could run past the end of a shorter
    // record.
    ASSERT_GE(got.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + want.size()), want);
    // Then the common data of the surface, as it writes them.
    std::vector<std::string> const base = words(saved_text(300, [&] { k->spl_sur::save_data(); }));
    // The base data are compared as a prefix too, because words of the text may follow them.
    std::vector<std::string> rest(got.begin() + want.size(), got.end());
    ASSERT_GE(rest.size(), base.size());
    EXPECT_EQ(std::vector<std::string>(rest.begin(), rest.begin() + base.size()), base);

    spline back = round_trip(k, 300);
    skin_spl_sur const *r = as_skin(back);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(*r == *k);
    // The placeholders of the record must not turn into data: a restore that kept the zero
    // tangents or the null surfaces would answer true to one of these.
    EXPECT_EQ(r->get_two_one_skin(), 0);
    EXPECT_FALSE(r->has_natural_derivs());
    EXPECT_FALSE(r->has_tangents());
    EXPECT_FALSE(r->has_tangent_surfaces());
    // Tolerance 0 asks for identical points, so the restored sections and knots must lose nothing
    // on the way through text.
    for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.0, 0.6, 1.0})
            expect_same_point(r->eval_position(par_pos(u, v)), k->eval_position(par_pos(u, v)), 0.0);
    // Saving the restored skin again must give the same text, so repeated saving and restoring
    // cannot drift.
    EXPECT_EQ(saved(r, 300), text);
}

TEST_F(SkinPersistenceTest, OlderVersionsGetTheApproximationOrTheShortRecord) {
    // With this option on, the two-section skin is written at 201 as its approximation. The test
    // of 2.1 skins below turns it off to get a skinsur record from two sections at the same
    // version.
    option_on approx("save_unknown_subtype_as_approx");
    sections two = f2();
    double k2[2] = {0, 1};
    spline a(new skin_spl_sur(0, 2, two.data(), k2));
    std::string const ta = saved(a.get_spl_sur(), 201);
    EXPECT_NE(ta.find("exactsur"), std::string::npos);
    EXPECT_EQ(ta.find("skinsur"), std::string::npos);
    sections three = f3();
    double k3[3] = {0, 1, 3};
    spline b(new skin_spl_sur(0, 3, three.data(), k3));
    // With three sections the skin itself is still written at 201, even though the option is on.
    std::vector<std::string> const tb = words_from(saved(b.get_spl_sur(), 201), "skinsur");
    ASSERT_GE(tb.size(), 2u);
    // In the short record the section count follows the type name directly; in the current form
    // that place holds FALSE.
    EXPECT_EQ(tb[1], "3");
    // ARC needs the current form: the approximation.
    sections arc = f3();
    // Differs from the skin before it only in the first argument, 1 for 0, so the choice of form
    // here hangs on that alone.
    spline c(new skin_spl_sur(1, 3, arc.data(), k3));
    EXPECT_EQ(saved(c.get_spl_sur(), 201).find("skinsur"), std::string::npos);
}

TEST_F(SkinPersistenceTest, RestoreDropsWhatIsAbsent) {
    // A tangent of length 3 comes back a unit vector; a zero first tangent drops them all.
    struct tangent_case {
        vector first;
        // Whether the restored skin still has tangents; the second tangent is nonzero in both
        // cases, so only the first one decides.
        bool kept;
    };
    for (tangent_case const &c : {tangent_case{vector(0, 3, 0), true}, tangent_case{vector(0, 0, 0), false}}) {
        sections s = f2();
        double knots[2] = {0, 1};
        vector tans[2] = {c.first, vector(0, 2, 0)};
        spline hold(new skin_spl_sur(0, 2, s.data(), knots, nullptr, nullptr, tans));
        std::vector<std::string> const w = words_from(saved(hold.get_spl_sur(), 300), "skinsur");
        // The header and the first section fill words 0 to 25, so this makes the index 22 below
        // valid.
        ASSERT_GT(w.size(), 25u);
        // Words 21 to 23 hold the first tangent. Its y is written as 3 and not as 1, so the
        // scaling to unit length belongs to the restore and not to the constructor or the save.
        EXPECT_EQ(w[22], c.kept ? "3" : "0");  // the first tangent's y as written
        spline back = round_trip(hold.get_spl_sur(), 300);
        skin_spl_sur const *r = as_skin(back);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->has_tangents(), c.kept);
        if (c.kept) {
            expect_vec(r->get_tangents()[0], vector(0, 1, 0), 1e-15);
            // The second tangent, given with length 2, is scaled as well.
            expect_vec(r->get_tangents()[1], vector(0, 1, 0), 1e-15);
        }
    }
    // An all-null surface array is dropped by the constructor and so never saved.
    sections s = f2();
    double knots[2] = {0, 1};
    // The array itself is not null, only its entries are, so the constructor has to look at the
    // entries to drop it.
    surface *none[2] = {nullptr, nullptr};
    double factors[2] = {2, 2};
    spline loft(new skin_spl_sur(0, 1, 2, s.data(), knots, nullptr, nullptr, none, factors));
    EXPECT_FALSE(as_skin(loft)->has_tangent_surfaces());
    // The factors go with the surfaces they belong to, although 2 and 2 were given.
    EXPECT_EQ(as_skin(loft)->get_tangent_factors(), nullptr);
    spline back = round_trip(loft.get_spl_sur(), 300);
    EXPECT_FALSE(as_skin(back)->has_tangent_surfaces());
    EXPECT_EQ(as_skin(back)->get_tangent_factors(), nullptr);
}

TEST_F(SkinPersistenceTest, BeforeTheSectionsOnlyTheApproximationIsWritten) {
    sections s = f2();
    double knots[2] = {0, 1};
    spline hold(new skin_spl_sur(0, 2, s.data(), knots));
    skin_spl_sur const *k = as_skin(hold);
    // Clears earlier warnings, so the count below covers just the two saves that follow.
    init_warnings();
    // At 102 the skin adds no words of its own to the base data.
    EXPECT_EQ(saved_text(102, [&] { k->save_data(); }), saved_text(102, [&] { k->spl_sur::save_data(); }));
    // One warning for both saves together: the reader of the log learns that the skin was reduced,
    // and is told once.
    EXPECT_EQ(warnings_of(obri_test::error_number("kernel/kerngeom/surface", "OLD_SAVE_REV")), 1);
    // Read back at 102 the record is what it holds: an exact spline over the approximation.
    spline back = round_trip(k, 102);
    ASSERT_NE(back.get_spl_sur(), nullptr);
    EXPECT_STREQ(back.get_spl_sur()->type_name(), "exactsur");
    // Compared with tolerance 0: the exact spline must be the very approximation the skin held,
    // not a new fit.
    EXPECT_TRUE(bs3_surface_same(back.get_spl_sur()->sur(), k->sur(), 0.0));
}

// Replaces the first occurrence of from in text.
std::string replaced(std::string text, std::string const &from, std::string const &to) {
    // A missing pattern fails the test but does not stop it. The text then comes back undamaged,
    // and the restore that follows would be expected to fail on a good record.
    size_t const at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST_F(SkinPersistenceTest, DamagedRecordsAreRefusedWithoutLeaks) {
    sections s = f3();
    // The second knot is 1, so changing the first "-1 -1 -1 -1 1 " to a knot of 0 repeats the
    // first section's knot. The trailing blank keeps the pattern from matching a longer number.
    double knots[3] = {0, 1, 3};
    spline hold(new skin_spl_sur(0, 3, s.data(), knots));
    std::string const good = saved(hold.get_spl_sur(), 300);
    struct damage_case {
        char const *name;
        std::string from, to;
        // The expected error number; 0 accepts any error, but success still fails the test.
        int error;
    };
    damage_case const cases[] = {
        {"negative count", "SKIN 3", "SKIN -3", obri_test::error_number("kernel/kernutil/fileio", "RESTORE_NO_INT")},
        {"null section", "straight 0 1 0", "null_curve", curve_error("UNIMPLEMENTED_CURVE")},
        {"repeated knot", "-1 -1 -1 -1 1 ", "-1 -1 -1 -1 0 ", obri_test::error_number("outside/nurbkit", "BS_BAD_KNOTS")},
        {"huge count", "SKIN 3", "SKIN 300000000", 0},  // whatever read fails first
    };
    for (damage_case const &c : cases) {
        SCOPED_TRACE(c.name);
        std::string const bad = replaced(good, c.from, c.to);
        set_versions(300);
        // Runs the restore with errors caught and gives the number of the one raised, or 0 when
        // the record was accepted.
        int const got = obri_test::trapped([&] {
            FILE *fp = tmpfile();
            fputs(bad.c_str(), fp);
            rewind(fp);
            QtxFile file(fp);
            set_savres_file(&file);
            spline back = restored_definition();
            set_savres_file(nullptr);
            fclose(fp);
        });
        // An error in the restore skips the reset inside the lambda, which would leave the global
        // pointing at a local file object that no longer exists.
        set_savres_file(nullptr);
        EXPECT_NE(got, 0);
        if (c.error != 0 && got != c.error)
            ADD_FAILURE() << "error " << got << " expected " << c.error;
    }
}

TEST_F(SkinPersistenceTest, FilesBeforeTheCurrentFormHoldTwoOneSkins) {
    struct old_case {
        char const *name;
        bool plane_at_0;
        double v;
        position P;  // at (0.5, v)
        vector Pv;   // at (0.5, 0)
        // Distinct v knots expected from the older approximation: 2 for the plain skin, 4 when a
        // plane is given at the first section.
        int nv;      // of the older approximation's start
    };
    // The sections are (0, 3, 1) apart. The plain case has a third of that, (0, 1, 1/3), as
    // derivative at v = 0, and at v = 0.25 lies 0.1875 of the way: a cubic with that derivative at
    // both ends gives 0.15625 + 0.046875 - 0.015625. In the loft case the derivative (0, 2/3, 0)
    // lies in the plane z = 0.
    old_case const cases[] = {
        {"skin", false, 0.25, position(1, 0.5625, 0.1875), vector(0, 1, 1.0 / 3.0), 2},
        {"loft", true, 0.0, position(1, 0, 0), vector(0, 2.0 / 3.0, 0), 4},
    };
    for (old_case const &c : cases) {
        SCOPED_TRACE(c.name);
        sections s = f2();
        double knots[2] = {0, 1};
        surface *surfs[2] = {c.plane_at_0 ? new plane(position(0, 0, 0), unit_vector(0, 0, -1)) : nullptr, nullptr};
        spline hold(new skin_spl_sur(0, 1, 2, s.data(), knots, nullptr, nullptr, surfs, nullptr));
        // Off, so that version 201 writes the skin itself; with the approximation there would be
        // no skin to restore.
        option_on off("save_unknown_subtype_as_approx", 0);
        spline back = round_trip(hold.get_spl_sur(), 201);
        // The const is cast away because set_arc_param is called on the restored skin further
        // down.
        skin_spl_sur *r = const_cast<skin_spl_sur *>(as_skin(back));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->get_two_one_skin(), 1);
        EXPECT_EQ(r->get_arc_param(), 0);
        EXPECT_EQ(r->get_perpendicular(), 1);
        evaluated const e = eval_all(*r, 0.5, c.v);
        expect_same_point(e.P, c.P, 1e-12);
        expect_vec(eval_all(*r, 0.5, 0.0).d1[1], c.Pv, 1e-9);
        // The current rule gives other points.
        if (!c.plane_at_0)
            expect_same_point(hold.get_spl_sur()->eval_position(par_pos(0.5, 0.25)), position(1, 0.75, 0.25), 1e-12);
        // arc_param changes nothing in a 2.1 skin.
        r->set_arc_param(1);
        expect_same_point(r->eval_position(par_pos(0.5, c.v)), c.P, 1e-12);
        // Put back before the approximation is made, so that it is built from the skin as
        // restored.
        r->set_arc_param(0);
        // The older approximation starts from 4 x nv values before its refinement.
        double actual = -1;
        bs3_surface made = make_skin_approx(*r, interval(0, 1), interval(0, 1), 0.0, actual);
        // A requested tolerance of 0 is not taken literally: the tolerance reported is 10 *
        // resfit.
        EXPECT_DOUBLE_EQ(actual, 10 * resfit);
        ASSERT_NE(made, nullptr);
        // Straight in v: nothing to refine, so the v values are those it started from.
        EXPECT_EQ(distinct_knots(made, 1), c.nv);
        // The surface returned belongs to the caller.
        bs3_surface_delete(made);
    }
}

TEST_F(SkinPersistenceTest, RegenerationRebuildsTheApproximationAndTraces) {
    sections s = f3();
    double knots[3] = {0, 1, 3};
    spline hold(new skin_spl_sur(0, 3, s.data(), knots));
    // Must be on before the restore, since the regeneration happens while the record is read.
    option_on regen("regen_skin_approx");
    unsigned const old = surface_module_header.level;
    // Declared outside the lambda because the restored surface is examined after the trace has
    // been collected.
    spline back;
    std::string const text = obri_test::written([&](FILE *fp) {
        FILE *was = get_debug_file_ptr();
        set_debug_file_ptr(fp);
        // The level and the debug file are global, so both are put back inside the lambda, before
        // the temporary trace file goes away and before other tests run.
        surface_module_header.level = 29;
        back = round_trip(hold.get_spl_sur(), 300);
        surface_module_header.level = old;
        set_debug_file_ptr(was);
    });
    ASSERT_NE(as_skin(back), nullptr);
    EXPECT_NE(text.find("\n\tThe original bs3_surface:\n"), std::string::npos);
    EXPECT_NE(text.find("\n\tThe regenerated bs3_surface:\n"), std::string::npos);
    EXPECT_NE(text.find("\n\tThe requested tol is 0.01"), std::string::npos) << text.substr(0, 200);
    EXPECT_NE(text.find("\n\tThe calculated tol is 0.01\n"), std::string::npos);
    // The same tolerance as in the trace, where 10 * resfit prints as 0.01.
    EXPECT_DOUBLE_EQ(back.get_spl_sur()->fitol(), 10 * resfit);
    EXPECT_EQ(text.find("zk_find_vind"), std::string::npos);  // level 29 writes no level-30 lines
}

}  // namespace
