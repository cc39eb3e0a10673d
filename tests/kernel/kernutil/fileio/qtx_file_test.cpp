// The text form, byte for byte, and its reading rules.

#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "tests/kernel/kernutil/fileio/stream_test_support.h"

using namespace stream_test;

namespace {

using TextForm = FormTest<form::text>;

TEST_F(TextForm, StringsAreLengthThenRawCharacters) {
    EXPECT_EQ(bytes_written([] { write_string(""); }), "0  ");
    EXPECT_EQ(bytes_written([] { write_string("a b\n#{$"); }), "7 a b\n#{$ ");
    // The separator is consumed: what follows the empty string reads back as written.
    EXPECT_EQ(error_reading("0  x5 ", [] {
                  char buf[8] = "junk";
                  EXPECT_EQ(read_string(buf), 0);
                  EXPECT_STREQ(buf, "");
                  EXPECT_EQ(read_char(), 'x');
                  EXPECT_EQ(read_int(), 5);
              }),
              0);
    EXPECT_EQ(error_reading("7 a b\n#{$ 9 ", [] {
                  int n = 0;
                  char *s = read_string(n);
                  EXPECT_EQ(std::string(s, n), "a b\n#{$");
                  delete[] s;
                  EXPECT_EQ(read_int(), 9);
              }),
              0);
}

TEST_F(TextForm, CharactersAfterNumbersAndWordsReadBackAsWritten) {
    std::string text = bytes_written([] {
        write_int(12);
        ActiveFile->write_char('a');
        write_logical(1, "no", "yes");
        ActiveFile->write_char('b');
        write_real(2.5);
        ActiveFile->write_char(' ');
        write_id("name");
        ActiveFile->write_char('c');
    });
    EXPECT_EQ(text, "12 ayes b2.5  name c");
    EXPECT_EQ(error_reading(text, [] {
                  EXPECT_EQ(read_int(), 12);
                  EXPECT_EQ(read_char(), 'a');
                  EXPECT_EQ(read_logical("no", "yes"), 1);
                  EXPECT_EQ(read_char(), 'b');
                  EXPECT_EQ(read_real(), 2.5);
                  EXPECT_EQ(read_char(), ' ');
                  char buf[16];
                  EXPECT_EQ(read_id(buf, sizeof buf), 4);
                  EXPECT_EQ(read_char(), 'c');
              }),
              0);
}

TEST_F(TextForm, LogicalWordsMatchAsPrefixesFalseWordFirst) {
    int const no_logical = fileio_error("RESTORE_NO_LOGICAL");
    std::string const overlong(300, 'r');
    struct Case {
        std::string text;
        int value;
        int error;
    } const cases[] = {
        {"no ", 0, 0},     {"r ", 1, 0},        {"x ", 0, no_logical}, {"1 ", 1, 0},
        {"0 ", 0, 0},      {"-3 ", 1, 0},       {"rotate ", 1, 0},     {"no_rotate ", 0, 0},
        {"rotates ", 0, no_logical},            {overlong + " ", 0, no_logical},
        {"-x ", 0, no_logical},
    };
    for (Case const &c : cases) {
        int value = -1;
        EXPECT_EQ(error_reading(c.text, [&] { value = read_logical("no_rotate", "rotate"); }), c.error)
            << c.text;
        if (c.error == 0) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST_F(TextForm, EnumerationsByNameOrNumber) {
    EXPECT_EQ(bytes_written([] { write_enum(2, colours); }), "green ");
    scratch file;
    QtxFile q(file.fp());
    set_savres_file(&q);
    EXPECT_EQ(trapped([] { write_enum(5, colours); }), fileio_error("SAVE_BAD_ENUM"));
    set_savres_file(nullptr);
    struct Case {
        std::string text;
        int value;
    } const cases[] = {{"red ", 1}, {"green ", 2}, {"2 ", 2}, {"-7 ", -7}, {"blue ", -9999},
                       {std::string(200, 'g') + " ", -9999}};
    for (Case const &c : cases) {
        int value = 0;
        EXPECT_EQ(error_reading(c.text, [&] { value = read_enum(colours); }), 0);
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST_F(TextForm, PrecisionOfReals) {
    EXPECT_EQ(bytes_written([] { write_real(0.1); }), "0.1000000000000000056 ");
    set_text_precision(6);
    EXPECT_EQ(get_text_precision(), 6);
    EXPECT_EQ(bytes_written([] { write_real(0.1); }), "0.1 ");
    set_text_precision(19);
    EXPECT_EQ(bytes_written([] { ActiveFile->write_float(0.1f); }), "0.1 ");
    EXPECT_EQ(bytes_written([] { write_position(position(1.0, -0.5, 0.25)); }), "1 -0.5 0.25 ");
}

// Reals are written as "%.*g" (floats as "%.6g") prints them in the C locale, at every
// precision: bit patterns all over the doubles, and the values near a digit's carry.
TEST_F(TextForm, RealsPrintAsTheRuntimePrintsThem) {
    std::mt19937_64 gen(3);
    std::vector<double> values = {0.0, -0.0, 1.0, 0.1, 1e-7, 9.999999999999999547e-07, 5e-324, 1.7976931348623157e308,
                                  123456789012345678.0, 0.5, 9.5, 99.5, 1e21, 1e-5, 1e-4, 0.0001234};
    for (int i = 0; i < 3000; ++i) {
        uint64_t bits = gen();
        double v;
        memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v))
            values.push_back(v);
        values.push_back(std::ldexp((double)(gen() >> 11), (int)(gen() % 80) - 40));
    }
    for (int precision : {19, 17, 16, 6, 1, 0, 25, 60}) {
        set_text_precision(precision);
        std::string want, got = bytes_written([&] {
            for (double v : values)
                ActiveFile->write_double(v);
        });
        char b[128];
        for (double v : values) {
            snprintf(b, sizeof b, "%.*g ", precision, v);
            want += b;
        }
        EXPECT_EQ(got, want) << "precision " << precision;
    }
    set_text_precision(19);
    std::vector<float> floats;
    for (double v : values)
        if (std::fabs(v) <= 3.4028234663852886e38)
            floats.push_back((float)v);
    std::string want, got = bytes_written([&] {
        for (float v : floats)
            ActiveFile->write_float(v);
    });
    char b[64];
    for (float v : floats) {
        snprintf(b, sizeof b, "%.6g ", (double)v);
        want += b;
    }
    EXPECT_EQ(got, want);
}

// An application that takes a stream's output gets each token's whole text, as one string, as
// it always did; the stream itself gets nothing.
TEST_F(TextForm, TokensReachAnOutputCallbackWhole) {
    struct taking : output_callback {
        std::vector<std::string> &got;
        taking(FILE *fp, std::vector<std::string> &to) : output_callback(fp), got(to) {}
        int print_string(char const *s) override {
            got.push_back(s);
            return 1;
        }
        int write_data(void const *data, int size, int count) override {
            got.push_back(std::string((char const *)data, (size_t)size * (size_t)count));
            return count;
        }
    };
    scratch file;
    std::vector<std::string> got;
    taking *cb = new taking(file.fp(), got);
    add_obri_output_cb(cb);
    {
        QtxFile q(file.fp());
        set_savres_file(&q);
        EXPECT_EQ(trapped([] {
                      write_id("body");
                      write_pointer((void *)(intptr_t)12);
                      write_long(-7);
                      write_real(0.1);
                      ActiveFile->write_float(0.5f);
                      write_logical(1, "forward", "reversed");
                      ActiveFile->write_terminator();
                  }),
                  0);
        set_savres_file(nullptr);
    }
    remove_obri_output_cb(cb);
    EXPECT_EQ(got, (std::vector<std::string>{"body ", "$12 ", "-7 ", "0.1000000000000000056 ", "0.5 ", "reversed ",
                                             "#\n"}));
    EXPECT_EQ(file.bytes(), "");
}

TEST_F(TextForm, HeaderLine) {
    EXPECT_EQ(bytes_written([] { write_header(300, 0, 1, 0); }), "300 0 1 0           \n");
    EXPECT_EQ(bytes_written([] { write_header(106, 12, 3, 1); }), "106 12 3 1 ");

    // The blanks are room for the record count written over the header later.
    scratch file;
    QtxFile q(file.fp());
    set_savres_file(&q);
    EXPECT_EQ(trapped([] {
                  long mark = set_savres_file_mark();
                  write_header(300, 0, 1, 0);
                  write_id("body");
                  long end = set_savres_file_mark();
                  rewind_savres_file(mark);
                  write_header(300, 1234, 1, 0);
                  rewind_savres_file(end);
              }),
              0);
    EXPECT_EQ(file.bytes(), "300 1234 1 0        \nbody ");
    int v, r, e, h;
    EXPECT_EQ(trapped([&] {
                  EXPECT_TRUE(read_header(v, r, e, h));
                  char buf[8];
                  EXPECT_EQ(read_id(buf, sizeof buf), 4);
              }),
              0);
    EXPECT_EQ(r, 1234);
    set_savres_file(nullptr);
}

TEST_F(TextForm, HeaderIsRefusedWithoutMovingTheStream) {
    struct Case {
        char const *text;
        int accepted;
    } const cases[] = {{"300 0 1 0\n", 1},   {"  200 4 1 0 \r\n", 1}, {"body 300 0 1\n", 0},
                       {"300 0 1\n", 0},      {"300 0 1 0", 0},        {"", 0},
                       {"300 0 99999999999 0\n", 0}};
    for (Case const &c : cases) {
        scratch file(c.text);
        QtxFile q(file.fp());
        int v = -1, r = -1, e = -1, h = -1;
        EXPECT_EQ(trapped([&] { EXPECT_EQ(q.read_header(v, r, e, h), c.accepted) << c.text; }), 0);
        if (!c.accepted) {
            EXPECT_EQ(file.position(), 0) << c.text;
        } else {
            EXPECT_GT(v, 0);
            EXPECT_EQ(e, 1);
        }
    }
    scratch file("body 7 ");
    QtxFile q(file.fp());
    set_savres_file(&q);
    int v, r, e, h;
    EXPECT_EQ(trapped([&] {
                  EXPECT_FALSE(read_header(v, r, e, h));
                  char buf[8];
                  read_id(buf, sizeof buf);
                  EXPECT_STREQ(buf, "body");
                  EXPECT_EQ(read_int(), 7);
              }),
              0);
    set_savres_file(nullptr);
}

TEST_F(TextForm, NamesUpToTheBufferSizeMinusOne) {
    int const overflow = fileio_error("ID_OVERFLOW");
    struct Case {
        size_t length;
        int size;
        int error;
    } const cases[] = {{255, 256, 0}, {256, 256, overflow}, {1000, 256, overflow}, {1, 2, 0}, {2, 2, overflow}};
    for (Case const &c : cases) {
        std::string name(c.length, 'n');
        std::unique_ptr<char[]> buf(new char[c.size]);
        int got = -1;
        EXPECT_EQ(error_reading(name + " 7 ", [&] { got = read_id(buf.get(), c.size); }), c.error) << c.length;
        if (c.error == 0) {
            EXPECT_EQ(got, (int)c.length);
            EXPECT_EQ(std::string(buf.get()), name);
        }
    }
    // A size of 0 skips the name.
    EXPECT_EQ(error_reading("skipped 7 ", [] {
                  EXPECT_EQ(read_id(nullptr, 0), 0);
                  EXPECT_EQ(read_int(), 7);
              }),
              0);
    EXPECT_EQ(bytes_written([] {
                  write_sub_id("straight");
                  write_id("curve");
                  write_id(nullptr);
              }),
              "straight-curve ");
}

TEST_F(TextForm, RecordText) {
    EXPECT_EQ(bytes_written([] {
                  write_id("entity_ptr");
                  write_pointer((void *)(intptr_t)-1);
                  write_terminator();
                  write_sequence(5);
                  write_subtype_start();
                  write_id("ref");
                  write_int(0);
                  write_subtype_end();
                  write_newline(2);
                  write_id("End-of-OBRI-data");
              }),
              "entity_ptr $-1 #\n-5 { ref 0 } \n\t\tEnd-of-OBRI-data ");
    EXPECT_EQ(error_reading("-5 body { } x", [] {
                  EXPECT_EQ(read_sequence(), 5);
                  EXPECT_EQ(read_sequence(), -1);
                  char buf[8];
                  EXPECT_EQ(read_id(buf, sizeof buf), 4);
                  EXPECT_EQ(read_subtype_end(), 0);
                  EXPECT_EQ(read_subtype_start(), 1);
                  EXPECT_EQ(read_subtype_start(), 0);
                  EXPECT_EQ(read_subtype_end(), 1);
                  EXPECT_EQ(read_char(), 'x');
              }),
              0);
}

TEST_F(TextForm, KeptDataItems) {
    // Two numbers and a word, a reference to record 3, a bracketed subtype holding one word,
    // and the terminator.
    scratch file("1 2.5 word $3 { name } #\nnext ");
    QtxFile q(file.fp());
    set_savres_file(&q);
    struct Want {
        TaggedData::DataType kind;
        char const *text;
        intptr_t index;
    } const want[] = {{TaggedData::literal_type, "1 2.5 word ", 0},
                      {TaggedData::pointer_type, nullptr, 3},
                      {TaggedData::subtype_start_type, nullptr, 0},
                      {TaggedData::literal_type, "name ", 0},
                      {TaggedData::subtype_end_type, nullptr, 0}};
    EXPECT_EQ(trapped([&] {
                  for (Want const &w : want) {
                      std::unique_ptr<TaggedData> item(read_data());
                      ASSERT_NE(item, nullptr);
                      EXPECT_EQ(item->type(), w.kind);
                      if (w.text) {
                          EXPECT_STREQ(item->string_value(), w.text);
                      }
                      if (w.kind == TaggedData::pointer_type) {
                          EXPECT_EQ((intptr_t)item->pointer_value(), w.index);
                      }
                  }
                  EXPECT_EQ(read_data(), nullptr);
                  char buf[8];
                  EXPECT_EQ(read_id(buf, sizeof buf), 4);
                  EXPECT_STREQ(buf, "next");
              }),
              0);
    set_savres_file(nullptr);
}

TEST_F(TextForm, TerminatorInsideKeptDataIsAnErrorNotASilentCut) {
    int const no_int = fileio_error("RESTORE_NO_INT");
    int const eof = fileio_error("RESTORE_EOF");
    struct Case {
        char const *text;
        int items;  // before the end or the error
        int error;
    } const cases[] = {{"5 a # \t\nx", 1, 0}, {"5 a#b c #\n", 1, no_int}, {"5 a #", 1, eof}, {"#x\n", 0, no_int}};
    for (Case const &c : cases) {
        int items = 0;
        EXPECT_EQ(error_reading(c.text,
                                [&] {
                                    while (TaggedData *item = read_data()) {
                                        ++items;
                                        delete item;
                                    }
                                }),
                  c.error)
            << c.text;
        EXPECT_EQ(items, c.items) << c.text;
    }
}

TEST_F(TextForm, MalformedInputEndsInItsError) {
    int const eof = fileio_error("RESTORE_EOF");
    int const no_int = fileio_error("RESTORE_NO_INT");
    int const no_real = fileio_error("RESTORE_NO_REAL");
    int const no_logical = fileio_error("RESTORE_NO_LOGICAL");
    int const overflow = fileio_error("ID_OVERFLOW");
    char buf[16];
    int n = 0;
    struct Case {
        char const *text;
        std::function<void()> read;
        int error;
    } const cases[] = {
        {"", [] { read_int(); }, eof},
        {"  \n ", [] { read_int(); }, eof},
        {"abc", [] { read_int(); }, no_int},
        {"99999999999 ", [] { read_long(); }, no_int},
        {"70000 ", [] { ActiveFile->read_short(); }, no_int},
        {"abc", [] { read_real(); }, no_real},
        {"", [] { read_real(); }, eof},
        {"1e999 ", [] { read_real(); }, no_real},
        {"nan ", [] { read_real(); }, no_real},
        {"-inf ", [] { read_real(); }, no_real},
        {"1e99 ", [] { ActiveFile->read_float(); }, no_real},
        {"1 2 ", [] { read_position(); }, eof},
        {"1 x 3 ", [] { read_vector(); }, no_real},
        {"-3 abc ", [&] { read_string(buf); }, no_int},
        {"5 ab", [&] { read_string(buf); }, eof},
        {"5", [&] { read_string(buf); }, eof},
        {"20 abcdefghijklmnopqrst ", [&] { ActiveFile->read_string(buf, sizeof buf); }, overflow},
        {"16 abcdefghijklmnop ", [&] { ActiveFile->read_string(buf, sizeof buf); }, overflow},
        {"16 abcdefghijklmnop ", [&] { read_string(buf, (int)sizeof buf); }, overflow},
        {"3 abc ", [&] { read_string(buf, 0); }, overflow},
        {"2000000000 abc", [&] { delete[] read_string(n); }, eof},
        {"", [&] { read_id(buf, sizeof buf); }, eof},
        {"$x ", [] { read_pointer(); }, no_int},
        {"", [] { read_pointer(); }, eof},
        {"", [] { read_char(); }, eof},
        {"", [] { read_logical("f", "t"); }, eof},
        {"maybe ", [] { read_logical("f", "t"); }, no_logical},
        {"", [] { read_enum(colours); }, eof},
        {"", [] { delete read_data(); }, eof},
        {"$ ", [] { delete read_data(); }, eof},
        {"#", [] { delete read_data(); }, eof},
    };
    for (Case const &c : cases)
        EXPECT_EQ(error_reading(c.text, c.read), c.error) << '"' << c.text << '"';
    // A string that fits its buffer with its terminator is accepted.
    EXPECT_EQ(error_reading("15 abcdefghijklmno ", [&] { ActiveFile->read_string(buf, sizeof buf); }), 0);
    EXPECT_EQ(error_reading("15 abcdefghijklmno ", [&] { EXPECT_EQ(read_string(buf, (int)sizeof buf), 15); }), 0);
}

TEST_F(TextForm, WriteErrorsAndValuesTooWideForTheFile) {
    int const fwrite_error = fileio_error("ERROR_IN_FWRITE");
    char name[] = "/tmp/obri_qtx_XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    FILE *read_only = fopen(name, "r");
    ASSERT_NE(read_only, nullptr);
    QtxFile q(read_only);
    set_savres_file(&q);
    EXPECT_EQ(trapped([] { write_int(5); }), fwrite_error);
    EXPECT_EQ(trapped([] { write_string("abc"); }), fwrite_error);
    EXPECT_EQ(trapped([] { ActiveFile->write_char('c'); }), fwrite_error);
    set_savres_file(nullptr);
    fclose(read_only);
    unlink(name);

    scratch file;
    QtxFile w(file.fp());
    set_savres_file(&w);
    EXPECT_EQ(trapped([] { write_long(1L << 40); }), fwrite_error);
    EXPECT_EQ(trapped([] { write_pointer((void *)((intptr_t)1 << 33)); }), fwrite_error);
    set_savres_file(nullptr);
    EXPECT_EQ(file.bytes(), "");
}

TEST_F(TextForm, LocaleOfTheCallerComesBackOnEveryPath) {
    locale_t before = uselocale((locale_t)0);
    bytes_written([] { write_real(0.5); });
    EXPECT_EQ(uselocale((locale_t)0), before);
    EXPECT_EQ(error_reading("abc", [] { read_real(); }), fileio_error("RESTORE_NO_REAL"));
    EXPECT_EQ(uselocale((locale_t)0), before);
}

// What the runtime's formatted reader makes of a text in the C locale: the count it answers,
// the value and the character after it (a blank after the number skipped, as the reader does).
template <class T>
struct runtime_verdict {
    int n = 0;
    T value = 0;
    int next = EOF;
};

template <class T>
runtime_verdict<T> runtime_reads(char const *text, char const *format) {
    runtime_verdict<T> r;
    scratch file(text);
    locale_t c_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    locale_t old = uselocale(c_locale);
    r.n = fscanf(file.fp(), format, &r.value);
    uselocale(old);
    freelocale(c_locale);
    if (r.n == 1) {
        int c = getc(file.fp());
        if (c == ' ')
            c = getc(file.fp());
        r.next = c;
    }
    return r;
}

// Reads the text with read in a trap: the error (0 for none), and in next the character the
// stream was left at (EOF after an error).
template <class R>
int read_then_next(std::string const &text, R read, int &next) {
    scratch file(text);
    QtxFile q(file.fp());
    set_savres_file(&q);
    int const error = trapped(read);
    set_savres_file(nullptr);
    next = error == 0 ? getc(file.fp()) : EOF;
    return error;
}

}  // namespace

namespace {

// Texts of integers, good and bad, for the integer rule's tests.
std::vector<std::string> const &integer_texts() {
    static std::vector<std::string> const texts = {
        "0 x",          "17 x",          "-17 x",       "+17 x",        "  \t\n\v\f\r42 x", "007 x",
        "2147483647 x", "-2147483648 x", "2147483648 x", "-2147483649 x", "4294967296 x",    "4294967297 x",
        "99999999999999999999999 x", "-99999999999999999999999 x", "12abc", "0x10 x", "1e5 x",
        "3.5 x",        "- 5 x",         "+-5 x",       "--5 x",        "+ x",              "- x",
        "abc",          "$5 x",          "",            "   ",          "-",                "+",
        "12",           "12\n",          "\xa0" "5 x",  "5\xa0x",
    };
    return texts;
}

}  // namespace

// Integers are read without the runtime's formatted input, but accept and refuse exactly what
// its "%ld" (in the C locale, then cut to 32 bits) does, and leave the stream where it does: the
// runtime's own reader, run on the same text, is the oracle.
TEST_F(TextForm, IntegersReadAsTheRuntimeReadsThem) {
    int const no_int = fileio_error("RESTORE_NO_INT");
    int const eof = fileio_error("RESTORE_EOF");
    std::vector<std::string> const &texts = integer_texts();
    for (std::string const &text : texts) {
        // The oracle: what the runtime's reader makes of the text, and the next character.
        runtime_verdict<long> const want = runtime_reads<long>(text.c_str(), "%ld");
        bool const in_range = want.value >= INT32_MIN && want.value <= INT32_MAX;
        int const want_error = want.n == EOF ? eof : (want.n != 1 || !in_range ? no_int : 0);
        long got = 0;
        int got_next = EOF;
        int const got_error = read_then_next(text, [&] { got = read_long(); }, got_next);
        EXPECT_EQ(got_error, want_error) << '"' << text << '"';
        if (want_error == 0 && got_error == 0) {
            EXPECT_EQ(got, want.value) << '"' << text << '"';
            EXPECT_EQ(got_next, want.next) << '"' << text << '"';
        }
    }
}

// An integer is taken from the stream's buffer when it stands there whole: wherever the buffer
// ends (inside the spaces, after a sign, inside the digits, just before the character after
// them), each text reads as through a buffer of one character, where every character comes by
// itself: the same error, value and next character.
// Reads text through a stream buffer of the given size: the error, and the character after.
template <class R>
int read_through_buffer(std::string const &text, size_t size, R read, int &next) {
    std::vector<char> buffer(size);
    FILE *fp = tmpfile();
    EXPECT_NE(fp, nullptr);
    setvbuf(fp, buffer.data(), _IOFBF, size);
    fwrite(text.data(), 1, text.size(), fp);
    rewind(fp);
    int error = 0;
    {
        QtxFile q(fp);
        set_savres_file(&q);
        error = trapped(read);
        set_savres_file(nullptr);
    }
    next = getc(fp);
    fclose(fp);
    return error;
}

TEST_F(TextForm, IntegersReadTheSameWhereverTheStreamBufferEnds) {
    auto read_with_buffer = [](std::string const &text, size_t size, long &value, int &next) {
        return read_through_buffer(text, size, [&] { value = read_long(); }, next);
    };
    for (std::string const &text : integer_texts()) {
        long one_value = 0;
        int one_next = EOF;
        int const one_error = read_with_buffer(text, 1, one_value, one_next);
        for (size_t size = 2; size <= text.size() + 2; ++size) {
            long value = 0;
            int next = EOF;
            EXPECT_EQ(read_with_buffer(text, size, value, next), one_error) << '"' << text << "\" " << size;
            EXPECT_EQ(next, one_next) << '"' << text << "\" " << size;
            if (one_error == 0) {
                EXPECT_EQ(value, one_value) << '"' << text << "\" " << size;
            }
        }
    }
}

// A word is taken from the stream's buffer when it stands there whole with the character after
// it: wherever the buffer ends, a logical's word reads as through a buffer of one character, with
// the same error, value and next character (the blank after the word taken, other white space
// left).
TEST_F(TextForm, WordsReadTheSameWhereverTheStreamBufferEnds) {
    char const *const texts[] = {"reversed x", "forward\nx", "  forward\tx", "reversed", "reversed  x",
                                 "forwards x", "f x", "fo\rx", "maybe x"};
    auto read_with_buffer = [](std::string const &text, size_t size, int &value, int &next) {
        std::vector<char> buffer(size);
        FILE *fp = tmpfile();
        EXPECT_NE(fp, nullptr);
        setvbuf(fp, buffer.data(), _IOFBF, size);
        fwrite(text.data(), 1, text.size(), fp);
        rewind(fp);
        int error = 0;
        {
            QtxFile q(fp);
            set_savres_file(&q);
            error = trapped([&] { value = read_logical("forward", "reversed"); });
            set_savres_file(nullptr);
        }
        next = getc(fp);
        fclose(fp);
        return error;
    };
    for (std::string const text : texts) {
        int one_value = -1, one_next = EOF;
        int const one_error = read_with_buffer(text, 1, one_value, one_next);
        for (size_t size = 2; size <= text.size() + 2; ++size) {
            int value = -1, next = EOF;
            EXPECT_EQ(read_with_buffer(text, size, value, next), one_error) << '"' << text << "\" " << size;
            EXPECT_EQ(next, one_next) << '"' << text << "\" " << size;
            if (one_error == 0) {
                EXPECT_EQ(value, one_value) << '"' << text << "\" " << size;
            }
        }
    }
}

namespace {

// Texts for the readers of reals: every form the runtime's reader takes whole or in part,
// hexadecimal ones, partial exponents, signs, infinities, values beyond the range, and long
// tokens.
std::vector<std::string> real_texts() {
    std::vector<std::string> texts = {
        "0 x", "0", "-0 x", "+0 x", "2.5 x", "-2.5 x", "+2.5 x", "  \t\n\v\f\r42 x", "007 x", ".5 x",
        "5. x", "-.5e-3x", "1e5 x", "1E5 x", "1e+5 x", "1e-5 x", "1e x", "1e", "1e+ x", "1e- x",
        "1.e5x", "1.2.3", "1e5e", "1e5.5", "1-2", "0e", "0.", "00x1", "e5", ".", "-.", ".e5", "-",
        "+", "- 5", "+-5", "--5", "", "   ", "abc", "$5 x",
        "0x10 x", "0X1P-2", "0x1p x", "0x1p", "0x1P+", "0x.8 x", "0x. x", "-0x. x", "0x x", "0x",
        "0xg", "0xp3", "-0x1.8p1 x", "0x1e3", "0x1.p1", "0x1.fffffffffffffp1023 x", "0x1p-1074 x",
        "0x1p1024 x", "0x1p-1080 x",
        "inf", "-inf x", "INF", "infinity", "infinit", "nan", "NaN(1)", "-nan x", "i", "n",
        "1e308 x", "1.7976931348623157e308 x", "1.7976931348623159e308 x", "1e309 x", "-1e309 x",
        "2.2250738585072014e-308 x", "4.9406564584124654e-324 x", "2.4703282292062328e-324 x",
        "2.4703282292062327e-324 x", "1e-400 x", "-1e-400 x", "1e-99999999999999999999 x",
        "1e99999999999999999999 x", "0.1000000000000000055511151231257827 x",
        "9007199254740993 x", "123456789012345678901234567890 x", "3.4028235e38 x", "3.5e38 x",
        "1e-46 x", "1.4e-45 x", "0.30000000000000004 x", "12abc", "5\xa0x", "\xa0" "5 x",
    };
    // Long tokens: the runtime takes any length.
    texts.push_back("0." + std::string(300, '0') + "1 x");
    texts.push_back("1" + std::string(400, '0') + " x");
    texts.push_back(std::string(200, '9') + "e-250 x");
    texts.push_back("0x" + std::string(100, 'f') + "p-300 x");
    return texts;
}

}  // namespace

// Reals are read without the runtime's formatted input, but accept and refuse exactly what its
// "%lg" (in the C locale, then refusing what is not finite) does, with the same value to the
// bit and the stream left where it leaves it: the runtime's own reader is the oracle.
TEST_F(TextForm, RealsReadAsTheRuntimeReadsThem) {
    int const no_real = fileio_error("RESTORE_NO_REAL");
    int const eof = fileio_error("RESTORE_EOF");
    for (std::string const &text : real_texts()) {
        runtime_verdict<double> const want = runtime_reads<double>(text.c_str(), "%lg");
        int const want_error = want.n == EOF ? eof : (want.n != 1 || !std::isfinite(want.value) ? no_real : 0);
        double got = 0;
        int got_next = EOF;
        int const got_error = read_then_next(text, [&] { got = read_real(); }, got_next);
        EXPECT_EQ(got_error, want_error) << '"' << text << '"';
        if (want_error == 0 && got_error == 0) {
            EXPECT_EQ(memcmp(&got, &want.value, sizeof got), 0) << '"' << text << "\" " << got << " " << want.value;
            EXPECT_EQ(got_next, want.next) << '"' << text << '"';
        }
    }
}

// A real is taken from the stream's buffer when it stands there whole with the character after
// it: wherever the buffer ends, it reads as through a buffer of one character, with the same
// error, value to the bit and next character.
TEST_F(TextForm, RealsReadTheSameWhereverTheStreamBufferEnds) {
    for (std::string const &text : real_texts()) {
        double one_value = 0;
        int one_next = EOF;
        int const one_error = read_through_buffer(text, 1, [&] { one_value = read_real(); }, one_next);
        for (size_t size = 2; size <= text.size() + 2; ++size) {
            double value = 0;
            int next = EOF;
            EXPECT_EQ(read_through_buffer(text, size, [&] { value = read_real(); }, next), one_error)
                << '"' << text << "\" " << size;
            EXPECT_EQ(next, one_next) << '"' << text << "\" " << size;
            if (one_error == 0) {
                EXPECT_EQ(memcmp(&value, &one_value, sizeof value), 0) << '"' << text << "\" " << size;
            }
        }
    }
}

// Random values in the forms a save and a user write (every digit kept, fewer digits, the
// exponent form, any exponent): each reads back to the bit as the runtime's conversion gives it.
TEST_F(TextForm, RandomRealsReadAsTheRuntimeConvertsThem) {
    std::mt19937_64 random(80);
    std::vector<std::string> texts;
    std::string all;
    char text[64];
    for (int i = 0; i < 40000; ++i) {
        uint64_t const bits = random();
        double v;
        memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v))
            v = (double)(int64_t)bits * 1e-7;
        if (i % 4 == 1)  // values of a model's size
            v = std::ldexp((double)(bits >> 11), -53) * 2000.0 - 1000.0;
        static char const *const forms[] = {"%.17g", "%.15g", "%.6g", "%.12e", "%.3f", "%.20g"};
        snprintf(text, sizeof text, forms[i % 6], v);
        texts.push_back(text);
        all += text;
        all += ' ';
    }
    scratch file(all.c_str());
    QtxFile q(file.fp());
    set_savres_file(&q);
    locale_t c_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    for (std::string const &t : texts) {
        double got = 0;
        EXPECT_EQ(trapped([&] { got = read_real(); }), 0) << t;
        double const want = strtod_l(t.c_str(), nullptr, c_locale);
        EXPECT_EQ(memcmp(&got, &want, sizeof got), 0) << t;
    }
    freelocale(c_locale);
    set_savres_file(nullptr);
}

