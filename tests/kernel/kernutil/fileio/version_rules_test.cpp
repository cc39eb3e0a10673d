// The version rules of the primitives, checked on the exact text that they write.

#include <string>

#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kernutil/fileio/stream_test_support.h"

using namespace stream_test;

namespace {

// Runs the write primitives at a chosen save version, compares the exact text, and feeds text of
// that version back to the matching readers. text_of and read_text set the version inside the
// callback given to the stream helper, just before the test's own calls. Most tests put both
// directions in one body, with versions on either side of a format change, so a moved threshold
// shows up as a text mismatch. Every expected text ends in a space because each field is written
// with one after it.
class VersionRules : public StreamTest {
protected:
    // The text that f writes at the given save version.
    template <class F>
    std::string text_of(int version, F f) {
        return written_through(form::text, [&] {
            set_versions(version);
            f();
        });
    }
    // Reads the text at the given restore version.
    template <class F>
    void read_text(std::string const &text, int version, F f) {
        // Expectations inside f run while the text is being read; the 0 checked here is the result
        // of the whole read.
        EXPECT_EQ(read_through(form::text, text,
                               [&] {
                                   set_versions(version);
                                   f();
                               }),
                  0);
    }
};

TEST_F(VersionRules, IntervalUnboundedBelow) {
    interval const below_five(finite_above_interval, 5.0, 5.0);
    // Before 106 the infinite end is written as a large number, with a warning.
    struct Case {
        int version;
        char const *text;
        int warnings;
    } const cases[] = {{105, "-1.00000000000000002e+30 5 ", 1}, {106, "I F 5 ", 0}};
    // The counter is reset for each case, or the warning of the 105 case could still be counted in
    // the 106 case, which expects none.
    for (Case const &c : cases) {
        init_warnings();
        EXPECT_EQ(text_of(c.version, [&] { write_interval(below_five); }), c.text);
        EXPECT_EQ(warnings_of(fileio_error("INFINITE_INTERVAL")), c.warnings) << c.version;
        // The reader gets the literal from the table, not the text just written, so a fault shared
        // by writer and reader can't cancel out.
        read_text(c.text, c.version, [] {
            interval got = read_interval();
            EXPECT_TRUE(got.finite_above());
            EXPECT_EQ(got.end_pt(), 5.0);
        });
    }
}

TEST_F(VersionRules, IntervalsOfEveryKindAtBothVersions) {
    struct Case {
        interval range;
        char const *at105;
        char const *at106;
    } const cases[] = {
        {interval(1.0, 2.0), "1 2 ", "F 1 F 2 "},
        {interval(finite_below_interval, 3.0, 3.0), "3 1.00000000000000002e+30 ", "F 3 I "},
        {interval(infinite_interval, NULL_REF, NULL_REF), "-1.00000000000000002e+30 1.00000000000000002e+30 ",
         "I I "},
    };
    for (Case const &c : cases) {
        EXPECT_EQ(text_of(105, [&] { write_interval(c.range); }), c.at105);
        EXPECT_EQ(text_of(106, [&] { write_interval(c.range); }), c.at106);
        for (int version : {105, 106}) {
            read_text(version == 105 ? c.at105 : c.at106, version, [&] {
                interval got = read_interval();
                EXPECT_EQ(got.type(), c.range.type()) << c.at106;
                // Only finite ends have a value to compare; the infinite interval is built with
                // NULL_REF for both.
                if (c.range.bounded_below()) {
                    EXPECT_EQ(got.start_pt(), c.range.start_pt());
                }
                if (c.range.bounded_above()) {
                    EXPECT_EQ(got.end_pt(), c.range.end_pt());
                }
            });
        }
    }
}

TEST_F(VersionRules, InvertedIntervalReadsEmpty) {
    read_text("F 3 F 1 ", 106, [] { EXPECT_TRUE(read_interval().empty()); });
    // The empty interval saved in the old form keeps its inverted bounds: it stays empty
    // instead of turning into [1, 3].
    read_text("3 1 ", 105, [] { EXPECT_TRUE(read_interval().empty()); });
    // A default interval is empty and is written with its inverted bounds, low end 1 and high end
    // 0.
    EXPECT_EQ(text_of(106, [] { write_interval(interval()); }), "F 1 F 0 ");
}

TEST_F(VersionRules, TransformFlagsAreIntegersBefore200AndWordsFrom200) {
    // Turning gives the rotate flag and the unequal scale factors give shear; none is negative, so
    // reflect stays 0. The flags are written in the order rotate, reflect, shear.
    transf const t = rotate_transf(0.5, vector(0.0, 0.0, 1.0)) * scale_transf(1.0, 2.0, 3.0);
    std::string at106 = text_of(106, [&] { write_transf(t); });
    std::string at200 = text_of(200, [&] { write_transf(t); });
    // The flags take the last 6 characters at 106 and the last 24 at 200 (7 + 11 + 6, spaces
    // included); the cuts below rely on these lengths.
    EXPECT_EQ(at106.substr(at106.size() - 6), "1 0 1 ");
    EXPECT_EQ(at200.substr(at200.size() - 24), "rotate no_reflect shear ");
    // The same numbers before the flags.
    EXPECT_EQ(at106.substr(0, at106.size() - 6), at200.substr(0, at200.size() - 24));
    for (int version : {106, 200})
        read_text(version == 106 ? at106 : at200, version, [&] {
            transf got = read_transf();
            // Equality is exact, so the written digits must be enough to restore each number.
            EXPECT_TRUE(got == t);
            EXPECT_EQ(got.rotate(), 1);
            EXPECT_EQ(got.reflect(), 0);
            EXPECT_EQ(got.shear(), 1);
        });
}

// Three thresholds meet here: pointers gain the $ at 103, plain logicals turn from digits into
// words at 105, and a logical written with its own version argument does so only from that
// version. At 199 the first logical is therefore "reversed" while the third is still "1".
TEST_F(VersionRules, LogicalsAndPointersOfOldVersions) {
    struct Case {
        int version;
        char const *text;
    } const cases[] = {
        {102, "1 0 1 7 "}, {103, "1 0 1 $7 "}, {104, "1 0 1 $7 "}, {105, "reversed no 1 $7 "},
        {199, "reversed no 1 $7 "}, {200, "reversed no reversed $7 "},
    };
    for (Case const &c : cases) {
        std::string got = text_of(c.version, [] {
            write_logical(1, "forward", "reversed");
            write_logical(0, "no", "yes");
            write_logical(1, 200, "forward", "reversed");
            write_pointer((void *)(intptr_t)7);
        });
        EXPECT_EQ(got, c.text) << c.version;
        read_text(got, c.version, [] {
            EXPECT_EQ(read_logical("forward", "reversed"), 1);
            EXPECT_EQ(read_logical("no", "yes"), 0);
            // This reader is given no version, yet at 105 and 199 it meets the digit 1 where the
            // first logical was a word, so it must accept both forms.
            EXPECT_EQ(read_logical("forward", "reversed"), 1);
            EXPECT_EQ((intptr_t)read_pointer(), 7);
        });
    }
}

// The count written is that of the characters that follow. A positive limit can only shorten: 3
// cuts "abcdef" to "abc", 10 leaves "abc" whole, and zero or a negative limit means the full
// string.
TEST_F(VersionRules, LiteralCounts) {
    EXPECT_EQ(text_of(300, [] { write_literal("abcdef", 3); }), "3 abc ");
    EXPECT_EQ(text_of(300, [] { write_literal("abc", 10); }), "3 abc ");
    EXPECT_EQ(text_of(300, [] { write_literal("abc", 0); }), "3 abc ");
    EXPECT_EQ(text_of(300, [] { write_literal("abc", -2); }), "3 abc ");
}

// The vector (0, 3, 4) has length 5, so it reads as (0, 0.6, 0.8); the tolerance allows for
// rounding in the division.
TEST_F(VersionRules, UnitVectorIsNormalisedOnReading) {
    read_text("0 3 4 ", 300, [] {
        unit_vector u = read_unit_vector();
        EXPECT_NEAR(u.x(), 0.0, 1e-15);
        EXPECT_NEAR(u.y(), 0.6, 1e-15);
        EXPECT_NEAR(u.z(), 0.8, 1e-15);
    });
}

}  // namespace
