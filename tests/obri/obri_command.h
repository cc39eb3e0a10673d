// Runs the obri program as its user does and reads back what it wrote.

#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace obri_test {

inline std::string read_stream(FILE *f) {
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    return s;
}

inline std::string read_file(std::string const &path) {
    std::string s;
    if (FILE *f = fopen(path.c_str(), "rb")) {
        s = read_stream(f);
        fclose(f);
    }
    return s;
}

struct obri_run {
    std::string out;
    std::string err;
    int status = -1;  // the exit status, -1 when the program did not exit
};

// The program's standard output and exit status. Its standard error goes to
// stderr_to ("&1" joins it to the output); when that is a file, it is read back.
inline obri_run run_obri(std::string const &args, std::string const &stderr_to = "/dev/null") {
    std::string const cmd = std::string(OBRI_EXE) + " " + args + " 2>" + stderr_to;
    obri_run r;
    if (FILE *p = popen(cmd.c_str(), "r")) {
        r.out = read_stream(p);
        int const st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    if (stderr_to != "/dev/null" && stderr_to[0] != '&')
        r.err = read_file(stderr_to);
    return r;
}

inline std::string obri_output(std::string const &args, int &status, std::string const &stderr_to = "/dev/null") {
    obri_run r = run_obri(args, stderr_to);
    status = r.status;
    return r.out;
}

// The example models are written at build time next to the program's folder.
inline std::string example_model(char const *name) {
    std::string const exe = OBRI_EXE, tail = "tools/obri/obri";
    return exe.substr(0, exe.size() - tail.size()) + "examples/" + name;
}

// A fresh folder under /tmp for the files one test writes; empty when none could be made.
inline std::string make_scratch_folder(char const *stem) {
    std::string tmpl = std::string("/tmp/") + stem + "_XXXXXX";
    return mkdtemp(&tmpl[0]) ? tmpl : std::string();
}

inline void remove_scratch_folder(std::string const &dir) {
    if (dir.empty())
        return;
    std::string const cmd = "rm -rf " + dir;
    (void)system(cmd.c_str());
}

// A fixture for tests of commands: a scratch folder per test, and the standard
// error of the last run. Base is the fixture the commands' models need.
template <class Base = ::testing::Test>
class command_test : public Base {
protected:
    std::string dir;
    std::string err;
    void SetUp() override {
        Base::SetUp();
        dir = make_scratch_folder("obri_test");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        remove_scratch_folder(dir);
        Base::TearDown();
    }
    obri_run run(std::string const &args) {
        obri_run r = run_obri(args, dir + "/stderr");
        err = r.err;
        return r;
    }
    std::string run(std::string const &args, int &status) {
        obri_run r = run(args);
        status = r.status;
        return r.out;
    }
    std::string path(char const *name) const { return dir + "/" + name; }
    static std::string example(char const *name) { return example_model(name); }
};

}  // namespace obri_test
