// The saved form of the procedural curve base across the versions that change it, restored
// back in text and binary, and the exact-curve form of definitions saved as their
// approximation.

#include <gtest/gtest.h>

#include <string>

#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

using namespace intcur_test;

namespace {

// The base data as the parts it is made of write them.
std::string base_text(int v, int_cur const &d, bs3_curve cur, double fitol, surface const *s1,
                      interval const &safe, discontinuity_info const &disc) {
    // Taken from the writer at this version, so the expected text makes no assumption of its own
    // about line breaks.
    std::string nl = saved_text(v, [] { write_newline(1); });
    // Each part is produced by its own writer. The comparison therefore pins the order of the
    // parts and the versions at which they appear, not how a number or a curve is formatted.
    std::string t = saved_text(v, [&] { bs3_curve_save(cur); });
    t += saved_text(v, [&] { write_real(fitol); }) + nl;
    t += saved_text(v, [&] { save_surface(s1); }) + nl;
    // The second surface is written as null whatever d holds, so this helper suits only
    // definitions without one.
    t += saved_text(v, [&] { save_surface(nullptr); }) + nl;
    t += saved_text(v, [&] { bs2_curve_save(d.pcur1()); }) + nl;
    t += saved_text(v, [&] { bs2_curve_save(d.pcur2()); }) + nl;
    // The safe range appears from version 107 and the discontinuities from 300, each after
    // everything older, so an earlier form is the same text cut short.
    if (v >= 107)
        t += saved_text(v, [&] { write_interval(safe); });
    if (v >= 300)
        t += nl + saved_text(v, [&] { disc.save(); });
    return t;
}

// Reads one shared definition from the active stream and holds it.
int_cur *read_back() {
    // Volatile, so that the value read after the trapped call is the one last stored, even if an
    // error left the lambda early.
    subtype_object *volatile got = nullptr;
    EXPECT_EQ(trapped([&] {
                  init_subtype_io_table();
                  // The reference is taken before the table is emptied, so the definition has a
                  // holder by then. The caller gives it back with remove_ref.
                  got = dispatch_restore_subtype(nullptr, nullptr, 0);
                  if (got)
                      got->add_ref();
                  empty_subtype_io_table();
              }),
              0);
    return static_cast<int_cur *>((subtype_object *)got);
}

}  // namespace

class IntCurSave : public IntcurTest {};

TEST_F(IntCurSave, FieldsAtEveryVersionAndBack) {
    plane pl(position(0, 0, 1), z_axis);
    discontinuity_info disc;
    disc.add_discontinuity(2.0, 1);
    disc.add_discontinuity(4.0, 3);
    interval safe(1.0, 5.0);
    held<test_helix_cur> hp(new test_helix_cur(2.0, 0.5, 0.0, 6.0, 1e-4, safe, disc, pl));
    test_helix_cur &h = *hp;
    // These versions stand on both sides of each change: 107 is the first with a safe range and
    // 106 the last without, 104 the first with braces and 103 the last without.
    for (int v : {300, 107, 106, 104, 103}) {
        // The subclass's own data, the two reals given to its constructor, follows the base data.
        std::string body = base_text(v, h, h.cur(), h.fitol(), &pl, safe, disc) +
                           saved_text(v, [&] { write_real(2.0); write_real(0.5); });
        std::string expect = v >= 104 ? "{ testhelixcur " + body + "} " : "testhelixcur " + body;
        set_versions(v);
        text_file f;
        init_subtype_io_table();
        h.save();
        empty_subtype_io_table();
        EXPECT_EQ(f.bytes(), expect) << v;

        int_cur *back = read_back();
        ASSERT_NE(back, nullptr) << v;
        EXPECT_STREQ(back->type_name(), "testhelixcur");
        // Equality does not look at safe ranges or discontinuities, so these are checked
        // separately below.
        EXPECT_TRUE(*back == h) << v;
        // Before 107 the stream holds no safe range, and the restored curve gets an infinite one
        // although h has 1 to 5.
        if (v >= 107)
            EXPECT_TRUE(back->safe_range_of() == safe) << v;
        else
            EXPECT_TRUE(back->safe_range_of().infinite()) << v;
        EXPECT_EQ(back->disc_info_of().discontinuous_at(2.0), v >= 300 ? 1 : 0) << v;
        EXPECT_EQ(back->disc_info_of().discontinuous_at(4.0), v >= 300 ? 3 : 0) << v;
        back->remove_ref();
        // Detaches the stream before f is destroyed at the end of this pass.
        set_savres_file(nullptr);
    }
}

