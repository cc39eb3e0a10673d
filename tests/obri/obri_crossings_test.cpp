/*
 * Runs the options command and searches its output for exact lines, each with its newline, so a
 * changed value fails as a missing name does.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/obri/obri_command.h"

namespace {

using obri_test::obri_output;

}  // namespace

TEST(ObriCrossings, OptionsListTheCrossingsOptionsOnce) {
    int status = 0;
    std::string out = obri_output("options", status);
    ASSERT_EQ(status, 0);
    std::string const line = "option abort_on_illegal_surface logical off\n";
    size_t at = out.find(line);
    ASSERT_NE(at, std::string::npos) << out;
    // Starting one past the first match finds a repeat anywhere later.
    EXPECT_EQ(out.find(line, at + 1), std::string::npos) << "listed twice";
}

TEST(ObriCrossings, OptionsListTheRelaxationTraceModule) {
    int status = 0;
    std::string out = obri_output("options", status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(out.find("debug sfsfsf off\n"), std::string::npos) << out;
}
