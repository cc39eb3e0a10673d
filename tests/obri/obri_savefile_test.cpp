#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/save_files.h"

namespace {

using obri_test::without_date;

struct ObriRun {
    std::string out;
    std::string err;
    int status;
};

std::string read_file(std::string const &path) {
    std::string s;
    if (FILE *f = fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        fclose(f);
    }
    return s;
}

void write_file(std::string const &path, std::string const &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

class ObriFiles : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/obri_files_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::string cmd = "rm -rf " + dir;
        (void)system(cmd.c_str());
    }
    std::string path(char const *name) const { return dir + "/" + name; }
    ObriRun run(std::string const &args) const {
        std::string const err = dir + "/stderr";
        std::string cmd = std::string(OBRI_EXE) + " " + args + " 2>" + err;
        ObriRun r{"", "", -1};
        FILE *p = popen(cmd.c_str(), "r");
        if (!p)
            return r;
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            r.out.append(buf, n);
        int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        r.err = read_file(err);
        return r;
    }
    // The example model, written at build time next to the program's folder.
    std::string example(char const *name) const {
        std::string exe = OBRI_EXE;
        std::string const tail = "tools/obri/obri";
        std::string const build = exe.substr(0, exe.size() - tail.size());
        return build + "examples/" + name;
    }
};

TEST_F(ObriFiles, InfoListsTheExampleInEveryForm) {
    struct Case {
        char const *file;
        char const *form;
        char const *version;
    } const cases[] = {{"entity_ptrs.txt", "form text\n", "version 300\nrecords 0\n"},
                       {"entity_ptrs.bin", "form binary\n", "version 300\nrecords 0\n"},
                       {"entity_ptrs_105.bin", "form old binary\n", "version 105\nrecords 6\n"}};
    for (Case const &c : cases) {
        ObriRun r = run("info " + example(c.file));
        ASSERT_EQ(r.status, 0) << c.file << r.err;
        EXPECT_EQ(r.out.rfind(c.form, 0), 0u) << r.out;
        EXPECT_NE(r.out.find(c.version), std::string::npos) << r.out;
        std::string const types = "records read 6\ntype entity_ptr 3\ntype hbl-attrib 1\ntype kw-attrib 1\ntype sys-attrib 1\n";
        EXPECT_NE(r.out.find(types), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("0x"), std::string::npos);
    }
    ObriRun r = run("info " + example("entity_ptrs.txt"));
    EXPECT_NE(r.out.find("product OBRI example\nmade by OBRI 3.0 NT\n"), std::string::npos) << r.out;
}

TEST_F(ObriFiles, TextToBinaryToTextGivesTheFileBack) {
    std::string const txt = example("entity_ptrs.txt");
    ASSERT_EQ(run("convert " + txt + " " + path("m.bin") + " --binary").status, 0);
    EXPECT_EQ(read_file(path("m.bin")).rfind("OBRI BinaryFile", 0), 0u);
    ASSERT_EQ(run("convert " + path("m.bin") + " " + path("m.txt") + " --text").status, 0);
    EXPECT_EQ(without_date(read_file(path("m.txt"))), without_date(read_file(txt)));
    // Without a form the input's is kept.
    ASSERT_EQ(run("convert " + path("m.bin") + " " + path("same.bin")).status, 0);
    EXPECT_EQ(read_file(path("same.bin")).rfind("OBRI BinaryFile", 0), 0u);
}

TEST_F(ObriFiles, AnOldVersionIsWrittenWithoutTheMagicTextAndReadBack) {
    ASSERT_EQ(run("convert " + example("entity_ptrs.txt") + " " + path("old.bin") + " --binary --version 105").status, 0);
    std::string const bytes = read_file(path("old.bin"));
    EXPECT_EQ(bytes.find("OBRI BinaryFile"), std::string::npos);
    ObriRun r = run("info " + path("old.bin"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("form old binary\nversion 105\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("type entity_ptr 3\n"), std::string::npos) << r.out;
}

TEST_F(ObriFiles, ErrorsEndWithTheirIdentifier) {
    ObriRun later = run("convert " + example("entity_ptrs.txt") + " " + path("x.txt") + " --version 350");
    EXPECT_EQ(later.status, 1);
    EXPECT_EQ(later.err, "error: BAD_SAVE_VERSION\n");
    std::string const text = read_file(example("entity_ptrs.txt"));
    write_file(path("cut.txt"), text.substr(0, text.size() - 40));
    ObriRun cut = run("info " + path("cut.txt"));
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, "error: RESTORE_EOF\n");
    std::string const binary = read_file(example("entity_ptrs.bin"));
    write_file(path("cut.bin"), binary.substr(0, binary.size() - 9));
    ObriRun cutb = run("info " + path("cut.bin"));
    EXPECT_EQ(cutb.status, 1);
    EXPECT_EQ(cutb.err, "error: RESTORE_EOF\n");
    EXPECT_EQ(run("info " + path("missing.txt")).status, 1);
    EXPECT_EQ(run("info").status, 1);
    EXPECT_EQ(run("convert onlyone").status, 1);
}

}  // namespace