TEST_F(IntCurSave, BinaryRoundTripAndPeriod) {
    discontinuity_info disc;
    disc.add_discontinuity(1.0, 2);
    held<test_bs_cur> cp(new test_bs_cur(periodic_circle(), interval(0.5, 2.0)));
    test_bs_cur &c = *cp;
    c.int_cur::operator=(c);  // self-assignment keeps everything
    for (int v : {300, 106}) {
        set_versions(v);
        FILE *fp = tmpfile();
        {
            QbxFile out(fp);
            set_savres_file(&out);
            init_subtype_io_table();
            save_subtype(&c);
            save_subtype(&c);  // the second write refers to the first
            empty_subtype_io_table();
        }
        rewind(fp);
        {
            QbxFile in(fp);
            set_savres_file(&in);
            subtype_object *volatile a = nullptr, *volatile b = nullptr;
            EXPECT_EQ(trapped([&] {
                          init_subtype_io_table();
                          a = dispatch_restore_subtype(nullptr, nullptr, 0);
                          b = dispatch_restore_subtype(nullptr, nullptr, 0);
                          a->add_ref();
                          b->add_ref();
                          empty_subtype_io_table();
                      }),
                      0);
            set_savres_file(nullptr);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a, b) << "shared once restored";
            int_cur *back = static_cast<int_cur *>((subtype_object *)a);
            EXPECT_TRUE(*back == c);
            EXPECT_TRUE(back->periodic());
            // A periodic approximation gives its period to the discontinuities.
            EXPECT_EQ(back->disc_info_of().period(), back->param_period()) << v;
            // Both pointers name one object and each took a reference, so exactly two uses remain:
            // the emptied table keeps none.
            EXPECT_EQ(back->use_count(), 2);
            a->remove_ref();
            b->remove_ref();
        }
        fclose(fp);
    }
}

TEST_F(IntCurSave, SavedAsItsApproximation) {
    held<test_bs_cur> cp(new test_bs_cur(periodic_circle(), interval(0.5, 2.0)));
    test_bs_cur &c = *cp;
    c.as_approx = 1;
    // A definition without an approximation has nothing to save as an exact curve, so the null
    // marker is expected for it.
    held<test_bs_cur> ep(new test_bs_cur);
    test_bs_cur &empty = *ep;
    empty.as_approx = 1;
    for (int v : {300, 201, 200, 107, 104, 103}) {
        // The expected record has a zero fit tolerance and no surfaces, since the approximation
        // itself is the curve here.
        std::string body = base_text(v, c, c.cur(), 0.0, nullptr, interval(0.5, 2.0), c.disc_info_of());
        // The exact curve's reader takes an extension range from 201 on: an empty one.
        if (v >= 201)
            body += saved_text(v, [] { write_interval(interval()); });
        std::string once = v >= 104 ? "{ exactcur " + body + "} " : "exact " + body;
        // From 104 on a repeated definition is written as a reference to the first, number 0. The
        // older form has no references, so the full text appears twice.
        std::string again = v >= 104 ? "{ ref 0 } " : once;
        EXPECT_EQ(saved_text(v, [&] { save_subtype(&c); save_subtype(&c); }), once + again) << v;
        EXPECT_EQ(saved_text(v, [&] { save_subtype(&empty); }), v >= 104 ? "{ null } " : "null ") << v;
    }
}

TEST_F(IntCurSave, MalformedDataRaisesAndLeavesNothing) {
    set_versions(300);
    text_file f;
    // The record is written by hand: a valid start and type name followed by data that the reader
    // must refuse.
    write_subtype_start();
    write_id("testhelixcur");
    write_int(3);  // a B-spline curve record of the wrong dimension
    write_subtype_end();
    f.bytes();
    subtype_object *volatile got = nullptr;
    EXPECT_NE(trapped([&] {
                  init_subtype_io_table();
                  got = dispatch_restore_subtype(nullptr, nullptr, 0);
              }),
              0);
    // The error leaves the lambda before it could empty the table, so that is done here.
    empty_subtype_io_table();
    // The restore never returned a value, so the pointer still has its initial null.
    EXPECT_EQ(got, nullptr);
}
