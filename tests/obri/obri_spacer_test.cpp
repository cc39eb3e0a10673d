/*
 * Checks that the options command lists three debug modules as off and one logical option as on,
 * each searched for separately, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/obri/obri_command.h"

namespace {

using obri_test::obri_output;

}  // namespace

TEST(ObriSpacer, OptionsListTheOffsettingRegistrations) {
    int status = 0;
    std::string out = obri_output("options", status);
    ASSERT_EQ(status, 0);
    for (char const *line : {"debug woffset off\n", "debug trim_offset_wire off\n", "debug zk_offset off\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    EXPECT_NE(out.find("option smart_off#set_vertex_blend logical on\n"), std::string::npos) << out;
}
