#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <string>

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

TEST(ObriCrossings, OptionsListTheCrossingsOptionsOnce) {
    int status = 0;
    std::string out = obri_output("options", status);
    ASSERT_EQ(status, 0);
    std::string const line = "option abort_on_illegal_surface logical off\n";
    size_t at = out.find(line);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find(line, at + 1), std::string::npos) << "listed twice";
}

TEST(ObriCrossings, OptionsListTheRelaxationTraceModule) {
    int status = 0;
    std::string out = obri_output("options", status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(out.find("debug sfsfsf off\n"), std::string::npos) << out;
}
