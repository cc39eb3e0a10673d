#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <string>

namespace {

struct ObriRun {
    std::string out;
    int status;
};

ObriRun run_obri(std::string const &args) {
    std::string cmd = std::string(OBRI_EXE) + " " + args + " 2>/dev/null";
    FILE *p = popen(cmd.c_str(), "r");
    ObriRun r{"", -1};
    if (!p)
        return r;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(ObriProgram, Version) {
    ObriRun r = run_obri("version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Obri version 3.0\n");
}

TEST(ObriProgram, OptionsListsOptionsAndDebugModules) {
    ObriRun r = run_obri("options");
    ASSERT_EQ(r.status, 0);
    for (char const *line : {"option crash logical off\n", "option ctrlc_check logical off\n",
                             "option string#_check logical off\n", "option debug_abs#olute_addresses logical off\n",
                             "option timing logical off\n", "debug error off\n", "debug freelist off\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "in\n" << r.out;
}

TEST(ObriProgram, UnknownCommandFails) {
    EXPECT_EQ(run_obri("no-such-command").status, 1);
    EXPECT_EQ(run_obri("").status, 1);
}

}  // namespace