// The same for floats and "%g".
TEST_F(TextForm, FloatsReadAsTheRuntimeReadsThem) {
    int const no_real = fileio_error("RESTORE_NO_REAL");
    int const eof = fileio_error("RESTORE_EOF");
    for (std::string const &text : real_texts()) {
        runtime_verdict<float> const want = runtime_reads<float>(text.c_str(), "%g");
        int const want_error = want.n == EOF ? eof : (want.n != 1 || !std::isfinite(want.value) ? no_real : 0);
        float got = 0;
        int const got_error = error_reading(text, [&] { got = ActiveFile->read_float(); });
        EXPECT_EQ(got_error, want_error) << '"' << text << '"';
        if (want_error == 0 && got_error == 0) {
            EXPECT_EQ(memcmp(&got, &want.value, sizeof got), 0) << '"' << text << "\" " << got << " " << want.value;
        }
    }
}

// Shorts take the integers' rule, then the 16-bit range: a value beyond 32 bits is refused,
// where the runtime's "%d" cut it to an int first (4294967297 read as 1).
TEST_F(TextForm, ShortsAreIntegersWithinSixteenBits) {
    int const no_int = fileio_error("RESTORE_NO_INT");
    int const eof = fileio_error("RESTORE_EOF");
    struct {
        char const *text;
        int error;
        short value;
    } const cases[] = {
        {"0 x", 0, 0},         {"-17 x", 0, -17},      {"+17 x", 0, 17},      {"32767 x", 0, 32767},
        {"-32768 x", 0, -32768}, {"32768 x", no_int, 0}, {"-32769 x", no_int, 0}, {"4294967297 x", no_int, 0},
        {"99999999999999999999 x", no_int, 0}, {"1.5 x", 0, 1}, {"abc", no_int, 0}, {"", eof, 0},
        {"- 5", no_int, 0},
    };
    for (auto const &c : cases) {
        short got = -1;
        EXPECT_EQ(error_reading(c.text, [&] { got = ActiveFile->read_short(); }), c.error) << c.text;
        if (c.error == 0) {
            EXPECT_EQ(got, c.value) << c.text;
        }
    }
}

