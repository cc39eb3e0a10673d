/*
 * Checks option headers as a stack of typed values above a default, and the global name-ordered
 * list through which they are found. A header built as a local joins that list, so a test can
 * reach it by name, by walking the list or through a reset of all options. Values go in through
 * set or push and come back out through pop or a reset, and displayed text is read back from a
 * temporary file.
 */
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "kernel/kernutil/option/option.h"
#include "tests/support/save_files.h"

namespace {

std::string shown(option_header const &o) {
    FILE *fp = tmpfile();
    o.display(fp);
    std::string s = obri_test::file_bytes(fp);
    fclose(fp);
    return s;
}

// The # in a stored name marks the shortest abbreviation: "string" reaches string#_check and
// "strin" does not. Longer input must still agree with the rest of the name, and a name without #
// must be given in full. Case is ignored.
TEST(Options, FoundByNameAndAbbreviation) {
    option_header check("api_checking", 1);
    struct Case {
        char const *name;
        char const *found;  // null: none
    } cases[] = {
        {"API_Checking", "api_checking"}, {"string", "string#_check"}, {"STRING_c", "string#_check"},
        {"string_check", "string#_check"}, {"strin", nullptr},         {"string_checkx", nullptr},
        {"crash", "crash"},               {"cras", nullptr},           {"debug_abs", "debug_abs#olute_addresses"},
        {"nosuchoption", nullptr},
    };
    for (Case const &c : cases) {
        option_header *o = find_option(c.name);
        if (c.found == nullptr) {
            EXPECT_EQ(o, nullptr) << c.name;
        } else {
            ASSERT_NE(o, nullptr) << c.name;
            EXPECT_STREQ(o->name(), c.found) << c.name;
        }
    }
}

TEST(Options, ListIsInNameOrderAndPrefixesSortAfter) {
    option_header a("zz_test", 0);
    option_header b("zz_test_longer", 0);
    int seen_a = -1, seen_b = -1, i = 0;
    option_header *prev = nullptr;
    for (option_header *o = get_option_list(); o; o = o->next(), ++i) {
        if (o == &a)
            seen_a = i;
        if (o == &b)
            seen_b = i;
        if (prev) {
            EXPECT_LT(compare_option_names(prev->name(), o->name()), 0) << prev->name() << " " << o->name();
        }
        prev = o;
    }
    EXPECT_GE(seen_b, 0);
    // The longer name comes directly before its own prefix, the reverse of strcmp order.
    EXPECT_EQ(seen_a, seen_b + 1);
}

TEST(Options, TypesFollowValues) {
    option_header o("zz_logical", 1);
    EXPECT_EQ(o.type(), logical_option);
    EXPECT_EQ(o.on(), 1);
    // The type follows the value: 5 is no logical value, so the option turns into an int and on()
    // answers 0 until the pop uncovers the default 1.
    o.set(5);
    EXPECT_EQ(o.type(), int_option);
    EXPECT_EQ(o.count(), 5);
    EXPECT_EQ(o.on(), 0);
    o.set(2.5);  // wrong kind: ignored
    EXPECT_EQ(o.count(), 5);
    o.set("text");
    EXPECT_EQ(o.count(), 5);
    o.pop();
    EXPECT_EQ(o.type(), logical_option);
    EXPECT_EQ(o.on(), 1);

    option_header d("zz_double", 0.25);
    d.set(7);
    EXPECT_EQ(d.value(), 0.25);
    d.set(0.5);
    EXPECT_EQ(d.value(), 0.5);
    EXPECT_EQ(shown(d), "0.5");
}

TEST(Options, SetPushesOnceThenOverwrites) {
    option_header o("zz_set", 0);
    o.set(1);
    o.set(0);
    o.set(1);
    EXPECT_EQ(o.on(), 1);
    // One pop is enough after three sets, because only the first set pushed an entry and the
    // others overwrote it.
    o.pop();
    EXPECT_EQ(o.on(), 0);
    o.pop();  // the default stays
    EXPECT_EQ(o.type(), logical_option);
    o.push(1);
    o.push(0);
    o.push(1);
    o.reset();
    EXPECT_EQ(o.on(), 0);
    EXPECT_EQ(o.current_value(), o.default_value());
}

TEST(Options, StringDefaultsAreIndependentCopies) {
    option_header s("zz_string", "C");
    EXPECT_EQ(shown(s), "C");
    s.set("de_DE");
    EXPECT_STREQ(s.string(), "de_DE");
    s.push("fr_FR");
    // Overwrites the top entry fr_FR with a copy of the default instead of pushing, so the next
    // pop uncovers de_DE.
    s.set_to_default();
    EXPECT_STREQ(s.string(), "C");
    EXPECT_NE(s.string(), s.default_value()->string());
    s.pop();
    EXPECT_STREQ(s.string(), "de_DE");
    s.pop();
    EXPECT_STREQ(s.string(), "C");
    option_header n("zz_null", (char const *)nullptr);
    EXPECT_EQ(shown(n), "<null>");
}

TEST(Options, DisplayForms) {
    option_header l("zz_l", 1), i("zz_i", 42);
    EXPECT_EQ(shown(l), "on");
    EXPECT_EQ(shown(i), "42");
    l.set(0);
    EXPECT_EQ(shown(l), "off");
}

TEST(Options, ResetAllReturnsToDefaults) {
    option_header a("zz_a", 0), b("zz_b", 2.0);
    a.set(1);
    b.push(3.0);
    reset_all_options();
    EXPECT_EQ(a.on(), 0);
    EXPECT_EQ(b.value(), 2.0);
}

TEST(Options, FoundationOptionsRegisteredOff) {
    // The stored spelling, # included, also works as a lookup name.
    for (char const *name : {"crash", "ctrlc_check", "string#_check", "debug_abs#olute_addresses"}) {
        option_header *o = find_option(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_STREQ(o->name(), name);
        EXPECT_EQ(o->type(), logical_option);
        EXPECT_EQ(o->on(), 0);
    }
}

}  // namespace
