// Laws in save files: the record's bytes, round trips of every item kind in the text and the
// binary format, refusals, and damaged records.

#include <math.h>

#include <string>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/geometric_laws.h"
#include "kernel/kernutil/law/integrate_law.h"
#include "kernel/kernutil/law/law_law_data.h"
#include "kernel/kernutil/law/law_save.h"
#include "kernel/kernutil/law/path_law_data.h"
#include "kernel/kernutil/law/shift_law.h"
#include "kernel/kernutil/law/surface_law_data.h"
#include "kernel/kernutil/law/transform_law_data.h"
#include "kernel/kernutil/law/wire_law_data.h"
#include "tests/kernel/kernutil/fileio/stream_test_support.h"
#include "tests/kernel/kernutil/law/law_test_support.h"
#include "tests/support/save_files.h"

using law_test::parse;
using law_test::text_of;
using law_test::trapped;
using law_test::item_use;
using law_test::parse_with;
using stream_test::form;
using stream_test::make_stream;
using stream_test::scratch;

namespace {

// A law class that has no text of its own.
class textless_law : public law {
protected:
    // With a protected destructor the object can't be deleted directly or put on the stack; it
    // goes when its last use is given up.
    ~textless_law() override {}

public:
    void evaluate(double *, double *out) override { out[0] = 1.0; }
};

// The laws test fixture with the save stream layer at version 300, given back as found.
class LawSaveTest : public LawTest {
protected:
    void SetUp() override {
        LawTest::SetUp();
        set_versions(300);
    }
    // The stream pointer is cleared first, so a test that stops early can't leave the next one
    // with a stream that has already gone.
    void TearDown() override {
        set_savres_file(nullptr);
        set_versions(0);
        LawTest::TearDown();
    }
    static void set_versions(int v) { obri_test::set_save_versions(v); }
    // What f writes, in the given form.
    template <class F>
    static std::string written(form k, F f) {
        scratch s;
        {
            // The inner block ends the stream before the bytes are read back, so whatever it
            // writes out on destruction is included. The global pointer is cleared while the
            // stream still exists.
            auto stream = make_stream(k, s.fp());
            set_savres_file(stream.get());
            f();
            set_savres_file(nullptr);
        }
        return s.bytes();
    }
    // The error number of reading bytes with f (0 when it reads).
    template <class F>
    static int reading(form k, std::string const &bytes, F f) {
        scratch s(bytes);
        auto stream = make_stream(k, s.fp());
        set_savres_file(stream.get());
        // trapped turns a raised error into a number, so control comes back here and the global
        // pointer is cleared on failure as well.
        int const err = trapped(f);
        set_savres_file(nullptr);
        return err;
    }
};

double const quarter = 1.5707963267948966;

}  // namespace

TEST_F(LawSaveTest, TextRecordsByteForByte) {
    law_use square(parse("X^2"));
    // The text form puts a string's length before it: 3 for X^2. The 0 is the number of data items
    // that follow the law's text.
    EXPECT_EQ(written(form::text, [&] { square->save(); }), "3 X^2 \n\t0 \n\t");
    ellipse const e(position(1, 2, 3), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5);
    straight const s(position(0, 0, 0), unit_vector(0, 1, 0));
    item_use e1(new curve_law_data(&e, 0.25, 2.5));
    item_use e2(new curve_law_data(&s, -1, 1));
    law_use sum(parse_with("CUR(EDGE1)+CUR(EDGE2)", {e1.d, e2.d}));
    // Saving may take uses of the items while it walks the law, and must have given all of them
    // back by the end.
    int const uses1 = e1.d->use_count(), uses2 = e2.d->use_count();
    std::string const got = written(form::text, [&] { sum->save(); });
    EXPECT_EQ(e1.d->use_count(), uses1);
    EXPECT_EQ(e2.d->use_count(), uses2);
    // The expected record is built from the stream's own primitives: the text, the item count,
    // then for each item its kind, its curve and its two parameter bounds. That way the test does
    // not depend on how a real or a curve is spelled out.
    std::string const want = written(form::text, [&] {
        write_string("CUR(EDGE1)+CUR(EDGE2)");
        write_newline(1);
        write_int(2);
        write_newline(1);
        struct {
            curve const *c;
            double a, b;
        } const recs[] = {{&e, 0.25, 2.5}, {&s, -1, 1}};
        for (auto const &r : recs) {
            write_string("EDGE");
            write_newline(1);
            r.c->save_curve();
            write_newline(1);
            write_real(r.a);
            write_newline(1);
            write_real(r.b);
        }
    });
    EXPECT_EQ(got, want);
    // A literal start of the record, so that a change in the primitives themselves, which would
    // alter both sides above, still shows. 21 is the length of the law's text: 10+1+10.
    std::string const head = "21 CUR(EDGE1)+CUR(EDGE2) \n\t2 \n\t4 EDGE \n\t";
    EXPECT_EQ(got.compare(0, head.size(), head), 0) << got;
}

