// The saved forms of the two-surface, one-surface and exact curves across the versions that
// change them, byte for byte against the records they are made of, and read back.

#include <gtest/gtest.h>

#include <string>

#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/intcur/int_int_cur.h"
#include "kernel/kerngeom/intcur/intcur_errmod.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/surf_int_cur.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

using namespace intcur_test;

namespace {

class IntcurKindsSave : public CurveTest {};

// The base fields as the parts they are made of write them, with the slots as given.
std::string fields_text(int v, bs3_curve cur, double fitol, surface const *s1, surface const *s2, bs2_curve p1,
                        bs2_curve p2, interval const &safe, bool with_safe) {
    // Each saved_text call sets the version, opens its own text_file and starts a fresh subtype
    // table, so the parts are captured one by one and joined in record order. The line break is
    // captured the same way, at version v.
    std::string nl = saved_text(v, [] { write_newline(1); });
    std::string t = saved_text(v, [&] { bs3_curve_save(cur); });
    t += saved_text(v, [&] { write_real(fitol); }) + nl;
    t += saved_text(v, [&] { save_surface(s1); }) + nl;
    t += saved_text(v, [&] { save_surface(s2); }) + nl;
    t += saved_text(v, [&] { bs2_curve_save(p1); }) + nl;
    t += saved_text(v, [&] { bs2_curve_save(p2); }) + nl;
    if (with_safe && v >= 107)
        t += saved_text(v, [&] { write_interval(safe); });
    // The discontinuity record expected here is a default-constructed one, so this serves only
    // curves without discontinuities.
    if (with_safe && v >= 300) {
        discontinuity_info none;
        t += nl + saved_text(v, [&] { none.save(); });
    }
    return t;
}

// At 103 the name stands without braces: framed(103, "surfcur", body) gives "surfcur " followed by
// the body, while 104 and later wrap the same text in "{ " and "} ".
std::string framed(int v, char const *id, std::string const &body) {
    if (v >= 104)
        return std::string("{ ") + id + " " + body + "} ";
    if (v >= 103)
        return std::string(id) + " " + body;
    return body;  // older files carry the data alone, inside the curve record
}

// Saves d at version v (its data alone below 103), answers the text, and reads it back the way
// a reader of that version does.
std::string save_one(int v, int_cur const &d, text_file &f) {
    // The caller must already have set the version and opened f, since d writes to the active
    // stream. The caller's f also stays open afterwards for read_one, which takes no stream
    // argument.
    init_subtype_io_table();
    if (v >= 103)
        d.save();
    else
        d.save_data();
    empty_subtype_io_table();
    return f.bytes();
}

// Below 103 the text carries no type name, so the dispatcher is told "surfintcur"; what comes back
// may still be another type. The reference added here belongs to the caller. The result is null if
// nothing was restored.
int_cur *read_one(int v) {
    subtype_object *volatile got = nullptr;
    EXPECT_EQ(trapped([&] {
                  init_subtype_io_table();
                  got = dispatch_restore_subtype("cur", v < 103 ? "surfintcur" : nullptr, 0);
                  if (got)
                      got->add_ref();
                  empty_subtype_io_table();
              }),
              0);
    return static_cast<int_cur *>((subtype_object *)got);
}

// The approximation and fit tolerance, through a holder.
bs3_curve approx_of(int_cur *d) {
    // The holder is gone when the result is used, so callers keep their own reference on d
    // meanwhile.
    intcurve ic(d);
    return ic.cur();
}
double fitol_of(int_cur *d) {
    intcurve ic(d);
    return ic.fitol();
}

// Drops the reference taken by read_one, also when an ASSERT leaves the test early; a null d is
// allowed.
struct released {
    int_cur *d;
    ~released() {
        if (d)
            d->remove_ref();
    }
};

}  // namespace

