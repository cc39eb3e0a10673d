#include <gtest/gtest.h>

#include <string>

#include "tests/obri/obri_command.h"

namespace {

using obri_test::obri_output;

}  // namespace

TEST(ObriOpkit, OptionsListTheOperatorsDebugModules) {
    int status = 0;
    std::string out = obri_output("options", status);
    ASSERT_EQ(status, 0);
    for (char const *line : {"debug tess1_kwx off\n", "debug tess2_kwx off\n", "debug blend_local off\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
}
