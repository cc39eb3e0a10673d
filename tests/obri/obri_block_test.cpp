// The block body of the example models through the obri program.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

std::string read_all(FILE *f) {
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    return s;
}

std::string read_file(std::string const &path) {
    std::string s;
    if (FILE *f = fopen(path.c_str(), "rb")) {
        s = read_all(f);
        fclose(f);
    }
    return s;
}

class ObriBlock : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/obri_block_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::string const cmd = "rm -rf " + dir;
        (void)system(cmd.c_str());
    }
    // The program's standard output; status gets its exit status.
    std::string run(std::string const &args, int &status) const {
        std::string const cmd = std::string(OBRI_EXE) + " " + args + " 2>" + dir + "/stderr";
        status = -1;
        FILE *p = popen(cmd.c_str(), "r");
        if (!p)
            return "";
        std::string out = read_all(p);
        int st = pclose(p);
        status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return out;
    }
    // The example models are written at build time next to the program's folder.
    static std::string example(char const *name) {
        std::string const exe = OBRI_EXE;
        std::string const tail = "tools/obri/obri";
        return exe.substr(0, exe.size() - tail.size()) + "examples/" + name;
    }
};

TEST_F(ObriBlock, InfoListsTheBlocksRecordsAndTheBodyInEveryForm) {
    struct {
        char const *file, *head;
    } const cases[] = {
        {"block.txt", "form text\nversion 300\nrecords 0\n"},
        {"block.bin", "form binary\nversion 300\nrecords 0\n"},
        {"block_105.bin", "form old binary\nversion 105\nrecords 85\n"},
    };
    // 6 faces with a loop and a plane each, 4 coedges a loop, 12 edges on lines, 8 vertices.
    std::string const types = "top entities 1\nrecords read 85\n"
                              "type body 1\ntype coedge 24\ntype edge 12\ntype face 6\ntype loop 6\n"
                              "type lump 1\ntype plane-surface 6\ntype point 8\ntype shell 1\n"
                              "type straight-curve 12\ntype vertex 8\n"
                              "body 1: solid body, lumps 1, shells 1, faces 6, edges 12, vertices 8, wires 0\n";
    for (auto const &c : cases) {
        int status = 0;
        std::string const out = run("info " + example(c.file), status);
        ASSERT_EQ(status, 0) << c.file << read_file(dir + "/stderr");
        EXPECT_EQ(out.rfind(c.head, 0), 0u) << out;
        ASSERT_GE(out.size(), types.size());
        EXPECT_EQ(out.substr(out.size() - types.size()), types) << c.file << "\n" << out;
    }
}

TEST_F(ObriBlock, TextToBinaryToTextGivesTheBlockBack) {
    std::string const txt = example("block.txt");
    int status = 0;
    run("convert " + txt + " " + dir + "/b.bin --binary", status);
    ASSERT_EQ(status, 0);
    run("convert " + dir + "/b.bin " + dir + "/b.txt --text", status);
    ASSERT_EQ(status, 0);
    std::string const back = read_file(dir + "/b.txt"), original = read_file(txt);
    // The same records after the header lines (the date differs).
    size_t const a = back.find("body "), b = original.find("body ");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_EQ(back.substr(a), original.substr(b));
}

}  // namespace