TEST_F(LawSaveTest, EveryItemKindRoundTripsInBothForms) {
    // Three pieces laid end to end: a line from (0,0,0) to (1,0,0), a quarter of the unit circle
    // round (1,1,0) to (2,1,0), and a line onward along y. Each entry in starts is the previous
    // one plus that piece's length in the wire's own parameter, so they run 0, 1, 1+quarter.
    straight const a(position(0, 0, 0), unit_vector(1, 0, 0));
    ellipse const b(position(1, 1, 0), unit_vector(0, 0, 1), vector(0, -1, 0), 1.0);
    straight const c(position(2, 1, 0), unit_vector(0, 1, 0), 2.0);
    curve *curves[3] = {const_cast<straight *>(&a), const_cast<ellipse *>(&b), const_cast<straight *>(&c)};
    double starts[3] = {0.0, 1.0, 1.0 + quarter};
    double scales[3] = {1.0, 1.0, 0.5};
    interval ranges[3] = {interval(0, 1), interval(0, quarter), interval(0, 0.5)};
    item_use wire(new wire_law_data(curves, starts, scales, ranges, 3));
    plane const flat(position(0, 0, 1), unit_vector(0, 0, 1));
    // One range bounded on both sides and one bounded only below, so the record has to keep the
    // kind of an interval as well as its numbers.
    interval const u(-2, 2), v(finite_below_interval, 1.0, 1.0);
    item_use surf(new surface_law_data(&flat, &u, &v));
    transf const moves[2] = {transf(), rotate_transf(0.7, vector(1, 1, 0)) * translate_transf(vector(1, -2, 3))};
    for (form k : {form::text, form::binary}) {
        for (transf const &m : moves) {
            item_use trans(new transform_law_data(&m));
            // The number in a name is the item's place in the list, counted from 1 across all
            // kinds: WIRE1, SURF2, TRANS3.
            law_use l(parse_with("WIRE(WIRE1)+TRANS(SURF(SURF2),TRANS3)", {wire.d, surf.d, trans.d}));
            ASSERT_NE(l.get(), nullptr);
            std::string const bytes = written(k, [&] { l->save(); });
            law *back = nullptr;
            ASSERT_EQ(reading(k, bytes, [&] { back = restore_law(); }), 0) << stream_test::form_name(k);
            ASSERT_NE(back, nullptr);
            // Hands the restored law to an owner at once, so it is released even when a later
            // ASSERT leaves the test.
            law_use hold(back);
            EXPECT_EQ(text_of(back), text_of(l.get()));
            // These unchecked casts rest on the shape of the text parsed above: a sum with the
            // wire law on its left and the transform law on its right. Change that text and the
            // casts must change with it.
            auto *sum = static_cast<binary_law *>(back);
            auto *w = static_cast<wire_law_data *>(static_cast<wire_law *>(sum->fleft())->fdata());
            ASSERT_EQ(w->count(), 3);
            for (int i = 0; i < 3; ++i) {
                // Compared without tolerance: reals must come back bit for bit equal in value,
                // from the text form too.
                EXPECT_EQ(w->piece_start(i), starts[i]);
                EXPECT_EQ(w->piece_scale(i), scales[i]);
                EXPECT_EQ(w->piece_range(i).start_pt(), ranges[i].start_pt());
                EXPECT_EQ(w->piece_range(i).end_pt(), ranges[i].end_pt());
                EXPECT_TRUE(*w->piece_curve(i) == *curves[i]) << i;
            }
            EXPECT_EQ(w->data_end(), static_cast<wire_law_data *>(wire.d)->data_end());
            auto *tl = static_cast<transform_law *>(sum->fright());
            // The transform law holds two items: the law being moved, wrapped as law data, at 0
            // and the transform at 1.
            auto *t = static_cast<transform_law_data *>(tl->fdata()[1]);
            EXPECT_TRUE(t->get_transform() == m);
            auto *sl = static_cast<surface_law *>(static_cast<law_law_data *>(tl->fdata()[0])->data_law());
            auto *s = static_cast<surface_law_data *>(sl->fdata());
            EXPECT_TRUE(*s->get_surface() == flat);
            EXPECT_EQ(s->u_range().start_pt(), -2.0);
            EXPECT_TRUE(s->v_range().finite_below());
            ASSERT_EQ(back->take_dim(), 2);
            // Equal parts do not prove that the law is wired up alike, so both are also evaluated.
            // 1.3 lies between the starts of the second and third pieces, 1 and about 2.57.
            double in[2] = {1.3, 0.4}, want[3], now[3];
            l->evaluate(in, want);
            back->evaluate(in, now);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(now[i], want[i], 1e-12);
        }
    }
}

