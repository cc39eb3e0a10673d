/*
 * Runs the obri program with its simplest commands and checks exit status and printed text: the
 * exact version line, some lines of the options listing, and status 2 when the command is unknown
 * or left out.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/obri/obri_command.h"

namespace {

using obri_test::run_obri;
using ObriRun = obri_test::obri_run;

TEST(ObriProgram, Version) {
    ObriRun r = run_obri("version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Obri version 3.0\n");
}

TEST(ObriProgram, OptionsListsOptionsAndDebugModules) {
    ObriRun r = run_obri("options");
    ASSERT_EQ(r.status, 0);
    // Each line is searched for with its newline, so the value must end the line, while the order
    // of the lines and any others between them are free.
    for (char const *line : {"option crash logical off\n", "option ctrlc_check logical off\n",
                             "option string#_check logical off\n", "option debug_abs#olute_addresses logical off\n",
                             "option timing logical off\n", "debug error off\n", "debug freelist off\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "in\n" << r.out;
}

TEST(ObriProgram, UnknownCommandOrNoneIsAUsageError) {
    EXPECT_EQ(run_obri("no-such-command").status, 2);
    EXPECT_EQ(run_obri("").status, 2);
}

}  // namespace
