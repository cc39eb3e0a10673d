// The example block with the line of its edge from (0, 0, 0) to (0, 0, 2) saved as a zero vector:
// the file restores, but what needs that edge's parameters fails with the line's own error (the
// mass, the ray test, the drawing and the containment faulted with SIGFPE_FAULT, the hidden lines
// said PHL_COMPUTE_FAILED), and its script leaves out the two faces beside the edge, naming them,
// keeps the other four and says so.

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "tests/obri/obri_command.h"

namespace {

class ObriZeroDirection : public obri_test::command_test<> {
protected:
    std::string block() {
        return example_with("block.txt", "straight-curve $-1 0 0 0 0 0 1 I I #",
                            "straight-curve $-1 0 0 0 0 0 0 I I #", "zero_direction.txt");
    }
};

int count_of(std::string const &text, std::string const &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(ObriZeroDirection, CommandsThatNeedTheEdgeGiveTheLinesError) {
    std::string const file = block();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(run("info " + file).status, 0) << err;
    std::string const error = "error: ZERO_LINE_DIR: attempt to evaluate a straight line with zero direction: ";
    struct row {
        std::string args;
        char const *where;
    } const rows[] = {
        {"mass " + file, "body 1, its area"},
        {"raytest " + file + " -1 1 1 1 0 0", "body 1, the ray test"},
        // Through the broken edge, and along the face beside it.
        {"raytest " + file + " 0 -1 1 0 1 0", "body 1, the ray test"},
        {"raytest " + file + " 0 1 -1 0 0 1", "body 1, the ray test"},
        {"hidden " + file + " 10,10,10 0,0,0", "the hidden lines of 1 body seen from 10,10,10"},
        {"contains " + file + " 1 1 1", "body 1, the point's containment"},
        {"draw " + file + " " + path("d.ppm"), nullptr},
    };
    for (row const &c : rows) {
        SCOPED_TRACE(c.args);
        obri_test::obri_run r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        if (c.where != nullptr)
            EXPECT_EQ(err, error + c.where + "\n");
        else
            EXPECT_EQ(err.rfind(error, 0), 0u) << err;
    }
}

TEST_F(ObriZeroDirection, ScriptKeepsTheFacesThatCanBeFaceted) {
    std::string const file = block();
    ASSERT_FALSE(file.empty());
    obri_test::obri_run r = run("rwscript " + file + " " + path("z.rw"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "1 entities written with 4 of their 6 faces\n");
    // Faces 1 (x = 0) and 3 (y = 0) of the file meet at the edge.
    std::string const error = "error: ZERO_LINE_DIR: attempt to evaluate a straight line with zero direction: ";
    EXPECT_EQ(err, error + "entity 1, face 1\n" + error + "entity 1, face 3\n");
    std::string const script = obri_test::read_file(path("z.rw"));
    EXPECT_EQ(count_of(script, "ClumpBegin"), 1);
    EXPECT_EQ(count_of(script, "Quad ") * 2 + count_of(script, "Triangle "), 8) << script;
}

}  // namespace