TEST_F(LawSaveTest, RefusedLawsWriteNothing) {
    // A path item can be used in a law but has no saved form. That is a different error from a law
    // that can't be written as text: LAW_DATA_SAVE against LAW_NO_SAVE.
    item_use path(new path_law_data(0, 1));
    law_use on_path(new curvature_law(path.d));
    law_use textless(new textless_law());
    law_use x(parse("X"));
    law_use zero(law_constant(0.0));
    law_use one(law_constant(1.0));
    law_use integral(new integrate_law(x.get(), zero.get(), one.get(), 0, nullptr, 1e-6, 1));
    // The refused law sits below a sum that could be saved by itself, so the refusal has to come
    // up from an operand.
    law_use in_sum(law_plus(law_share(x.get()), law_share(integral.get())));
    law_use shift(new shift_law(x.get(), one.get()));
    struct {
        law *l;
        int err;
    } const cases[] = {
        {on_path.get(), LAW_DATA_SAVE},  {textless.get(), LAW_NO_SAVE}, {integral.get(), LAW_NO_SAVE},
        {in_sum.get(), LAW_NO_SAVE},     {shift.get(), LAW_NO_SAVE},
    };
    for (auto const &c : cases) {
        int const uses = path.d->use_count();
        int err = 0;
        // The error is caught inside the callback, so written still runs to its end, puts the
        // stream away and returns whatever had been output.
        std::string const bytes = written(form::text, [&] { err = trapped([&] { c.l->save(); }); });
        EXPECT_EQ(err, c.err) << text_of(c.l);
        // A refusal must come before the first byte, since half a record would make everything
        // after it in the file unreadable.
        EXPECT_EQ(bytes, "") << text_of(c.l);
        // Uses taken while collecting the items must be given back on the error path as well.
        EXPECT_EQ(path.d->use_count(), uses);
    }
}

