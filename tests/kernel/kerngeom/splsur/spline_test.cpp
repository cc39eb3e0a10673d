// The spline surface: reversal, transforms, names, splits of open and periodic surfaces,
// subset discontinuities, difference completion of derivatives, and the saved form at the
// version thresholds, in text and binary, with shared definitions written once.

#include <gtest/gtest.h>

#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/vector/constants.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/support/save_files.h"

namespace {

using namespace splsur_test;

// The inherited TearDown expects wave_defs_alive to be 0, so a test here must have destroyed its
// test_wave_sur definitions, and the splines, pieces and read-back surfaces holding them, by the
// time its body ends.
class Spline : public SplsurTest {};

// A scratch file and what was written to it.
struct captured {
    // The scratch stream is owned here and closed by the destructor, so text() must be taken while
    // the object lives.
    FILE *fp = tmpfile();
    ~captured() { fclose(fp); }
    std::string text() const { return obri_test::file_bytes(fp); }
};

TEST_F(Spline, ReversalTurnsNormalsAndCurvaturesOnly) {
    spline s(biquad());
    spline r = -s;
    EXPECT_TRUE(r.reversed());
    // The sense belongs to the spline and not to the definition: both hold the same spl_sur, yet
    // compare unequal.
    EXPECT_EQ(r.get_spl_sur(), s.get_spl_sur());
    EXPECT_FALSE(s == r);
    par_pos const uv(0.3, 0.6);
    unit_vector n = normalise(biquad_form::du(0.3, 0.6) * biquad_form::dv(0.3, 0.6));
    expect_near(s.eval_normal(uv), n, 1e-12);
    expect_near(r.eval_normal(uv), -n, 1e-12);
    // The zero tolerance here and on the first derivatives demands identical numbers, since the
    // sense must not enter either of them.
    expect_same_point(r.eval_position(uv), s.eval_position(uv), 0.0);
    vector a[2], b[2];
    position P, Q;
    s.eval(uv, P, a);
    r.eval(uv, Q, b);
    expect_near(a[0], b[0], 0.0);
    expect_near(a[1], b[1], 0.0);
    unit_vector e1, e2, f1, f2;
    double k1, k2, l1, l2;
    s.eval_prin_curv(uv, e1, k1, e2, k2);
    r.eval_prin_curv(uv, f1, l1, f2, l2);
    // The curvatures change sign with the normal. Only the second direction turns, so two signs
    // change in the triple of directions and normal and its handedness stays the same.
    EXPECT_NEAR(l1, -k1, 1e-12);
    EXPECT_NEAR(l2, -k2, 1e-12);
    expect_near(f1, e1, 1e-12);
    expect_near(f2, -e2, 1e-12);
    unit_vector t = normalise(vector(1, 1, 0));
    EXPECT_NEAR(r.eval_cross(uv, t), -s.eval_cross(uv, t), 1e-12);
    // The foot from above the surface: same foot, opposite normal.
    position X = biquad_form::point(0.3, 0.6) + 0.1 * n;
    position f, g;
    unit_vector m, w;
    s.point_perp(X, f, m);
    r.point_perp(X, g, w);
    expect_same_point(f, g, 1e-12);
    expect_near(m, -w, 1e-12);
    EXPECT_NE(s.left_handed_uv(), r.left_handed_uv());
    par_box const &all = NULL_REF;
    transf const &none = NULL_REF;
    box bs = s.bound(all, none), br = r.bound(all, none);
    expect_same_point(bs.low(), br.low(), 0.0);
}

TEST_F(Spline, ATransformedSurfaceIsTheTransformedClosedForm) {
    spline s(biquad());
    // The expected points and normals go through this same t, so the checks do not depend on the
    // order in which the product applies its factors.
    transf t = rotate_transf(0.7, vector(1, 2, 3)) * translate_transf(vector(4, -1, 2));
    spline m = s * t;
    EXPECT_FALSE(m.reversed());
    for (par_pos uv : {par_pos(0, 0), par_pos(0.4, 0.2), par_pos(1, 1)}) {
        expect_same_point(m.eval_position(uv), biquad_form::point(uv.u, uv.v) * t, 1e-12);
        expect_near(m.eval_normal(uv), s.eval_normal(uv) * t, 1e-12);
    }
    // The original is untouched, and a second surface sharing it shares the moved copy.
    expect_same_point(s.eval_position(par_pos(1, 1)), biquad_form::point(1, 1), 0.0);
    spline s2(s);
    spline m2 = s2 * t;
    EXPECT_EQ(m.get_spl_sur(), m2.get_spl_sur());
    // A reflection turns the sense so that the normal still follows the image.
    transf mirror = reflect_transf(vector(0, 0, 1));
    // At (0.5, 0.5) du × dv is (-1.5, 0.5, 1), which the mirror sends to (-1.5, 0.5, -1). The
    // mirrored derivatives give (1.5, -0.5, 1) instead, the exact opposite, and the reversed flag
    // makes up for it.
    spline k = s * mirror;
    EXPECT_TRUE(k.reversed());
    expect_near(k.eval_normal(par_pos(0.5, 0.5)), s.eval_normal(par_pos(0.5, 0.5)) * mirror, 1e-12);
    // The identity changes nothing.
    spline same(s);
    // An unchanged pointer shows that no copy of the shared definition was made.
    same *= transf();
    EXPECT_EQ(same.get_spl_sur(), s.get_spl_sur());
}

TEST_F(Spline, TypeNamesJoinTheDefinitionsNameAndAreCutWhenLong) {
    // The name pointer is borrowed; the string literals in the rows outlive the definitions that
    // use them.
    struct long_named : test_wave_sur {
        char const *name;
        explicit long_named(char const *n) : test_wave_sur(0.0), name(n) {}
        char const *type_name() const override { return name; }
    };
    EXPECT_STREQ(spline(biquad()).type_name(), "exactsur-spline");
    EXPECT_STREQ(spline().type_name(), "-spline");
    // The suffix takes 7 characters. A name of 21 gives 28 and is kept whole; one of 22 would give
    // 29, so the suffix is dropped altogether; one of 36 is cut to its first 29.
    struct {
        char const *name, *want;
    } const rows[] = {
        {"abcdefghijklmnopqrstu", "abcdefghijklmnopqrstu-spline"},
        {"abcdefghijklmnopqrstuv", "abcdefghijklmnopqrstuv"},
        {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz012"},
    };
    for (auto const &r : rows) {
        spline s(new long_named(r.name));
        EXPECT_STREQ(s.type_name(), r.want);
    }
}

TEST_F(Spline, SplitsOfAnOpenSurface) {
    spline s(biquad());
    // A cut this close to the start has nothing below it. The result is still an object the caller
    // must delete, but an undefined one, and s keeps the whole surface.
    spline *none = s.split_u(resnor / 2);
    EXPECT_TRUE(none->undef());
    EXPECT_FALSE(s.undef());
    delete none;
    spline whole(s);
    // Near the far end the roles swap: the returned piece takes everything and the surface that
    // was split becomes undefined. The definition is handed over uncut, hence the equal pointers.
    spline *all = whole.split_u(1 - resnor / 2);
    EXPECT_TRUE(whole.undef());
    EXPECT_EQ(all->get_spl_sur(), s.get_spl_sur());
    delete all;

    // The reversed copy shares its definition with s, so this split must not cut that definition
    // in place. The part below 0.4 is returned, the part above stays in r, and the sense is kept.
    spline r = -s;
    spline *low = r.split_u(0.4);
    ASSERT_FALSE(low->undef());
    EXPECT_TRUE(low->reversed());
    EXPECT_TRUE(low->param_range_u() == interval(0, 0.4));
    EXPECT_TRUE(r.param_range_u() == interval(0.4, 1));
    // The shared original is untouched.
    EXPECT_TRUE(s.param_range_u() == interval(0, 1));
    // The samples at 0.39 and 0.41 lie just either side of the cut, where a piece with the wrong
    // range would show first.
    for (double u : {0.1, 0.39})
        expect_same_point(low->eval_position(par_pos(u, 0.5)), biquad_form::point(u, 0.5), 1e-12);
    for (double u : {0.41, 0.9})
        expect_same_point(r.eval_position(par_pos(u, 0.5)), biquad_form::point(u, 0.5), 1e-12);
    spline *vlow = r.split_v(0.25);
    EXPECT_TRUE(vlow->param_range_v() == interval(0, 0.25));
    EXPECT_TRUE(r.param_range_v() == interval(0.25, 1));
    delete vlow;
    delete low;
}

TEST_F(Spline, SplittingAPeriodicSurfaceMovesItsSeam) {
    spline s(full_cylinder(2, 1));
    ASSERT_TRUE(s.periodic_u());
    spline original(s);
    // This gives the reference surface a definition of its own, out of reach of the split below.
    original.make_single_ref();
    // One cut opens a closed surface without dividing it, so there is no second piece to return.
    // The surface now runs one whole period from the cut, 0.3 to 1.3.
    spline *low = s.split_u(0.3);
    EXPECT_TRUE(low->undef());
    delete low;
    EXPECT_FALSE(s.periodic_u());
    EXPECT_NEAR(s.param_range_u().start_pt(), 0.3, 1e-12);
    EXPECT_NEAR(s.param_range_u().end_pt(), 1.3, 1e-12);
    // The reference still covers 0 to 1, so values from 1 up are taken back by one period: 1.25 is
    // compared with 0.25. The samples 0.9 and 1.1 straddle the old seam, which must now be
    // interior.
    for (double u : {0.35, 0.9, 1.1, 1.25})
        expect_same_point(s.eval_position(par_pos(u, 0.5)),
                          original.eval_position(par_pos(u >= 1 ? u - 1 : u, 0.5)), 1e-12, std::to_string(u));
}

TEST_F(Spline, ASubsetReportsTheDiscontinuitiesStrictlyInside) {
    test_wave_sur *w = new test_wave_sur(0.01);
    w->u_disc_info.add_discontinuity(0.3, 1);
    w->u_disc_info.add_discontinuity(0.6, 2);
    spline s(w);
    int n = 0;
    // The list holds only the order asked for, so 0.6, which is of order 2, is missing even from
    // the full range.
    double const *d = s.discontinuities_u(n, 1);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(d[0], 0.3);
    s.limit_u(interval(0.2, 0.5));
    d = s.discontinuities_u(n, 1);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(d[0], 0.3);
    // Neither entry qualifies: 0.3 is inside the subset but of order 1, and 0.6 is of order 2 but
    // outside.
    s.discontinuities_u(n, 2);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(s.discontinuous_at_u(0.6), 0);
    // The old subset is lifted first because the next one reaches beyond it.
    s.unlimit();
    s.limit_u(interval(0.3, 0.9));
    EXPECT_EQ(s.discontinuous_at_u(0.3), 0);  // on the end, not inside
    EXPECT_EQ(s.discontinuous_at_u(0.6), 2);
    // A copy made with a matching cache carries the answer along.
    spline c(s);
    EXPECT_EQ(c.discontinuous_at_u(0.6), 2);
}

TEST_F(Spline, MissingDerivativesAreCompletedByDifferences) {
    double const a = 0.05;
    spline s(new test_wave_sur(a));
    position P;
    // Order k has k + 1 partial derivatives, running from all in u to all in v, which is the order
    // of the expected values below.
    vector d1[2], d2[3], d3[4];
    vector *slots[3] = {d1, d2, d3};
    double u = 0.4, v = 0.7;
    // The wave's own evaluate() stops at second derivatives and returns 2 when asked for 3. The
    // spline must supply the third ones itself, hence the looser tolerance of 1e-5 below.
    EXPECT_EQ(s.evaluate(par_pos(u, v), P, slots, 3), 3);
    // Third derivatives of a sin 3u sin 2v.
    double const want[4] = {-27 * a * cos(3 * u) * sin(2 * v), -18 * a * sin(3 * u) * cos(2 * v),
                            -12 * a * cos(3 * u) * sin(2 * v), -8 * a * sin(3 * u) * cos(2 * v)};
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(d3[j].z(), want[j], 1e-5) << j;
}

TEST_F(Spline, EvaluationTracesAtDetailsLevel) {
    spline s(biquad());
    std::string t;
    {
        // The inner block ends the capture in a fixed order: level and debug stream are put back
        // and the text is read before the destructor closes the file. Otherwise the debug pointer
        // would be left on a closed stream.
        captured out;
        FILE *saved = get_debug_file_ptr();
        set_debug_file_ptr(out.fp);
        find_module("splsur")->level = 30;
        position P;
        vector d1[2];
        vector *slots[1] = {d1};
        s.evaluate(par_pos(0.5, 0.25), P, slots, 1, evaluate_surface_below_above);
        find_module("splsur")->level = 0;
        set_debug_file_ptr(saved);
        t = out.text();
    }
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(t.rfind("spline::evaluate() at uv = ", 0), 0u) << t;
    EXPECT_NE(t.find("\tevaluating 1 derivatives\n\tquadrant = below-above\n"), std::string::npos) << t;
    EXPECT_NE(t.find("\tevaluated 1 derivatives\n\tposition: "), std::string::npos) << t;
    EXPECT_NE(t.find("\tderiv[0][1]: "), std::string::npos) << t;
    // The leader appears after the line breaks but not before the first line, as the expected "@"
    // marks show.
    std::string d = written([&](FILE *fp) { s.debug("@", fp); });
    EXPECT_EQ(d.rfind("splined surface:\n@exact spline\n@", 0), 0u) << d;
    EXPECT_NE(d.find("\n@range "), std::string::npos) << d;
    EXPECT_EQ(written([&](FILE *fp) { spline().debug("", fp); }).rfind("splined surface NULL\nrange ", 0), 0u);
}

// Writes the surfaces into one stream of the kind asked for at a version, and reads them back.
std::vector<std::unique_ptr<surface>> round_trip(std::vector<surface const *> const &in, int version, bool binary,
                                                 std::string *text = nullptr) {
    // One version governs both the save and the restore of the trip.
    set_versions(version);
    FILE *fp = tmpfile();
    QtxFile tf(fp);
    QbxFile bf(fp);
    // Both file objects sit on the same stream, but only the chosen one becomes active. The casts
    // give the two branches a common type.
    set_savres_file(binary ? static_cast<FileInterface *>(&bf) : static_cast<FileInterface *>(&tf));
    // One table serves all the surfaces of the save, which lets a later one refer to a definition
    // already written. It is emptied and set up afresh before reading, so sharing on the way back
    // can come only from the file.
    init_subtype_io_table();
    for (surface const *s : in)
        save_surface(s);
    empty_subtype_io_table();
    fflush(fp);
    if (text) {
        rewind(fp);
        text->clear();
        int c;
        // The int keeps EOF apart from a byte of 0xFF, which binary output may contain.
        while ((c = fgetc(fp)) != EOF)
            *text += (char)c;
    }
    // Taking the text leaves the stream at its end, and a stream must be repositioned between
    // writing and reading in any case.
    rewind(fp);
    init_subtype_io_table();
    std::vector<std::unique_ptr<surface>> out;
    for (size_t i = 0; i < in.size(); ++i)
        out.emplace_back(restore_surface());
    // The table must let go of its own uses before the caller counts those of the definitions.
    empty_subtype_io_table();
    set_savres_file(nullptr);
    fclose(fp);
    return out;
}

TEST_F(Spline, RoundTripsAtEveryVersionThreshold) {
    test_wave_sur *w = new test_wave_sur(0.02);
    w->u_disc_info.add_discontinuity(0.5, 2);
    // Both splines share one definition but differ in sense and range, so what is stored per
    // definition and what per surface can be told apart.
    spline a(w), b(w);
    b.negate();
    b.limit_u(interval(0.25, 0.75));
    // Neighbouring rows bracket a change: discontinuities are lost between 300 and 201, the subset
    // between 201 and 104, references between 104 and 103, and the kind, reversal and tolerance
    // between 103 and 102.
    struct {
        int version;
        bool shared, reversal, fitol, subset;
    } const rows[] = {
        {300, true, true, true, true}, {201, true, true, true, true},   {104, true, true, true, false},
        {103, false, true, true, false}, {102, false, false, false, false},
    };
    for (auto const &r : rows)
        for (bool binary : {false, true}) {
            // Cleared on each pass, so that the single warning expected at 102, from b alone, is
            // not counted again later.
            init_warnings();
            std::string label = std::to_string(r.version) + (binary ? " binary" : " text");
            std::string text;
            auto back = round_trip({&a, &b}, r.version, binary, &text);
            ASSERT_NE(back[0], nullptr) << label;
            ASSERT_NE(back[1], nullptr) << label;
            spline const &ra = static_cast<spline const &>(*back[0]);
            spline const &rb = static_cast<spline const &>(*back[1]);
            // Before 103 the reader only knows the exact kind, and a reversal is lost with a warning.
            EXPECT_STREQ(ra.type_name(), r.reversal ? "testwavesur-spline" : "exactsur-spline") << label;
            EXPECT_EQ(rb.reversed(), r.reversal ? 1 : 0) << label;
            EXPECT_EQ(warnings_of(surface_error("OLD_SAVE_REV")), r.reversal ? 0 : 1) << label;
            // The comparison is exact, so the text form too must carry enough digits to give back
            // 0.02 unchanged.
            EXPECT_EQ(ra.fitol(), r.fitol ? 0.02 : 0.0) << label;
            // Equal definitions read from one file are shared ("test_share"), referred to or not.
            EXPECT_EQ(ra.get_spl_sur(), rb.get_spl_sur()) << label;
            // The two uses are those of ra and rb.
            EXPECT_EQ(ra.get_spl_sur()->use_count(), 2) << label;
            EXPECT_EQ(rb.subsetted_u(), r.subset) << label;
            EXPECT_EQ(ra.discontinuous_at_u(0.5), r.version >= 300 ? 2 : 0) << label;
            // Equality with b is expected at 104 and 103 as well, where the subset did not come
            // back, so the comparison does not take the subset into account. At 102 the kind
            // itself has changed and the check is left out.
            if (r.reversal) {
                EXPECT_TRUE(ra == a) << label;
                EXPECT_TRUE(rb == b) << label;
                expect_same_point(ra.eval_position(par_pos(0.3, 0.4)), a.eval_position(par_pos(0.3, 0.4)), 0.0);
            }
            if (!binary) {
                EXPECT_EQ(text.find("spline") != std::string::npos, r.version >= 103) << label;
                EXPECT_EQ(text.find("ref ") != std::string::npos, r.shared) << label << "\n" << text;
            }
        }
}

TEST_F(Spline, AnUndefinedSurfaceRoundTrips) {
    spline u;
    for (int v : {300, 102}) {
        auto back = round_trip({&u}, v, false);
        ASSERT_NE(back[0], nullptr) << v;
        spline const &r = static_cast<spline const &>(*back[0]);
        // From 103 on the surface comes back undefined. At 102 the test asks only that there is no
        // approximating surface, and makes no claim about a definition.
        if (v >= 103) {
            EXPECT_TRUE(r.undef());
        } else {
            EXPECT_EQ(r.sur(), nullptr);
        }
    }
}

TEST_F(Spline, EnquiriesOfTheRangeAndClosure) {
    spline c(full_cylinder(2, 1));
    EXPECT_TRUE(c.closed_u());
    EXPECT_TRUE(c.periodic_u());
    EXPECT_DOUBLE_EQ(c.param_period_u(), 1.0);
    EXPECT_FALSE(c.periodic_v());
    // Half a turn is neither closed nor periodic, and its period reads 0, although the definition
    // beneath is still the full cylinder.
    c.limit_u(interval(0.0, 0.5));
    EXPECT_FALSE(c.periodic_u());
    EXPECT_EQ(c.param_period_u(), 0.0);
    EXPECT_FALSE(c.closed_u());
    EXPECT_TRUE(c.param_range_u() == interval(0, 0.5));
    // With no definition to ask, the enquiries must still answer: an empty range, zero tolerance
    // and null pointers.
    spline u;
    EXPECT_TRUE(u.param_range_u().empty());
    EXPECT_FALSE(u.periodic_u());
    EXPECT_FALSE(u.closed_v());
    EXPECT_EQ(u.fitol(), 0.0);
    EXPECT_EQ(u.sur(), nullptr);
    EXPECT_EQ(u.make_evaldata(), nullptr);
    EXPECT_TRUE(u.parametric());
    EXPECT_EQ(u.type(), 10);
    // A flat patch is planar, its root on the surface.
    spline f(flat_square());
    position root;
    unit_vector n;
    ASSERT_TRUE(f.planar(root, n));
    // Either direction of the normal is accepted.
    EXPECT_NEAR(fabs(n.z()), 1.0, 1e-12);
    EXPECT_NEAR(root.z(), 0.0, 1e-12);
}

}  // namespace

namespace {

using namespace splsur_test;

// The using-declaration makes the discontinuity list public, so that a test can add entries to an
// exact surface.
struct exact_with_discs : exact_spl_sur {
    explicit exact_with_discs(bs3_surface b) : exact_spl_sur(b) {}
    using spl_sur::u_disc_info;
};

TEST_F(Spline, APeriodicSubsetReportsTheImagesOfItsDefinitionsDiscontinuities) {
    exact_with_discs *d = new exact_with_discs(full_cylinder(2, 1));
    d->u_disc_info.add_discontinuity(0.25, 1);
    d->u_disc_info.add_discontinuity(0.5, 1);
    spline s(d);
    // An entry counts when it lies inside the subset after a shift by whole periods of 1. In 0.9
    // to 1.4 only 0.25 + 1 fits, as 0.5 + 1 is past the end. In -0.6 to 0.3 the images are 0.5 - 1
    // and 0.25 itself, listed in rising order.
    struct {
        interval sub;
        std::vector<double> want;
    } const rows[] = {
        {interval(0.9, 1.4), {1.25}},
        {interval(1.1, 1.8), {1.25, 1.5}},
        {interval(-0.6, 0.3), {-0.5, 0.25}},
    };
    for (auto const &r : rows) {
        s.unlimit();
        s.limit_u(r.sub);
        // The subset must keep the range as given, not moved into 0 to 1, because the expected
        // values are stated in that range.
        ASSERT_TRUE(s.param_range_u() == r.sub);
        int n = 0;
        double const *got = s.discontinuities_u(n, 1);
        // This has to stop the test on a mismatch, since n bounds the indexing of the expected
        // values below.
        ASSERT_EQ(n, (int)r.want.size()) << r.sub.start_pt();
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(got[i], r.want[i], 1e-12) << r.sub.start_pt();
    }
}

}  // namespace