// The three rows at 102 differ only in their data, and the restored type follows from it: a fit
// tolerance of 0 gives an exact curve, a missing second surface gives a one-surface curve.
TEST_F(IntcurKindsSave, TwoSurfaceCurve) {
    plane a(position(0, 0, 0), unit_vector(0, 0, 1));
    sphere b(position(0, 0, 0), 2.0);
    struct row {
        int v;
        double fitol;
        bool second;  // with the second surface
        char const *restored_as;
    } const rows[] = {
        {300, 1e-4, true, "surfintcur"}, {107, 1e-4, true, "surfintcur"}, {106, 1e-4, true, "surfintcur"},
        {103, 1e-4, true, "surfintcur"}, {102, 1e-4, true, "surfintcur"}, {102, 0.0, true, "exactcur"},
        {102, 1e-4, false, "surfcur"},
    };
    for (row const &r : rows) {
        bs3_curve cur = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 3.0);
        interval safe(0.5, 2.5);
        held<int_int_cur> d(new int_int_cur(cur, r.fitol, a, r.second ? (surface const &)b : NULL_REF, nullptr, nullptr,
                                            safe));
        // Built before f is opened, because fields_text opens text files of its own and sets the
        // version itself.
        std::string body = fields_text(r.v, approx_of(d.d), r.fitol, &a, r.second ? &b : nullptr, nullptr, nullptr, safe, true);
        set_versions(r.v);
        text_file f;
        EXPECT_EQ(save_one(r.v, *d, f), framed(r.v, "surfintcur", body)) << r.v;
        released back{read_one(r.v)};
        ASSERT_NE(back.d, nullptr) << r.v;
        EXPECT_STREQ(back.d->type_name(), r.restored_as) << r.v << " " << r.fitol;
        EXPECT_EQ(fitol_of(back.d), r.fitol);
        EXPECT_TRUE(bs3_curve_same(approx_of(back.d), approx_of(d.d), 0.0)) << r.v;
        EXPECT_TRUE(*back.d->surf1() == a);
        EXPECT_EQ(back.d->surf2() != nullptr, r.second);
        // The range 0.5 to 2.5 is in the file only from 107 on, so only there can it come back
        // unchanged.
        if (r.v >= 107) {
            EXPECT_TRUE(back.d->safe_range_of() == safe) << r.v;
        } else if (std::string(r.restored_as) != "exactcur") {
            // Recomputed: the surfaces cross at both ends.
            EXPECT_TRUE(back.d->safe_range_of().infinite()) << r.v;
        }
        // The one surface that was saved sits in the first slot, so the curve must lie on surface
        // 1.
        if (std::string(r.restored_as) == "surfcur") {
            EXPECT_EQ(static_cast<surf_int_cur *>(back.d)->on_surf1(), 1);
        }
    }
}

