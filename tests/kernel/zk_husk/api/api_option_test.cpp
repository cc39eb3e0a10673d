/*
 * Checks the calls that set an option by name and answer an outcome with an error number. An
 * unknown name, a value of the wrong kind or a null text has to fail and leave the option as it
 * was, while a fitting value takes effect at once. The tests look at the options through
 * find_option and expect to meet them at their defaults.
 */
#include "kernel/zk_husk/api/api_option.h"

#include <gtest/gtest.h>

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernutil/option/option.h"
#include "tests/support/modeller_fixture.h"

namespace {

class HistoryApiOptions : public ModellerTest {};

TEST_F(HistoryApiOptions, AnUnregisteredNameFails) {
    EXPECT_EQ(api_set_int_option("no_such_option_here", 1).error_number(), API_FAILED);
    EXPECT_EQ(api_set_dbl_option("no_such_option_here", 1.0).error_number(), API_FAILED);
    EXPECT_EQ(api_set_str_option("no_such_option_here", "x").error_number(), API_FAILED);
}

TEST_F(HistoryApiOptions, AValueOfAnotherKindFailsAndChangesNothing) {
    option_header *logical = find_option("history_checks");
    option_header *text = find_option("restore_locale");
    ASSERT_NE(logical, nullptr);
    ASSERT_NE(text, nullptr);
    // The lambdas capture nothing and so convert to plain function pointers, which delays each
    // call until the loop runs it.
    struct kind_case {
        char const *what;
        outcome (*set)();
    } const cases[] = {
        {"real into logical", [] { return api_set_dbl_option("history_checks", 0.0); }},
        {"text into logical", [] { return api_set_str_option("history_checks", "0"); }},
        {"integer into text", [] { return api_set_int_option("restore_locale", 0); }},
        {"real into text", [] { return api_set_dbl_option("restore_locale", 1.0); }},
        {"no text", [] { return api_set_str_option("restore_locale", nullptr); }},
    };
    for (kind_case const &c : cases) {
        EXPECT_EQ(c.set().error_number(), API_FAILED) << c.what;
        EXPECT_EQ(logical->current_value(), logical->default_value()) << c.what;
        EXPECT_EQ(text->current_value(), text->default_value()) << c.what;
    }
}

TEST_F(HistoryApiOptions, AValueOfTheRightKindIsSet) {
    // A leading part of the name is enough: "history_ch" reaches history_checks, as the next line
    // shows.
    EXPECT_TRUE(api_set_int_option("history_ch", 0).ok());
    EXPECT_EQ(find_option("history_checks")->on(), 0);
    EXPECT_TRUE(api_set_str_option("restore_locale", "POSIX").ok());
    EXPECT_STREQ(find_option("restore_locale")->string(), "POSIX");
    // Without this, the comparison with the defaults in the test above could meet the values 0 and
    // "POSIX".
    reset_all_options();
}

}  // namespace