// The header's four numbers follow the integers' rule; a header that does not read leaves the
// stream where it was.
TEST_F(TextForm, HeadersReadTheirFourIntegersOrNothing) {
    struct {
        char const *text;
        bool ok;
        int version, records, entities, history;
    } const cases[] = {
        {"700 0 3 0 \nx", true, 700, 0, 3, 0},
        {"700 +12 -3 1\rx", true, 700, 12, -3, 1},
        {"  106\t1 2 3 trailing words\nx", true, 106, 1, 2, 3},
        {"700 4294967296 3 0\nx", false, 0, 0, 0, 0},
        {"700 2147483648 3 0\nx", false, 0, 0, 0, 0},
        {"700 1 2\nx", false, 0, 0, 0, 0},
        {"700 1 2 3", false, 0, 0, 0, 0},
        {"700 1.5 2 3\nx", false, 0, 0, 0, 0},
        {"a 1 2 3\nx", false, 0, 0, 0, 0},
    };
    for (auto const &c : cases) {
        int v = -1, r = -1, e = -1, h = -1;
        int ok = -1, first = EOF;
        EXPECT_EQ(error_reading(c.text, [&] {
                      ok = read_header(v, r, e, h);
                      first = getc(((QtxFile *)ActiveFile)->stream());
                  }),
                  0)
            << c.text;
        EXPECT_EQ(ok != 0, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.version) << c.text;
            EXPECT_EQ(r, c.records) << c.text;
            EXPECT_EQ(e, c.entities) << c.text;
            EXPECT_EQ(h, c.history) << c.text;
            EXPECT_EQ(first, 'x') << c.text;
        } else {
            EXPECT_EQ(first, (unsigned char)c.text[0]) << c.text;
        }
    }
}

