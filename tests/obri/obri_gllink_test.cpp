// The OpenGL driver's registrations as the obri program lists them.

#include <gtest/gtest.h>

#include <string>

#include "tests/obri/obri_command.h"

// Runs the options command and searches its output for two logical options shown as off and a
// debug entry matched by name alone, in whatever order they come.
TEST(ObriGllink, OptionsListTheDriversOptionsAndModule) {
    int status = -1;
    std::string const out = obri_test::obri_output("options", status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("option gl_single#_buffer logical off\n"), std::string::npos) << out;
    EXPECT_NE(out.find("option gl_vertex_array logical off\n"), std::string::npos) << out;
    EXPECT_NE(out.find("debug gl_utl "), std::string::npos);
}
