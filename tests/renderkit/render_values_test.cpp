/*
 * Drives Render_Arg through construction, assignment, copying and the save and restore of each
 * kind in its table, and prints one Render_Color. The table of kinds feeds both the in-memory test
 * and the round trip, so a new row gets both. The round-trip tests write to a scratch file, call
 * bytes() and then restore under trapped(), which hands back the error number raised, or 0.
 */
#include "renderkit/intrface/render_values.h"

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <functional>
#include <string>

#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/save_files.h"
#include "tests/support/test_helpers.h"

namespace {

// Exact in binary, so == holds after a text round trip and the printed forms stay short.
double const xyz[3] = {0.5, -1.25, 3.0};
// A named array, because the string row compares addresses, not characters.
char const text[] = "chrome";

// One kind: the argument made from it, a check of what it reads back, and its saved text.
struct kind_case {
    char const *name;
    Arg_Type tag;
    std::function<Render_Arg()> make;
    // Returns what the assignment expression yields, so its tag can be checked too.
    std::function<Render_Arg(Render_Arg &)> assign;
    std::function<bool(Render_Arg &)> reads_back;
    // Text form: tag, then values; null skips the comparison. A string puts its length first:
    // chrome gives -3, 6, chrome.
    char const *saved;
};

kind_case const kinds[] = {
    {"integer", ARG_INT, [] { return Render_Arg(-42); }, [](Render_Arg &a) { return a = -42; },
     [](Render_Arg &a) { return (int)a == -42; }, "-1 -42 "},
    {"real", ARG_REAL, [] { return Render_Arg(0.25); }, [](Render_Arg &a) { return a = 0.25; },
     [](Render_Arg &a) { return (double)a == 0.25; }, "-2 0.25 "},
    {"string", ARG_STRING, [] { return Render_Arg(text); }, [](Render_Arg &a) { return a = text; },
     [](Render_Arg &a) { return (char const *)a == text; }, "-3 6 chrome "},
    {"colour", ARG_COLOR, [] { return Render_Arg(Render_Color(0.1, 0.2, 0.3)); },
     [](Render_Arg &a) { return a = Render_Color(0.1, 0.2, 0.3); },
     [](Render_Arg &a) {
         // 0.1 has no exact binary form, so these == tests pass only if the doubles come back
         // unrounded, also from the text file.
         Render_Color const c = a;
         return c.red() == 0.1 && c.green() == 0.2 && c.blue() == 0.3;
     },
     nullptr},
    {"vector", ARG_VECTOR, [] { return Render_Arg(xyz); }, [](Render_Arg &a) { return a = xyz; },
     [](Render_Arg &a) {
         double const *v = a;
         return v[0] == 0.5 && v[1] == -1.25 && v[2] == 3.0;
     },
     "-5 0.5 -1.25 3 "},
    {"on/off", ARG_ON_OFF, [] { return Render_Arg(On); }, [](Render_Arg &a) { return a = On; },
     [](Render_Arg &a) { return (On_Off_Type)a == On; }, "-6 1 "},
    {"fall-off", ARG_FALL_OFF, [] { return Render_Arg(FALL_OFF_INVERSE_SQUARED); },
     [](Render_Arg &a) { return a = FALL_OFF_INVERSE_SQUARED; },
     [](Render_Arg &a) { return (Fall_Off_Type)a == FALL_OFF_INVERSE_SQUARED && (int)a == 5; }, "-7 5 "},
};

TEST(RenderArg, EachKindSetsItsTagAndReadsBack) {
    for (kind_case const &k : kinds) {
        SCOPED_TRACE(k.name);
        Render_Arg made = k.make();
        EXPECT_EQ(made.type(), k.tag);
        EXPECT_TRUE(k.reads_back(made));
        // Assignment from the kind, over an argument of another kind.
        Render_Arg over(7);
        Render_Arg const returned = k.assign(over);
        EXPECT_EQ(over.type(), k.tag);
        EXPECT_TRUE(k.reads_back(over));
        EXPECT_EQ(returned.type(), k.tag);
        // Assignment from another argument copies by the new tag.
        Render_Arg copy(1.5);
        copy = made;
        EXPECT_EQ(copy.type(), k.tag);
        EXPECT_TRUE(k.reads_back(copy));
        Render_Arg constructed(made);
        EXPECT_TRUE(k.reads_back(constructed));
    }
}

// Assigning an empty argument changes the tag but leaves the stored reals, which the vector
// conversion still reads under ARG_NONE.
TEST(RenderArg, ATagZeroArgumentLeavesTheRealsItLandsOn) {
    Render_Arg v(xyz);
    Render_Arg none;
    v = none;
    EXPECT_EQ(v.type(), ARG_NONE);
    double const *r = v;
    EXPECT_EQ(r[0], 0.5);
    EXPECT_EQ(r[1], -1.25);
    EXPECT_EQ(r[2], 3.0);
}

TEST(RenderArg, AStringIsSharedWholeByCopies) {
    // A heap string: its address needs more than 32 bits here.
    char *owned = new char[8];
    strcpy(owned, "glass");
    // Without such an address, a copy that kept just 32 bits could pass unnoticed.
    ASSERT_GT((uintptr_t)owned, (uintptr_t)1 << 32);
    Render_Arg owner(static_cast<char const *>(owned));
    Render_Arg first(2), second(xyz);
    first = owner;
    second = first;
    EXPECT_EQ((char const *)first, owned);
    EXPECT_EQ((char const *)second, owned);
    EXPECT_STREQ((char const *)second, "glass");
    // Only the owner frees: the copies keep the address, now dangling.
    owner.free_string();
    EXPECT_EQ((char const *)owner, nullptr);
    // Compares the two addresses and never reads through them, as the characters are gone.
    EXPECT_EQ((char const *)first, (char const *)second);
    // Freeing a non-string does nothing.
    Render_Arg number(3);
    number.free_string();
    EXPECT_EQ((int)number, 3);
}

TEST(RenderColor, PrintsItsThreeComponentsWithTheSeparator) {
    // The separator goes between components, not after the last, and 1.0 prints as 1.
    std::string const out = obri_test::written([](FILE *fp) { Render_Color(0.25, 0.5, 1).print(", ", fp); });
    EXPECT_EQ(out, "0.25, 0.5, 1");
}

// ---- saved form

class RenderArgSaved : public ModellerTest {};

TEST_F(RenderArgSaved, EachTagWritesItselfThenItsValuesAndReadsBack) {
    for (kind_case const &k : kinds) {
        for (bool binary : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (binary ? " binary" : " text"));
            obri_test::scratch_save_file file(binary);
            Render_Arg const made = k.make();
            made.save();
            std::string const bytes = file.bytes();
            if (k.saved && !binary) {
                EXPECT_EQ(bytes, k.saved);
            }
            Render_Arg back;
            // restore() gives 1 on success; an error it raises ends up in the returned number
            // instead of ending the test.
            int error = obri_test::trapped([&] { EXPECT_EQ(back.restore(), 1); });
            ASSERT_EQ(error, 0);
            EXPECT_EQ(back.type(), k.tag);
            // reads_back would compare addresses, so a restored string is checked by content and
            // then freed, being its own allocation.
            if (k.tag == ARG_STRING) {
                // New storage of its own, terminated.
                EXPECT_NE((char const *)back, text);
                EXPECT_STREQ((char const *)back, text);
                back.free_string();
            } else {
                EXPECT_TRUE(k.reads_back(back));
            }
        }
    }
}