TEST_F(LawSaveTest, DamagedRecordsRaiseTheirErrors) {
    // Each record is damaged in one place. A negative count is rejected as a bad integer, while a
    // count larger than the data runs into the end of the file; the wire with 1000000000 pieces
    // must end that way as well, not in a failed allocation. Item kinds are matched with regard to
    // case, so "edge" is unknown. Text that doesn't parse, or that is a bare item such as EDGE1
    // and not a law, is a syntax error.
    struct {
        char const *bytes;
        int err;
    } const cases[] = {
        {"10 CUR(EDGE1) \n\t1 \n\t4 PATH \n\t", LAW_DATA_UNKNOWN},
        {"3 X^2 \n\t-1 \n\t", RESTORE_NO_INT},
        {"3 X^2 \n\t2 \n\t", RESTORE_EOF},
        {"3 X$2 \n\t0 \n\t", LAW_SYNTAX},
        {"5 EDGE1 \n\t0 \n\t", LAW_SYNTAX},
        {"10 CUR(EDGE1) \n\t1 \n\t4 WIRE \n\t-3 \n\t", RESTORE_NO_INT},
        {"10 CUR(EDGE1) \n\t1 \n\t4 WIRE \n\t1000000000 \n\t", RESTORE_EOF},
        {"10 CUR(EDGE1) \n\t1 \n\t4 edge \n\t", LAW_DATA_UNKNOWN},
        {"10 CUR(EDGE1) \n\t1 \n\t5 TRANS \n\t", RESTORE_EOF},
    };
    for (auto const &c : cases) {
        law *back = nullptr;
        EXPECT_EQ(reading(form::text, c.bytes, [&] { back = restore_law(); }), c.err) << c.bytes;
        // back is assigned only if restore_law returns normally, so null here shows that the error
        // left the call and no partial law came out.
        EXPECT_EQ(back, nullptr);
    }
    law_data *item = nullptr;
    // Reading one item without a law around it gives the same error for an unknown kind.
    EXPECT_EQ(reading(form::text, "4 PATH \n\t", [&] { item = restore_law_data(); }), LAW_DATA_UNKNOWN);
    EXPECT_EQ(item, nullptr);
}

TEST_F(LawSaveTest, EveryCutOfARecordEndsInAnError) {
    ellipse const e(position(1, 2, 3), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5);
    straight const a(position(0, 0, 0), unit_vector(1, 0, 0));
    curve *curves[2] = {const_cast<ellipse *>(&e), const_cast<straight *>(&a)};
    double starts[2] = {0.0, 1.0};
    double scales[2] = {1.0, 2.0};
    interval ranges[2] = {interval(0, 1), interval(0, 2)};
    item_use c(new curve_law_data(&e, 0, 1));
    item_use w(new wire_law_data(curves, starts, scales, ranges, 2));
    plane const flat(position(0, 0, 1), unit_vector(0, 0, 1));
    // Null ranges are allowed; this record covers a surface saved without bounds of its own.
    item_use s(new surface_law_data(&flat, nullptr, nullptr));
    transf const m = translate_transf(vector(1, 2, 3));
    item_use t(new transform_law_data(&m));
    // One law with all four savable kinds of item, so that the cuts fall inside each of them.
    law_use l(parse_with("CUR(EDGE1)+WIRE(WIRE2)+TRANS(SURF(SURF3),TRANS4)", {c.d, w.d, s.d, t.d}));
    ASSERT_NE(l.get(), nullptr);
    std::string const whole = text_of(l.get());
    for (form k : {form::text, form::binary}) {
        std::string const bytes = written(k, [&] { l->save(); });
        // Starts with an empty file and stops one byte short of the whole record.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            law *back = nullptr;
            int const err = reading(k, bytes.substr(0, cut), [&] { back = restore_law(); });
            if (err == 0) {
                // A cut in the last words that the stream still reads gives the whole law.
                ASSERT_NE(back, nullptr) << cut;
                EXPECT_EQ(text_of(back), whole) << cut;
                // Here the law is held by a plain pointer, so its use is given up by hand.
                back->remove();
            } else {
                EXPECT_EQ(back, nullptr) << cut;
            }
        }
    }
}
