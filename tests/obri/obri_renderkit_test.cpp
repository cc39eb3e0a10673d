// The rendering library's command through the obri program.

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::string obri_output(char const *args, int &status) {
    std::string cmd = std::string(OBRI_EXE) + " " + args + " 2>/dev/null";
    std::string out;
    status = -1;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int st = pclose(p);
    status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

}  // namespace

TEST(ObriRenderkit, RenderInfoListsEveryKindsShadersInTableOrder) {
    int status = -1;
    std::string const out = obri_output("render-info", status);
    EXPECT_EQ(status, 0);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 8u) << out;
    // Kinds 0 to 8 without the environment map, which has no table.
    char const *const labels[] = {"background", "foreground", "texture space", "light",
                                  "reflectance", "displacement", "color", "transparency"};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(lines[i].substr(0, lines[i].find(':')), labels[i]) << lines[i];
    EXPECT_EQ(lines[0], "background: clouds, graduated, none, plain, image");
    EXPECT_EQ(lines[1], "foreground: none, depth cue, fog");
    EXPECT_EQ(lines[3], "light: ambient, distant, eye, point, spot");
}

TEST(ObriRenderkit, RenderInfoTakesNoArguments) {
    int status = -1;
    obri_output("render-info extra", status);
    EXPECT_EQ(status, 1);
}
