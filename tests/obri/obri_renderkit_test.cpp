// The rendering library's command through the obri program.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/obri/obri_command.h"

namespace {

using obri_test::obri_output;

}  // namespace

TEST(ObriRenderkit, RenderInfoListsEveryKindsShadersInTableOrder) {
    int status = -1;
    std::string const out = obri_output("render-info", status);
    EXPECT_EQ(status, 0);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // This stops the test on a wrong count, since the checks below index lines[0] to lines[7] and
    // would read past the end of a shorter list.
    ASSERT_EQ(lines.size(), 8u) << out;
    // Kinds 0 to 8 without the environment map, which has no table.
    char const *const labels[] = {"background", "foreground", "texture space", "light",
                                  "reflectance", "displacement", "color", "transparency"};
    // The label is the text before the first colon: "light: ambient, distant" gives "light". A
    // line without a colon is compared whole, as find then returns npos.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(lines[i].substr(0, lines[i].find(':')), labels[i]) << lines[i];
    // Three lines are compared whole, which fixes the order of their shaders; the other five are
    // checked by label only.
    EXPECT_EQ(lines[0], "background: clouds, graduated, none, plain, image");
    EXPECT_EQ(lines[1], "foreground: none, depth cue, fog");
    EXPECT_EQ(lines[3], "light: ambient, distant, eye, point, spot");
}

TEST(ObriRenderkit, RenderInfoTakesNoArguments) {
    int status = -1;
    obri_output("render-info extra", status);
    EXPECT_EQ(status, 2);
}