namespace {

// A character put back after a number or a word steps back in the stream's buffer when it is
// still there, and goes through the runtime when the buffer has just been refilled: the same
// values either way, whatever the buffer's size.
TEST_F(TextForm, ValuesReadTheSameWhereverTheStreamBufferEnds) {
    constexpr int groups = 30;
    std::string const bytes = bytes_written([] {
        for (int i = 0; i < groups; ++i) {
            write_long(13 * i - 200);
            write_real(0.1 * i - 1.5);
            write_id("name");
            write_position(position(i, 2.5, -i));
            write_pointer((void *)(intptr_t)(i + 1));
            write_logical(i % 3 == 0, "forward", "reversed");
            write_newline(0);
        }
    });
    for (size_t size : {(size_t)0, (size_t)1, (size_t)2, (size_t)3, (size_t)7, (size_t)16}) {
        SCOPED_TRACE(size);
        std::vector<char> buffer(size ? size : 1);
        FILE *fp = tmpfile();
        ASSERT_NE(fp, nullptr);
        if (size)
            setvbuf(fp, buffer.data(), _IOFBF, size);
        fwrite(bytes.data(), 1, bytes.size(), fp);
        rewind(fp);
        {
            QtxFile q(fp);
            set_savres_file(&q);
            EXPECT_EQ(trapped([] {
                          for (int i = 0; i < groups; ++i) {
                              EXPECT_EQ(read_long(), 13 * i - 200);
                              EXPECT_EQ(read_real(), 0.1 * i - 1.5);
                              char id[16];
                              read_id(id, sizeof id);
                              EXPECT_STREQ(id, "name");
                              position const p = read_position();
                              EXPECT_TRUE(p.x() == i && p.y() == 2.5 && p.z() == -i);
                              EXPECT_EQ(read_pointer(), (void *)(intptr_t)(i + 1));
                              EXPECT_EQ(read_logical("forward", "reversed"), i % 3 == 0 ? 1 : 0);
                          }
                      }),
                      0);
            set_savres_file(nullptr);
        }
        fclose(fp);
    }
}

}  // namespace
