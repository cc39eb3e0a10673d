#include "kernel/kernutil/registry/string_match.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct match_case {
    char const *pattern;
    char const *text;
    int match;
};

void PrintTo(match_case const &c, std::ostream *os) {
    *os << (c.pattern ? c.pattern : "(null)") << " ~ " << (c.text ? c.text : "(null)");
}

class StringMatch : public ::testing::TestWithParam<match_case> {};

TEST_P(StringMatch, Table) {
    match_case const &c = GetParam();
    EXPECT_EQ(string_match(c.pattern, c.text), c.match)
        << "pattern " << (c.pattern ? c.pattern : "(null)") << " text "
        << (c.text ? c.text : "(null)");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StringMatch,
    ::testing::Values(
        // A lone star needs at least one character.
        match_case{"*", "a", 1}, match_case{"*", "state 12", 1}, match_case{"*", "", 0},
        match_case{"ab*", "ab", 0}, match_case{"ab*", "abc", 1},
        // A letter and '?' is any two-character text starting with that letter.
        match_case{"s?", "s1", 1}, match_case{"s?", "sx", 1}, match_case{"s?", "s", 0},
        match_case{"s?", "s12", 0}, match_case{"s?", "t1", 0},
        // The letters after a leading star match at the end even when they occur earlier.
        match_case{"*ab", "abab", 1}, match_case{"*ab", "xaab", 1}, match_case{"*ab", "ab", 1},
        match_case{"*ab", "abx", 0}, match_case{"*ab", "a", 0},
        // Case counts; exact texts.
        match_case{"Base", "Base", 1}, match_case{"Base", "base", 0}, match_case{"", "", 1},
        match_case{"", "a", 0}, match_case{"a", "", 0},
        // Stars inside the pattern.
        match_case{"a*c", "abbc", 1}, match_case{"a*c", "ac", 1}, match_case{"a*c", "abcd", 0},
        match_case{"a*b*c", "aXbYc", 1}, match_case{"a*b*c", "aXcYb", 0},
        // A wildcard right after a star may start anywhere.
        match_case{"*?b", "xab", 1}, match_case{"*?", "ab", 1}, match_case{"**b", "xyb", 1},
        match_case{"*?", "a", 1}, match_case{"*??", "a", 0},
        // Null pattern or text.
        match_case{nullptr, "a", 0}, match_case{nullptr, nullptr, 0}, match_case{"*", nullptr, 0}));

}  // namespace
