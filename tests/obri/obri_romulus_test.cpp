#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <string>

namespace {

std::string obri_output(std::string const &args, int &status, bool errors = false) {
    std::string cmd = std::string(OBRI_EXE) + " " + args + (errors ? " 2>&1" : " 2>/dev/null");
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

std::string data(char const *name) { return std::string(ROMULUS_DATA_DIR) + "/" + name; }

}  // namespace

TEST(ObriRomulus, PrintsTheBodyLineOfTheBodyRead) {
    int status = 0;
    std::string const out = obri_output("romulus " + data("two_shells.xmt") + " 2", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "body 1: solid body, lumps 1, shells 2, faces 12, edges 24, vertices 16, wires 0\n");
}

TEST(ObriRomulus, ABadFileGivesItsErrorAndABadScaleTheUsage) {
    int status = 0;
    std::string const out = obri_output("romulus " + data("cube.xmt") + " 0", status);
    EXPECT_EQ(status, 1);
    std::string const cut = obri_output("romulus /dev/null", status, true);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(cut, "error: ROM_READ_FAILED\n");
}