// Three layouts are tried with the curve on either surface. From 105 both surfaces are followed by
// a flag naming the one it lies on; at 103 and 104 there is no flag, so that surface goes first;
// below 103 only that surface is written.
TEST_F(IntcurKindsSave, CurveOnSurfaceLadder) {
    plane a(position(0, 0, 0), unit_vector(0, 0, 1));
    sphere b(position(0, 0, 0), 2.0);
    int const old_surf = intcur_error("OLD_SURF_CUR"), old_surf2 = intcur_error("OLD_SURF2_CUR");
    for (int on1 = 1; on1 >= 0; --on1)
        for (int v : {300, 200, 108, 105, 104, 103, 102}) {
            // Cleared on every pass, so the counts checked below belong to this save alone.
            init_warnings();
            bs3_curve cur = bs3_curve_make_line(position(0, 0, 0), position(1, 0, 0), 0.0, 1.0);
            bs2_curve p1 = nullptr, p2 = nullptr;
            double got = 0.0;
            p1 = bs2_curve_make_line(par_pos(0, 0), par_pos(1, 0), 0.0, got);
            interval safe(0.0, 1.0);
            held<surf_int_cur> d(new surf_int_cur(cur, 1e-4, a, b, p1, p2, on1, safe));
            std::string body;
            surface const *s1 = &a, *s2 = &b;
            bs2_curve q1 = d->pcur1(), q2 = d->pcur2();
            bool swapped = false;
            if (v >= 105) {
                body = fields_text(v, approx_of(d.d), 1e-4, s1, s2, q1, q2, safe, true) +
                       saved_text(v, [&] { write_logical(on1, 200, "surf2", "surf1"); });
            } else if (v >= 103) {
                // With the curve on the second surface, surfaces and parameter curves trade places
                // together, so each parameter curve stays with its own surface.
                swapped = !on1;
                body = swapped ? fields_text(v, approx_of(d.d), 1e-4, s2, s1, q2, q1, safe, false)
                               : fields_text(v, approx_of(d.d), 1e-4, s1, s2, q1, q2, safe, true);
            } else {
                // The surface keeps its slot and the other slot is written as null, which lets the
                // reader tell which one the curve lies on.
                body = fields_text(v, approx_of(d.d), 1e-4, on1 ? s1 : nullptr, on1 ? nullptr : s2, on1 ? q1 : nullptr,
                                   on1 ? nullptr : q2, safe, false);
            }
            set_versions(v);
            text_file f;
            std::string text = save_one(v, *d, f);
            EXPECT_EQ(text, framed(v, "surfcur", body)) << v << " on1 " << on1;
            EXPECT_EQ(warnings_of(old_surf2), v >= 103 && v < 105 && !on1 ? 1 : 0) << v;
            EXPECT_EQ(warnings_of(old_surf), v < 103 ? 1 : 0) << v;
            if (v >= 200) {
                EXPECT_NE(text.find(on1 ? "surf1" : "surf2"), std::string::npos) << v;
            }

            released back{read_one(v)};
            ASSERT_NE(back.d, nullptr) << v;
            ASSERT_STREQ(back.d->type_name(), "surfcur") << v;
            surf_int_cur *s = static_cast<surf_int_cur *>(back.d);
            // The surface the curve lies on is the one it is evaluated on.
            surface const *want_on = on1 ? (surface const *)&a : &b;
            surface const *on = s->on_surf1() ? s->surf1() : s->surf2();
            ASSERT_NE(on, nullptr) << v;
            EXPECT_TRUE(*on == *want_on) << v << " on1 " << on1;
            // For a curve on the second surface this expects 0 at 105, 1 at 104 because of the
            // swap, and 0 again at 102, where the slot is kept.
            EXPECT_EQ(s->on_surf1(), v >= 105 ? on1 : v >= 103 ? 1 : on1) << v;
            if (swapped) {
                EXPECT_TRUE(*s->surf2() == a);
            }
            if (v < 103) {
                EXPECT_EQ(on1 ? s->surf2() : s->surf1(), nullptr) << v;
            }
            if (v >= 105) {
                EXPECT_TRUE(*s == *d) << v;
            }
            // Evaluates on the surface it lies on.
            position P = s->eval_position(0.5);
            // The line's own point at 0.5 is (0.5, 0, 0), which is 1.5 inside the sphere. With on1
            // 0 the check therefore passes only if evaluation moved the point onto the sphere.
            EXPECT_LT((P - want_on->eval_position(want_on->param(P))).len(), 1e-9) << v << " on1 " << on1;
        }
}

TEST_F(IntcurKindsSave, ExactCurveWithItsExtensionRange) {
    for (int v : {300, 201, 200, 103}) {
        bs3_curve cur = bs3_curve_make_line(position(-1, 0, 0), position(2, 0, 0), -1.0, 2.0);
        held<exact_int_cur> d(new exact_int_cur(cur));
        d->extension_range = interval(0.0, 1.0);
        std::string body = fields_text(v, approx_of(d.d), 0.0, nullptr, nullptr, nullptr, nullptr, d->safe_range_of(), true);
        // The extension range is the last item of the record and is written from 201 on; at 200
        // and 103 it is lost and the restored curve must report itself as not extended.
        if (v >= 201)
            body += saved_text(v, [&] { write_interval(interval(0.0, 1.0)); });
        set_versions(v);
        text_file f;
        EXPECT_EQ(save_one(v, *d, f), framed(v, v >= 104 ? "exactcur" : "exact", body)) << v;
        released back{read_one(v)};
        ASSERT_NE(back.d, nullptr) << v;
        ASSERT_STREQ(back.d->type_name(), "exactcur");
        exact_int_cur *e = static_cast<exact_int_cur *>(back.d);
        EXPECT_EQ(e->extended(), v >= 201 ? 1 : 0) << v;
        if (v >= 201) {
            EXPECT_TRUE(e->extension_range == interval(0.0, 1.0));
        }
        // Equality is expected at 200 and 103 too, where the extension range was not saved, so the
        // comparison must not depend on that range.
        EXPECT_TRUE(*e == *d) << v;
    }
}
