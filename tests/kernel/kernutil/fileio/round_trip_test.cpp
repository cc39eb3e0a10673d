// Every primitive written through the free functions reads back equal, in every form that can
// hold it.

#include <float.h>
#include <math.h>
#include <stdint.h>

#include <string>

#include "kernel/kernutil/fileio/byte_order.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kernutil/fileio/stream_test_support.h"

using namespace stream_test;

namespace {

// Writes one fixed run of values through the free functions and the active stream, then reads it
// back and compares, once for each pairing of form and version in the test's table.
// write_everything and read_everything_back are two halves of one script: a value added to one
// needs its partner at the same place in the other. Both act on whatever stream set_savres_file
// made active, so the test sets that before calling either. Two smaller tests cover calls made
// with no active stream and the byte swap functions.
enum_entry const colour_entries[] = {{1, "red"}, {2, "green"}, {7, "deep_blue"}, {-9999, nullptr}};
// Inside this namespace the name hides the table of the same name in stream_test, which has no
// entry 7. Because of the gap between 2 and 7, a read that answered an entry's place in the list
// instead of its value would fail.
enum_table const colours(colour_entries);

// Holds the characters that mean something in the text form, such as the # that ends a record and
// the $ that starts a reference. A reader that looked for the end of the string by content would
// stop early.
std::string const awkward = std::string("a blank, a newline\nand # $3 { } end");
// The length, 40000, is above 32767, so it does not fit in a signed 16-bit count.
std::string const long_text(40000, 'q');

// 0.1 and 1.0 / 3.0 have no exact binary value, so text needs 17 significant digits to give back
// the same double. 5e-324 and DBL_MAX are the smallest and largest positive doubles, and the two
// zeros differ only in sign.
double const doubles[] = {0.1, -1e-300, 1.0 / 3.0, 6.02214076e23, 5e-324, DBL_MAX, -0.0, 0.0};
float const floats[] = {0.15625f, -0.0025f, 3.25e10f, 1.0f};
// The extremes are those of 32 bits, even where long is wider.
long const longs[] = {0, -1, 1, INT32_MAX, INT32_MIN, 123456};

// One interval of each kind. An unbounded end has no value to compare, which is why
// expect_same_interval looks at the ends selectively.
interval const intervals[] = {
    interval(1.5, 2.25),
    interval(finite_below_interval, 3.0, 3.0),
    interval(finite_above_interval, -4.0, -4.0),
    interval(infinite_interval, NULL_REF, NULL_REF),
    interval(),  // empty
};

// The identity, a rotation with a translation, an uneven scale and a reflection with an even
// scale, so that the rotate, reflect, shear and identity flags are not tested on one kind of
// transform alone. The rotation axis (1, 2, 2) has length 3, not 1.
transf const transforms[] = {
    transf(),
    rotate_transf(0.75, vector(1.0, 2.0, 2.0)) * translate_transf(vector(5.0, -6.0, 0.125)),
    scale_transf(2.0, 3.0, 4.0),
    reflect_transf(vector(0.0, 0.0, 1.0)) * scale_transf(0.5),
};

void write_everything(int version) {
    write_header(version, 0, 1, 0);
    write_logical(1, "no_rotate", "rotate");
    write_logical(0, "no_rotate", "rotate");
    // This overload takes 200 between the value and the names. The cases run at versions on both
    // sides of 200 as well as at 200 itself, and the read expects 1 at each of them.
    write_logical(1, 200, "forward", "reversed");
    write_enum(2, colours);
    write_enum(7, colours);
    ActiveFile->write_char('x');
    // A blank is a value here: a reader that skipped white space before a character would lose it.
    ActiveFile->write_char(' ');
    ActiveFile->write_short(-12345);
    for (long v : longs)
        write_long(v);
    write_int(-77);
    for (float f : floats)
        ActiveFile->write_float(f);
    for (double d : doubles)
        write_real(d);
    write_string("");
    write_string(awkward.c_str());
    write_string(long_text.c_str());
    // The count is an upper limit. Of "abcdef" the first 3 characters are written, and "abc" with
    // a count of 10 ends at its own 3, so both read back as strings of length 3.
    write_literal("abcdef", 3);
    write_literal("abc", 10);
    write_position(position(1.0, -2.5, 1e-10));
    write_vector(vector(0.0, 3.0, 4.0));
    // The same vector again, because the reader takes the first as a vector and the second as a
    // unit_vector.
    write_vector(vector(0.0, 3.0, 4.0));
    // References are small integers carried in a pointer, not addresses: nothing here is
    // dereferenced.
    write_pointer((void *)(intptr_t)0);
    write_pointer((void *)(intptr_t)-1);
    write_pointer((void *)(intptr_t)7);
    write_pointer((void *)(intptr_t)INT32_MAX);
    // The sub id and the id after it read back as one id, "straight-curve", of 8 + 1 + 5 = 14
    // characters. The id "a-b" shows that a hyphen already inside a name survives too.
    write_sub_id("straight");
    write_id("curve");
    write_id("a-b");
    write_id_level("attrib", 1);
    for (interval const &i : intervals)
        write_interval(i);
    write_matrix(matrix(vector(1, 2, 3), vector(4, 5, 6), vector(7, 8, 9.5)));
    for (transf const &t : transforms)
        write_transf(t);
    write_subtype_start();
    write_id("inner");
    write_subtype_end();
    // The newlines have no matching read. The 42 after them shows that they do not disturb the
    // next value and that the reads before it consumed just what was written.
    write_newline(2);
    write_long(42);
}

// An empty interval equals another empty one whatever its ends hold, so it is settled first. After
// that an end is compared only where the expected interval is bounded on that side.
void expect_same_interval(interval const &got, interval const &want, char const *where) {
    if (want.empty()) {
        EXPECT_TRUE(got.empty()) << where;
        return;
    }
    EXPECT_EQ(got.type(), want.type()) << where;
    if (want.bounded_below()) {
        EXPECT_EQ(got.start_pt(), want.start_pt()) << where;
    }
    if (want.bounded_above()) {
        EXPECT_EQ(got.end_pt(), want.end_pt()) << where;
    }
}

void read_everything_back(form f, int version) {
    SCOPED_TRACE(std::string(form_name(f)) + " at " + std::to_string(version));
    // The starting values of r, e and h differ from the 0, 1 and 0 that were written, so an
    // argument that read_header left untouched would show up.
    int v = 0, r = -1, e = -1, h = -1;
    // A failed ASSERT returns from this function only. The reads that follow would be out of step
    // without a good header.
    ASSERT_TRUE(read_header(v, r, e, h));
    EXPECT_EQ(v, version);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(e, 1);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(read_logical("no_rotate", "rotate"), 1);
    EXPECT_EQ(read_logical("no_rotate", "rotate"), 0);
    EXPECT_EQ(read_logical("forward", "reversed"), 1);
    EXPECT_EQ(read_enum(colours), 2);
    EXPECT_EQ(read_enum(colours), 7);
    EXPECT_EQ(read_char(), 'x');
    EXPECT_EQ(read_char(), ' ');
    EXPECT_EQ(ActiveFile->read_short(), -12345);
    for (long want : longs)
        EXPECT_EQ(read_long(), want);
    EXPECT_EQ(read_int(), -77);
    for (float want : floats)
        EXPECT_EQ(ActiveFile->read_float(), want);
    for (double want : doubles) {
        double got = read_real();
        EXPECT_EQ(got, want);
        // -0.0 == 0.0 holds, so the comparison above cannot see a lost sign on a zero.
        EXPECT_EQ(signbit(got), signbit(want));
    }
    int n = -1;
    // This overload allocates the string and gives its length in n. The caller releases it with
    // delete[].
    char *s = read_string(n);
    EXPECT_EQ(n, 0);
    EXPECT_STREQ(s, "");
    delete[] s;
    s = read_string(n);
    ASSERT_NE(s, nullptr);
    // Built from the length and not from the terminating null, so n itself is tested along with
    // the characters.
    EXPECT_EQ(std::string(s, n), awkward);
    delete[] s;
    // The overload that fills a caller's buffer is given no size, so the buffer must already have
    // room for the 40000 characters and the terminating null.
    std::unique_ptr<char[]> big(new char[long_text.size() + 1]);
    EXPECT_EQ(read_string(big.get()), (int)long_text.size());
    EXPECT_EQ(std::string(big.get()), long_text);
    char buf[256];
    EXPECT_EQ(read_string(buf), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(read_string(buf), 3);
    EXPECT_STREQ(buf, "abc");
    position p = read_position();
    EXPECT_EQ(p.x(), 1.0);
    EXPECT_EQ(p.y(), -2.5);
    EXPECT_EQ(p.z(), 1e-10);
    vector w = read_vector();
    EXPECT_EQ(w.x(), 0.0);
    EXPECT_EQ(w.y(), 3.0);
    EXPECT_EQ(w.z(), 4.0);
    // Reading as a unit vector normalises: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). The
    // division rounds, hence the tolerance.
    unit_vector u = read_unit_vector();
    EXPECT_NEAR(u.x(), 0.0, 1e-15);
    EXPECT_NEAR(u.y(), 0.6, 1e-15);
    EXPECT_NEAR(u.z(), 0.8, 1e-15);
    EXPECT_EQ((intptr_t)read_pointer(), 0);
    EXPECT_EQ((intptr_t)read_pointer(), -1);
    EXPECT_EQ((intptr_t)read_pointer(), 7);
    EXPECT_EQ((intptr_t)read_pointer(), INT32_MAX);
    EXPECT_EQ(read_id(buf, sizeof buf), 14);
    EXPECT_STREQ(buf, "straight-curve");
    EXPECT_EQ(read_id(buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "a-b");
    EXPECT_EQ(read_id(buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "attrib");
    for (interval const &want : intervals)
        expect_same_interval(read_interval(), want, "interval");
    matrix m = read_matrix();
    EXPECT_EQ(m.row(0).x(), 1.0);
    EXPECT_EQ(m.row(1).y(), 5.0);
    EXPECT_EQ(m.row(2).z(), 9.5);
    EXPECT_EQ(m.element(2, 0), 7.0);
    for (transf const &want : transforms) {
        transf got = read_transf();
        EXPECT_TRUE(got == want);
        // The flags are compared one by one, so a wrong flag is reported by itself whether or not
        // == takes it into account.
        EXPECT_EQ(got.rotate(), want.rotate());
        EXPECT_EQ(got.reflect(), want.reflect());
        EXPECT_EQ(got.shear(), want.shear());
        EXPECT_EQ(got.identity(), want.identity());
    }
    // The old form has no brackets: both reads answer FALSE and consume nothing.
    int brackets = f != form::old_binary;
    EXPECT_EQ(read_subtype_start(), brackets);
    EXPECT_EQ(read_id(buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "inner");
    EXPECT_EQ(read_subtype_end(), brackets);
    EXPECT_EQ(read_long(), 42);
}

class RoundTrip : public StreamTest {};

TEST_F(RoundTrip, EveryPrimitiveReadsBackEqualInEveryForm) {
    struct Case {
        form f;
        int version;
    } const cases[] = {
        {form::text, 300}, {form::text, 200}, {form::text, 105}, {form::text, 102},
        {form::binary, 300}, {form::binary_swapped, 300}, {form::binary, 106},
        {form::old_binary, 105}, {form::old_binary, 103},
    };
    for (Case const &c : cases) {
        // Declared before the two streams, so it is destroyed after them and the FILE stays open
        // for as long as they exist.
        scratch file;
        option_header *format = find_option("binary_format");
        ASSERT_NE(format, nullptr);
        // Pushed before the writing stream is made and popped before the reading one, so the
        // reader has to find the byte order from the data and not from this setting.
        format->push(c.f == form::binary_swapped ? 1 : 0);
        std::unique_ptr<FileInterface> out = make_stream(c.f, file.fp());
        set_savres_file(out.get());
        set_versions(c.version);
        EXPECT_EQ(trapped([&] { write_everything(c.version); }), 0) << form_name(c.f);
        format->pop();
        // Needed in each form, even where the bytes are not looked at: it leaves the file at its
        // start, which is where the reading stream must begin.
        std::string bytes = file.bytes();
        if (c.f == form::binary_swapped) {
            // The version as four bytes, most significant first: 0x012C is 1 * 256 + 44 = 300.
            EXPECT_EQ(hex(bytes.substr(15, 4)), "00 00 01 2C ");
        }
        std::unique_ptr<FileInterface> in = make_stream(c.f, file.fp());
        set_savres_file(in.get());
        EXPECT_EQ(trapped([&] { read_everything_back(c.f, c.version); }), 0) << form_name(c.f);
        if (c.f == form::binary_swapped) {
            // The cast holds because make_stream builds a QbxFile for both binary forms.
            EXPECT_TRUE(static_cast<QbxFile *>(in.get())->swapping());
        }
        if (c.f == form::binary) {
            EXPECT_FALSE(static_cast<QbxFile *>(in.get())->swapping());
        }
        // Done while the stream still exists, as it is destroyed at the end of this pass and must
        // not stay active.
        set_savres_file(nullptr);
    }
}

TEST_F(RoundTrip, WithNoActiveStreamWritesDoNothingAndReadsGiveDefaults) {
    set_savres_file(nullptr);
    // A result of 0 means that none of these calls raised an error for want of a stream.
    int got = trapped([] {
        write_logical(1, "a", "b");
        write_logical(1, 200, "a", "b");
        write_enum(1, colours);
        write_int(1);
        write_long(1);
        write_real(1.0);
        write_string("x");
        write_literal("xyz", 2);
        write_pointer(nullptr);
        write_position(position(1, 2, 3));
        write_vector(vector(1, 2, 3));
        write_id("x");
        write_sub_id("x");
        write_id_level("x", 2);
        write_terminator();
        write_newline(1);
        write_sequence(1);
        write_header(1, 2, 3, 4);
        write_subtype_start();
        write_subtype_end();
        write_interval(interval(1.0, 2.0));
        write_matrix(matrix(vector(1, 0, 0), vector(0, 1, 0), vector(0, 0, 1)));
        write_transf(transf());
        rewind_savres_file(0);
    });
    EXPECT_EQ(got, 0);
    EXPECT_EQ(read_logical("a", "b"), 0);
    EXPECT_EQ(read_enum(colours), 0);
    EXPECT_EQ(read_int(), 0);
    EXPECT_EQ(read_long(), 0);
    EXPECT_EQ(read_real(), 0.0);
    // -1 and not 0, as for read_sequence below: for these two, 0 is not the default.
    EXPECT_EQ(read_char(), -1);
    EXPECT_EQ(read_pointer(), nullptr);
    EXPECT_EQ(read_sequence(), -1);
    // The contents must survive both reads: with no stream they answer length 0 and leave the
    // caller's buffer alone, without even storing a terminating null.
    char buf[8] = "keep";
    EXPECT_EQ(read_id(buf, sizeof buf), 0);
    EXPECT_EQ(read_string(buf), 0);
    EXPECT_STREQ(buf, "keep");
    int n = 5;
    EXPECT_EQ(read_string(n), nullptr);
    position p = read_position();
    EXPECT_EQ(p.x(), 0.0);
    EXPECT_EQ(p.y(), 0.0);
    EXPECT_EQ(p.z(), 0.0);
    vector v = read_vector();
    EXPECT_EQ(v.len_sq(), 0.0);
    int a = 9, b = 9, c = 9, d = 9;
    EXPECT_EQ(read_header(a, b, c, d), 0);
    EXPECT_EQ(read_subtype_start(), 0);
    EXPECT_EQ(read_subtype_end(), 0);
    EXPECT_EQ(read_data(), nullptr);
    EXPECT_EQ(unknown_types_ok(), 0);
    EXPECT_EQ(set_savres_file_mark(), 0);
    EXPECT_EQ(get_savres_file(), nullptr);
}

TEST_F(RoundTrip, ByteSwapFunctionsAnswerTheirArgument) {
    // The four bytes all differ, so a real reversal would give 0x04030201. The functions are
    // expected to hand the value back unchanged, whatever their names suggest.
    EXPECT_EQ(byte_swap_long(0x01020304L), 0x01020304L);
    EXPECT_EQ(byte_swap_long(-5L), -5L);
    EXPECT_EQ(byte_swap_double(-1.25e-7), -1.25e-7);
    EXPECT_EQ(byte_swap_float(3.5f), 3.5f);
}

}  // namespace