TEST_F(RenderArgSaved, AColourAndAVectorSaveAlikeAndOnlyTheTagTellsThem) {
    double const rgb[3] = {0.5, -1.25, 3.0};
    std::string saved[2];
    for (int i = 0; i < 2; ++i) {
        obri_test::scratch_save_file file;
        (i == 0 ? Render_Arg(Render_Color(0.5, -1.25, 3.0)) : Render_Arg(rgb)).save();
        saved[i] = file.bytes();
    }
    // Dropping three characters removes the tag and its space, -4 for the colour and -5 for the
    // vector; what remains must match.
    EXPECT_EQ(saved[0].substr(3), saved[1].substr(3));
    EXPECT_EQ(saved[0].substr(0, 3), "-4 ");
}

TEST_F(RenderArgSaved, TagZeroAndUnknownTagsReadNothingMore) {
    struct tag_case {
        char const *name;
        Arg_Type tag;
    } const cases[] = {{"none", ARG_NONE}, {"unknown", (Arg_Type)-9}};
    for (tag_case const &k : cases) {
        SCOPED_TRACE(k.name);
        obri_test::scratch_save_file file;
        // A tag written by hand, then a 7 as a marker: if restore() read a value for this tag,
        // read_int() would not return 7.
        write_int((int)k.tag);
        write_int(7);
        // bytes() stands between writing and reading here too, though its result is dropped.
        file.bytes();
        // Starts as a vector so that r[1] at -1.25 shows the old reals untouched.
        Render_Arg back(xyz);
        int next = 0;
        ASSERT_EQ(obri_test::trapped([&] {
                      back.restore();
                      next = read_int();
                  }),
                  0);
        EXPECT_EQ(back.type(), k.tag);
        EXPECT_EQ(next, 7);
        double const *r = back;
        EXPECT_EQ(r[1], -1.25);
    }
}

TEST_F(RenderArgSaved, ASavedStringPastTheBufferIsRefused) {
    obri_test::scratch_save_file file;
    std::string const long_text(2000, 'x');
    // 2000 characters must raise ID_OVERFLOW, while 1023 plus a terminator, 1024 bytes, must pass.
    Render_Arg(long_text.c_str()).save();
    file.bytes();
    Render_Arg back;
    EXPECT_EQ(obri_test::trapped([&] { back.restore(); }), ID_OVERFLOW);
    // 1023 characters still fit.
    obri_test::scratch_save_file fits;
    std::string const longest(1023, 'y');
    Render_Arg(longest.c_str()).save();
    fits.bytes();
    Render_Arg kept;
    ASSERT_EQ(obri_test::trapped([&] { kept.restore(); }), 0);
    EXPECT_EQ(strlen((char const *)kept), 1023u);
    kept.free_string();
}

}  // namespace
