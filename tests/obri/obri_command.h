// Runs the obri program as its user does and reads back what it wrote.

#pragma once

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"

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

// The files a folder holds, by name.
inline std::set<std::string> files_in(std::string const &dir) {
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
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
    // The example model with the first occurrence of text replaced, written to the scratch
    // folder under name; empty when the text is not in it or the file could not be written.
    std::string example_with(char const *model, std::string const &text, std::string const &replaced,
                             std::string const &name) {
        std::string bytes = read_file(example(model));
        size_t const at = bytes.find(text);
        if (at == std::string::npos)
            return std::string();
        bytes.replace(at, text.size(), replaced);
        std::string const file = path(name.c_str());
        FILE *f = fopen(file.c_str(), "wb");
        if (f == nullptr)
            return std::string();
        bool const written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return fclose(f) == 0 && written ? file : std::string();
    }
    static std::string example(char const *name) { return example_model(name); }

    struct example_case {
        char const *args;  // after the model's path
        char const *want;  // the standard output
    };
    // The command on each named example model, for each case: its output and exit status 0.
    void expect_on_examples(std::string const &command, std::vector<char const *> const &models,
                            std::vector<example_case> const &cases) {
        for (char const *name : models)
            for (example_case const &c : cases) {
                SCOPED_TRACE(std::string(name) + " " + c.args);
                int status = -1;
                EXPECT_EQ(run(command + " " + example(name) + (*c.args ? " " : "") + c.args, status), c.want);
                EXPECT_EQ(status, 0) << err;
            }
    }
    // Each argument list gives no output, exit status 2 and the usage on standard error.
    void expect_usage(std::vector<std::string> const &arg_lists, std::string const &usage) {
        for (std::string const &args : arg_lists) {
            SCOPED_TRACE(args);
            int status = -1;
            EXPECT_EQ(run(args, status), "");
            EXPECT_EQ(status, 2);
            EXPECT_EQ(err, usage);
        }
    }
    // Saves as text in the scratch folder a unit block whose third face has lost its surface, and
    // answers the file's path (empty when it could not be saved); the body is left in list.
    std::string save_block_without_surface(ENTITY_LIST &list) {
        entity_test::operation([&] {
            block_body b = make_block_body(position(0, 0, 0), position(1, 1, 1));
            b.faces[2]->set_geometry(nullptr);
            list.add(b.body);
        });
        std::string const file = dir + "/bare.txt";
        FILE *fp = fopen(file.c_str(), "wb");
        if (fp == nullptr)
            return std::string();
        bool const saved = api_save_entity_list(fp, 1, list).ok();
        fclose(fp);
        return saved ? file : std::string();
    }
};

}  // namespace obri_test
