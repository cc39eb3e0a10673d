// The example block with the plane of its face x = 4 given a null normal (its u direction kept):
// the file restores, but the mass, the ray tests and the containment that need that face fail with
// the plane's error instead of leaving the face out (the mass gave area 46 of 52 with exit 0).

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "tests/obri/obri_command.h"

namespace {

class ObriNullNormal : public obri_test::command_test<> {
protected:
    // The example block with the record replaced; empty when it was not found.
    std::string block_with(char const *record, char const *replaced) {
        return example_with("block.txt", record, replaced, "null_normal.txt");
    }
};

TEST_F(ObriNullNormal, CommandsThatNeedTheFaceGiveThePlanesError) {
    std::string const file = block_with("plane-surface $-1 4 0 0 1 0 0 0 0 -1 forward_v I I I I #",
                                        "plane-surface $-1 4 0 0 0 0 0 0 0 -1 forward_v I I I I #");
    ASSERT_FALSE(file.empty());
    obri_test::obri_run info = run("info " + file);
    EXPECT_EQ(info.status, 0) << err;
    std::string const error = "error: ZERO_PLANE_NORM: attempt to evaluate a plane with zero normal: body 1, ";
    struct row {
        std::string args;
        char const *step;
    } const rows[] = {
        {"mass " + file, "its volume"},
        {"raytest " + file + " -1 1.5 1 1 0 0", "the ray test"},
        {"raytest " + file + " 5 1.5 1 -1 0 0", "the ray test"},
        {"raytest " + file + " 4 -1 1 0 1 0", "the ray test"},
        {"contains " + file + " 4 1.5 1", "the point's containment"},
    };
    for (row const &c : rows) {
        SCOPED_TRACE(c.args);
        obri_test::obri_run r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(err, error + c.step + "\n");
    }
    // A ray and a containment ray that pass far from the face answer as for the whole block.
    obri_test::obri_run along_z = run("raytest " + file + " 1 1.5 -1 0 0 1");
    EXPECT_EQ(along_z.status, 0) << err;
    EXPECT_EQ(along_z.out, "1 face thru\n3 face thru\n");
    obri_test::obri_run inside = run("contains " + file + " 2 1.5 1");
    EXPECT_EQ(inside.status, 0) << err;
    EXPECT_EQ(inside.out, "inside\n");
}

// The script leaves out the face, naming it, and keeps the other five (before, the face gave its
// four vertices and no polygon, with exit 0).
TEST_F(ObriNullNormal, ScriptKeepsTheOtherFaces) {
    std::string const file = block_with("plane-surface $-1 4 0 0 1 0 0 0 0 -1 forward_v I I I I #",
                                        "plane-surface $-1 4 0 0 0 0 0 0 0 -1 forward_v I I I I #");
    ASSERT_FALSE(file.empty());
    obri_test::obri_run r = run("rwscript " + file + " " + path("z.rw"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "1 entities written with 5 of their 6 faces\n");
    EXPECT_EQ(err, "error: ZERO_PLANE_NORM: attempt to evaluate a plane with zero normal: entity 1, face 2\n");
    std::string const script = obri_test::read_file(path("z.rw"));
    int quads = 0, triangles = 0, bare = 0;
    for (size_t at = script.find("Quad "); at != std::string::npos; at = script.find("Quad ", at + 1))
        ++quads;
    for (size_t at = script.find("Triangle "); at != std::string::npos; at = script.find("Triangle ", at + 1))
        ++triangles;
    for (size_t at = script.find("Vertex 4 "); at != std::string::npos; at = script.find("Vertex 4 ", at + 1))
        bare += at > 0 && script[at - 1] == ' ';
    EXPECT_EQ(quads * 2 + triangles, 10) << script;
    EXPECT_EQ(bare, 0) << script;
}

}  // namespace
