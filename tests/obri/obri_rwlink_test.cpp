// obri rwscript: the example block restored and written as RenderWare script, one model block
// holding one clump whose six faces are quadrilaterals (or triangle pairs) of its own vertices.

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "tests/obri/obri_command.h"

namespace {

using obri_test::example_model;
using obri_test::obri_output;
using obri_test::read_file;

int count_of(std::string const &text, std::string const &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(ObriRwlink, ScriptOfTheExampleBlock) {
    char path[] = "/tmp/obri_rwscript_XXXXXX";
    int const fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    int status = -1;
    std::string const out = obri_output("rwscript " + example_model("block.txt") + " " + path, status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "1 entities written\n");
    std::string const script = read_file(path);
    unlink(path);
    EXPECT_EQ(count_of(script, "ModelBegin"), 1);
    EXPECT_EQ(count_of(script, "ModelEnd"), 1);
    EXPECT_EQ(count_of(script, "ClumpBegin"), 1);
    EXPECT_EQ(count_of(script, "ClumpEnd"), 1);
    // Six planar faces: at least six polygons, each a quadrilateral or made of triangles.
    int const quads = count_of(script, "Quad "), triangles = count_of(script, "Triangle ");
    EXPECT_GE(quads + triangles, 6) << script;
    EXPECT_EQ(quads * 2 + triangles, 12) << script;
}

TEST(ObriRwlink, UsageAndMissingFile) {
    int status = -1;
    obri_output("rwscript", status);
    EXPECT_NE(status, 0);
    obri_output("rwscript /nonexistent/file.txt /tmp/x", status);
    EXPECT_NE(status, 0);
}

}  // namespace
